/*
 * Turns tracked touches and gestures into OnClick calls on a target. The base button handles
 * filtering, timing and forwarding, while the derived kinds supply the hit test against a movie
 * node's area or a scene object. A touch event has to come before its gesture, because OnGesture
 * accepts only the id that OnTouchEvent stored in m_TouchId. From then on Update drives the
 * repeats through m_Pressed and the two repeat fields.
 */
#include "GUI/GUITouchButton.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVAnimNode.h"

#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/scene/Animation.h"

#include <algorithm>

GUI_REGISTER(cGUIBasicTouchButton, "cGUIBasicTouchButton") {}
GUI_REGISTER(cGUITouchButton, "cGUITouchButton") {}
GUI_REGISTER(cGUIAnimatedTouchButton, "cGUIAnimatedTouchButton") {}
GUI_REGISTER(cGUIRVSpaceTouchButton, "cGUIRVSpaceTouchButton") {}

using GUI::sGestureData;
using GUI::sTouchEventData;

// --- Basic button.

void cGUIBasicTouchButton::Click() {
  if (m_Target) m_Target->OnClick(m_ButtonId);
}

// Returning false leaves the event to the next handler. If the target is disabled during a touch,
// the touch gets no more hits here, so the base Update soon makes it leave.
bool cGUIBasicTouchButton::OnTouchEvent(sTouchEventData& event) {
  if (!m_Target || !m_Target->IsEnabled()) return false;
  return GUI::cGUITouchInputHandler::OnTouchEvent(event);
}

void cGUIBasicTouchButton::InvalidateTouch() {
  GUI::cGUITouchInputHandler::InvalidateTouch();
  m_Pressed = 0;
}

void cGUIBasicTouchButton::OnTouchEnter(s32 touchId) {
  if (m_Target) m_Target->OnTouchOver(m_ButtonId, touchId);
}

void cGUIBasicTouchButton::OnTouchLeave(s32 touchId) {
  if (m_Target) m_Target->OnTouchLeave(m_ButtonId, touchId);
  // Ends the repeats; without this Update would go on clicking after the touch has gone.
  m_Pressed = 0;
}

void cGUIBasicTouchButton::OnGesture(sGestureData& event) {
  if (event.m_TouchId != m_TouchId || m_TouchId == -1) return;
  if (!m_ClickOnRelease) {
    // The m_Pressed test keeps a second start gesture of the same touch from clicking again and
    // restarting the timer.
    if (event.m_Type == sGestureData::kStart && !m_Pressed) {
      m_RepeatTimer = kFirstRepeat;
      m_RepeatInterval = kFirstRepeat;
      m_Pressed = 1;
      Click();
    }
    return;
  }
  if ((event.m_Type == sGestureData::kTap || event.m_Type == sGestureData::kScrollEnd) &&
      (event.m_Flags & sGestureData::kConsumed) == 0) {
    // Set before Click, so that later handlers without multi-touch no longer receive this gesture.
    event.m_Flags |= sGestureData::kConsumed;
    Click();
  }
}

void cGUIBasicTouchButton::Update(f32 dt) {
  if (!m_Active) return;
  GUI::cGUITouchInputHandler::Update(dt);
  // Tested after the base Update, which may just have called OnTouchLeave and cleared m_Pressed; a
  // touch that left gives no further click.
  if (!m_Pressed || m_ClickOnRelease) return;
  m_RepeatTimer -= dt;
  if (m_RepeatTimer <= 0.0f) {
    // The timer takes the interval before it shrinks, so the gaps run 0.5, 0.5, 0.3, 0.18, 0.108
    // and then 0.08 s. A long dt still gives one click per update.
    m_RepeatTimer = m_RepeatInterval;
    m_RepeatInterval = std::max(m_RepeatInterval * kRepeatFactor, kShortestRepeat);
    Click();
  }
}

// --- Button on a movie node.

cGUITouchButton::cGUITouchButton(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node, s32 buttonId,
                                 bool clickOnRelease)
    : cGUIBasicTouchButton(buttonId, clickOnRelease) {
  SetupNode(movie, node);
}

void cGUITouchButton::SetupNode(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) {
  m_Node.Set(movie, node);
  m_Area.Set(movie, node ? m_Node.GetNodeByName(Rv::PureString("Area")) : nullptr);
}

bool cGUITouchButton::CheckTouch(const sTouchEventData& event) const {
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

// --- Animated button.

void cGUIAnimatedTouchButton::SetAnimation(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* animNode) {
  m_Anim.Set(movie, animNode);
}

void cGUIAnimatedTouchButton::Activate() {
  cGUITouchButton::Activate();
  if (cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr) {
    anim->SetPlaying(false);
    anim->SetTime(0.0f);
  }
}

void cGUIAnimatedTouchButton::Flash() {
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim || !anim->GetAnimation()) return;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(Rv::PureString("hit"));
  // A negative index means there is no such clip; the animation then stays as it is.
  if (clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// --- Button on a scene object.

bool cGUIRVSpaceTouchButton::CheckTouch(const sTouchEventData& event) const {
  if (!m_Space) return false;
  if (m_Space->isKindOf<Rv::Fp::Transformable_MaxRectangle>()) {
    return static_cast<const Rv::Fp::Transformable_MaxRectangle*>(m_Space)->intersectSegmentMin(
               event.m_Point, event.m_Vector) < 1.5f;
  }
  return GUISegmentOf(m_Space, event.m_Point, event.m_Vector) < 1.5f;
}
