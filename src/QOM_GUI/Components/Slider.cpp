/*
 * Implements two sliders whose value runs from 0 to 1. cGUISlider shows it as a pose of a scroll
 * animation and has timed entry and exit clips; cMenuSetSliderComponent moves a thumb along a bar.
 * Button events are only noted in the key slide, and Update turns them into steps, follows drags
 * on the slide area and moves the state on. Each change made by the user raises a changed event,
 * and the end of a key slide or drag raises a committed one. SetupNodes has to bind the movie's
 * nodes before InitArea and Activate use them.
 */
#include "QOM_GUI/Components/Slider.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/WidgetNodes.h"

#include "rv/scene/Animation.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>

GUI_REGISTER(cGUISlider, "cGUISlider") { r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>(); }
GUI_REGISTER(cMenuSetSliderComponent, "cMenuSetSliderComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

namespace {

using Align = GUI::cGUITextCreator::eAlign;

// Keeps values within the range that the poses and thumb positions are computed from.
f32 Clamp01(f32 v) { return std::clamp(v, 0.0f, 1.0f); }

// The required child bound into handle; false (logged) when missing.
bool RequireInto(cGUIRVMovieNodeOwner& node, const Rv::PureString& path, const char* widget,
                 cGUIRVMovieNodeOwner& handle, const char* child) {
  // Cleared first, so that a failed lookup cannot leave the handle on a node of an earlier movie.
  handle.Invalidate();
  cGUIRVMovieNode* found = RequireWidgetNode(node, path, widget, child);
  if (found) handle.Set(node.GetMovie(), found);
  return found != nullptr;
}

// The length of the node's animation in seconds.
f32 AnimationLength(const cGameGUIRVAnim& anim) {
  // A length of 60 at a rate of 30 gives 2 seconds. Without an animation, or with a rate of 0, the
  // result is 0, which avoids the division.
  const Rv::Fp::Animation* animation = anim.GetAnimation();
  if (!animation || animation->rate() == 0) return 0;
  return animation->length() / animation->rate();
}

// Null for an unbound handle as well as for a node that is not text, so callers need just one
// test.
cRenderableTextObject* TextOf(const cGUIRVMovieNodeOwner& handle) {
  const auto* node = NodeAs<cGUIRVTextNode>(handle.GetNode());
  return node ? node->GetTextObject() : nullptr;
}

}  // namespace

// --- Shared.

bool sSliderKeySlide::OnHeld(s32 code, s32 increaseKey, s32 decreaseKey) {
  // The first key held fixes the direction, and the other key is refused until the slide ends.
  // Repeated held events before the next TakeStep still amount to one step.
  if (m_Direction == kNone) {
    if (code != increaseKey && code != decreaseKey) return false;
    m_Direction = code == increaseKey ? kIncrease : kDecrease;
    m_Key = code;
    m_StepPending = true;
    return true;
  }
  if (code != m_Key) return false;
  m_StepPending = true;
  return true;
}

// Turns held events into steps, one per call. Example: held, call gives 1; held, call gives 1; a
// call with no held event since then gives 0 and sets ended. A release is thus recognised by the
// absence of held events.
s32 sSliderKeySlide::TakeStep(bool& ended) {
  ended = false;
  if (m_Direction == kNone) return 0;
  if (m_StepPending) {
    m_StepPending = false;
    return m_Direction == kIncrease ? 1 : -1;
  }
  Clear();
  ended = true;
  return 0;
}

// Maps a position in the area to a value, with a dead margin m at both ends. With m = 0.1, p =
// 0.05 gives 0, p = 0.3 gives 0.2 / 0.8 = 0.25 and p = 0.95 gives 1. At m = 0.5 the span is 0, and
// p = 0.5 returns the middle instead of dividing by zero.
f32 SliderValueAt(f32 p, f32 m) {
  if (p < m) return 0;
  if (p > 1 - m) return 1;
  const f32 span = 1 - 2 * m;
  return span > 0 ? (p - m) / span : 0.5f;
}

// --- The slide area.

namespace {

// Into the camera space of the movie's scene, with the display's size.
template <class Event>
void ToCameraSpace(Event& event, const cGUIRVMovieNodeOwner& area) {
  // An event already marked as converted is left alone, since a second conversion would move its
  // position.
  if (event.m_Flags & Event::kConverted) return;
  const cGUIRVMovie* movie = area.GetMovie().get();
  GUI::cGUIInput::ConvertTouchToScene(event, movie ? movie->GetScene() : nullptr);
}

}  // namespace

// Conversion has to precede the base class, which tests the position against the area in the
// scene.
bool cGUISliderTouchArea::OnTouchEvent(GUI::sTouchEventData& event) {
  ToCameraSpace(event, GetArea());
  return cGUITouchArea::OnTouchEvent(event);
}

void cGUISliderTouchArea::OnTouchEnter(s32 touchId) {
  if (m_Slider) m_Slider->OnTouchEnter(touchId);
}

void cGUISliderTouchArea::OnTouchLeave(s32 touchId) {
  if (m_Slider) m_Slider->OnTouchLeave(touchId);
  cGUITouchArea::OnTouchLeave(touchId);
}

// The base class handles the gesture first, and then the slider may turn it into a value change.
void cGUISliderTouchArea::OnGesture(GUI::sGestureData& event) {
  ToCameraSpace(event, GetArea());
  cGUITouchArea::OnGesture(event);
  if (m_Slider) m_Slider->OnSlideGesture(event);
}

// --- cGUISlider.

cGUISlider::cGUISlider() {
  m_SlideArea.SetSlider(this);
  SetFlag(kNavigable, true);
}

cGUISlider::cGUISlider(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                       const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay)
    : cBasicNavComponent(group, movie, path, id),
      m_IncreaseKey(descriptor.m_IncreaseKey),
      m_DecreaseKey(descriptor.m_DecreaseKey),
      m_Step(descriptor.m_Step),
      m_Margin(descriptor.m_Margin),
      m_Filter(descriptor.m_Filter),
      m_AppearDelay(appearDelay) {
  m_SlideArea.SetSlider(this);
  SetFlag(kNavigable, true);
  // Qualified because virtual dispatch in a constructor stops at this class anyway. The touch area
  // is not set up here but in PostInitialize or SetMovie.
  cGUISlider::SetupNodes();
}

// Binds the child nodes and decides m_Usable. A slider lacking a required child stays out of use:
// Activate, Update and OnButtonEvent return at once. The Data child is optional.
void cGUISlider::SetupNodes() {
  const Rv::PureString path = GetNodePath();
  m_Usable = RequireInto(m_Node, path, "slider", m_Anim, "Anim");
  // RequireInto stands left of the && on purpose: it runs even after an earlier failure, so one
  // pass binds what exists and reports each child that is absent.
  m_Usable = RequireInto(m_Node, path, "slider", m_ScrollAnim, "ScrollAnim") && m_Usable;
  m_Usable = RequireInto(m_Node, path, "slider", m_Caption, "Caption") && m_Usable;
  m_Usable = RequireInto(m_Node, path, "slider", m_SlideAreaNode, "SlideArea") && m_Usable;
  if (m_Caption.IsValid() && !NodeAs<cGUIRVTextNode>(m_Caption.GetNode())) {
    GUI::log_gui.write(Rv::logError, "slider: '%n.Caption' of the movie '%n' is not a text node; the slider is left out",
                       path, WidgetMovieName(m_Node));
    m_Usable = false;
  }
  m_Data.Invalidate();
  if (m_Node.IsValid()) {
    if (cGUIRVMovieNode* data = m_Node.FindNodeByName(Rv::PureString("Data"))) m_Data.Set(m_Node.GetMovie(), data);
  }
  if (cGUIRVMovieNode* node = m_Node.GetNode()) node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
}

// Position type makes the area report where the touch lies within it, which SetValueFromArea
// reads.
void cGUISlider::InitArea() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Node.GetMovie();
  m_SlideArea.Init(movie, m_SlideAreaNode.GetNode(), cGUITouchAreaBase::eFilters(m_Filter),
                   cGUITouchAreaBase::kTypePosition);
}

