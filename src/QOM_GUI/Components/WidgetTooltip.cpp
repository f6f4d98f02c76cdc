/*
 * Runs a tooltip through its states with a timer for the wait and the animation's playing flag for
 * the rest. Bind comes first; Start and Finish choose the next state, and Update, called per
 * frame, moves on when the timer or the clip has run out. These three return at once when Bind
 * left no node.
 */
#include "QOM_GUI/Components/WidgetTooltip.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/WidgetNodes.h"

void cWidgetTooltip::Bind(const cGUIRVMovieNodeOwner& widget, const Rv::PureString& path) {
  m_State = kHidden;
  BindWidgetNode(widget, m_Node, "Tooltip");
  m_Anim.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(Rv::PureString("Anim"))) m_Anim.Set(widget.GetMovie(), anim);
  cGameGUIRVAnim* player = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  // A player without an animation passes, as it has no clips to count; otherwise clips 0 and 1
  // must exist, because they are activated by number.
  if (player && (!player->GetAnimation() || player->GetClipCount() >= 2)) {
    m_Node.InvalidateWorldMatrix();
    return;
  }
  GUI::log_gui.write(Rv::logError,
                     "widget '%n' of the movie '%n': its Tooltip has no Anim with two clips; the tooltip is left out",
                     path, WidgetMovieName(widget));
  m_Node.Invalidate();
  m_Anim.Invalidate();
}

void cWidgetTooltip::Reset() {
  m_State = kHidden;
  if (m_Node.IsValid()) m_Node.Hide();
}

void cWidgetTooltip::Start() {
  if (!m_Node.IsValid()) return;
  if (m_State == kHiding) {
    // The timer is not reset here: it fell below zero before the tooltip was first shown, so the
    // next Update leaves kWaiting at once.
    if (cGameGUIRVAnim* anim = m_Anim.AsAnim()) anim->InvertClip(1);
    m_State = kWaiting;
  } else if (m_State == kHidden) {
    m_Timer = kDelay;
    m_State = kWaiting;
  }
}

void cWidgetTooltip::Update(f32 dt) {
  if (!m_Node.IsValid()) return;
  cGameGUIRVAnim* anim = m_Anim.AsAnim();
  switch (m_State) {
    case kWaiting:
      m_Timer -= dt;
      // The test is strict: with steps of 0.25 the timer goes 0.25, 0, -0.25, and the tooltip
      // appears on the third update.
      if (m_Timer < 0) {
        m_Node.Show();
        if (anim) {
          anim->ActivateClip(0);
          anim->SetPlaying(true);
        }
        if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
          holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kPopup));
        }
        m_State = kShowing;
      }
      break;
    case kShowing:
      // A missing animation counts as finished, so the states still advance.
      if (!anim || !anim->IsPlaying()) m_State = kShown;
      break;
    case kHiding:
      if (!anim || !anim->IsPlaying()) {
        m_Node.Hide();
        m_State = kHidden;
      }
      break;
    default:
      break;
  }
}

void cWidgetTooltip::Finish() {
  if (!m_Node.IsValid()) return;
  cGameGUIRVAnim* anim = m_Anim.AsAnim();
  switch (m_State) {
    case kWaiting:
      m_State = kHidden;
      break;
    case kShowing:
      if (anim) anim->InvertClip(0);
      m_State = kHiding;
      break;
    case kShown:
      if (anim) {
        anim->ActivateClip(1);
        anim->SetPlaying(true);
      }
      m_State = kHiding;
      break;
    default:
      break;
  }
}
