#pragma once
// The operator menu's tree nodes.
//
//   GUIParent ("GUIParent")  a node that can have children and hold the
//       focus: slot "setFocus" (TakeFocus), signals "focused", "idle" (never
//       raised) and "Childs" (Focus: {this node, 0}; the children attach to
//       the node it names)
//   GUIElement ("GUIElement")  a node with a parent: property "EntryName"
//       (VTStr, the text key of its title), slot "parent" (Focus: Onparent,
//       the element attaches to the value's node)
//
// Taking the focus stores the node as the menu root's focused element
// (OperatorMenu.h); the root then hands it every input and has it draw the
// display each frame. Nothing tells the previous holder. The root is found
// by class name, so a table without one records no focus.
//
// Texts are text keys (MenuText); tags and titles are drawn through the
// display context (GUIDisplay.h). Main thread only.
#include "OperatorMenu/Focus.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class GUIElement;
class OperatorMenu;
struct GUIDisplay;

// The text shown for a key: the host's text, English only unless the
// engine's dot-matrix localisation switch is on and the host localises;
// the key itself without a host.
VTUcs2 MenuText(VTEngine* engine, const Rv::PureString& key);
// The same for a UCS-2 key.
VTUcs2 MenuTextU16(VTEngine* engine, const VTUcs2& key);

class GUIParent : public VTTarget {
  VT_TARGET(GUIParent, VTTarget)
  VT_SIGNAL(VTVoid, focused)
  VT_SIGNAL(VTVoid, idle)
  VT_SIGNAL(Focus, Childs)

  void PreInitialize() override { SetTag(); }

  // The default operations (each subclass changes some).
  // The tag: empty.
  virtual void SetTag() { m_tag.Clear(); }
  virtual VTUcs2 GetTag() { return m_tag; }
  // Takes the focus and raises "focused".
  virtual void TakeFocus();
  // TakeFocus; accepted.
  virtual bool Enter();
  // Refused.
  virtual bool Left() { return false; }
  virtual bool Right() { return false; }
  virtual bool Back() { return false; }
  // Draws nothing.
  virtual void Render(GUIDisplay&) {}
  virtual void Idle() {}
  // Appends the child (no check for duplicates).
  virtual void AddChild(GUIElement* child) { m_children.add(child); }
  // A child hands the focus back: this node takes it, without TakeFocus
  // (no "focused", its selection unchanged).
  virtual void FocusBack(GUIParent* child);
  // The selected child.
  virtual s32 GetAct() { return 0; }

  void OnsetFocus() { TakeFocus(); }

  s32 ChildCount() const { return m_children.count(); }
  GUIElement* Child(s32 i) const { return i >= 0 && i < m_children.count() ? m_children[i] : nullptr; }
  // The table's menu root; null when it has none.
  OperatorMenu* Root() const;

 protected:
  // Makes this node the root's focused element (nothing without a root).
  void HoldFocus();

  VTUcs2 m_tag;
  Rv::DynamicArray<GUIElement*> m_children;  // not owned, in order of attaching
};

class GUIElement : public GUIParent {
  VT_TARGET(GUIElement, GUIParent)
  VT_FIELD(VTStr, EntryName)

  // The parent link cleared; the title key registered with the host.
  void Initialize() override;
  // Empty without a parent; otherwise the parent's tag, two spaces and the
  // parent's selection in at least two digits ("B  03").
  VTUcs2 GetTag() override;
  // Attaches to the value's node.
  virtual void Onparent(const Focus& focus);

  GUIParent* GetParent() const { return m_parent; }
  // The menu text of the title.
  VTUcs2 Title() { return MenuText(GetEngine(), m_EntryName); }

 protected:
  // Registers a text key with the host.
  void RegisterKey(const VTStr& key);

  GUIParent* m_parent = nullptr;  // not owned
};