void cGUISlider::PostInitialize() {
  SetupNodes();
  InitArea();
}

// The slide area still refers to the previous movie's node, so it is set up again once the base
// class has taken the new movie.
void cGUISlider::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  cBasicNavComponent::SetMovie(movie);
  InitArea();
}

cGameGUIRVAnim* cGUISlider::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

// A clip the movie lacks is passed over silently and the current animation keeps running, so
// \"select\" and \"default\" are optional.
void cGUISlider::PlayClip(const char* name) {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(Rv::PureString(name));
  if (clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

void cGUISlider::SetCaptionColor(bool selected) {
  const auto* node = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  cRenderableTextObject* text = TextOf(m_Caption);
  if (node && text) text->SetColor(selected ? node->GetSelectionColor() : node->GetColor());
}

// A key that does not fit is dropped altogether, leaving the caption's text as the movie has it.
// The text is looked up in Activate, so a new key shows from the next activation.
bool cGUISlider::SetCaptionKey(const Rv::PureString& key) {
  if (m_CaptionKey.set(key)) return true;
  GUI::log_gui.write(Rv::logError, "slider '%n': the caption key '%n' is longer than %n bytes", GetNodePath(), key,
                     kMaxKeyLength);
  m_CaptionKey.set(Rv::PureString(""));
  return false;
}

bool cGUISlider::SetTooltipKey(const Rv::PureString& key) {
  if (m_TooltipKey.set(key)) return true;
  GUI::log_gui.write(Rv::logError, "slider '%n': the tooltip key '%n' is longer than %n bytes", GetNodePath(), key,
                     kMaxKeyLength);
  m_TooltipKey.set(Rv::PureString(""));
  return false;
}

// A key set on the slider takes precedence over the tooltip from the movie's Data node. Without a
// parameter holder the result is empty in either case.
Rv::PureUcs2 cGUISlider::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!holder) return Rv::PureUcs2();
  if (m_TooltipKey.view().length() > 0) return holder->GetText(m_TooltipKey.view());
  return WidgetTooltip(m_Data);
}

