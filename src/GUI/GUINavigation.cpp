/*
 * Keeps one focused node per layout and moves the focus along direction links or through a custom
 * function. A button event goes to the focused node first and becomes a move only if that node
 * declines it. Moves end in SetFocusedComponent_, which notifies the old and new node only while
 * the layout is enabled. OnActivate therefore picks a focus silently, and Enable or the first
 * button event shows it.
 */
#include "GUI/GUINavigation.h"

#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(GUI::cGUINavigationNode, "cGUINavigationNode") {}

namespace GUI {

void cGUINavigationNode::SetFocused() {
  if (m_Layout) m_Layout->SetFocused(this);
}

void cGUINavigationLayout::SetFocusedComponent_(cGUINavigationNode* node) {
  if (m_Focused && m_Enabled) m_Focused->OnFocusLost();
  m_Focused = node;
  if (node && m_Enabled) node->OnFocused();
}

bool cGUINavigationLayout::DoNavigation(cGUINavigationNode::Getter getter, const Rv::Vector2_float& direction) {
  if (!m_Focused) return false;
  cGUINavigationNode* next = nullptr;
  if (m_Function) {
    next = m_Function(m_UserData, m_Focused, direction);
  } else {
    cGUINavigationNode* node = (m_Focused->*getter)();
    // Nodes one to nine links away are checked; the tenth counts as a missing link, so a cycle
    // that bypasses the focused node still ends. Arriving back at the focused node ends the search
    // without a move.
    for (s32 link = 1; node && node != m_Focused; ++link) {
      if (link >= kMaxLinks) {
        node = nullptr;
        break;
      }
      if (node->IsNavigationActive()) break;
      node = (node->*getter)();
    }
    next = node;
  }
  if (!next || next == m_Focused) return false;
  if (const cGUIParamHolder* holder = gGUI.GetParamHolder()) {
    if (next->m_FocusSound == -1) {
      holder->PlayDefaultStepSFX();
    } else {
      holder->PlaySFX(next->m_FocusSound);
    }
  }
  SetFocusedComponent_(next);
  return true;
}

void cGUINavigationLayout::CheckFocusedObject(cGUINavigationNode* fallback, bool) {
  // A fallback that cannot take the focus is still set here, because its links give the searches
  // below a place to start.
  if (!m_Focused) SetFocusedComponent_(fallback);
  if (m_Focused) {
    if (m_Focused->IsNavigationActive()) return;
    if (DoNavigation(&cGUINavigationNode::GetDown, Rv::Vector2_float{0, -1}) ||
        DoNavigation(&cGUINavigationNode::GetUp, Rv::Vector2_float{0, 1}) ||
        DoNavigation(&cGUINavigationNode::GetRight, Rv::Vector2_float{1, 0}) ||
        DoNavigation(&cGUINavigationNode::GetLeft, Rv::Vector2_float{-1, 0})) {
      return;
    }
  }
  if (fallback && fallback->IsNavigationActive()) {
    SetFocusedComponent_(fallback);
    return;
  }
  // No node was found, so the focus is cleared, and a later check starts again from its fallback.
  if (m_Focused && m_Enabled) m_Focused->OnFocusLost();
  m_Focused = nullptr;
}

void cGUINavigationLayout::OnActivate() {
  m_Enabled = false;
  CheckFocusedObject();
}

void cGUINavigationLayout::OnDeactivate() { m_Enabled = false; }

void cGUINavigationLayout::Enable() {
  if (m_Enabled) return;
  m_Enabled = true;
  CheckFocusedObject();
  if (m_Focused) m_Focused->OnFocused();
}

void cGUINavigationLayout::Disable() {
  if (!m_Enabled) return;
  m_Enabled = false;
  if (m_Focused) m_Focused->OnFocusLost();
}

bool cGUINavigationLayout::OnButtonEvent(sButtonEventData& event) {
  if (!m_Enabled) {
    if (m_Focused) m_Focused->OnFocused();
    m_Enabled = true;
  }
  if (m_Focused && m_Focused->OnButtonEvent(event)) return true;
  // Holding a button can act on the focused node but does not move the focus.
  if (event.m_Kind == sButtonEventData::kHeld) return false;
  switch (event.m_Button) {
    case kButtonDown: return DoNavigation(&cGUINavigationNode::GetDown, Rv::Vector2_float{0, -1});
    case kButtonRight: return DoNavigation(&cGUINavigationNode::GetRight, Rv::Vector2_float{1, 0});
    case kButtonLeft: return DoNavigation(&cGUINavigationNode::GetLeft, Rv::Vector2_float{-1, 0});
    case kButtonUp: return DoNavigation(&cGUINavigationNode::GetUp, Rv::Vector2_float{0, 1});
    default: return false;
  }
}

void cGUINavigationLayout::SetFocused(cGUINavigationNode* node) {
  // The same node is focused again if it reports that it is not focused. Null clears the focus,
  // and the check below then tries the default node.
  if (node != m_Focused || (node && !node->IsFocused())) SetFocusedComponent_(node);
  CheckFocusedObject();
}

void cGUINavigationLayout::SetVLink(cGUINavigationNode* upper, cGUINavigationNode* lower) {
  upper->m_Down = lower;
  lower->m_Up = upper;
  upper->m_Layout = this;
  lower->m_Layout = this;
}

void cGUINavigationLayout::SetHLink(cGUINavigationNode* left, cGUINavigationNode* right) {
  left->m_Right = right;
  right->m_Left = left;
  left->m_Layout = this;
  right->m_Layout = this;
}

void cGUINavigationLayout::SetVPath(cGUINavigationNode* upper, cGUINavigationNode* middle,
                                    cGUINavigationNode* lower) {
  // Only the links of middle change: upper and lower keep theirs, and the layout pointer of middle
  // stays as it was.
  middle->m_Up = upper;
  middle->m_Down = lower;
}

void cGUIEmbeddedNavigationLayout::OnFocused() {
  m_EmbeddedFocused = true;
  m_Inner.CheckFocusedObject();
  // The inner node is told directly, because an inner layout that is not enabled yet would not
  // notify it.
  if (m_NavigationActive && m_Inner.GetFocused()) m_Inner.GetFocused()->OnFocused();
}

void cGUIEmbeddedNavigationLayout::OnFocusLost() {
  m_EmbeddedFocused = false;
  if (m_Inner.GetFocused()) m_Inner.GetFocused()->OnFocusLost();
}

void cGUIEmbeddedNavigationLayout::OnDeactivate() {
  m_Inner.OnDeactivate();
  m_EmbeddedFocused = false;
}

}  // namespace GUI
