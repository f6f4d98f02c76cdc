/*
 * Drives menu buttons, an option chooser and a two-lamp switch whose looks come from the nodes and
 * animation clips of a movie. SetupNodes binds the child nodes and clears m_Usable when a required
 * one is missing, and Activate then does nothing. The two menu buttons run through the shared
 * sMenuButtonAppear state, which BeginAppear starts and StepAppear advances from Update; they take
 * touches only once it has settled. The simpler set widgets pose at rest and are ready at once.
 * Button and touch input ends in GenerateEvent, through which the owner learns of clicks, focus
 * and changes.
 */
#include "QOM_GUI/Components/MenuSetWidgets.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/WidgetNodes.h"

#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <initializer_list>

GUI_REGISTER(cMenuButtonComponent, "cMenuButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cMETROMenuButtonComponent, "cMETROMenuButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cMenuSetButtonComponent, "cMenuSetButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
// The chooser base registers no navigation part of its own; the switch below registers one for
// itself.
GUI_REGISTER(cMenuSetChooserBaseComponent, "cMenuSetChooserBaseComponent") {}
GUI_REGISTER(cMenuSetSwitchComponent, "cMenuSetSwitchComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

namespace {

// An index past the last clip is ignored, as is a handle without an animation. The set widgets
// pass 0 when focus arrives and 1 when it goes.
void PlayAnimClip(const cGUIRVMovieNodeOwner& handle, s32 clip) {
  cGameGUIRVAnim* anim = handle.IsValid() ? handle.AsAnim() : nullptr;
  if (!anim || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// At rest: the end of clip 1 (the focus-lost clip).
void PoseAtRest(const cGUIRVMovieNodeOwner& handle) {
  cGameGUIRVAnim* anim = handle.IsValid() ? handle.AsAnim() : nullptr;
  // With fewer than two clips the animation is left exactly as it was.
  if (!anim || anim->GetClipCount() < 2) return;
  // The clip is activated first because GetClipEnd is then read for it; the other order would take
  // the end of whichever clip was active before.
  anim->ActivateClip(1);
  anim->SetPlaying(false);
  anim->SetTime(anim->GetClipEnd());
}

// A null space is ignored, so a lamp that was not found needs no check at the call.
void SetVisible(Rv::Fp::Space* space, bool visible) {
  if (space && space->isVisible() != visible) space->setVisible(visible);
}

cGameGUIRVAnim* AnimOf(const cGUIRVMovieNodeOwner& handle) { return handle.IsValid() ? handle.AsAnim() : nullptr; }

// Gives -1 both for a handle without an animation node and for an animation that is not loaded
// yet, so a caller cannot tell those from a missing clip. HasClips therefore tests for the loaded
// animation itself before it asks for names.
s32 ClipNamed(const cGUIRVMovieNodeOwner& handle, const char* name) {
  cGameGUIRVAnim* anim = AnimOf(handle);
  if (!anim || !anim->GetAnimation()) return -1;
  return anim->GetAnimation()->findClipIndexByName(Rv::PureString(name));
}

// Selects the named clip without playing it: its index, -1 without one.
s32 SelectClip(const cGUIRVMovieNodeOwner& handle, const char* name) {
  const s32 clip = ClipNamed(handle, name);
  if (clip < 0) return -1;
  cGameGUIRVAnim* anim = AnimOf(handle);
  anim->ActivateClip(clip);
  anim->SetPlaying(false);
  return clip;
}

// A missing clip changes nothing: SelectClip returns before it touches the player, so whatever was
// playing goes on.
void StartClip(const cGUIRVMovieNodeOwner& handle, const char* name) {
  if (SelectClip(handle, name) >= 0) AnimOf(handle)->SetPlaying(true);
}

// The selected clip's last frame.
void JumpToEnd(const cGUIRVMovieNodeOwner& handle) {
  if (cGameGUIRVAnim* anim = AnimOf(handle)) anim->SetTime(anim->GetClipEnd());
}

// No animation counts as stopped; otherwise a state that waits for the end of a clip would never
// move on and the widget would stay busy.
bool ClipStopped(const cGUIRVMovieNodeOwner& handle) {
  const cGameGUIRVAnim* anim = AnimOf(handle);
  return !anim || !anim->IsPlaying();
}

// False, logged, when the loaded animation of the widget's Anim lacks one
// of the named clips (or, with none named, has fewer than two clips); an
// animation not loaded yet is checked at activation.
bool HasClips(const cGUIRVMovieNodeOwner& widget, const cGUIRVMovieNodeOwner& anim, const Rv::PureString& path,
              const char* kind, std::initializer_list<const char*> names) {
  cGameGUIRVAnim* player = AnimOf(anim);
  // Not loaded yet is no failure here. The menu buttons ask again in Activate, where a missing
  // clip can still turn them off.
  if (!player || !player->GetAnimation()) return true;
  for (const char* name : names) {
    if (ClipNamed(anim, name) >= 0) continue;
    GUI::log_gui.write(Rv::logError, "%n: the Anim of '%n' in the movie '%n' has no clip '%n'; the %n is left out",
                       Rv::PureString(kind), path, WidgetMovieName(widget), Rv::PureString(name),
                       Rv::PureString(kind));
    return false;
  }
  // Reaching this line with names means that none was missing. With an empty list the clip count
  // decides: one clip fails, two pass, which covers the indices 0 and 1 that PlayClip is given.
  if (names.size() > 0 || player->GetClipCount() >= 2) return true;
  GUI::log_gui.write(Rv::logError, "%n: the Anim of '%n' in the movie '%n' has fewer than two clips; the %n is left out",
                     Rv::PureString(kind), path, WidgetMovieName(widget), Rv::PureString(kind));
  return false;
}

// A tap or the end of a scroll, not yet consumed, of a touch over the
// handler.
bool IsClickOver(const GUI::sGestureData& event, const GUI::cGUITouchInputHandler& handler) {
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0) return false;
  if (event.m_Type != GUI::sGestureData::kTap && event.m_Type != GUI::sGestureData::kScrollEnd) return false;
  return handler.IsTouchOver(event.m_TouchId);
}

void PlayGuiSound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// Hides the node; only the widget shows it from now on.
void HideForGood(cGUIRVMovieNodeOwner& node) {
  if (cGUIRVMovieNode* own = node.GetNode()) {
    node.Hide();
    own->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

const Rv::Fp::Transformable_MaxRectangle* CaptionRectangle(const cGUIRVMovieNodeOwner& caption) {
  const auto* node = NodeAs<cGUIRVTextNode>(caption.GetNode());
  return node ? node->GetRectangle() : nullptr;
}

Rv::Matrix_float CaptionMatrix(const cGUIRVMovieNodeOwner& caption) {
  const Rv::Fp::Transformable_MaxRectangle* rectangle = CaptionRectangle(caption);
  return rectangle ? rectangle->getWorldMatrix() : Rv::Matrix_float();
}

// The rectangle's length serves as the height of the caption. A caption that is not a text node
// gives 0 by 0.
Rv::Vector2_float CaptionSize(const cGUIRVMovieNodeOwner& caption) {
  const Rv::Fp::Transformable_MaxRectangle* rectangle = CaptionRectangle(caption);
  return rectangle ? Rv::Vector2_float{rectangle->width, rectangle->length} : Rv::Vector2_float{0, 0};
}

// The start of the appear or disappear: the clip selected, not played;
// with a delay the state waits for it (the root shown or hidden as told),
// without one the clip's last frame is shown at once (the root likewise).
void BeginAppear(sMenuButtonAppear& appear, cGUIRVMovieNodeOwner& root, const cGUIRVMovieNodeOwner& anim,
                 const char* clip, f32 delay, bool shownWhileWaiting, bool shownAtOnce) {
  // May be -1 when the clip is missing; StepAppear then shows the root but starts nothing.
  appear.m_Clip = SelectClip(anim, clip);
  if (delay > sMenuButtonAppear::kAtOnce) {
    appear.m_State = sMenuButtonAppear::kWaiting;
    appear.m_Remaining = delay;
    if (shownWhileWaiting) {
      root.Show();
    } else {
      root.Hide();
    }
    return;
  }
  // The clip was selected but not started, so the next StepAppear finds it stopped and settles at
  // once. The caller thus gets its "settled" signal on the same path with or without a delay.
  appear.m_State = sMenuButtonAppear::kPlaying;
  JumpToEnd(anim);
  if (shownAtOnce) {
    root.Show();
  } else {
    root.Hide();
  }
}

// States 0 and 1 of an update: the delay runs out (the root shown, the
// clip started) or the clip stops (true: settled now).
bool StepAppear(sMenuButtonAppear& appear, cGUIRVMovieNodeOwner& root, const cGUIRVMovieNodeOwner& anim, f32 dt) {
  if (appear.m_State == sMenuButtonAppear::kWaiting) {
    // With 0.10 left and updates of 0.04, the first two leave 0.06 and 0.02, and the third starts
    // the clip because 0.04 is greater than 0.02. When dt equals the rest, the rest becomes 0 and
    // the clip starts one update later.
    if (dt > appear.m_Remaining) {
      root.Show();
      if (cGameGUIRVAnim* player = AnimOf(anim); player && appear.m_Clip >= 0) player->SetPlaying(true);
      appear.m_State = sMenuButtonAppear::kPlaying;
    } else {
      appear.m_Remaining -= dt;
    }
    // Starting the clip does not settle the state in the same update; the clip is first looked at
    // in the next one.
    return false;
  }
  // Once settled this returns false again, so true is reported a single time for each BeginAppear,
  // and the work hung on it is not repeated.
  if (appear.m_State != sMenuButtonAppear::kPlaying || !ClipStopped(anim)) return false;
  root.InvalidateWorldMatrix();
  appear.m_State = sMenuButtonAppear::kSettled;
  return true;
}

}  // namespace

// --- The menu button.

cMenuButtonComponent::cMenuButtonComponent() { SetFlag(kNavigable, true); }

// Binds the nodes right here, unlike the default constructor, which leaves that to PostInitialize.
// Without a group the button starts with kEnabled cleared.
cMenuButtonComponent::cMenuButtonComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                           const Rv::PureString& path, s32 id, f32 appearDelay,
                                           const cGUIRVMovieNodeOwner& extra, bool withGroup)
    : cBasicNavComponent(group, movie, path, id), m_AppearDelay(appearDelay) {
  if (extra.IsValid()) m_Extra.Set(extra.GetMovie(), extra.GetNode());
  SetFlag(kNavigable, true);
  if (!withGroup) SetFlag(kEnabled, false);
  SetupNodes();
}

// The zero is a fixed part of the path and n counts from 1: n = 1 gives "Root.Buttons.Menu01".
Rv::EmbeddedString<64> cMenuButtonComponent::RowPath(s32 n) {
  Rv::EmbeddedString<64> path;
  path.format(Rv::PureString("Root.Buttons.Menu0%n"), n);
  return path;
}

// Makes buttons until a numbered node is missing or capacity is reached, so a gap in the numbering
// ends the row. With Menu01 to Menu03 present and Menu04 absent it returns 3; the ids are 0, 1 and
// 2 and the delays 0, 1 and 2 times kRowDelay, which makes the row appear one after another.
// Entries of made beyond the returned count are not written.
s32 cMenuButtonComponent::CreateRow(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                    cMenuButtonComponent** made, s32 capacity) {
  s32 count = 0;
  while (count < capacity) {
    const Rv::EmbeddedString<64> path = RowPath(count + 1);
    cGUIRVMovieNodeOwner node;
    node.Set(movie, path.view());
    if (!node.IsValid()) break;
    made[count] = new cMenuButtonComponent(group, movie, path.view(), count, kRowDelay * f32(count));
    ++count;
  }
  return count;
}

void cMenuButtonComponent::PostInitialize() {
  // The long constructor has already bound the nodes; m_Bound keeps them from being bound and
  // hidden a second time.
  if (!m_Bound) SetupNodes();
}

void cMenuButtonComponent::SetupNodes() {
  // Set before the checks, so a failed binding is not tried again by PostInitialize.
  m_Bound = true;
  m_Usable = true;
  m_Caption.Invalidate();
  m_Anim.Invalidate();
  // Without the root there is nothing to look up below it, hence the early return. Later failures
  // only clear m_Usable and go on, so one run reports several missing nodes together.
  if (!m_Node.IsValid()) {
    GUI::log_gui.write(Rv::logError, "menu button: the movie '%n' has no node '%n'; the button is left out",
                       WidgetMovieName(m_Node), GetNodePath());
    m_Usable = false;
    return;
  }
  const auto require = [&](cGUIRVMovieNodeOwner& handle, const char* child) {
    if (cGUIRVMovieNode* node = RequireWidgetNode(m_Node, GetNodePath(), "menu button", child)) {
      handle.Set(m_Node.GetMovie(), node);
    } else {
      m_Usable = false;
    }
  };
  require(m_Caption, "Caption");
  require(m_Anim, "Anim");
  if (m_Caption.IsValid() && !NodeAs<cGUIRVTextNode>(m_Caption.GetNode())) {
    GUI::log_gui.write(Rv::logError, "menu button: '%n.Caption' of the movie '%n' is not a text node; the button is left out",
                       GetNodePath(), WidgetMovieName(m_Node));
    m_Usable = false;
  }
  if (m_Anim.IsValid() && !HasClips(m_Node, m_Anim, GetNodePath(), "menu button", {"in", "out", "select", "default"})) {
    m_Usable = false;
  }
  // These three are optional and leave m_Usable alone. Without "Area", CheckTouch finds no hit,
  // and the button is still reached through navigation and Confirm.
  BindWidgetNode(m_Node, m_Btn, "Btn");
  BindWidgetNode(m_Node, m_Data, "Data");
  BindWidgetNode(m_Node, m_Area, "Area");
  m_Tip.Bind(m_Node, GetNodePath());
  // The root is shown again when the delay runs out: the tooltip keeps
  // its own visibility.
  HideForGood(m_Tip.GetNode());
  HideForGood(m_Btn);
  HideForGood(m_Node);
}

// Null unless the caption is a text node. SetCaption and SetCaptionColor rely on this: once they
// have a text object, they use the text node without a further check.
cRenderableTextObject* cMenuButtonComponent::CaptionText() const {
  return m_Caption.IsValid() && NodeAs<cGUIRVTextNode>(m_Caption.GetNode()) ? m_Caption.AsText() : nullptr;
}

bool cMenuButtonComponent::IsCaptionUpperCase() const {
  const auto* node = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  return node && node->m_ToUpperCase;
}

void cMenuButtonComponent::SetCaptionColor(bool selected) const {
  const auto* node = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  if (cRenderableTextObject* text = CaptionText()) text->SetColor(selected ? node->GetSelectionColor() : node->GetColor());
}

void cMenuButtonComponent::SetCaptionAlpha() const {
  // kNavigable stands for enabled here: Disable clears it and the caption is drawn with
  // kDisabledAlpha.
  if (cRenderableTextObject* text = CaptionText()) text->SetAlpha(HasFlag(kNavigable) ? 1.0f : kDisabledAlpha);
}

// An inactive button only stores the key, and Activate looks the text up. A key that is too long
// is dropped and false returned, while the caption already on screen stays.
bool cMenuButtonComponent::SetCaption(const Rv::PureString& key) {
  if (!m_CaptionKey.set(key)) {
    GUI::log_gui.write(Rv::logError, "menu button '%n': the caption key '%n' is longer than %n bytes", GetNodePath(),
                       key, kMaxKeyLength);
    m_CaptionKey.set(Rv::PureString(""));
    return false;
  }
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // clearKey is false because the text comes from the key, which must survive for the next
  // activation.
  if (IsActive() && holder) SetCaption(holder->GetText(m_CaptionKey.view()), false);
  return true;
}

void cMenuButtonComponent::SetCaption(const Rv::PureUcs2& text, bool clearKey) {
  // Text given directly replaces the key; if the key stayed, the next Activate would overwrite
  // this text with the key's.
  if (clearKey) m_CaptionKey.set(Rv::PureString(""));
  cRenderableTextObject* object = CaptionText();
  if (!object) return;
  const auto* node = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  s32 length = text.length();
  // Lengths count 16-bit units. If the last unit kept were 0xD83D, masking with 0xFC00 gives
  // 0xD800, the first half of a pair, so the cut moves one unit forward and drops it.
  if (length > kMaxCaptionLength) {
    length = kMaxCaptionLength;
    // A surrogate pair stays whole.
    if ((text[length - 1] & 0xFC00) == 0xD800) --length;
    GUI::log_gui.write(Rv::logWarning, "menu button '%n': a caption of %n characters is cut to %n", GetNodePath(),
                       text.length(), length);
  }
  Rv::PureUcs2 shown(text.data(), length);
  // Declared outside the block below because shown may refer to this storage until SetScaleText
  // has run. The cut above keeps the source no longer than the buffer.
  u16 upper[kMaxCaptionLength];
  if (node->m_ToUpperCase) {
    Rv::StaticUcs2 buffer(upper);
    GUI::cGUITextCreator::MakeUpper(shown, buffer);
    shown = buffer;
  }
  object->SetScaleText(shown, GUI::cGUITextCreator::eAlign(node->m_VAlign), GUI::cGUITextCreator::eAlign(node->m_HAlign),
                       node->m_FontSize, 12.0f, 1.0f);
}

// A key set on the button wins over the tooltip of the "Data" node. Without a parameter holder the
// result is empty.
Rv::PureUcs2 cMenuButtonComponent::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!holder) return Rv::PureUcs2();
  if (m_TooltipKey.length() > 0) return holder->GetText(m_TooltipKey.view());
  return WidgetTooltip(m_Data);
}

Rv::PureString cMenuButtonComponent::GetDMDClipName() const { return WidgetDMDClip(m_Data); }

void cMenuButtonComponent::Activate() {
  if (IsActive()) return;
  // The animation may have been loaded since SetupNodes, which lets an unloaded one pass, so the
  // clips are checked once more before they are needed.
  if (m_Usable && !HasClips(m_Node, m_Anim, GetNodePath(), "menu button", {"in", "out", "select", "default"})) {
    m_Usable = false;
  }
  if (!m_Usable) return;
  SetFlag(kActive, true);
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The text is looked up at each activation, so a button kept for long shows what the holder
  // gives now.
  if (m_CaptionKey.length() > 0 && holder) SetCaption(holder->GetText(m_CaptionKey.view()), false);
  m_Node.Show();
  m_Tip.Reset();
  SetCaptionAlpha();
  SetCaptionColor(false);
  // Comes after Show because it decides about the root itself: with a delay it hides it again
  // until StepAppear shows it.
  BeginAppear(m_Appear, m_Node, m_Anim, "in", m_AppearDelay, false, true);
  // Busy until the appear has settled; OnButtonEvent refuses Confirm for that time, and Update
  // switches touch on only afterwards.
  SetFlag(kBusy, true);
}

void cMenuButtonComponent::Update(f32 dt) {
  if (m_Appear.m_State == sMenuButtonAppear::kWaiting) SetFlag(kBusy, true);
  if (m_Appear.m_State == sMenuButtonAppear::kWaiting || m_Appear.m_State == sMenuButtonAppear::kPlaying) {
    if (StepAppear(m_Appear, m_Node, m_Anim, dt)) {
      SetFlag(kBusy, false);
      if (IsActive()) {
        ActivateTouch();
        // Focus that came during the appear was only noted by OnFocused, so that "select" would
        // not cut off "in". The look is caught up here.
        if (IsFocused()) {
          StartClip(m_Anim, "select");
          SetCaptionColor(true);
        }
      }
    }
  } else {
    SetFlag(kBusy, false);
  }
  m_Tip.Update(dt);
}

void cMenuButtonComponent::Deactivate() {
  if (!IsActive()) return;
  SetFlag(kActive, false);
  // Has to come before BeginAppear: a settled button starts "default" here, and "out" then
  // replaces it. The other way round "default" would take the place of "out".
  OnFocusLost();
  DeactivateTouch();
  // The delay of the appear is used again, so a row leaves in the same staggered order. With a
  // delay the root stays visible while it waits and plays; it is Deactivated that hides it at the
  // end.
  BeginAppear(m_Appear, m_Node, m_Anim, "out", m_AppearDelay, true, false);
  SetFlag(kBusy, true);
}

void cMenuButtonComponent::Deactivated() {
  SetFlag(kActive | kBusy, false);
  DeactivateTouch();
  m_Tip.Reset();
  m_Node.Hide();
}

// While the button is inactive only the flag changes; Activate applies the matching alpha later.
void cMenuButtonComponent::Enable() {
  SetFlag(kNavigable, true);
  if (IsActive()) SetCaptionAlpha();
}

void cMenuButtonComponent::Disable() {
  SetFlag(kNavigable, false);
  if (IsActive()) SetCaptionAlpha();
}

// Raises the event even while the button is still appearing, and only the clip and the colour wait
// for the settled state. A second call while focused does nothing, so the event is not repeated.
void cMenuButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (m_Appear.m_State == sMenuButtonAppear::kSettled) {
    StartClip(m_Anim, "select");
    SetCaptionColor(true);
  }
  GenerateEvent(cGUIButtonComponent::kEventFocused);
}

void cMenuButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  if (m_Appear.m_State == sMenuButtonAppear::kSettled) {
    StartClip(m_Anim, "default");
    SetCaptionColor(false);
  }
}

