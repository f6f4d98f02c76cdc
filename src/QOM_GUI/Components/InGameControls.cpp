/*
 * Turns touches on the overlay into launch and nudge values in the controller's input record and
 * keeps the matching screen rectangles registered as blank areas. The launch button stores an
 * incoming state as pending, and its animation state decides when that becomes the current one, so
 * a new icon appears after the old look has played out. A gesture start presses the button and
 * locks the touch; Update then writes the held value. The stick adds the touch lock, blank area
 * and nudge values to its base class. Update must keep running after the button's Deactivate,
 * because it finishes the hiding.
 */
#include "QOM_GUI/Components/InGameControls.h"

#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"

#include "rv/FileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <cmath>

// The touch handler is a member of the button, not a base class, so it is registered as an
// interface part that leads to m_TouchArea.
GUI_REGISTER(cInGamePlaneButton, "cInGamePlaneButton") {
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchArea>();
}

GUI_REGISTER(cInGameStickComponent, "cInGameStickComponent") {}

namespace InGameControls {

// Every input is checked before use: an empty area, a movie without a scene or a display size of 0
// returns false and leaves the controller's areas as they were.
bool SetupBlankArea(s32 id, const cGUIRVMovieNodeOwner& area) {
  const cGUIRVRectangleAreaNode* node = area.IsValid() ? area.AsArea() : nullptr;
  const Rv::Fp::Transformable_MaxRectangle* rectangle = node ? node->GetRectangle() : nullptr;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  Rv::Fp::Scene* scene = area.IsValid() && area.GetMovie() ? area.GetMovie()->GetScene() : nullptr;
  if (!rectangle || !params || !scene || scene->cameras().count() == 0) return false;
  const Rv::Fp::Camera* camera = scene->cameras()[0].camera;
  const f32 width = f32(params->GetDisplayWidth());
  const f32 height = f32(params->GetDisplayHeight());
  if (!camera || !(width > 0) || !(height > 0)) return false;
  // Elements 12 to 14 of the world matrix are its translation, which is taken as the rectangle's
  // centre.
  const Rv::Matrix_float& world = rectangle->getWorldMatrix();
  const Rv::Point3_float device = camera->project(Rv::Point3_float(world[12], world[13], world[14]));
  // Maps the projected range -1..1 to screen fractions 0..1 with y pointing down: device (-1, 1)
  // gives (0, 0), the top left corner, and (0, 0) gives (0.5, 0.5).
  const f32 cx = (device.x + 1.0f) * 0.5f;
  const f32 cy = std::fabs((device.y - 1.0f) * 0.5f);
  // Half the size as a screen fraction: a node 2 units wide on a display 1000 pixels wide gives 2
  // * 50 / 1000 = 0.1, so the area reaches 0.1 to each side of cx.
  const f32 hw = node->GetWidth() * 50.0f / width;
  const f32 hh = node->GetHeight() * 50.0f / height;
  return controller.addTouchBlankArea(id, cx - hw, cx + hw, cy - hh, cy + hh);
}

// Separators are refused wherever they stand, and so are two dots in a row: "a.png" passes,
// "a..png" and "b/a.png" do not. An empty name passes, so callers handle that case themselves.
bool IsSafeIconName(const Rv::PureString& name) {
  for (s32 i = 0; i < name.length(); ++i) {
    const char c = name[i];
    if (c == '|' || c == '/' || c == '\\') return false;
    // The length test keeps name[i + 1] inside the string when the last character is a dot.
    if (c == '.' && i + 1 < name.length() && name[i + 1] == '.') return false;
  }
  return true;
}

}  // namespace InGameControls

// --- The launch button's touch part.

// Set while the button's base is being made: the cast waits for the calls.
void cInGamePlaneButtonTouch::SetComponent(cBasicGUIComponent* component) { m_Owner = component; }

// The static cast holds because this handler type is the touch part of cInGamePlaneButton alone.
// The forwarding calls below use the result without a null test, so SetComponent must have run
// before the first touch arrives.
cInGamePlaneButton* cInGamePlaneButtonTouch::Button() const { return static_cast<cInGamePlaneButton*>(m_Owner); }

