/*
 * Implements the GUI's clickable buttons, from a bare touch area to animated buttons with tooltips
 * or repeating clicks, plus the adapter that measures and places a button in a layout. A movie
 * button first runs SetupNodes, which binds its child nodes and decides whether it is usable;
 * Activate then refuses an unusable one. In the animated buttons m_State picks the clip:
 * activation leaves it waiting or animating, and Update settles it to idle or selected once the
 * clip has ended. Focus is a flag kept apart from that state, so focus gained during the appear
 * clip takes effect afterwards. The plane button stands apart: it works on spaces handed to it and
 * swaps the plane's texture.
 */
#include "QOM_GUI/Components/GUIButtonComponents.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/WidgetNodes.h"

#include "rv/Config.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <cmath>

GUI_REGISTER(cGUIButtonComponent, "cGUIButtonComponent") {
  r.InterfacePart<GUI::cGUILayoutObjectInterface, &Self::m_Layout>();
}
GUI_REGISTER(cButtonSetButton, "cButtonSetButton") { r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>(); }
GUI_REGISTER(cMETROButtonComponent, "cMETROButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cMETROBackButton, "cMETROBackButton") {}
GUI_REGISTER(cGUIMultiScreenButton, "cGUIMultiScreenButton") {}
GUI_REGISTER(cSimpleLabelButton, "cSimpleLabelButton") {}
GUI_REGISTER(cMenuSetBasicComponent, "cMenuSetBasicComponent") {}
GUI_REGISTER(cSimpleGUIButtonComponent, "cSimpleGUIButtonComponent") {}
GUI_REGISTER(cPressableGUIButton, "cPressableGUIButton") {}
GUI_REGISTER(cQB3ButtonSetButton, "cQB3ButtonSetButton") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cQB3InfoPageNumber, "cQB3InfoPageNumber") {}
GUI_REGISTER(cGUIRVPlaneButton, "cGUIRVPlaneButton") {}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

// The integer part of a value.
s32 Trunc(f32 v) { return s32(v); }

// Snaps a translation component to hundredths.
f32 Snap(f32 v) {
  // Rounding works on the magnitude and puts the sign back afterwards, because the integer cast
  // cuts toward zero. So -1.236 becomes 123.6 + 0.5, cut to 124, and returns -1.24; adding 0.5 to
  // the signed value would give -1.23.
  const f32 m = std::fabs(v);
  if (m <= 0.0001f) return 0.0f;
  const f32 snapped = f32(s32(m * 100.0f + 0.5f)) / 100.0f;
  return v < 0 ? -snapped : snapped;
}

}  // namespace

// --- Layout adapter.

void cLayoutButton::OnMeasure(const GUI::sGUILayoutMeasureParam& param) {
  // Layout sizes are whole hundredths of the area's units, so an area 2.5 wide measures 250. A
  // button without an area has size 0, and the w > 0 and h > 0 tests below then keep it out of the
  // divisions.
  const s32 w = Trunc(m_Owner->GetWidth() * 100.0f);
  const s32 h = Trunc(m_Owner->GetHeight() * 100.0f);
  m_Scaled = false;
  m_Scale = 1.0f;
  const auto& x = param.axis[0];
  const auto& y = param.axis[1];
  // An exact size can enlarge the button as well as shrink it, while an upper bound can only
  // shrink it.
  if (w > 0 && ((x.mode == GUI::LAYOUT_EXACTLY && x.size != w) || (x.mode == GUI::LAYOUT_AT_MOST && x.size < w))) {
    m_Scale = f32(x.size) / f32(w);
    m_Scaled = true;
  }
  if (h > 0 && ((y.mode == GUI::LAYOUT_EXACTLY && y.size != h) || (y.mode == GUI::LAYOUT_AT_MOST && y.size < h))) {
    const f32 s = f32(y.size) / f32(h);
    // One factor serves both axes to keep the proportions, and when both axes ask for scaling the
    // smaller one wins. For 250 x 100 with at most 200 across and exactly 50 down, the factors are
    // 0.8 and 0.5, so the result is 125 x 50.
    if (!m_Scaled || s < m_Scale) m_Scale = s;
    m_Scaled = true;
  }
  if (m_Scaled) {
    m_Measured.width = Trunc(f32(w) * m_Scale);
    m_Measured.height = Trunc(f32(h) * m_Scale);
  } else {
    m_Measured.width = w;
    m_Measured.height = h;
  }
}