bool cMenuButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!IsActive() || IsBusy() || event.m_Button != GUI::kButtonConfirm) return false;
  // Other kinds of Confirm events are taken without a click, so they do not reach another handler
  // after the press was used here.
  if (event.m_Kind != GUI::sButtonEventData::kPressed) return true;
  PlayGuiSound(cGUISFX::kButtonPress);
  GenerateEvent(cGUIButtonComponent::kEventClicked);
  return true;
}

void cMenuButtonComponent::OnTouchEnter(s32) {
  OnFocused();
  m_Tip.Start();
}

void cMenuButtonComponent::OnTouchLeave(s32) {
  OnFocusLost();
  m_Tip.Finish();
}

void cMenuButtonComponent::OnGesture(GUI::sGestureData& event) {
  // A tap that ends while the tooltip is up belongs to the tooltip and is no click.
  if (!IsClickOver(event, GetTouchInputHandler()) || m_Tip.IsUp()) return;
  // Marks the gesture as used, since IsClickOver rejects consumed events and one tap should not
  // click two widgets.
  event.m_Flags |= GUI::sGestureData::kConsumed;
  PlayGuiSound(cGUISFX::kButtonPress);
  GenerateEvent(cGUIButtonComponent::kEventClicked);
}

bool cMenuButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