// Tracking of touches stays with the base handler; the enter, leave, gesture and hit test calls
// are what goes on to the button.
bool cInGamePlaneButtonTouch::OnTouchEvent(GUI::sTouchEventData& event) {
  return GUI::cGUITouchInputHandler::OnTouchEvent(event);
}

void cInGamePlaneButtonTouch::OnTouchEnter(s32 touchId) { Button()->OnTouchEnter(touchId); }

void cInGamePlaneButtonTouch::OnTouchLeave(s32 touchId) { Button()->OnTouchLeave(touchId); }

void cInGamePlaneButtonTouch::OnGesture(GUI::sGestureData& event) { Button()->OnGesture(event); }

bool cInGamePlaneButtonTouch::CheckTouch(const GUI::sTouchEventData& event) const {
  return Button()->CheckTouch(event);
}

// --- The launch button.

cInGamePlaneButton::cInGamePlaneButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                       const Rv::PureString& path, s32 id)
    : tBasicTouchComponent<cInGamePlaneButtonTouch>(group, movie, path, id) {
  SetFlag(kFocused, false);
}

cInGamePlaneButton::~cInGamePlaneButton() {
  // The plane was given the address of m_Icon, so it must go back to its own texture before the
  // icon is destroyed.
  if (cGUIRVPlaneNode* plane = m_IconNode.IsValid() ? m_IconNode.AsPlane() : nullptr) plane->SetOriginalTexture(false);
  m_Icon.Destroy();
}

// While the button is inactive the state just waits in m_Pending, and Activate applies it.
// m_Current is left alone here, since NeedToDeactivate compares the two to find out whether the
// look changes.
void cInGamePlaneButton::SetVTState(const OSBState& state) {
  m_Pending.state = state.state;
  m_Pending.enabled = state.enabled;
  m_Pending.position = state.position;
  m_Pending.texture.Set(state.texture);
  m_Pending.disabledTexture.Set(state.disabledTexture);
  if (IsActive()) OnVTStateChanged();
}

void cInGamePlaneButton::PostInitialize() {
  SetupNodes();
  m_AnimState = kHidden;
  m_Current.enabled = true;
}

// The owners are cleared first so that a second call cannot keep nodes of an earlier binding. Each
// child is optional: a missing one leaves its owner invalid, and the code that uses it tests for
// that.
void cInGamePlaneButton::SetupNodes() {
  m_IconNode.Invalidate();
  m_SelectionNode.Invalidate();
  m_AreaNode.Invalidate();
  m_AnimNode.Invalidate();
  if (!m_Node.IsValid()) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  const auto bind = [&](cGUIRVMovieNodeOwner& owner, const char* name) {
    if (cGUIRVMovieNode* child = m_Node.GetNodeByName(Rv::PureString(name))) owner.Set(movie, child);
  };
  bind(m_IconNode, "Icon");
  bind(m_SelectionNode, "Selection");
  bind(m_AreaNode, "Area");
  bind(m_AnimNode, "Anim");
  if (m_IconNode.IsValid()) m_IconNode.Hide();
  if (m_SelectionNode.IsValid()) m_SelectionNode.Hide();
  // Only the button shows its node.
  m_Node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  m_Node.Hide();
}

// May be called while an earlier "out" is still playing. m_AnimState is therefore not reset here,
// and OnVTStateChanged decides whether to turn the clip round or to let it end first.
void cInGamePlaneButton::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  // Busy lasts until ProcessAnimState finds the button hidden or Deactivated ends it.
  SetFlag(kBusy, true);
  m_TouchArea.Activate();
  if (m_Node.IsValid()) m_Node.Show();
  if (m_IconNode.IsValid()) m_IconNode.Show();
  if (m_SelectionNode.IsValid()) m_SelectionNode.Hide();
  const cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  const Rv::Fp::Animation* animation = anim ? anim->GetAnimation() : nullptr;
  // A clip that is not there gets index -1, which PlayClip ignores and the InvertClip calls test
  // for.
  m_InClip = animation ? animation->findClipIndexByName(Rv::PureString("in")) : -1;
  m_OutClip = animation ? animation->findClipIndexByName(Rv::PureString("out")) : -1;
  m_LoopClip = animation ? animation->findClipIndexByName(Rv::PureString("loop")) : -1;
  m_Pressed = false;
  m_LockedTouch = -1;
  // Has to come after the clip lookup, because a hidden button starts "in" from here.
  OnVTStateChanged();
}