void cLayoutButton::OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize&) {
  // Uses m_Scale and m_Scaled from the last OnMeasure, so measuring must come first. Only the
  // diagonal and the translation are written; the other elements keep their default-constructed
  // values.
  Rv::Matrix_float m;
  f32 tx = f32(position.x) * 0.01f;
  // Layout positions grow downward while the space's y axis grows upward, hence the sign change.
  f32 ty = -f32(position.y) * 0.01f;
  const bool pivot = m_Owner->NeedPivotCorrection();
  // With pivot correction the position moves from the corner to the middle of the scaled button.
  // At position (300, 100), size 2 x 1 and scale 0.5, tx is 3.0 + 0.5 = 3.5 and ty is -1.0 - 0.25
  // = -1.25.
  if (pivot) {
    const f32 s = m_Scaled ? m_Scale : 1.0f;
    tx += m_Owner->GetWidth() * 0.5f * s;
    ty -= m_Owner->GetHeight() * 0.5f * s;
  }
  if (m_Scaled) {
    m[0] = m_Scale;
    m[5] = m_Scale;
    m[10] = m_Scale;
  }
  // Scaling and the half-size shift can bring in finer fractions, so only these cases are snapped
  // back to hundredths.
  if (m_Scaled || pivot) {
    tx = Snap(tx);
    ty = Snap(ty);
  }
  m[12] = tx;
  m[13] = ty;
  m[14] = 0.0f;
  m_Owner->SetLayoutPosition(position.space, m);
}

// --- The base button.

cGUIButtonComponent::cGUIButtonComponent() = default;

cGUIButtonComponent::cGUIButtonComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                         const Rv::PureString& path, s32 id)
    : cBasicNavComponent(group, movie, path, id) {}

cGUIButtonComponent::cGUIButtonComponent(GUI::cGUIComponentGroup* group, s32 id) : cBasicNavComponent(group, id) {}

// For children the button cannot work without: a missing one clears m_Usable, which makes Activate
// return early. SetupNodes must therefore set m_Usable to true before its first Require call, or
// an earlier failure would stick.
cGUIRVMovieNode* cGUIButtonComponent::Require(const char* child) {
  cGUIRVMovieNode* node = RequireWidgetNode(m_Node, GetNodePath(), "button", child);
  if (!node) m_Usable = false;
  return node;
}

// For optional children: a missing one does not affect m_Usable, so code using such a handle tests
// IsValid first.
void cGUIButtonComponent::Bind(cGUIRVMovieNodeOwner& handle, const char* child) { BindWidgetNode(m_Node, handle, child); }

void cGUIButtonComponent::PlaySound(s32 slot) const {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// False both for a disabled layout and for no layout at all; callers then handle focus themselves
// instead of leaving it to the layout.
bool cGUIButtonComponent::LayoutEnabled() const {
  const GUI::cGUINavigationLayout* layout = const_cast<cGUIButtonComponent*>(this)->GetNavigationNode().m_Layout;
  return layout && layout->IsEnabled();
}

cGUIRVRectangleAreaNode* cGUIButtonComponent::Area() const { return m_Area.IsValid() ? m_Area.AsArea() : nullptr; }

bool cGUIButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Button != 0 || event.m_Kind != GUI::sButtonEventData::kPressed) return false;
  GenerateEvent(kEventClicked);
  return true;
}

void cGUIButtonComponent::OnGesture(GUI::sGestureData& event) {
  if (!TakeClickGesture(event)) return;
  GenerateEvent(kEventClicked);
}

// The consumed flag is set only after the type and the touch have matched, so a gesture that is
// not for this button stays available to others. Once taken, the same event is refused by the next
// button that asks here.
bool cGUIButtonComponent::TakeClickGesture(GUI::sGestureData& event) const {
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0) return false;
  if (event.m_Type != GUI::sGestureData::kTap && event.m_Type != GUI::sGestureData::kScrollEnd) return false;
  if (!GetTouchInputHandler().IsTouchOver(event.m_TouchId)) return false;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  return true;
}

bool cGUIButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

f32 cGUIButtonComponent::GetWidth() const {
  const cGUIRVRectangleAreaNode* area = Area();
  return area ? area->GetWidth() : 0.0f;
}

f32 cGUIButtonComponent::GetHeight() const {
  const cGUIRVRectangleAreaNode* area = Area();
  return area ? area->GetHeight() : 0.0f;
}

void cGUIButtonComponent::SetLayoutPosition(Rv::Fp::Space* parent, const Rv::Matrix_float& offset) {
  // The offset is remembered even when the node is not a model node, in which case no matrix is
  // applied to it.
  m_LayoutOffset = offset;
  if (auto* model = dynamic_cast<cGUIRVModelNode*>(m_Node.GetNode())) {
    // The layout's positions are in its area's space: the button hangs
    // there, not on the dummy the movie gave it (until the movie is shown
    // again).
    if (parent) model->SetPositionDummy(parent);
    model->SetOffsetMatrix(offset);
    model->InvalidateWorldMatrix();
  }
  m_Node.InvalidateWorldMatrix();
}