// Navigation sees the button as its caption's rectangle, in place and in size, and not as the
// touch area.
Rv::Matrix_float cMenuButtonComponent::GetAutoNavMatrix() const { return CaptionMatrix(m_Caption); }
f32 cMenuButtonComponent::GetWidth() const { return CaptionSize(m_Caption).x; }
f32 cMenuButtonComponent::GetHeight() const { return CaptionSize(m_Caption).y; }

// --- Its platform variant with an icon.

cMETROMenuButtonComponent::cMETROMenuButtonComponent() { SetFlag(kNavigable, true); }

void cMETROMenuButtonComponent::SetupNodes() {
  m_Usable = true;
  const auto require = [&](cGUIRVMovieNodeOwner& handle, const char* child) {
    // Cleared first, so a child that is missing on a new binding does not leave the handle on the
    // old node.
    handle.Invalidate();
    if (cGUIRVMovieNode* node = RequireWidgetNode(m_Node, GetNodePath(), "menu button", child)) {
      handle.Set(m_Node.GetMovie(), node);
    } else {
      m_Usable = false;
    }
  };
  require(m_Caption, "Caption");
  // Unlike in the menu button above, "Area" is required here; without it the button is unusable.
  require(m_Area, "Area");
  require(m_Anim, "Anim");
  require(m_Icon, "Icon");
  if (m_Anim.IsValid() && !HasClips(m_Node, m_Anim, GetNodePath(), "menu button", {"in", "out", "select", "default"})) {
    m_Usable = false;
  }
  HideForGood(m_Node);
}

