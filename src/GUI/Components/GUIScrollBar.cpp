/*
 * Shows a target's scroll position as a thumb on a bar and lets the user change it by dragging or
 * through two buttons. Update compares the target's enabled state with the shown state and runs
 * Enable or Disable when they differ. While idle the thumb follows the target; during a drag the
 * touch sets both thumb and target. Activate first checks for the needed nodes, and a bar without
 * them stays refused until the next activation. The animated variant replaces only how a position
 * is shown, setting the time of an animation in place of the thumb's matrix.
 */
#include "GUI/Components/GUIScrollBar.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/Unreachable.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>

GUI_REGISTER(cGUIScrollBar, "cGUIScrollBar") {
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchArea>();
}
GUI_REGISTER(cGUIAnimatedScrollBar, "cGUIAnimatedScrollBar") {}

namespace {

// Shows clip `clip`'s last frame at once (the bar fully shown or hidden).
void EndOfClip(cGameGUIRVAnim& anim, s32 clip) {
  anim.ActivateClip(clip);
  // GetClipEnd takes no clip number and reads the active clip, so the clip has to be activated
  // first.
  anim.SetTime(anim.GetClipEnd());
  anim.SetPlaying(false);
}

// The first node of that name anywhere below node (depth first).
cGUIRVMovieNode* FindBelow(cGUIRVMovieNode* node, const Rv::PureString& name) {
  for (s32 i = 0; i < node->GetNodeCount(); ++i) {
    cGUIRVMovieNode* child = node->GetNodeAt(i);
    // A child is tested before its own children, and the starting node itself is never a match.
    if (child->GetName() == name) return child;
    if (cGUIRVMovieNode* found = FindBelow(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void cGUIScrollBarTouchArea::AddTo(GUI::cGUITouchHandler* handler) {
  // Registration goes through the component, because cGUIScrollBar::AddTo adds the buttons
  // together with the touch area.
  if (m_Component) m_Component->AddTo(handler);
}

cGUIScrollBar::cGUIScrollBar(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                             const Rv::PureString& path, s32 id)
    : tBasicTouchComponent<cGUIScrollBarTouchArea>(group, movie, path, id) {}

cGUIScrollBar::~cGUIScrollBar() {
  // The bar owns both buttons. Either may be null, which delete accepts.
  delete m_NextButton;
  delete m_PrevButton;
}

void cGUIScrollBar::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  // All handles are dropped first, so a node missing from the current movie leaves an invalid
  // handle and not one into an earlier movie.
  m_Thumb.Invalidate();
  m_Bar.Invalidate();
  m_Background.Invalidate();
  m_Anim.Invalidate();
  m_Touch.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* thumb = m_Node.GetNodeByName(Rv::PureString("Thumb"))) m_Thumb.Set(movie, thumb);
  if (cGUIRVMovieNode* bar = m_Node.GetNodeByName(Rv::PureString("Bar"))) m_Bar.Set(movie, bar);
  cGUIRVMovieNode* root = m_Node.GetNode();
  if (cGUIRVMovieNode* background = FindBelow(root, Rv::PureString("BG"))) m_Background.Set(movie, background);
  cGUIRVMovieNode* touch = FindBelow(root, Rv::PureString("BarTouch"));
  // Without a dedicated touch node the bar's whole node takes the touches.
  m_Touch.Set(movie, touch ? touch : root);
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(Rv::PureString("Anim"))) m_Anim.Set(movie, anim);
}

void cGUIScrollBar::InitTouchArea() {
  if (!m_Touch.IsValid()) return;
  Rv::SharedPointer<cGUIRVMovie> movie = m_Touch.GetMovie();
  m_TouchArea.Init(movie, m_Touch.GetNode(), cGUITouchAreaBase::eFilters(m_TouchFilters),
                   cGUITouchAreaBase::kTypePoint);
}

void cGUIScrollBar::PostInitialize() {
  // InitTouchArea reads m_Touch, which SetupNodes fills in, so the order matters.
  SetupNodes();
  InitTouchArea();
}

void cGUIScrollBar::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  cBasicGUIComponent::SetMovie(movie);
  InitTouchArea();
}

void cGUIScrollBar::AddTo(GUI::cGUITouchHandler* handler) {
  if (!handler) return;
  handler->AddEventHandler(&m_TouchArea);
  if (m_NextButton) handler->AddEventHandler(m_NextButton);
  if (m_PrevButton) handler->AddEventHandler(m_PrevButton);
}

void cGUIScrollBar::ForButtons(void (*action)(cGUIAnimatedTouchButton&)) {
  if (m_NextButton) action(*m_NextButton);
  if (m_PrevButton) action(*m_PrevButton);
}

void cGUIScrollBar::ShowButtons(bool show) {
  for (cGUIAnimatedTouchButton* button : {m_NextButton, m_PrevButton}) {
    if (!button) continue;
    auto& node = const_cast<cGUIRVMovieNodeOwner&>(button->GetNode());
    if (show) {
      node.Show();
    } else {
      node.Hide();
    }
  }
}

void cGUIScrollBar::SetTarget(cScrollableInterface* target) {
  m_Target = target;
  // Disable clears the shown state, and that keeps the next line from calling through a null
  // target. The destructor does not delete the target, so its owner must keep it alive while it is
  // set.
  if (!target && IsShown()) Disable(false);
  if (IsShown()) SetScrollPos(m_Target->GetScrollPos());
}

void cGUIScrollBar::Activate() {
  SetFlag(kActive, true);
  m_DragState = DRAG_IDLE;
  m_Refused = !HasNodes();
  if (m_Refused) {
    // Without a thumb and a bar there is nothing to show or to drag.
    const cGUIRVMovie* movie = m_Node.GetMovie().get();
    GUI::log_gui.write(Rv::logWarning, "scroll bar \"%n\" of movie \"%n\": no \"Thumb\" or \"Bar\" below it; it stays hidden",
                       GetNodePath(), movie ? movie->GetPath() : Rv::PureString("(none)"));
    SetFlag(kShown, false);
    m_TouchArea.Deactivate();
    m_Thumb.Hide();
    m_Background.Hide();
    return;
  }
  ShowButtons(true);
  // Both calls pass true, so the bar appears in its final state on activation; the transitions are
  // left to later changes seen in Update.
  if (m_Target && m_Target->IsEnabled()) {
    Enable(true);
  } else {
    Disable(true);
  }
}

void cGUIScrollBar::Enable(bool immediate) {
  if (m_Refused) return;
  SetFlag(kShown, true);
  m_TouchArea.Activate();
  ForButtons([](cGUIAnimatedTouchButton& b) { b.Activate(); });
  if (cGameGUIRVAnim* anim = m_Anim.AsAnim()) {
    if (immediate) {
      // Clip 0 ends with the bar shown and clip 1 with it hidden; Disable uses them the other way
      // round.
      EndOfClip(*anim, 0);
    } else {
      anim->InvertClip(1, 0);
    }
    ShowButtons(true);
    SetFlag(kBusy, true);
  } else {
    m_Thumb.Show();
    m_Background.Show();
  }
  // Places the thumb at once, so the bar does not appear with the position it had when it was last
  // hidden.
  if (m_Target) SetScrollPos(m_Target->GetScrollPos());
}

void cGUIScrollBar::Disable(bool immediate) {
  SetFlag(kShown, false);
  m_TouchArea.Deactivate();
  ForButtons([](cGUIAnimatedTouchButton& b) { b.Deactivate(); });
  if (cGameGUIRVAnim* anim = m_Anim.AsAnim()) {
    if (immediate) {
      EndOfClip(*anim, 1);
    } else {
      anim->InvertClip(0, 1);
    }
    ShowButtons(false);
    SetFlag(kBusy, true);
  } else {
    m_Thumb.Hide();
    m_Background.Hide();
  }
}

void cGUIScrollBar::Update(f32) {
  if (!IsActive()) {
    const cGameGUIRVAnim* anim = m_Anim.AsAnim();
    // After Deactivate the closing animation may still run; the bar stays busy until it has
    // stopped.
    if (!(anim && anim->IsPlaying())) SetFlag(kBusy, false);
    return;
  }
  if (m_Refused) return;
  const bool wanted = m_Target && m_Target->IsEnabled();
  // Checked on each active update, so the bar comes and goes by itself, for example when a list
  // grows past its visible rows.
  if (wanted != IsShown()) {
    if (wanted) {
      Enable(false);
    } else {
      Disable(false);
    }
  }
  // A bar that is still shown here has a target that is set and enabled, so the code below uses
  // m_Target without a null check.
  if (!IsShown()) return;
  switch (m_DragState) {
    case DRAG_IDLE:
      if (m_TouchArea.IsProcessing()) {
        m_DragState = DRAG_DRAGGING;
      } else {
        SetScrollPos(m_Target->GetScrollPos());
        return;
      }
      // The update that notices the touch also applies it, so the drag starts without a frame of
      // delay.
      [[fallthrough]];
    case DRAG_DRAGGING:
      if (m_TouchArea.IsProcessing()) {
        // The area value grows upwards while scroll positions grow downwards, hence the flip.
        const f32 p = 1.0f - GetTouchPosFromArea();
        // The thumb is put exactly under the touch, while the target may round the position, as
        // the list box does to whole rows.
        SetScrollPos(p);
        m_Target->SetScrollPos(p);
      } else {
        m_DragState = DRAG_IDLE;
      }
      break;
    default:
      Rv::unreachable("cGUIScrollBar: drag state");
  }
}

f32 cGUIScrollBar::GetTouchPosFromArea() const {
  const cGUIRVRectangleAreaNode* bar = m_Bar.AsArea();
  const f32 h = bar ? bar->GetHeight() : 0;
  if (!(h > 0)) return 0;
  // The touch is measured from the middle of the bar: with height 4, y = 1 gives (1 + 2) / 4 =
  // 0.75, which Update flips to scroll position 0.25.
  return std::clamp((m_TouchArea.GetValue().y + h / 2) / h, 0.0f, 1.0f);
}

void cGUIScrollBar::SetScrollPos(f32 position) {
  const cGUIRVRectangleAreaNode* bar = m_Bar.AsArea();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = bar ? bar->GetRectangle() : nullptr;
  if (!rectangle || !m_Thumb.IsValid()) return;
  const f32 f = std::clamp(position, 0.0f, 1.0f);
  const f32 h = bar->GetHeight();
  Rv::Matrix_float offset;
  // The reverse of the touch mapping: with height 4, position 0.25 gives 2 - 1 = 1 above the
  // middle. Position 0 is the top edge and 1 the bottom edge.
  offset.loadTranslation({0, h / 2 - f * h, 0});
  m_Thumb.SetWorldMatrix(rectangle->getWorldMatrix() * offset);
}

void cGUIScrollBar::OnClicked(s32 prev) {
  // Button steps are ignored during a drag, when the touch decides the position.
  if (!m_Target || !m_Target->IsEnabled() || m_DragState != DRAG_IDLE) return;
  if (prev) {
    m_Target->OnPrev();
    if (m_PrevButton) m_PrevButton->Flash();
  } else {
    m_Target->OnNext();
    if (m_NextButton) m_NextButton->Flash();
  }
}

bool cGUIScrollBar::IsButtonTouchEnabled() const {
  return m_DragState == DRAG_IDLE && m_Target && m_Target->IsEnabled();
}

void cGUIScrollBar::Deactivate() {
  SetFlag(kActive, false);
  m_TouchArea.Deactivate();
  ForButtons([](cGUIAnimatedTouchButton& b) { b.Deactivate(); });
  cGameGUIRVAnim* anim = m_Anim.AsAnim();
  // With this flag the hiding clip plays on after deactivation, and kBusy marks that until Update
  // sees the animation stop.
  if (anim && HasFlag(kAnimateOnDeactivate)) {
    anim->ActivateClip(1);
    anim->SetPlaying(true);
    ShowButtons(false);
    SetFlag(kBusy, true);
  }
}

void cGUIScrollBar::Deactivated() {
  SetFlag(kActive, false);
  // Ends the busy state at once, without waiting for a closing animation.
  SetFlag(kBusy, false);
  m_TouchArea.Deactivate();
  ForButtons([](cGUIAnimatedTouchButton& b) { b.Deactivate(); });
}

// --- Animated variant.

void cGUIAnimatedScrollBar::SetupNodes() {
  cGUIScrollBar::SetupNodes();
  m_PosAnim.Invalidate();
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(Rv::PureString("PosAnim"))) m_PosAnim.Set(m_Node.GetMovie(), anim);
}

void cGUIAnimatedScrollBar::SetScrollPos(f32 position) {
  cGameGUIRVAnim* anim = m_PosAnim.AsAnim();
  if (!anim || !anim->GetAnimation()) return;
  const f32 f = std::clamp(position, 0.0f, 1.0f);
  const Rv::Fp::Animation& animation = *anim->GetAnimation();
  // Converts the animation's length to time: length 60 at rate 30 is 2, so position 0.25 sets time
  // 0.5. A zero rate gives length 0, which avoids the division.
  const f32 length = animation.rate() != 0 ? animation.length() / animation.rate() : 0;
  anim->SetTime(f * length);
  // The thumb is moved by the animation here, so its cached world matrix has to be computed again.
  m_Thumb.InvalidateWorldMatrix();
}