Rv::Matrix_float cGUIButtonComponent::GetAutoNavMatrix() const {
  const cGUIRVRectangleAreaNode* area = Area();
  if (area && area->GetRectangle()) return area->GetRectangle()->getWorldMatrix();
  return Rv::Matrix_float();
}

// --- The animated button.

cButtonSetButton::cButtonSetButton() { m_Flags |= kClickSound; }

cButtonSetButton::cButtonSetButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                   const Rv::PureString& path, s32 id, f32 appearDelay)
    : cGUIButtonComponent(group, movie, path, id), m_AppearDelay(appearDelay) {
  m_Flags |= kClickSound;
}

void cButtonSetButton::SetupNodes() {
  // Anim and Area are invalidated before they are looked up, so a missing child leaves an invalid
  // handle and not one from an earlier binding.
  m_Usable = true;
  Bind(m_Icon, "Icon");
  Bind(m_AnimFlash, "AnimFlash");
  m_Anim.Invalidate();
  m_Area.Invalidate();
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  Bind(m_Selection, "Selection");
  BindTooltip();
  HideOwnNode();
}

void cButtonSetButton::BindTooltip() {
  m_Tip.Bind(m_Node, GetNodePath());
  Bind(m_Data, "Data");
}

void cButtonSetButton::HideOwnNode() {
  if (cGUIRVMovieNode* node = m_Node.GetNode()) {
    m_Node.Hide();
    node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

cGameGUIRVAnim* cButtonSetButton::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

// Returns -1 without an animation. A result of 0 or more thus proves that Anim() is not null,
// which OnActivate and OnDeactivate rely on when they call it unchecked.
s32 cButtonSetButton::ClipIndex(const char* name) const {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return -1;
  return anim->GetAnimation()->findClipIndexByName(Name(name));
}

void cButtonSetButton::Play(s32 clip, bool reversed) {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || clip < 0) return;
  if (reversed) {
    anim->ActivateClipReverted(clip);
  } else {
    anim->ActivateClip(clip);
  }
  anim->SetPlaying(true);
}

void cButtonSetButton::SetParticles(bool visible) {
  if (!m_Particles || m_Particles->isVisible() == visible) return;
  m_Particles->setVisible(visible);
}

void cButtonSetButton::RestoreIcon(bool force) {
  if (cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr) plane->SetDefaultTexture(force);
}

// Pressed and clicked can only be entered from kSelected. From any other state the request is
// turned into kSelected: asking for kClicked in kIdle plays the select clip and ends in kSelected,
// and the hit clip needs another call. Asking for the current state does nothing, not even setting
// kBusy.
void cButtonSetButton::SetFocusState(s32 target) {
  for (;;) {
    if (m_State == target) return;
    // Set at once so that input arriving before the next Update sees the change; Update then
    // recomputes the flag.
    SetFlag(kBusy, true);
    if (target == kPressed || target == kClicked) {
      if (m_State != kSelected) {
        target = kSelected;
        continue;
      }
      Play(m_HitClip, false);
      ChangeState(target);
      return;
    }
    break;
  }
  if (target == kSelected) {
    // Coming back from a press runs the hit clip backwards, so the button returns to its selected
    // look without replaying the select clip.
    if (m_State == kPressed || m_State == kClicked) {
      Play(m_HitClip, true);
    } else {
      Play(m_SelectClip, false);
    }
    if (m_Selection.IsValid()) m_Selection.Show();
    SetParticles(true);
    ChangeState(kSelected);
  } else if (target == kIdle) {
    Play(m_DefaultClip, false);
    if (m_Selection.IsValid()) m_Selection.Hide();
    SetParticles(false);
    ChangeState(kIdle);
  } else {
    ChangeState(target);
  }
}

// Clip indices are looked up here and cached, so the animation handle must be bound before this
// call. Showing the node comes before hiding the selection, tooltip and particles, which must
// start out hidden.
void cButtonSetButton::Activate() {
  if (IsActive() || !m_Usable) return;
  m_AppearTimer = m_AppearDelay;
  m_Node.Show();
  if (m_Selection.IsValid()) m_Selection.Hide();
  // Tooltip state 0 is hidden: showing the node must not show the tooltip.
  m_Tip.Reset();
  m_HitClip = s8(ClipIndex("hit"));
  m_DefaultClip = s8(ClipIndex("default"));
  m_SelectClip = s8(ClipIndex("select"));
  if (cGameGUIRVAnim* anim = Anim()) {
    // The button rests on the last frame of its default clip, or of the hit clip if there is no
    // default. OnActivate may replace this pose with the start of the appear clip.
    const s32 pose = m_DefaultClip >= 0 ? m_DefaultClip : m_HitClip;
    if (pose >= 0) {
      anim->ActivateClip(pose);
      anim->SetPlaying(false);
      anim->SetTime(anim->GetClipEnd());
    }
  }
  m_Particles = nullptr;
  if (auto* model = dynamic_cast<cGUIRVModelNode*>(m_Node.GetNode())) {
    m_Particles = model->FindSpaceByName(Name("gui_particle_menu_select"));
  }
  if (m_Particles) m_Particles->setVisible(false);
  ActivateTouch();
  // The flags are set before OnActivate, so an override already sees an active, navigable button.
  SetFlag(kActive, true);
  SetFlag(kNavigable, true);
  OnActivate();
}

void cButtonSetButton::OnActivate() {
  // The appear clip is loaded but held, and Update starts it when m_AppearTimer runs out. Without
  // one the state goes straight to kAnimating, which the first Update that finds no clip playing
  // will settle.
  const s32 in = ClipIndex("in");
  if (in >= 0) {
    Anim()->ActivateClip(in);
    Anim()->SetPlaying(false);
    ChangeState(kWaiting);
  } else {
    ChangeState(kAnimating);
  }
}

void cButtonSetButton::Update(f32 dt) {
  cGameGUIRVAnim* anim = Anim();
  SetFlag(kBusy, anim && anim->IsPlaying());
  switch (m_State) {
    case kWaiting:
      SetFlag(kBusy, true);
      m_AppearTimer -= dt;
      // The test is strictly below zero. With a delay of 0.5 and steps of 0.25 the timer reads
      // 0.25, then 0, and the clip starts on the third update. The clip held by OnDeactivate is
      // released the same way.
      if (m_AppearTimer < 0) {
        if (anim) anim->SetPlaying(true);
        ChangeState(kAnimating);
      }
      break;
    case kAnimating:
      SetFlag(kBusy, true);
      // OnFocused only records the flag while the button waits or animates, so the matching look
      // is applied here. This step also settles the state after the disappear clip.
      if (!anim || !anim->IsPlaying()) {
        if (IsFocused()) {
          SetFocusState(TouchOver() ? kPressed : kSelected);
        } else {
          ChangeState(kIdle);
        }
      }
      break;
    // Keeps the value computed at the top, so a selected button is busy only while its clip plays.
    // Idle, pressed and clicked buttons are cleared in the default case even if a clip is still
    // running.
    case kSelected:
      break;
    default:
      SetFlag(kBusy, false);
      break;
  }
  m_Tip.Update(dt);
}

// The order matters: OnFocusLost may switch to kIdle and start the default clip, so the animation
// is stopped after it and OnDeactivate sets the final clip and state last. kActive is cleared
// first, so listeners to the focus event already see an inactive button.
void cButtonSetButton::Deactivate() {
  if (!IsActive()) return;
  SetFlag(kActive, false);
  OnFocusLost();
  m_Tip.Finish();
  DeactivateTouch();
  SetFlag(kBusy, true);
  if (cGameGUIRVAnim* anim = Anim()) anim->SetPlaying(false);
  OnDeactivate();
}

void cButtonSetButton::OnDeactivate() {
  const s32 out = ClipIndex("out");
  if (out >= 0) {
    Anim()->ActivateClip(out);
    Anim()->SetPlaying(false);
    // The appear delay is used again for disappearing, so buttons with staggered delays also leave
    // one after another.
    m_AppearTimer = m_AppearDelay;
    ChangeState(kWaiting);
  } else {
    ChangeState(kAnimating);
  }
}

void cButtonSetButton::Deactivated() {
  // Focus is dropped as a bare flag here: no focus-lost event is sent and m_State is left as it
  // is. Navigation is switched back on, which undoes an earlier disabling.
  SetFlag(kActive | kBusy | kFocused, false);
  SetFlag(kNavigable, true);
  DeactivateTouch();
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  if (movie && movie->IsShown()) {
    RestoreIcon(true);
    m_Node.Hide();
  }
}

void cButtonSetButton::Enable() {
  if (HasFlag(kNavigable)) return;
  RestoreIcon(false);
  SetFlag(kNavigable, true);
}

void cButtonSetButton::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (m_State != kWaiting && m_State != kAnimating) {
    SetFocusState(TouchOver() && m_HitClip >= 0 ? kPressed : kSelected);
  }
  GenerateEvent(kEventFocused);
}

