#pragma once
// Pages, folders and items of the operator menu.
//
//   GUIMenu ("GUIMenu")  a page that shows one child at a time: properties
//       "tag" (VTStr, its tag text) and "default" (s64, the child selected
//       whenever the page takes the focus; negative keeps the selection of
//       the last visit), both saved. Enter focuses the selected child, Left
//       and Right select the previous / next child (wrapping), Back hands
//       the focus to the parent. On "parent" it attaches and then raises its
//       own "Childs", so the tree is built depth first in delivery order.
//   GUIItemFolder ("GUIItemFolder")  a page whose items take the focus
//       themselves: taking the focus focuses the current item; Left and
//       Right move to the previous / next item and focus it; an item that
//       goes back leaves the whole folder.
//   GUIFolderElement ("GUIFolderElement")  an item of a folder: Left and
//       Right are its parent's, Enter does nothing (accepted), Back hands
//       the focus to the parent; it draws its header "4-12 : TITLE".
//   GUIEntry ("GUIEntry")  an action: taking the focus only raises
//       "activated" (the focus stays where it was); its tag is two spaces
//       and its parent's selection in two digits.
//
// A "default" beyond the children (2^31 and more included) selects the
// last child. An element without a parent refuses Back.
#include "OperatorMenu/GUIParent.h"

#include <limits>

class GUIMenu : public GUIElement {
  VT_TARGET(GUIMenu, GUIElement)
  VT_FIELD(VTStr, PageTag)                                     // "tag"
  VT_FIELD(s64, Default, std::numeric_limits<s64>::min())      // "default"

  // The tag is the "tag" text, each byte one character.
  void SetTag() override;
  VTUcs2 GetTag() override { return m_tag; }
  // Takes the focus, then applies "default".
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  // The page: title on row 0; on row 10 the tag, then the selected child's
  // tag and title blinking.
  void Render(GUIDisplay& display) override;
  s32 GetAct() override { return m_act; }
  void Onparent(const Focus& focus) override;

 protected:
  // Moves the selection by one, wrapping (nothing without children).
  void Step(s32 delta);

  s32 m_act = 0;
};

class GUIItemFolder : public GUIMenu {
  VT_TARGET(GUIItemFolder, GUIMenu)

  // Focuses the current item (Enter), then raises "focused".
  void TakeFocus() override;
  bool Left() override;
  bool Right() override;
  // An item going back leaves the folder.
  void FocusBack(GUIParent* child) override;
};

class GUIFolderElement : public GUIElement {
  VT_TARGET(GUIFolderElement, GUIElement)

  bool Enter() override { return true; }
  bool Left() override { return m_parent && m_parent->Left(); }
  bool Right() override { return m_parent && m_parent->Right(); }
  bool Back() override;
  // The header: "<selection + 1>-<count> : <title>".
  void Render(GUIDisplay& display) override;
};

class GUIEntry : public GUIElement {
  VT_TARGET(GUIEntry, GUIElement)
  VT_SIGNAL(VTVoid, activated)

  void TakeFocus() override { Raise(activated); }
  // "  03": two spaces and the parent's selection; empty without a parent.
  VTUcs2 GetTag() override;
};