// True when the shown look has to play out first. Position and disabledTexture are not compared,
// so a change in just these is applied in place, without a clip.
bool cInGamePlaneButton::NeedToDeactivate() const {
  return !m_Pending.state || !(m_Pending.texture == m_Current.texture) || m_Pending.enabled != m_Current.enabled;
}

void cInGamePlaneButton::PlayClip(s32 clip, bool loop) {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  if (!anim || clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetLoop(loop);
  anim->SetPlaying(true);
}

// A button without an animation counts as stopped, so its states still move on, one for each
// update, and it cannot hang in kAppearing or kDisappearing.
bool cInGamePlaneButton::AnimStopped() const {
  const cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  return !anim || !anim->IsPlaying();
}

void cInGamePlaneButton::OnVTStateChanged() {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  switch (m_AnimState) {
    case kAppearing:
    case kShown:
      // The new look stays in m_Pending while "out" plays; ProcessAnimState applies it at the end
      // of the clip, so the icon does not change in view.
      if (NeedToDeactivate()) {
        if (anim && m_InClip >= 0 && m_OutClip >= 0) {
          anim->InvertClip(m_InClip, m_OutClip);
          anim->SetPlaying(true);
        }
        m_AnimState = kDisappearing;
      } else {
        ApplyVTState();
      }
      break;
    case kDisappearing:
      if (!NeedToDeactivate()) {
        if (anim && m_InClip >= 0 && m_OutClip >= 0) {
          anim->InvertClip(m_OutClip, m_InClip);
          anim->SetPlaying(true);
        }
        // Applied while the state is still kDisappearing: from kHidden ApplyVTState would start
        // "in" anew and lose the place the reversed clip continues from.
        ApplyVTState();
        m_AnimState = kAppearing;
      }
      break;
    default:
      ApplyVTState();
      break;
  }
}

void cInGamePlaneButton::ApplyVTState() {
  // A state that is off shows nothing (a button placed by configuration
  // may be activated before any state came).
  if (!m_Pending.state) return;
  if (m_AnimState == kHidden) {
    PlayClip(m_InClip, false);
    m_AnimState = kAppearing;
  }
  // The position the state brings decides the blank area (the Top and
  // Bottom places have none).
  m_Current.position = m_Pending.position;
  // SetBlock reads m_Current.position, so the copy above must come first.
  SetBlock();
  ChangeIconTexture(m_Pending.enabled, m_Pending.enabled ? m_Pending.texture : m_Pending.disabledTexture);
  m_Current.state = m_Pending.state;
  m_Current.enabled = m_Pending.enabled;
  m_Current.texture.Set(m_Pending.texture);
  m_Current.disabledTexture.Set(m_Pending.disabledTexture);
}

// The area is added and removed under the button's id, so an area from an earlier position does
// not stay behind. It is placed when a state is applied, not in each update as the stick's is.
void cInGamePlaneButton::SetBlock() {
  if (m_Current.position == 3 || m_Current.position == 4) {
    controller.removeTouchBlankArea(GetId());
  } else {
    InGameControls::SetupBlankArea(GetId(), m_AreaNode);
  }
}

// The outcome is one of three: the package's icon, kNotOkIcon, or the movie's own texture, for
// which m_IconSet stays false and GetIconTexture returns null.
void cInGamePlaneButton::ChangeIconTexture(bool enabled, const Rv::PureString& name) {
  cGUIRVPlaneNode* plane = m_IconNode.IsValid() ? m_IconNode.AsPlane() : nullptr;
  // The plane lets go of m_Icon before it is destroyed and filled again; the reverse order would
  // leave the plane pointing at a destroyed texture.
  if (plane) plane->SetOriginalTexture(false);
  m_Icon.Destroy();
  m_IconSet = false;
  m_IconName.set(Rv::PureString());
  bool fallback = false;
  if (name.length() > 0) {
    VTTable* table = QOMGui::playedTable(0);
    const Rv::PureString base = table && table->GetHost() ? Rv::PureString(table->GetHost()->path()) : Rv::PureString();
    Rv::EmbeddedString<256> path;
    // A path that does not fit the buffer is treated like a refused name, so a cut path is never
    // looked up. With base "a/" and name "b.png" the result is "a/meta/custom_icons/b.png".
    const bool fits = path.format(Rv::PureString("%nmeta/custom_icons/%n"), base, name);
    if (!InGameControls::IsSafeIconName(name) || !fits) {
      GUI::log_gui.write(Rv::logError, "launch button: the icon name \"%n\" is refused; \"%n\" shows", name,
                         Rv::PureString(kNotOkIcon));
      fallback = true;
    } else if (!Rv::fileSystem || !Rv::fileSystem->exists(path.view())) {
      GUI::log_gui.write(Rv::logError, "launch button: no icon \"%n\"; \"%n\" shows", path.view(),
                         Rv::PureString(kNotOkIcon));
      fallback = true;
    } else {
      m_IconName.set(path.view());
      m_Icon.Create(path.view(), true);
      Rv::bitmapRepository.updateBitmapManagers();
    }
  } else if (enabled) {
    // The plane already has its original texture back, so there is nothing to upload.
    return;
  } else {
    fallback = true;
  }
  if (fallback) {
    m_IconName.set(Rv::PureString(kNotOkIcon));
    m_Icon.Create(Rv::PureString(kNotOkIcon), false);
  }
  m_IconSet = true;
  m_Icon.Upload();
  // The plane keeps this pointer, so m_Icon must not be destroyed before SetOriginalTexture(false)
  // is called again.
  if (plane) plane->SetTexture(&m_Icon);
}

void cInGamePlaneButton::HideNode() {
  if (m_Node.IsValid() && m_Node.IsVisible()) m_Node.Hide();
}

// Undoes the lockTouch of OnGesture. -1 means that no touch is locked, so repeated calls from the
// different ways a press can end release it once.
void cInGamePlaneButton::ReleaseLockedTouch() {
  if (m_LockedTouch != -1) controller.releaseTouch(m_LockedTouch);
  m_LockedTouch = -1;
}

// Moves the animation on by at most one state per update. The change to kDisappearing is not made
// here but in OnVTStateChanged and Deactivate.
void cInGamePlaneButton::ProcessAnimState() {
  switch (m_AnimState) {
    case kHidden:
      // Reached when the button was activated without a state to show, or deactivated while
      // hidden.
      SetFlag(kBusy, false);
      break;
    case kAppearing:
      if (AnimStopped()) m_AnimState = kShown;
      break;
    case kShown:
      // "loop" is started without the loop flag and started again here each time it has stopped.
      if (AnimStopped() && m_LoopClip >= 0) PlayClip(m_LoopClip, false);
      break;
    case kDisappearing:
      if (!AnimStopped()) break;
      // Active again (or still, with another icon or enabled flag): it
      // shows again with the new look.
      if (IsActive() && m_Pending.state) {
        if (cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr) {
          if (m_InClip >= 0 && m_OutClip >= 0) {
            anim->InvertClip(m_OutClip, m_InClip);
            anim->SetPlaying(true);
          }
        }
        // "out" has ended, so the icon can change now. The state is still kDisappearing, which
        // keeps ApplyVTState from restarting the clip that was just turned round.
        ApplyVTState();
        m_AnimState = kAppearing;
      } else {
        SetFlag(kBusy, false);
        m_AnimState = kHidden;
        HideNode();
        // A press can outlast Deactivate; this is where its touch is given back at the latest,
        // before m_Pressed is cleared.
        ReleaseLockedTouch();
        m_Pressed = false;
        // A hidden button keeps no dead zone on the table.
        controller.removeTouchBlankArea(GetId());
      }
      break;
    default:
      break;
  }
}

void cInGamePlaneButton::Update(f32) {
  // Runs first so that a button that becomes hidden in this update has dropped its press and
  // writes no launch value below.
  ProcessAnimState();
  if (!m_Pressed) return;
  if (m_TouchArea.IsTouchOver(m_LockedTouch)) {
    Controller::Node& record = controller.guiCurrent();
    // The held button is written again in each update. A touch that slides off the area ends the
    // press, and sliding back does not resume it: that takes a new gesture start.
    record.m_buttons |= Controller::kLaunchBit;
    record.m_launchValue = 1.0f;
    record.m_launchSource = Controller::kLaunchAnalog;
  } else {
    m_Pressed = false;
    ReleaseLockedTouch();
  }
}

void cInGamePlaneButton::OnGesture(GUI::sGestureData& event) {
  switch (event.m_Type) {
    case GUI::sGestureData::kStart:
      // A gesture that another handler has consumed, a second finger during a press, and a touch
      // outside the area are all left alone.
      if ((event.m_Flags & GUI::sGestureData::kConsumed) || m_Pressed || !IsActive() ||
          !m_TouchArea.IsTouchOver(event.m_TouchId)) {
        return;
      }
      event.m_Flags |= GUI::sGestureData::kConsumed;
      {
        Controller::Node& record = controller.guiNode(0);
        // The start sets the bit in m_pressed, the moment of pressing; Update sets it in m_buttons
        // for as long as the touch holds.
        record.m_pressed |= Controller::kLaunchBit;
        record.m_launchValue = 1.0f;
        record.m_launchSource = Controller::kLaunchAnalog;
        record.m_launchButton = 1;
      }
      m_Pressed = true;
      m_LockedTouch = event.m_TouchId;
      controller.lockTouch(m_LockedTouch);
      break;
    case GUI::sGestureData::kScrollEnd:
    case GUI::sGestureData::kTap:
      // Only the touch that started the press can end it, so a tap by another finger does not let
      // go of the launch control.
      if (!m_Pressed || event.m_TouchId != m_LockedTouch) return;
      event.m_Flags |= GUI::sGestureData::kConsumed;
      m_Pressed = false;
      ReleaseLockedTouch();
      break;
    default:
      break;
  }
}

bool cInGamePlaneButton::CheckTouch(const GUI::sTouchEventData& event) const {
  // The touch is a segment that starts at m_Point and runs along m_Vector; a result below 1.0 is a
  // hit within its length.
  return IsActive() && m_AreaNode.IsValid() && m_AreaNode.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.0f;
}

void cInGamePlaneButton::OnTouchEnter(s32) {
  if (m_SelectionNode.IsValid()) m_SelectionNode.Show();
}

void cInGamePlaneButton::OnTouchLeave(s32) {
  if (m_SelectionNode.IsValid()) m_SelectionNode.Hide();
}

// Only begins the hiding. The node stays visible and the button busy until ProcessAnimState has
// seen "out" end; Deactivated is the way to end it at once.
void cInGamePlaneButton::Deactivate() {
  if (!IsActive()) return;
  m_TouchArea.Deactivate();
  if (cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr) {
    // A button that is already disappearing has its clip turned round, and doing so again would
    // disturb it.
    if (m_InClip >= 0 && m_OutClip >= 0 && m_AnimState != kDisappearing) {
      anim->InvertClip(m_InClip, m_OutClip);
      anim->SetPlaying(true);
    }
  }
  if (m_AnimState != kHidden) m_AnimState = kDisappearing;
  SetFlag(kActive, false);
  SetFlag(kBusy, true);
}

// Ends at once from whatever state the button is in, without testing IsActive, so it may follow
// Deactivate or be called by itself.
void cInGamePlaneButton::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  m_TouchArea.Deactivate();
  if (m_Node.IsValid() && m_Node.IsVisible()) {
    if (cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr) {
      if (m_OutClip >= 0) {
        // Leaves the animation stopped on the last frame of "out", as if the clip had played to
        // its end.
        anim->ActivateClip(m_OutClip);
        anim->SetTime(anim->GetClipEnd());
      }
      anim->SetPlaying(false);
    }
    m_Node.Hide();
  }
  ReleaseLockedTouch();
  m_Pressed = false;
  m_AnimState = kHidden;
  controller.removeTouchBlankArea(GetId());
}