void cButtonSetButton::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  SetFocusState(kIdle);
  GenerateEvent(kEventFocusLost);
}

bool cButtonSetButton::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Button != 0 || event.m_Kind != GUI::sButtonEventData::kPressed) return false;
  // Returning false leaves the press unhandled. Update keeps kBusy set while waiting or animating,
  // so clicks are refused until the appear clip is over.
  if (!IsActive() || IsBusy()) return false;
  if (HasFlag(kClickSound)) PlaySound(cGUISFX::kButtonPress);
  SetFocusState(kClicked);
  GenerateEvent(kEventClicked);
  return true;
}

void cButtonSetButton::OnTouchEnter(s32) {
  GUI::cGUINavigationNode& node = GetNavigationNode();
  // An enabled layout decides who has focus, so the button focuses itself only when there is none
  // or it is disabled.
  if (node.m_Layout) node.m_Layout->SetFocused(&node);
  if (!node.m_Layout || !node.m_Layout->IsEnabled()) OnFocused();
  m_Tip.Start();
}

void cButtonSetButton::OnTouchLeave(s32 touchId) {
  // For touch id -2 focus and state stay as they are and only the tooltip ends. The comparison
  // with kSelected depends on the order of the state values: states after it fall back to selected
  // instead of losing focus.
  if (touchId != -2) {
    if (m_State <= kSelected) {
      if (!LayoutEnabled()) OnFocusLost();
    } else {
      SetFocusState(kSelected);
    }
  }
  m_Tip.Finish();
}

