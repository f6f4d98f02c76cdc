#pragma once
// Auto-navigation participants for tests and benchmarks: a rectangle of GUI
// space (centre and size, world matrix a translation) with a navigation
// node of its own, and a group of such rectangles that keeps one of them
// focused (as a table collection does).
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "QOM_GUI/Components/QOMAutoNavInterface.h"

#include <memory>
#include <vector>

namespace rvtest {

struct AutoNavNode final : GUI::cGUINavigationNode {
  bool IsNavigationActive() const override { return true; }
  bool IsFocused() const override { return focused; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnFocused() override { focused = true; }
  void OnFocusLost() override { focused = false; }
  void OnActivate() override {}
  void OnDeactivate() override {}
  bool focused = false;
};

template <class Base>
struct tAutoNavRect : Base {
  tAutoNavRect(f32 x, f32 y, f32 w, f32 h) : size{w, h} { matrix.setTranslation(Rv::Vector3_float{x, y, 0}); }
  GUI::cGUINavigationNode* GetNavNode() override { return &node; }
  Rv::Matrix_float GetWorldMatrix() const override { return matrix; }
  Rv::Vector2_float GetSize() const override { return size; }

  Rv::Matrix_float matrix;
  Rv::Vector2_float size;
  AutoNavNode node;
};

using AutoNavRect = tAutoNavRect<cQOMAutoNavInterfaceBase>;

// Its items are asked for from outside and inside alike; SetFocused takes
// the node of one of them.
struct AutoNavGroup final : tAutoNavRect<cQOMAutoNavInterfaceGroupBase> {
  using tAutoNavRect::tAutoNavRect;
  void GetSubNodes(tQOMAutoNavList& list, bool) override {
    for (const std::unique_ptr<AutoNavRect>& item : items) QOMAutoNavAdd(list, item.get());
  }
  void SetFocused(GUI::cGUINavigationNode* target) override {
    for (const std::unique_ptr<AutoNavRect>& item : items) {
      if (&item->node == target) focused = item.get();
    }
  }
  cQOMAutoNavInterfaceBase* GetFocused(const Rv::Vector2_float&) override { return focused; }
  AutoNavRect& add(f32 x, f32 y, f32 w, f32 h) { return *items.emplace_back(std::make_unique<AutoNavRect>(x, y, w, h)); }

  std::vector<std::unique_ptr<AutoNavRect>> items;
  AutoNavRect* focused = nullptr;
};

}  // namespace rvtest