bool cMETROMenuButtonComponent::RootShown() const { return m_Node.IsVisible(); }

void cMETROMenuButtonComponent::Activate() {
  if (IsActive()) return;
  if (m_Usable && !HasClips(m_Node, m_Anim, GetNodePath(), "menu button", {"in", "out", "select", "default"})) {
    m_Usable = false;
  }
  if (!m_Usable) return;
  SetFlag(kActive, true);
  m_Node.Show();
  BeginAppear(m_Appear, m_Node, m_Anim, "in", m_AppearDelay, false, true);
  SetFlag(kBusy, true);
  cGUIRVPlaneNode* plane = m_Icon.AsPlane();
  // The icon replaces the plane's texture only once it has loaded; Deactivated puts the default
  // texture back.
  if (plane && m_IconTexture.IsLoaded()) plane->SetTexture(&m_IconTexture);
}

void cMETROMenuButtonComponent::Update(f32 dt) {
  switch (m_Appear.m_State) {
    case sMenuButtonAppear::kWaiting:
    case sMenuButtonAppear::kPlaying:
      SetFlag(kBusy, true);
      if (!StepAppear(m_Appear, m_Node, m_Anim, dt)) break;
      SetFlag(kBusy, false);
      // Read by Deactivate, which compares it with kAtOnce to tell a finished appear from one with
      // delay left.
      m_Appear.m_Remaining = -1.0f;
      // Deactivated clears kActive but leaves the appear state alone, so an appear broken off that
      // way runs on to this point. The root, which StepAppear may have shown again, is hidden
      // here.
      if (!IsActive()) {
        m_Node.Hide();
        break;
      }
      ActivateTouch();
      if (IsFocused()) StartClip(m_Anim, "select");
      break;
    case sMenuButtonAppear::kOutPlaying:
      if (!ClipStopped(m_Anim)) break;
      SetFlag(kBusy, false);
      m_Node.Hide();
      // The state moves on by counting up, and the focus methods compare with "greater than
      // kPlaying", so the numeric order of the states matters.
      ++m_Appear.m_State;
      break;
    case sMenuButtonAppear::kOutWaiting:
      m_Appear.m_Remaining -= dt;
      if (m_Appear.m_Remaining > 0) break;
      SetFlag(kBusy, false);
      m_Node.Hide();
      ++m_Appear.m_State;
      break;
    default:
      SetFlag(kBusy, false);
      break;
  }
}