// --- The nudge stick.

void cInGameStickComponent::SetupNodes() {
  m_Size.Invalidate();
  m_Stick.Invalidate();
  if (m_Node.IsValid()) {
    const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
    if (cGUIRVMovieNode* size = m_Node.GetNodeByName(Rv::PureString("Size"))) m_Size.Set(movie, size);
    if (cGUIRVMovieNode* stick = m_Node.GetNodeByName(Rv::PureString("Stick"))) m_Stick.Set(movie, stick);
  }
  cOnScreenStickBaseComponent::SetupNodes();
}

void cInGameStickComponent::Activate() {
  cOnScreenStickBaseComponent::Activate();
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  const cGUIRVRectangleAreaNode* size = m_Size.IsValid() ? m_Size.AsArea() : nullptr;
  // A missing node counts as size 0, so the stick still works without "Size", with the knob's
  // centre travelling to the edge of the area.
  m_HalfArea = area ? area->GetWidth() * 0.5f : 0.0f;
  m_HalfKnob = size ? size->GetWidth() * 0.5f : 0.0f;
  // The radii must be set before the knob is moved and the area is registered.
  SetRadii(m_HalfArea, m_HalfKnob);
  MoveStickToPosition();
  InGameControls::SetupBlankArea(GetId(), m_Area);
  m_LockedTouch = -1;
}