void cButtonSetButton::OnGesture(GUI::sGestureData& event) {
  if (!TakeClickGesture(event)) return;
  if (!GetNavigationNode().m_Layout) OnFocusLost();
  // The gesture has already been consumed at this point, so a tap that ends an open tooltip
  // neither clicks this button nor reaches another one through TakeClickGesture.
  if (m_Tip.IsUp()) return;
  if (HasFlag(kClickSound)) PlaySound(cGUISFX::kButtonPress);
  GenerateEvent(kEventClicked);
}

Rv::PureUcs2 cButtonSetButton::GetTooltip() { return WidgetTooltip(m_Data); }

// --- Multi-screen button.

cGUIMultiScreenButton::cScreenNavNode::~cScreenNavNode() {
  // Button and node point at each other, and whichever dies first must clear the other's pointer.
  // The test keeps a node from cutting a button that has since moved to another node.
  if (m_Button && m_Button->m_ScreenNode == this) m_Button->m_ScreenNode = nullptr;
}

cGUIMultiScreenButton::~cGUIMultiScreenButton() { ClearScreenNavNode(); }

// Keeps the pairing one to one. If button A holds N1 and B holds N2, giving N2 to A clears N1's
// button and B's node before N2 points to A. A null node just detaches, and in each case the
// button drops the focus it had under the old pairing.
void cGUIMultiScreenButton::SetScreenNavNode(cScreenNavNode* node) {
  if (m_ScreenNode && m_ScreenNode != node && m_ScreenNode->m_Button == this) m_ScreenNode->m_Button = nullptr;
  m_ScreenNode = node;
  if (node) {
    // A node stands for one button.
    if (node->m_Button && node->m_Button != this && node->m_Button->m_ScreenNode == node) {
      node->m_Button->m_ScreenNode = nullptr;
    }
    node->m_Button = this;
  }
  OnFocusLost();
}

void cGUIMultiScreenButton::ClearScreenNavNode() {
  if (m_ScreenNode && m_ScreenNode->m_Button == this) m_ScreenNode->m_Button = nullptr;
  m_ScreenNode = nullptr;
}

void cGUIMultiScreenButton::OnTouchEnter(s32) {
  // Focus goes through the layout of the screen's node, not that of the button's own navigation
  // node, so one button can serve several screens.
  GUI::cGUINavigationLayout* layout = m_ScreenNode ? m_ScreenNode->m_Layout : nullptr;
  if (layout) layout->SetFocused(m_ScreenNode);
  if (!layout || !layout->IsEnabled()) OnFocused();
  m_Tip.Start();
}

void cGUIMultiScreenButton::OnTouchLeave(s32) {
  GUI::cGUINavigationLayout* layout = m_ScreenNode ? m_ScreenNode->m_Layout : nullptr;
  if (!layout || !layout->IsEnabled()) OnFocusLost();
  m_Tip.Finish();
}

// --- Pressable button.

void cPressableGUIButton::OnGesture(GUI::sGestureData& event) {
  // Clicks as soon as the touch starts, not on a tap, and does not mark the gesture as consumed.
  // While one touch holds the button, further starts are ignored.
  if (m_Pressed || event.m_Type != GUI::sGestureData::kStart) return;
  if (!GetTouchInputHandler().IsTouchOver(event.m_TouchId)) return;
  m_RepeatTimer = kFirstRepeat;
  m_RepeatInterval = kFirstRepeat;
  m_PressTouch = event.m_TouchId;
  m_Pressed = true;
  GenerateEvent(kEventClicked);
}

