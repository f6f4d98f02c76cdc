#pragma once
// Automatic focus navigation: a screen that lets directional input move the
// focus without a hand-written layout collects the auto-navigation
// interfaces of its components into one list (at most 256) and asks the
// interface of the focused component for the best neighbour in the pressed
// direction. The choice is geometric, in GUI space: an interface's position
// is its world matrix's translation and its half extents are the matrix's
// scale times its size / 2.1 (a little less than half). The search prefers
// the nearest candidate ahead that lies level with the origin on the cross
// axis (a strict pass first, cross gap at most 0.05), then any; with
// wrapping allowed, a candidate behind the origin scores too (the farthest
// best). A component that is itself a group of focusable items (a table
// collection) implements cQOMAutoNavInterfaceGroupBase and looks inside
// itself first.
//
//   tQOMAutoNavList list;
//   for (auto* component : components) component->AddTo(list);
//   GUI::cGUINavigationNode* next = focused->DoNavigation(list, {1, 0});
//
// A navigation layout hands its moves to the list with
// layout.SetNavigationFunction(&QOMAutoNavigate, &list).
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/EmbeddedArray.h"
#include "rv/Matrix.h"
#include "rv/Point2.h"
#include "rv/Types.h"

namespace GUI {
class cGUINavigationLayout;
class cGUINavigationNode;
}  // namespace GUI

class cQOMAutoNavInterfaceBase;

inline constexpr s32 kQOMAutoNavListCapacity = 256;
using tQOMAutoNavList = Rv::EmbeddedFenceArray<cQOMAutoNavInterfaceBase*, kQOMAutoNavListCapacity>;

// Appends an interface; a full list refuses it with a log line (false).
bool QOMAutoNavAdd(tQOMAutoNavList& list, cQOMAutoNavInterfaceBase* entry);

class cQOMAutoNavInterfaceBase {
  GUI_ROOT_CLASS(cQOMAutoNavInterfaceBase)

 public:
  // The scale of a component's size that gives its half extents.
  static constexpr f32 kHalfExtentDivisor = 2.1f;
  // The strict pass accepts cross gaps up to this.
  static constexpr f32 kStrictGap = 0.05f;
  // Scores closer than this are a tie, won by the smaller cross distance.
  static constexpr f32 kTie = 0.1f;

  virtual ~cQOMAutoNavInterfaceBase() = default;

  // What each component supplies (the base has no node, no extent).
  virtual GUI::cGUINavigationNode* GetNavNode() { return nullptr; }
  virtual void AddTo(tQOMAutoNavList& list) { QOMAutoNavAdd(list, this); }
  virtual void SetNavigationLayout(GUI::cGUINavigationLayout*) {}
  // The neighbour's navigation node in that direction, or null.
  virtual GUI::cGUINavigationNode* DoNavigation(const tQOMAutoNavList& list, const Rv::Vector2_float& direction);
  // The best candidate of the list from this interface, or null.
  virtual cQOMAutoNavInterfaceBase* DoNavigation(const tQOMAutoNavList& list, const Rv::Vector2_float& direction,
                                                 bool strict, bool allowBehind);
  virtual bool IsGroup() const { return false; }
  // Adds the group's focusable items (outer: asked from outside the group).
  virtual void GetSubNodes(tQOMAutoNavList&, bool /*outer*/) {}
  virtual void SetFocused(GUI::cGUINavigationNode*) {}
  virtual Rv::Matrix_float GetWorldMatrix() const { return Rv::Matrix_float(); }
  virtual Rv::Vector2_float GetSize() const { return {}; }

  bool m_NoHorizontalWrap = false;
  bool m_NoVerticalWrap = false;

 protected:
  bool AllowBehind(const Rv::Vector2_float& direction) const;
};

class cQOMAutoNavInterfaceGroupBase : public cQOMAutoNavInterfaceBase {
  GUI_CLASS(cQOMAutoNavInterfaceGroupBase, cQOMAutoNavInterfaceBase)

 public:
  bool IsGroup() const override { return true; }
  GUI::cGUINavigationNode* DoNavigation(const tQOMAutoNavList& list, const Rv::Vector2_float& direction) override;
  using cQOMAutoNavInterfaceBase::DoNavigation;
  // The item that has the group's focus for a move that way, or null.
  virtual cQOMAutoNavInterfaceBase* GetFocused(const Rv::Vector2_float&) { return nullptr; }
};

// A navigation layout's function over a list (userData: the
// tQOMAutoNavList): the neighbour of the list's entry whose node is focused,
// or null when the focused node is none of them.
GUI::cGUINavigationNode* QOMAutoNavigate(void* userData, GUI::cGUINavigationNode* focused,
                                         const Rv::Vector2_float& direction);