void cMETROMenuButtonComponent::Deactivate() {
  if (!IsActive()) return;
  DeactivateTouch();
  // Focus is cleared directly and not through OnFocusLost, which would start the "default" clip
  // just before "out".
  SetFlag(kActive | kFocused, false);
  SetFlag(kBusy, true);
  // Below kAtOnce the "out" clip is played and the root hidden when it stops. Otherwise the rest
  // of the delay is counted down, without the clip, before the root is hidden: with 0.3 left that
  // takes 0.3 of update time.
  if (m_Appear.m_Remaining < sMenuButtonAppear::kAtOnce) {
    StartClip(m_Anim, "out");
    m_Appear.m_State = sMenuButtonAppear::kOutPlaying;
  } else {
    m_Appear.m_State = sMenuButtonAppear::kOutWaiting;
  }
}

void cMETROMenuButtonComponent::Deactivated() {
  DeactivateTouch();
  SetFlag(kActive | kBusy | kFocused, false);
  // Must stay before Hide, since RootShown asks for the root's current visibility.
  if (RootShown()) {
    if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) plane->SetDefaultTexture(true);
  }
  m_Node.Hide();
}

void cMETROMenuButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  // Before the appear has settled only the flag is kept; Update starts "select" when it settles.
  if (RootShown() && m_Appear.m_State > sMenuButtonAppear::kPlaying) StartClip(m_Anim, "select");
  GenerateEvent(cGUIButtonComponent::kEventFocused);
}

void cMETROMenuButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  if (RootShown() && m_Appear.m_State > sMenuButtonAppear::kPlaying) StartClip(m_Anim, "default");
}

bool cMETROMenuButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (IsBusy() || event.m_Button != GUI::kButtonConfirm) return false;
  if (event.m_Kind != GUI::sButtonEventData::kPressed) return true;
  // Stored before the event is raised, so its receiver can read which controller clicked. 0xFFFE
  // becomes -1, the value OnGesture stores for a touch; a 2 stays 2.
  m_Controller = event.m_Controller == 0xFFFE ? -1 : s32(event.m_Controller);
  PlayGuiSound(cGUISFX::kButtonPress);
  GenerateEvent(cGUIButtonComponent::kEventClicked);
  return true;
}

void cMETROMenuButtonComponent::OnTouchEnter(s32 touchId) {
  GUI::cGUINavigationNode& node = GetNavigationNode();
  // In a layout the focus is asked for through the layout, which keeps track of the focused node.
  // Only a button without a layout focuses itself.
  if (!node.m_Layout) {
    OnFocused();
    return;
  }
  // Tested before SetFocused, which can change the answer: the sound is meant for gaining focus,
  // not for staying on the button.
  if (touchId == -2 && !IsFocused()) PlayGuiSound(cGUISFX::kButtonNavigate);
  node.m_Layout->SetFocused(&node);
}

void cMETROMenuButtonComponent::OnTouchLeave(s32) {
  // In a layout the focus stays on the button after the touch has left, until the layout moves it.
  if (!GetNavigationNode().m_Layout) OnFocusLost();
}

void cMETROMenuButtonComponent::OnGesture(GUI::sGestureData& event) {
  if (!IsClickOver(event, GetTouchInputHandler())) return;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  m_Controller = -1;
  PlayGuiSound(cGUISFX::kButtonPress);
  GenerateEvent(cGUIButtonComponent::kEventClicked);
}

bool cMETROMenuButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

Rv::Matrix_float cMETROMenuButtonComponent::GetAutoNavMatrix() const { return CaptionMatrix(m_Caption); }
f32 cMETROMenuButtonComponent::GetWidth() const { return CaptionSize(m_Caption).x; }
f32 cMETROMenuButtonComponent::GetHeight() const { return CaptionSize(m_Caption).y; }

// --- The plain menu-set button.

void cMenuSetButtonComponent::SetupNodes() {
  m_Usable = true;
  m_Area.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
  if (m_Anim.IsValid() && !HasClips(m_Node, m_Anim, GetNodePath(), "button", {})) m_Usable = false;
}

void cMenuSetButtonComponent::PlayClip(s32 clip) { PlayAnimClip(m_Anim, clip); }

void cMenuSetButtonComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  PoseAtRest(m_Anim);
  ActivateTouch();
}

void cMenuSetButtonComponent::Deactivate() {
  // Goes before kActive is cleared, because OnFocusLost plays clip 1 only on an active button.
  OnFocusLost();
  SetFlag(kActive, false);
  DeactivateTouch();
}

void cMenuSetButtonComponent::Deactivated() {
  SetFlag(kActive | kFocused, false);
  DeactivateTouch();
}

void cMenuSetButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  // Focus that arrives while inactive is noted in the flag alone, with no clip and no event.
  if (!IsActive()) return;
  PlayClip(0);
  GenerateEvent(kEventFocused);
}

void cMenuSetButtonComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  if (IsActive()) PlayClip(1);
}

bool cMenuSetButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable || event.m_Button != GUI::kButtonConfirm || event.m_Kind != GUI::sButtonEventData::kPressed) {
    return false;
  }
  PlaySound(m_PressSound);
  GenerateEvent(kEventClicked);
  return true;
}

void cMenuSetButtonComponent::OnGesture(GUI::sGestureData& event) {
  if (!m_Usable || !TakeClickGesture(event)) return;
  PlaySound(m_PressSound);
  GenerateEvent(kEventClicked);
}