void cPressableGUIButton::Update(f32 dt) {
  cButtonSetButton::Update(dt);
  if (!m_Pressed || !IsActive()) return;
  // The repeat timer stands still until the appear clip is over.
  if (m_State == kWaiting || m_State == kAnimating) return;
  m_RepeatTimer -= dt;
  if (m_RepeatTimer > 0) return;
  // The interval is shortened after it has been loaded into the timer, so the first two waits are
  // equal. With first delay D and factor k, clicks come at about 0, D, 2D and 2D + kD, until
  // kMinRepeat stops the shortening. The timer is reloaded, not topped up, so a long frame gives
  // one click and no burst.
  m_RepeatTimer = m_RepeatInterval;
  m_RepeatInterval = m_RepeatInterval * kRepeatFactor;
  if (m_RepeatInterval < kMinRepeat) m_RepeatInterval = kMinRepeat;
  GenerateEvent(kEventClicked);
}

void cPressableGUIButton::OnTouchLeave(s32 touchId) {
  // Only the touch that pressed the button ends the repeat; another finger leaving does not.
  if (touchId == m_PressTouch) {
    m_PressTouch = -1;
    m_Pressed = false;
  }
  cButtonSetButton::OnTouchLeave(touchId);
}

// --- Simple button.

void cSimpleGUIButtonComponent::SetupNodes() {
  m_Usable = true;
  m_Area.Invalidate();
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
}

// Switches touch handling only: the node's visibility is left alone, and repeated calls are not
// filtered out.
void cSimpleGUIButtonComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  ActivateTouch();
}

void cSimpleGUIButtonComponent::Deactivate() {
  SetFlag(kActive, false);
  DeactivateTouch();
}

void cSimpleGUIButtonComponent::Deactivated() { Deactivate(); }

// --- METRO buttons.

cMETROButtonComponent::cMETROButtonComponent() { m_Flags |= kClickSound; }

void cMETROButtonComponent::SetupNodes() {
  m_Usable = true;
  m_Selection.Invalidate();
  m_Area.Invalidate();
  if (cGUIRVMovieNode* selection = Require("Selection")) m_Selection.Set(m_Node.GetMovie(), selection);
  Bind(m_Caption, "Caption");
  Bind(m_Icon, "Icon");
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
}

bool cMETROButtonComponent::MovieShown() const {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  return movie && movie->IsShown();
}

void cMETROButtonComponent::Activate() {
  if (IsActive() || !m_Usable) return;
  m_Node.Show();
  SetColor(s32(0xFFFFFFFF));
  ActivateTouch();
  // OnFocused can run while the button is inactive or its movie is not shown, so the marker is
  // brought in line with the focus flag here.
  if (m_Selection.IsValid()) {
    if (IsFocused()) {
      m_Selection.Show();
    } else {
      m_Selection.Hide();
    }
  }
  SetFlag(kActive, true);
}

// Takes 0xAARRGGBB but uses only the three colour bytes; alpha is ignored. The disabled colour
// 0x88888888 gives 136 / 255, about 0.53, for red, green and blue.
void cMETROButtonComponent::SetColor(s32 argb) {
  const u32 c = u32(argb);
  const f32 rgb[3] = {f32((c >> 16) & 0xFF) / 255.0f, f32((c >> 8) & 0xFF) / 255.0f, f32(c & 0xFF) / 255.0f};
  if (cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr) {
    if (Rv::EffectMaterial* material = plane->GetMaterial(0)) {
      const s32 i = material->getParameterIndexByName("color");
      if (i >= 0) {
        float* value = material->parameters[i].value;
        for (s32 k = 0; k < 3; ++k) value[k] = rgb[k];
        // The values are written straight into the parameter array, so the material has to be told
        // that its hash no longer matches them.
        material->instanceHashDirty = true;
      }
    }
  }
  if (cRenderableTextObject* text = m_Caption.IsValid() ? m_Caption.AsText() : nullptr) {
    text->SetColor(Rv::ColorRgb3f{rgb[0], rgb[1], rgb[2]});
  }
}

void cMETROButtonComponent::Disable() {
  // The colour changes only while the button is active, but the navigation flag below always does.
  if (IsActive()) SetColor(s32(0x88888888));
  SetFlag(kNavigable, false);
}

void cMETROButtonComponent::Enable() {
  if (IsActive()) SetColor(s32(0xFFFFFFFF));
  SetFlag(kNavigable, true);
}

void cMETROButtonComponent::Deactivate() {
  if (!IsActive()) return;
  SetFlag(kActive, false);
  OnFocusLost();
  DeactivateTouch();
}

void cMETROButtonComponent::Deactivated() {
  // kFocused is deliberately not in this list: a button that still has focus gets its marker back
  // at the next Activate.
  SetFlag(kActive | kBusy, false);
  DeactivateTouch();
  if (MovieShown()) {
    SetColor(s32(0xFFFFFFFF));
    m_Node.Hide();
  }
}

void cMETROButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (MovieShown() && m_Selection.IsValid()) m_Selection.Show();
  GenerateEvent(kEventFocused);
}