Rv::PureString cGUISlider::GetDMDClipName() const { return WidgetDMDClip(m_Data); }

// Stores the value without an event and without moving the scroll animation; Update sees that it
// differs from m_ShownPose and poses it while the slider is interactive.
void cGUISlider::SetValue(f32 value) { m_Value = Clamp01(value); }

// The value is used as a fraction of the animation's length: 0.25 of a 2 second animation sets the
// time to 0.5.
void cGUISlider::PoseScroll() {
  cGameGUIRVAnim* anim = m_ScrollAnim.IsValid() ? m_ScrollAnim.AsAnim() : nullptr;
  if (!anim) return;
  m_ShownPose = m_Value;
  anim->SetTime(m_Value * AnimationLength(*anim));
}

// The route for user input: clamps, poses at once and reports the change. The event is raised even
// when clamping leaves the value as it was, as with a step up at 1.
void cGUISlider::SetValue_(f32 value) {
  m_Value = Clamp01(value);
  PoseScroll();
  GenerateEvent(kEventChanged);
}

void cGUISlider::SetValueFromArea() {
  SetValue_(SliderValueAt(1 - m_SlideArea.GetValue().y, m_Margin));
}

// Starts in kWaiting; Update shows the node and goes on from there. The slider takes no input
// until its entry clip has ended.
void cGUISlider::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  m_State = kWaiting;
  const auto* caption = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  if (cRenderableTextObject* text = TextOf(m_Caption)) {
    text->SetAlpha(HasFlag(kNavigable) ? 1.0f : kDisabledAlpha);
    // The caption node cannot be null here, because TextOf returns a text only for a node of that
    // type.
    text->SetColor(caption->GetColor());
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    if (holder && m_CaptionKey.view().length() > 0) {
      text->SetScaleText(holder->GetText(m_CaptionKey.view()), Align(caption->m_VAlign), Align(caption->m_HAlign),
                         caption->m_FontSize, 12.0f, 1.0f);
    }
  }
  m_AppearTimer = 0;
  cGameGUIRVAnim* anim = Anim();
  m_InClip = anim && anim->GetAnimation() ? anim->GetAnimation()->findClipIndexByName(Rv::PureString("in")) : -1;
  if (m_InClip >= 0) {
    anim->ActivateClip(m_InClip);
    // A delay of 0 or more hides the node and counts down before the clip plays. A delay such as
    // -1 skips the entry: the clip is put at its end and the timer stays 0.
    if (m_AppearDelay > -0.5f) {
      m_AppearTimer = m_AppearDelay;
      m_Node.Hide();
    } else {
      anim->SetTime(anim->GetClipEnd());
    }
  }
  m_KeySlide.Clear();
  // -1 means that no commit is outstanding.
  m_CommitTimer = -1;
}

// A commit is raised once, when the key is let go, however many steps came before it.
void cGUISlider::UpdateButtonSlide() {
  bool ended = false;
  const s32 step = m_KeySlide.TakeStep(ended);
  if (step != 0) SetValue_(m_Value + f32(step) * m_Step);
  if (ended) GenerateEvent(kEventCommitted);
}