// --- The option chooser.

void cMenuSetChooserBaseComponent::PostInitialize() {
  // -1 means nothing chosen yet; Activate turns it into the first option, while an index set
  // before that is kept.
  m_Selected = -1;
  SetupNodes();
}

void cMenuSetChooserBaseComponent::SetupNodes() {
  m_Usable = true;
  m_Name.Invalidate();
  m_Area.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* name = Require("Name")) m_Name.Set(m_Node.GetMovie(), name);
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
  if (m_Anim.IsValid() && !HasClips(m_Node, m_Anim, GetNodePath(), "chooser", {})) m_Usable = false;
}

// Touch buttons are an extra: on failure this returns false and leaves m_Usable alone, so the
// chooser still works with keys.
bool cMenuSetChooserBaseComponent::CreateTouchButtons() {
  m_HasTouchButtons = false;
  Rv::SharedPointer<cGUIRVMovie> movie = m_Node.GetMovie();
  cGUIRVMovieNode* prev = RequireWidgetNode(m_Node, GetNodePath(), "chooser", "PrevButton");
  cGUIRVMovieNode* next = RequireWidgetNode(m_Node, GetNodePath(), "chooser", "NextButton");
  if (!prev || !next) return false;
  m_PrevTouch.SetupNode(movie, prev);
  m_NextTouch.SetupNode(movie, next);
  if (!m_PrevTouch.GetArea().IsValid() || !m_NextTouch.GetArea().IsValid()) {
    GUI::log_gui.write(Rv::logError, "chooser '%n' of the movie '%n': a touch button has no Area; no touch buttons",
                       GetNodePath(), WidgetMovieName(m_Node));
    return false;
  }
  for (cGUIAnimatedTouchButton* button : {&m_PrevTouch, &m_NextTouch}) {
    button->SetTarget(&m_ButtonTarget);
    button->SetClickOnRelease(true);
  }
  // The keys double as button ids, and OnClicked compares the id it receives with the same two
  // fields. A key changed after this call would no longer match its button.
  m_PrevTouch.SetButtonId(m_PrevKey);
  m_NextTouch.SetButtonId(m_NextKey);
  m_HasTouchButtons = true;
  // A chooser that is already active has passed the place in Activate where the touch buttons are
  // switched on.
  if (IsActive()) ActivateTouchButtons(true);
  return true;
}

void cMenuSetChooserBaseComponent::ActivateTouchButtons(bool on) {
  if (!m_HasTouchButtons) return;
  for (cGUIAnimatedTouchButton* button : {&m_PrevTouch, &m_NextTouch}) {
    if (on) {
      button->Activate();
    } else {
      button->Deactivate();
    }
  }
}

bool cMenuSetChooserBaseComponent::OnTouchEvent(GUI::sTouchEventData& event) {
  // The touch buttons are asked first, and a touch that one of them takes is not tracked by the
  // chooser itself.
  if (TouchButtonsOn() && (m_PrevTouch.OnTouchEvent(event) || m_NextTouch.OnTouchEvent(event))) return true;
  return TrackTouch(event);
}

void cMenuSetChooserBaseComponent::OnGesture(GUI::sGestureData& event) {
  // While the touch buttons are on, gestures go to them and not to the basic handling of the whole
  // widget.
  if (!TouchButtonsOn()) {
    cMenuSetBasicComponent::OnGesture(event);
    return;
  }
  m_PrevTouch.OnGesture(event);
  m_NextTouch.OnGesture(event);
}

bool cMenuSetChooserBaseComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  if (cMenuSetBasicComponent::CheckTouch(event)) return true;
  return TouchButtonsOn() && (m_PrevTouch.CheckTouch(event) || m_NextTouch.CheckTouch(event));
}

void cMenuSetChooserBaseComponent::AddOption(const Rv::PureString& key, s32 data) {
  cGUIChooserBase::sOption& option = m_Options.add();
  option.SetKey(key);
  option.m_Data = data;
}

void cMenuSetChooserBaseComponent::PlayClip(s32 clip) { PlayAnimClip(m_Anim, clip); }

void cMenuSetChooserBaseComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  const auto* name = NodeAs<cGUIRVTextNode>(m_Name.GetNode());
  // The alpha set in the movie is the upper end of the fades, so a name drawn at 0.8 returns to
  // 0.8 and not to 1.
  m_Alpha = m_FullAlpha = name ? name->m_Alpha : 1.0f;
  if (m_Selected == -1) m_Selected = 0;
  SetOptionPos();
  SetOption();
  SetOptionAlpha(m_Alpha);
  PoseAtRest(m_Anim);
  ActivateTouch();
  ActivateTouchButtons(true);
}

// Steps past either end wrap around. With three options, 3 becomes 0 and -1 becomes 2; with no
// options the result is 0. While inactive the index is stored without fade or event.
void cMenuSetChooserBaseComponent::SetSelected(s32 index) {
  const s32 count = m_Options.count();
  if (index < 0) {
    index = count > 0 ? count - 1 : 0;
  } else if (index >= count) {
    index = 0;
  }
  if (!IsActive()) {
    m_Selected = index;
    return;
  }
  // With a single option a step to 1 wraps to 0, equals the current index and ends here without
  // fade or event.
  if (index == m_Selected) return;
  // Runs while m_Selected still holds the old index, so the old option is the one that fades out,
  // even if an earlier fade had not finished. Update shows the new one at the turning point.
  SetOption();
  SetOptionAlpha(m_FullAlpha);
  m_Transition = kFadingOut;
  m_Selected = index;
  // Raised after the index has changed: the receiver reads the new selection although the old one
  // is still on screen.
  GenerateEvent(cGUIChooserBase::kEventChanged);
}