// Unlike the animated button, this one sends no event when it loses focus.
void cMETROButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  if (MovieShown() && m_Selection.IsValid()) m_Selection.Hide();
}

bool cMETROButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Button != 0 || event.m_Kind != GUI::sButtonEventData::kPressed) return false;
  if (HasFlag(kClickSound)) PlaySound(cGUISFX::kButtonPress);
  GenerateEvent(kEventClicked);
  return true;
}

void cMETROButtonComponent::OnTouchEnter(s32 touchId) {
  GUI::cGUINavigationNode& node = GetNavigationNode();
  if (node.m_Layout) {
    // The sound must be decided before SetFocused, which can give this button focus and so make
    // the IsFocused test fail.
    if (touchId == -2 && !IsFocused()) PlaySound(cGUISFX::kButtonNavigate);
    node.m_Layout->SetFocused(&node);
    if (node.m_Layout->IsEnabled()) return;
  }
  OnFocused();
}

void cMETROButtonComponent::OnTouchLeave(s32) {
  if (LayoutEnabled()) return;
  OnFocusLost();
}

void cMETROButtonComponent::OnGesture(GUI::sGestureData& event) {
  if (!TakeClickGesture(event)) return;
  if (!GetNavigationNode().m_Layout) OnFocusLost();
  if (HasFlag(kClickSound)) PlaySound(cGUISFX::kButtonPress);
  GenerateEvent(kEventClicked);
}

// Needs an icon where the base class needs a selection marker. Selection and caption stay invalid,
// so the inherited code that tests IsValid skips them.
void cMETROBackButton::SetupNodes() {
  m_Usable = true;
  m_Icon.Invalidate();
  m_Area.Invalidate();
  m_Selection.Invalidate();
  m_Caption.Invalidate();
  if (cGUIRVMovieNode* icon = Require("Icon")) m_Icon.Set(m_Node.GetMovie(), icon);
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
}

void cMETROBackButton::Activate() {
  if (IsActive() || !m_Usable) return;
  m_Node.Show();
  ActivateTouch();
  // The icon itself shows the focus: the default texture when focused, the original texture when
  // not.
  if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) {
    if (IsFocused()) {
      plane->SetDefaultTexture(true);
    } else {
      plane->SetOriginalTexture(true);
    }
  }
  SetFlag(kActive, true);
}

void cMETROBackButton::Deactivated() {
  SetFlag(kActive | kBusy, false);
  DeactivateTouch();
  if (m_Node.IsVisible()) {
    if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) plane->SetOriginalTexture(true);
    m_Node.Hide();
  }
}

void cMETROBackButton::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (MovieShown()) {
    if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) plane->SetDefaultTexture(false);
  }
  GenerateEvent(kEventFocused);
}

void cMETROBackButton::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  if (MovieShown()) {
    if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) plane->SetOriginalTexture(false);
  }
}

// --- QB3 buttons.

cQB3ButtonSetButton::cQB3ButtonSetButton() = default;

cQB3ButtonSetButton::cQB3ButtonSetButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                         const Rv::PureString& path, s32 id)
    : cButtonSetButton(group, movie, path, id, 0.0f) {}

void cQB3ButtonSetButton::SetupNodes() {
  m_Usable = true;
  Bind(m_Icon, "Icon");
  m_Area.Invalidate();
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  Bind(m_Selection, "Selection");
  Bind(m_Text, "Text");
  Bind(m_BG, "BG");
  BindTooltip();
  // The animation is optional here and is bound only in Activate, so until then Anim() returns
  // null.
  m_Anim.Invalidate();
  HideOwnNode();
}

void cQB3ButtonSetButton::Activate() {
  if (IsActive() || !m_Usable) return;
  // Must come before the base Activate, which reads the clip indices from this handle.
  Bind(m_Anim, "Anim");
  if (m_BG.IsValid()) m_BG.Show();
  if (m_Text.IsValid()) m_Text.Show();
  cButtonSetButton::Activate();
  // The base class has just looked up and hidden the particle space; dropping the pointer
  // afterwards keeps SetParticles from showing it on selection.
  m_Particles = nullptr;
}

// The appear clip starts at once, with no kWaiting phase.
void cQB3ButtonSetButton::OnActivate() {
  const s32 in = ClipIndex("in");
  if (in >= 0) {
    Anim()->ActivateClip(in);
    Anim()->SetPlaying(true);
  }
  ChangeState(kAnimating);
}

void cQB3ButtonSetButton::Update(f32 dt) {
  if (m_State == kWaiting) {
    if (cGameGUIRVAnim* anim = Anim()) anim->SetPlaying(true);
    ChangeState(kAnimating);
  }
  cButtonSetButton::Update(dt);
}

// No disappear clip is played; the next Update that finds no clip running settles the state.
void cQB3ButtonSetButton::OnDeactivate() { ChangeState(kAnimating); }