void cGUISlider::Update(f32 dt) {
  if (!m_Usable) return;
  cGameGUIRVAnim* anim = Anim();
  const bool playing = anim && anim->IsPlaying();
  switch (m_State) {
    // Serves both entry and exit: Deactivate clears kActive and returns to this state, and
    // IsActive then picks the branch. With a delay of 0.1 and dt of 0.04 the timer falls to 0.06,
    // then 0.02, and the third update starts the clip.
    case kWaiting:
      if (dt > m_AppearTimer) {
        m_Node.Show();
        if (anim) anim->SetPlaying(true);
        m_State = IsActive() ? kAppearing : kLeaving;
        PoseScroll();
      } else {
        m_AppearTimer -= dt;
      }
      break;
    // Touch is switched on only after the entry clip. A focus gained earlier has set just its
    // flag, so its clip and colour are applied now.
    case kAppearing:
      if (playing) break;
      m_State = kInteractive;
      m_SlideArea.Activate();
      if (IsFocused()) {
        PlayClip("select");
        SetCaptionColor(true);
      }
      break;
    case kInteractive: {
      m_SlideArea.Update(dt);
      UpdateButtonSlide();
      // A drag takes over from a key slide or a pending gesture commit; both are dropped without
      // an event, because the drag commits when it ends.
      if (m_SlideArea.IsProcessing()) {
        m_State = kDragging;
        m_CommitTimer = -1;
        m_KeySlide.Clear();
        SetValueFromArea();
      } else if (m_ShownPose != m_Value) {
        // Picks up a value set through SetValue, which does not move the animation itself.
        PoseScroll();
      }
      // Commits within 0.01 of the timer's end. With 0.05 left and frames of 0.016 it falls to
      // 0.034, then 0.018, and the third frame commits as 0.018 < 0.026. Subtracting only above
      // that limit keeps the timer positive, so the commit cannot be skipped.
      if (m_CommitTimer > 0) {
        const f32 frame = GUI::gGUI.GetFrameTime();
        if (m_CommitTimer < frame + 0.01f) {
          m_CommitTimer = -1;
          GenerateEvent(kEventCommitted);
        } else {
          m_CommitTimer -= frame;
        }
      }
      break;
    }
    case kDragging:
      m_SlideArea.Update(dt);
      if (m_SlideArea.IsProcessing()) {
        SetValueFromArea();
      } else {
        // The value is the one from the last update with the touch down; letting go only commits
        // it.
        GenerateEvent(kEventCommitted);
        m_State = kInteractive;
      }
      break;
    case kLeaving:
      if (playing) break;
      // Busy ends here, once the exit clip has stopped.
      SetFlag(kBusy, false);
      m_State = kInactive;
      break;
    default:
      break;
  }
}

// Starts the exit and stays busy until Update has finished it. kActive must be cleared before
// then, as kWaiting reads it to tell leaving from appearing. An unusable slider never becomes
// busy.
void cGUISlider::Deactivate() {
  SetFlag(kActive, false);
  if (!m_Usable) return;
  cGameGUIRVAnim* anim = Anim();
  if (anim) anim->SetPlaying(false);
  const s32 out = anim && anim->GetAnimation() ? anim->GetAnimation()->findClipIndexByName(Rv::PureString("out")) : -1;
  if (out >= 0) {
    anim->ActivateClip(out);
    // The exit waits as long as the entry did; a negative delay lets it start on the next update.
    m_AppearTimer = m_AppearDelay;
    m_State = kWaiting;
  } else {
    m_State = kLeaving;
  }
  m_SlideArea.Deactivate();
  SetFlag(kBusy, true);
}

// Ends at once without the exit clip, and drops focus and busy too, so nothing is left for Update
// to finish.
void cGUISlider::Deactivated() {
  SetFlag(kActive | kBusy | kFocused, false);
  m_State = kInactive;
  m_SlideArea.Deactivate();
  m_Node.Hide();
}

// The caption is dimmed here only while active; otherwise Activate chooses the alpha from the
// navigable flag.
void cGUISlider::Disable() {
  if (IsActive()) {
    if (cRenderableTextObject* text = TextOf(m_Caption)) text->SetAlpha(kDisabledAlpha);
  }
  SetFlag(kNavigable, false);
}

void cGUISlider::Enable() {
  if (IsActive()) {
    if (cRenderableTextObject* text = TextOf(m_Caption)) text->SetAlpha(1.0f);
  }
  SetFlag(kNavigable, true);
}