void cMenuSetChooserBaseComponent::Update(f32 dt) {
  if (m_HasTouchButtons) {
    m_PrevTouch.Update(dt);
    m_NextTouch.Update(dt);
  }
  if (m_Transition == kFadingOut) {
    // The fade moves by a fixed step for each update and does not use dt, so its length depends on
    // the update rate. With a full alpha of 1 and a step of 0.25 it would take four updates out
    // and four back in.
    m_Alpha -= kFadeStep;
    if (m_Alpha <= 0) {
      m_Alpha = 0;
      m_Transition = kFadingIn;
      // The option is exchanged while its alpha is 0, so the change itself is not seen.
      SetOption();
    }
    SetOptionAlpha(m_Alpha);
  } else if (m_Transition == kFadingIn) {
    m_Alpha += kFadeStep;
    if (m_Alpha >= m_FullAlpha) {
      m_Alpha = m_FullAlpha;
      m_Transition = kIdle;
    }
    SetOptionAlpha(m_Alpha);
  }
}

bool cMenuSetChooserBaseComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable || event.m_Kind == GUI::sButtonEventData::kHeld) return false;
  // Confirm steps forward like the next key; thanks to the wrap in SetSelected it can reach all
  // options alone.
  if (event.m_Button == m_NextKey || event.m_Button == GUI::kButtonConfirm) {
    PlaySound(cGUISFX::kSettingsOnOff);
    SetSelected(m_Selected + 1);
  } else if (event.m_Button == m_PrevKey) {
    PlaySound(cGUISFX::kSettingsOnOff);
    SetSelected(m_Selected - 1);
  }
  return false;
}

void cMenuSetChooserBaseComponent::OnClicked(s32 buttonId) {
  PlaySound(cGUISFX::kSettingsOnOff);
  if (buttonId == m_NextKey) {
    SetSelected(m_Selected + 1);
  } else if (buttonId == m_PrevKey) {
    SetSelected(m_Selected - 1);
  }
}

void cMenuSetChooserBaseComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (!IsActive()) return;
  PlayClip(0);
  GenerateEvent(cGUIChooserBase::kEventFocused);
}

void cMenuSetChooserBaseComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  if (IsActive()) PlayClip(1);
}

void cMenuSetChooserBaseComponent::Deactivate() {
  // Cleared before OnFocusLost, so that call only drops the focus flag and plays no clip, unlike
  // in the button above.
  SetFlag(kActive, false);
  // Breaking off a fade loses nothing: m_Selected already holds the new index, and the next
  // Activate shows it at full alpha.
  m_Transition = kIdle;
  OnFocusLost();
  DeactivateTouch();
  ActivateTouchButtons(false);
}

void cMenuSetChooserBaseComponent::Deactivated() {
  SetFlag(kActive | kFocused, false);
  m_Transition = kIdle;
  DeactivateTouch();
  ActivateTouchButtons(false);
}

// --- The two-lamp switch.

bool cMenuSetSwitchComponent::BindLamp(const cGUIRVMovieNodeOwner& lamp, const char* name, Rv::Fp::Space*& off,
                                       Rv::Fp::Space*& on) {
  // Cleared first, so a failed lookup does not leave pointers into an earlier model.
  off = on = nullptr;
  const auto* model = NodeAs<cGUIRVModelNode>(lamp.GetNode());
  if (!model) return false;
  off = model->FindSpaceByName(Rv::PureString("gui_choser_off"));
  on = model->FindSpaceByName(Rv::PureString("gui_choser_on"));
  if (off && on) return true;
  GUI::log_gui.write(Rv::logError, "switch: '%n.%n' of the movie '%n' lacks gui_choser_off or gui_choser_on",
                     GetNodePath(), Rv::PureString(name), WidgetMovieName(m_Node));
  return false;
}

void cMenuSetSwitchComponent::SetupNodes() {
  // Must come first, because the base sets m_Usable to true; called later, it would wipe out a
  // failure found below.
  cMenuSetChooserBaseComponent::SetupNodes();
  m_PrevButton.Invalidate();
  m_NextButton.Invalidate();
  if (cGUIRVMovieNode* prev = Require("PrevButton")) m_PrevButton.Set(m_Node.GetMovie(), prev);
  if (cGUIRVMovieNode* next = Require("NextButton")) m_NextButton.Set(m_Node.GetMovie(), next);
  if (m_PrevButton.IsValid() && !BindLamp(m_PrevButton, "PrevButton", m_PrevOff, m_PrevOn)) m_Usable = false;
  if (m_NextButton.IsValid() && !BindLamp(m_NextButton, "NextButton", m_NextOff, m_NextOn)) m_Usable = false;
}

// Index 0 lights the lamp of "PrevButton" and any other index that of "NextButton". On a change
// from 0 to 1, SetSelected calls this with the old index, so the lamps stay as they are and flip
// when the fade in Update reaches 0.
void cMenuSetSwitchComponent::SetOption() {
  const bool first = m_Selected == 0;
  SetVisible(m_PrevOff, !first);
  SetVisible(m_PrevOn, first);
  SetVisible(m_NextOff, first);
  SetVisible(m_NextOn, !first);
}