void cQB3ButtonSetButton::Deactivated() {
  cButtonSetButton::Deactivated();
  if (m_BG.IsValid()) m_BG.Hide();
  if (m_Text.IsValid()) m_Text.Hide();
}

// Switches the marker without touching focus or m_State, so a later SetFocusState to selected or
// idle overrides it.
void cQB3ButtonSetButton::SetSelected(bool selected) {
  if (!m_Selection.IsValid()) return;
  if (selected) {
    m_Selection.Show();
  } else {
    m_Selection.Hide();
  }
}

cQB3InfoPageNumber::cQB3InfoPageNumber(cInfoPaneLayer* layer, GUI::cGUIComponentGroup* group,
                                       const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path, s32 id)
    : cQB3ButtonSetButton(group, movie, path, id), m_Layer(layer) {}

void cQB3InfoPageNumber::SetupNodes() {
  cQB3ButtonSetButton::SetupNodes();
  Bind(m_SelectionAnim, "SelectionAnim");
}

void cQB3InfoPageNumber::SetAnimationPosition(f32 position) {
  cGameGUIRVAnim* anim = m_SelectionAnim.IsValid() ? m_SelectionAnim.AsAnim() : nullptr;
  if (!anim || !anim->GetAnimation()) return;
  // The whole animation is activated first so that GetClipEnd refers to all of it. The position is
  // a fraction of that length: 0.5 with an end of 2.0 stops at time 1.0. It is not clamped, so
  // callers keep it between 0 and 1.
  anim->ActivateWhole();
  anim->SetPlaying(false);
  anim->SetTime(position * anim->GetClipEnd());
}

// --- Plane button.

cGUIRVPlaneButton::cGUIRVPlaneButton() { m_Button.SetTarget(&m_Listener); }

cGUIRVPlaneButton::cGUIRVPlaneButton(GUI::cGUIComponentGroup* group, s32 id) : cBasicGUIComponent(group, id) {
  m_Button.SetTarget(&m_Listener);
  m_Button.SetButtonId(id);
  m_Button.SetClickOnRelease(true);
}

void cGUIRVPlaneButton::SetVisible(Rv::Fp::Space* space, bool visible) {
  // Null is accepted, so a button may go without a plane or a highlight.
  if (space) space->setVisible(visible);
}

void cGUIRVPlaneButton::BindToSpace(Rv::Fp::Space* plane, Rv::Fp::Space* highlight, Rv::Fp::Space* touchSpace) {
  m_Plane = plane;
  m_Highlight = highlight;
  m_Button.SetSpace(touchSpace);
  SetVisible(m_Plane, false);
  SetVisible(m_Highlight, false);
  m_Own.Destroy();
  // Keeps a reference to the texture the plane has now, so that it can be put back later. Bind
  // while the plane still carries its own texture, or a replacement would be remembered in its
  // place.
  if (m_Plane) m_Own.CreateRef(m_Plane, 0);
}

void cGUIRVPlaneButton::ChangeTexture(cGUIRVTexture& texture) {
  // The plane gets its own texture back before m_Changed is rebuilt, so it does not go on showing
  // the old replacement. If the new one does not load, the own texture stays; if the button is
  // inactive, Activate applies the new one.
  if (m_Plane && m_Own.GetTexture()) m_Own.SetPlane(m_Plane, 0);
  m_Changed.Create(texture);
  if (m_Changed.IsLoaded() && m_Plane && IsActive()) m_Changed.SetPlane(m_Plane, 0);
}

void cGUIRVPlaneButton::Activate() {
  SetFlag(kActive, true);
  m_Button.Activate();
  SetVisible(m_Plane, true);
  SetVisible(m_Highlight, false);
  if (m_Plane && m_Changed.IsLoaded()) m_Changed.SetPlane(m_Plane, 0);
}

// Hides the spaces but leaves a replaced texture on the plane; putting the own texture back is
// left to Deactivated.
void cGUIRVPlaneButton::Deactivate() {
  SetVisible(m_Plane, false);
  SetVisible(m_Highlight, false);
  SetFlag(kActive, false);
}

void cGUIRVPlaneButton::Deactivated() {
  if (m_Plane && m_Own.GetTexture()) m_Own.SetPlane(m_Plane, 0);
  SetVisible(m_Plane, false);
  SetVisible(m_Highlight, false);
  SetFlag(kActive, false);
}

void cGUIRVPlaneButton::AddTo(GUI::cGUITouchHandler* handler) { m_Button.AddTo(handler); }

void cGUIRVPlaneButton::OnTouchEnter(s32) { SetVisible(m_Highlight, true); }

void cGUIRVPlaneButton::OnTouchLeave(s32) { SetVisible(m_Highlight, false); }