void cInGameStickComponent::Update(f32 dt) {
  cOnScreenStickBaseComponent::Update(dt);
  if (IsActive()) InGameControls::SetupBlankArea(GetId(), m_Area);
}

void cInGameStickComponent::ReleaseLockedTouch() {
  if (m_LockedTouch != -1) controller.releaseTouch(m_LockedTouch);
  m_LockedTouch = -1;
}

void cInGameStickComponent::Deactivated() {
  controller.removeTouchBlankArea(GetId());
  cOnScreenStickBaseComponent::Deactivated();
  ReleaseLockedTouch();
}

// The base class runs first; then the touch it tracks is locked until FinishEmulation or
// Deactivated releases it. A tracked touch of -1 means there is none to lock.
void cInGameStickComponent::StartEmulation() {
  cOnScreenStickBaseComponent::StartEmulation();
  const s32 touch = m_TouchArea.GetTrackedTouch();
  if (touch != -1) {
    m_LockedTouch = touch;
    controller.lockTouch(touch);
  }
}

void cInGameStickComponent::Emulate(const Rv::Point2_float& point) { cOnScreenStickBaseComponent::Emulate(point); }

void cInGameStickComponent::FinishEmulation() {
  cOnScreenStickBaseComponent::FinishEmulation();
  ReleaseLockedTouch();
}

void cInGameStickComponent::OnStickPositionChanged() {
  MoveStickToPosition();
  Controller::Node& record = controller.guiCurrent();
  record.m_nudgeX = m_StickValue.x;
  // Only the upper half of the stick writes nudge y: 0.5 gives -0.5, while -0.5 leaves the value
  // in the record untouched.
  if (m_StickValue.y > 0.0f) record.m_nudgeY = -m_StickValue.y;
}

void cInGameStickComponent::MoveStickToPosition() {
  auto* knob = dynamic_cast<Rv::Fp::Transformable*>(m_Stick.IsValid() ? m_Stick.AsSpace() : nullptr);
  if (!knob) return;
  // Keeps the knob inside the area: with half sizes 2 and 0.5 the travel is 1.5, so at position 1
  // the knob's edge is at 1.5 + 0.5 = 2, the edge of the area.
  const f32 travel = m_HalfArea - m_HalfKnob;
  const Rv::Matrix_float* local = knob->localMatrix();
  // The knob moves in its x and z axes; its present y is read back so that setTranslation does not
  // change it.
  const f32 y = local ? (*local)[13] : 0.0f;
  knob->setTranslation(Rv::Tuple3_float(m_KnobPosition.x * travel, y, m_KnobPosition.y * travel));
}
