/*
 * Moves the selection and the focus through pages, folders and items, and draws pages and item
 * headers. A page's state is its index m_act: Step changes it, Enter focuses the child it names
 * and Render shows that child. A folder reuses all this but passes the focus straight on to the
 * selected item. Going back runs through the parent's FocusBack, so the parent decides where the
 * focus lands.
 */
#include "OperatorMenu/GUIMenu.h"

#include "OperatorMenu/GUIDisplay.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

#include <algorithm>

VT_REGISTER(GUIMenu, "GUIMenu") {
  r.Property("tag", &Self::GetPageTag, &Self::SetPageTag, VT_PROVIDER(VTProviderFor<VTStr>), kVTSaved,
             Self::VTDefault_PageTag());
  r.Property("default", &Self::GetDefault, &Self::SetDefault, VT_PROVIDER(VTProviderFor<s64>), kVTSaved,
             Self::VTDefault_Default());
}
VT_REGISTER(GUIItemFolder, "GUIItemFolder") {}
VT_REGISTER(GUIFolderElement, "GUIFolderElement") {}
VT_REGISTER(GUIEntry, "GUIEntry") { VT_SIG(activated); }

// --- GUIMenu.

void GUIMenu::SetTag() {
  if (GetEngine()) {
    m_tag = GetEngine()->AllocateUcs2(m_PageTag.data(), static_cast<u32>(m_PageTag.length()));
  } else {
    m_tag.Set(m_PageTag.data(), static_cast<u32>(m_PageTag.length()));
  }
}

void GUIMenu::TakeFocus() {
  // This raises "focused" before the default is applied, so a receiver still sees the previous
  // selection.
  GUIElement::TakeFocus();
  if (m_Default < 0) return;
  // Compared whole, so that a default of 2^31 or more selects the last
  // child rather than a negative one.
  const s64 last = ChildCount() - 1;
  // Without children last is -1 and the selection becomes 0; with five children a default of 7
  // gives 4.
  m_act = last < 0 ? 0 : static_cast<s32>(std::min<s64>(m_Default, last));
}

bool GUIMenu::Enter() {
  GUIElement* child = Child(m_act);
  if (!child) return false;
  child->TakeFocus();
  return true;
}

void GUIMenu::Step(s32 delta) {
  const s32 count = ChildCount();
  if (count == 0) return;
  m_act += delta;
  // Wraps to the opposite end, not by remainder, which is exact only for steps of one: with four
  // children, -1 from 0 gives 3.
  if (m_act < 0) m_act = count - 1;
  if (m_act >= count) m_act = 0;
}

bool GUIMenu::Left() {
  Step(-1);
  return true;
}

bool GUIMenu::Right() {
  Step(1);
  return true;
}

bool GUIMenu::Back() {
  if (!m_parent) return false;
  m_parent->FocusBack(this);
  return true;
}

void GUIMenu::Onparent(const Focus& focus) {
  m_act = 0;
  // The page joins its parent's list before "Childs" is raised, so it is in place when its own
  // subtree attaches to it.
  GUIElement::Onparent(focus);
  Focus own;
  own.m_parent = this;
  Raise(Childs, own);
}

void GUIMenu::Render(GUIDisplay& display) {
  display.Clear();
  const Rv::PureString zero("0");
  const Rv::PureString row("10");
  display.TextAt(zero, zero, Title(), false, 0.0f);
  const s32 c1 = display.TextAt(zero, row, GetTag(), false, 0.0f);
  GUIElement* child = Child(m_act);
  if (!child) return;
  const s32 c2 = display.TextAt(GUIColumn(c1), row, child->GetTag(), true, 0.0f);
  display.TextAt(GUIColumn(c2 + 4), row, child->Title(), true, 0.0f);
}

// --- GUIItemFolder.

void GUIItemFolder::TakeFocus() {
  // GUIMenu's version is not called, so the folder is not stored as the focused element here and
  // its default is not applied. An empty folder still raises "focused".
  Enter();
  Raise(focused);
}

bool GUIItemFolder::Left() {
  Step(-1);
  return Enter();
}

bool GUIItemFolder::Right() {
  Step(1);
  return Enter();
}

// Holding the focus here, as the base does, would stop on the folder; Back passes it to the
// folder's parent instead.
void GUIItemFolder::FocusBack(GUIParent*) { Back(); }

// --- GUIFolderElement.

bool GUIFolderElement::Back() {
  if (!m_parent) return false;
  m_parent->FocusBack(this);
  return true;
}

void GUIFolderElement::Render(GUIDisplay& display) {
  display.Clear();
  const VTUcs2 title = Title();
  Rv::EmbeddedUcs2<2048> header;
  if (m_parent) {
    header.format(Rv::PureString("%n-%n : %n"), m_parent->GetAct() + 1, m_parent->ChildCount(),
                  static_cast<const Rv::PureUcs2&>(title));
  } else {
    header.set(static_cast<const Rv::PureUcs2&>(title));
  }
  const Rv::PureString zero("0");
  display.TextAt(zero, zero, header.view(), false, 0.0f);
}

// --- GUIEntry.

VTUcs2 GUIEntry::GetTag() {
  VTUcs2 tag;
  if (!m_parent) return tag;
  Rv::EmbeddedUcs2<2048> text;
  text.format(Rv::PureString("  %n"), Rv::fs32(2, Rv::alignZeros, m_parent->GetAct()));
  tag.Set(text.view());
  return tag;
}