// Both keys count as used in any state, provided the slider is usable, but a step is noted only
// while it is interactive. A key slide cancels a waiting gesture commit because it raises its own
// on release.
bool cGUISlider::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable) return false;
  if (event.m_Kind == GUI::sButtonEventData::kHeld && m_State == kInteractive &&
      m_KeySlide.OnHeld(event.m_Button, m_IncreaseKey, m_DecreaseKey)) {
    m_CommitTimer = -1;
  }
  // The slider's keys never move the focus away from it.
  return event.m_Button == m_IncreaseKey || event.m_Button == m_DecreaseKey;
}

// Ignored during a key slide or a drag, and for touches not over the area. Marking the gesture as
// consumed tells other receivers that it has been used.
void cGUISlider::OnSlideGesture(GUI::sGestureData& event) {
  if (m_State != kInteractive || m_KeySlide.m_Direction != sSliderKeySlide::kNone) return;
  if (event.m_Type != kStepGesture || (event.m_Flags & GUI::sGestureData::kConsumed) != 0) return;
  if (!m_SlideArea.IsTouchOver(event.m_TouchId)) return;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  // A gesture moves three steps per unit of m_Dy: with a step of 0.05, a m_Dy of 1 adds 0.15.
  SetValue_(m_Value + event.m_Dy * m_Step * 3.0f);
  // Each gesture restarts the delay, so a run of them yields one commit after the last.
  m_CommitTimer = kGestureCommitDelay;
}

// Before the slider is interactive only the flag and event are produced, so the entry clip is not
// interrupted; Update adds the highlight later.
void cGUISlider::OnFocused() {
  SetFlag(kFocused, true);
  if (m_State == kInteractive) {
    PlayClip("select");
    SetCaptionColor(true);
  }
  GenerateEvent(kEventFocused);
}

void cGUISlider::OnFocusLost() {
  SetFlag(kFocused, false);
  SetCaptionColor(false);
  PlayClip("default");
}

Rv::Matrix_float cGUISlider::GetAutoNavMatrix() const {
  // The root as a rectangle area; a root of another kind answers with its
  // slide area.
  const auto* root = NodeAs<cGUIRVRectangleAreaNode>(m_Node.GetNode());
  const cGUIRVRectangleAreaNode* area = root ? root : m_SlideAreaNode.AsArea();
  if (area && area->GetRectangle()) return area->GetRectangle()->getWorldMatrix();
  return Rv::Matrix_float();
}

// Width and height choose their area the same way as GetAutoNavMatrix, so that position and size
// describe one rectangle. Without an area the size is 0.
f32 cGUISlider::GetWidth() const {
  const auto* root = NodeAs<cGUIRVRectangleAreaNode>(m_Node.GetNode());
  const cGUIRVRectangleAreaNode* area = root ? root : m_SlideAreaNode.AsArea();
  return area ? area->GetWidth() : 0.0f;
}

f32 cGUISlider::GetHeight() const {
  const auto* root = NodeAs<cGUIRVRectangleAreaNode>(m_Node.GetNode());
  const cGUIRVRectangleAreaNode* area = root ? root : m_SlideAreaNode.AsArea();
  return area ? area->GetHeight() : 0.0f;
}

// --- cMenuSetSliderComponent.

cMenuSetSliderComponent::cMenuSetSliderComponent() = default;

// As in cGUISlider, each lookup runs whatever the earlier results. Selection is optional and does
// not affect m_Usable.
void cMenuSetSliderComponent::SetupNodes() {
  const Rv::PureString path = GetNodePath();
  const char* const widget = "menu-set slider";
  m_Usable = RequireInto(m_Node, path, widget, m_Caption, "Caption");
  m_Usable = RequireInto(m_Node, path, widget, m_SlideAreaNode, "SlideArea") && m_Usable;
  m_Usable = RequireInto(m_Node, path, widget, m_SlideBar, "SlideBar") && m_Usable;
  m_Usable = RequireInto(m_Node, path, widget, m_Thumb, "Thumb") && m_Usable;
  m_Usable = RequireInto(m_Node, path, widget, m_Anim, "Anim") && m_Usable;
  m_Usable = RequireInto(m_Node, path, widget, m_Area, "Area") && m_Usable;
  BindWidgetNode(m_Node, m_Selection, "Selection");
}

void cMenuSetSliderComponent::InitArea() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Node.GetMovie();
  m_SlideArea.Init(movie, m_SlideAreaNode.GetNode(), cGUITouchAreaBase::eFilters(m_Filter),
                   cGUITouchAreaBase::kTypePosition);
}

void cMenuSetSliderComponent::PostInitialize() {
  SetupNodes();
  InitArea();
}

void cMenuSetSliderComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  cMenuSetBasicComponent::SetMovie(movie);
  InitArea();
}

void cMenuSetSliderComponent::SetValue(f32 value) { m_Value = Clamp01(value); }

// Clips are addressed by index here: 0 on gaining focus, 1 on losing it. An index past the last
// clip is ignored.
void cMenuSetSliderComponent::PlayClip(s32 clip) {
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// There is no entry clip, so input is accepted at once. The thumb is placed here because SetValue
// may have changed the value while the slider was inactive.
void cMenuSetSliderComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  m_State = kIdle;
  const auto* caption = NodeAs<cGUIRVTextNode>(m_Caption.GetNode());
  if (cRenderableTextObject* text = TextOf(m_Caption)) {
    text->SetAlpha(1.0f);
    text->SetColor(caption->GetColor());
  }
  ActivateTouch();
  m_SlideArea.Activate();
  UpdateThumbPosition();
  m_KeySlide.Clear();
}

// Horizontal, so x is used without reversal: x = 0.3 with a margin of 0.1 gives 0.25.
void cMenuSetSliderComponent::SetValueFromArea() {
  m_Value = Clamp01(SliderValueAt(m_SlideArea.GetValue().x, m_Margin));
  UpdateThumbPosition();
  GenerateEvent(cGUISlider::kEventChanged);
}

void cMenuSetSliderComponent::Update(f32 dt) {
  if (m_State == kInactive) return;
  m_SlideArea.Update(dt);
  // A drag excludes the keys: the function returns before the key slide, and OnButtonEvent refuses
  // keys outside kIdle.
  if (m_State == kDragging) {
    if (m_SlideArea.IsProcessing()) {
      SetValueFromArea();
    } else {
      GenerateEvent(cGUISlider::kEventCommitted);
      m_State = kIdle;
    }
    return;
  }
  bool ended = false;
  const s32 step = m_KeySlide.TakeStep(ended);
  if (step != 0) {
    m_Value = Clamp01(m_Value + f32(step) * m_Step);
    UpdateThumbPosition();
    GenerateEvent(cGUISlider::kEventChanged);
  }
  if (ended) GenerateEvent(cGUISlider::kEventCommitted);
  // Tested after the keys, so when both act in one update the touch position decides the final
  // value.
  if (m_SlideArea.IsProcessing()) {
    m_State = kDragging;
    m_KeySlide.Clear();
    SetValueFromArea();
  } else if (m_Value != m_ShownValue) {
    UpdateThumbPosition();
  }
}

// Returns true only for a held key that the slide accepts, so the opposite key is passed on while
// a slide is running.
bool cMenuSetSliderComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != GUI::sButtonEventData::kHeld || m_State != kIdle) return false;
  return m_KeySlide.OnHeld(event.m_Button, m_IncreaseKey, m_DecreaseKey);
}

void cMenuSetSliderComponent::UpdateThumbPosition() {
  // Recorded before the checks, so a bar or thumb that cannot be used does not make Update try
  // again on each call.
  m_ShownValue = m_Value;
  const cGUIRVRectangleAreaNode* bar = m_SlideBar.IsValid() ? m_SlideBar.AsArea() : nullptr;
  if (!bar || !bar->GetRectangle() || !m_Thumb.IsValid()) return;
  const Rv::Matrix_float& world = bar->GetRectangle()->getWorldMatrix();
  Rv::Matrix_float thumb = world;
  // The offset is measured from the bar's centre in its own space: a width of 200 gives -100 at
  // value 0, 50 at 0.75 and 100 at 1. Passing it through the bar's matrix keeps the thumb on a bar
  // that is rotated or scaled.
  thumb.setTranslation(world.transformPoint({(m_Value - 0.5f) * bar->GetWidth(), 0, 0}));
  m_Thumb.SetWorldMatrix(thumb);
}

void cMenuSetSliderComponent::OnFocused() {
  SetFlag(kFocused, true);
  PlayClip(0);
  GenerateEvent(cGUISlider::kEventFocused);
}

void cMenuSetSliderComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  PlayClip(1);
}

// Takes effect at once, with no exit clip and no busy phase. A drag in progress ends without a
// committed event. Focus is kept; Deactivated is what clears it.
void cMenuSetSliderComponent::Deactivate() {
  SetFlag(kActive, false);
  DeactivateTouch();
  m_SlideArea.Deactivate();
  m_State = kInactive;
}

void cMenuSetSliderComponent::Deactivated() {
  Deactivate();
  SetFlag(kFocused, false);
}
