// Automatic navigation: the neighbour chosen among rectangles in GUI space
// (strict and loose passes, own extent, ties, candidates behind), groups
// entered from outside and left from inside, the list's capacity, and a
// 4 x 3 grid of buttons moved through with the arrow keys and a game
// controller's direction pad on a real (offscreen) window.
#include "QOM_GUI/Components/QOMAutoNavInterface.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "Game/DisplayManager.h"

#include "support/AutoNavItems.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using rvtest::AutoNavGroup;
using rvtest::AutoNavRect;

namespace {

// The display the units are taken from: a phone in portrait, 450 x 800
// (u_x 4.5, u_y 8); the previous size comes back afterwards.
class DisplaySize {
 public:
  DisplaySize(int width, int height) : m_width(displayManager.width()), m_height(displayManager.height()) {
    displayManager.onDisplayResized(width, height);
  }
  ~DisplaySize() { displayManager.onDisplayResized(m_width, m_height); }

 private:
  int m_width, m_height;
};

struct Rect {
  f32 x, y, w, h;
};

struct NavCase {
  const char* what;
  std::vector<Rect> rects;  // the origin first
  Rv::Vector2_float direction;
  int expected;  // index into rects, -1 for none
  bool noWrap = false;
};

TEST(AutoNav, TheNeighbourIsTheBestScoringRectangle) {
  DisplaySize display(450, 800);
  const f32 s = 0.2f;  // half extent 0.2 / 2.1
  const std::vector<NavCase> cases = {
      {"level beats a nearer one whose cross gap exceeds 0.05 (strict pass)",
       {{0, 0, s, s}, {0.3f, -0.3f, s, s}, {1.0f, 0, s, s}}, {1, 0}, 2},
      {"the lower one alone is found by the loose pass", {{0, 0, s, s}, {0.3f, -0.3f, s, s}}, {1, 0}, 1},
      {"a small cross gap still counts as level", {{0, 0, s, s}, {1.0f, 0, s, s}, {0.5f, -0.2f, s, s}}, {1, 0}, 2},
      {"the nearest ahead", {{0, 0, s, s}, {1.5f, 0, s, s}, {0.5f, 0, s, s}, {1.0f, 0, s, s}}, {1, 0}, 2},
      {"inside the origin's own half extent: never",
       {{0, 0, 2.0f, s}, {0.5f, 0, s, s}, {1.5f, 0, s, s}}, {1, 0}, 2},
      {"inside the origin's own half extent, alone: none", {{0, 0, 2.0f, s}, {0.5f, 0, s, s}}, {1, 0}, -1},
      {"on the origin's own line: none", {{0, 0, s, s}, {0, 0.5f, s, s}}, {1, 0}, -1},
      {"tie within 0.1: smaller cross distance (it comes later)",
       {{0, 0, s, s}, {1.0f, 0.04f, s, s}, {1.05f, 0, s, s}}, {1, 0}, 2},
      {"tie within 0.1: smaller cross distance (it comes first)",
       {{0, 0, s, s}, {1.05f, 0, s, s}, {1.0f, 0.04f, s, s}}, {1, 0}, 1},
      {"tie on equal cross distance: the later one",
       {{0, 0, s, s}, {1.0f, 0.03f, s, s}, {1.05f, -0.03f, s, s}}, {1, 0}, 2},
      {"tie on equal cross distance, swapped: the later one",
       {{0, 0, s, s}, {1.05f, -0.03f, s, s}, {1.0f, 0.03f, s, s}}, {1, 0}, 2},
      {"nothing ahead: the farthest behind (k = -2)",
       {{0, 0, s, s}, {-1.0f, 0, s, s}, {-3.0f, 0, s, s}, {-2.0f, 0, s, s}}, {1, 0}, 2},
      {"ahead beats behind", {{0, 0, s, s}, {-3.0f, 0, s, s}, {4.0f, 0, s, s}}, {1, 0}, 2},
      {"no wrap: nothing behind", {{0, 0, s, s}, {-1.0f, 0, s, s}}, {1, 0}, -1, true},
      {"left", {{0, 0, s, s}, {1.0f, 0, s, s}, {-1.0f, 0, s, s}}, {-1, 0}, 2},
      {"up is +y, in u_y", {{0, 0, s, s}, {0, -0.5f, s, s}, {0, 0.5f, s, s}, {0.3f, 0.4f, s, s}}, {0, 1}, 2},
      {"down", {{0, 0, s, s}, {0, 0.5f, s, s}, {0, -0.5f, s, s}}, {0, -1}, 2},
      {"vertical no wrap: nothing behind", {{0, 0, s, s}, {0, 0.5f, s, s}}, {0, -1}, -1, true},
  };
  for (const NavCase& c : cases) {
    std::vector<std::unique_ptr<AutoNavRect>> rects;
    tQOMAutoNavList list;
    for (const Rect& r : c.rects) {
      rects.push_back(std::make_unique<AutoNavRect>(r.x, r.y, r.w, r.h));
      rects.back()->AddTo(list);
    }
    rects[0]->m_NoHorizontalWrap = c.noWrap;
    rects[0]->m_NoVerticalWrap = c.noWrap;
    GUI::cGUINavigationNode* expected = c.expected < 0 ? nullptr : &rects[size_t(c.expected)]->node;
    EXPECT_EQ(rects[0]->DoNavigation(list, c.direction), expected) << c.what;
  }
}

TEST(AutoNav, AGroupIsEnteredAtItsNearestItemAndLeftFromItsFocusedOne) {
  DisplaySize display(450, 800);
  AutoNavRect before(-1.0f, 0, 0.2f, 0.2f);
  AutoNavRect after(1.6f, 0, 0.2f, 0.2f);
  AutoNavGroup group(0.5f, 0, 1.2f, 0.4f);
  AutoNavRect& first = group.add(0.1f, 0, 0.3f, 0.3f);
  AutoNavRect& second = group.add(0.5f, 0, 0.3f, 0.3f);
  AutoNavRect& third = group.add(0.9f, 0, 0.3f, 0.3f);
  tQOMAutoNavList list;
  before.AddTo(list);
  group.AddTo(list);
  after.AddTo(list);

  // From outside: the group's node, its nearest item focused inside.
  EXPECT_EQ(before.DoNavigation(list, {1, 0}), &group.node);
  EXPECT_EQ(group.focused, &first);
  // Inside: the next item keeps the focus on the group.
  EXPECT_EQ(group.DoNavigation(list, {1, 0}), &group.node);
  EXPECT_EQ(group.focused, &second);
  EXPECT_EQ(group.DoNavigation(list, {1, 0}), &group.node);
  EXPECT_EQ(group.focused, &third);
  // From the last item: the outer neighbour ahead.
  EXPECT_EQ(group.DoNavigation(list, {1, 0}), &after.node);
  EXPECT_EQ(group.focused, &third);
  // Back in from the right: the item nearest to that side.
  group.focused = nullptr;
  EXPECT_EQ(after.DoNavigation(list, {-1, 0}), &group.node);
  EXPECT_EQ(group.focused, &third);
  // A group with no focused item moves as a plain component.
  group.focused = nullptr;
  EXPECT_EQ(group.DoNavigation(list, {-1, 0}), &before.node);
}

TEST(AutoNav, TheListHolds256AndRefusesTheRestWithALogLine) {
  rvtest::LogCapture log(GUI::log_gui);
  std::vector<std::unique_ptr<AutoNavRect>> rects;
  tQOMAutoNavList list;
  for (int i = 0; i < 258; ++i) {
    rects.push_back(std::make_unique<AutoNavRect>(f32(i), 0, 0.2f, 0.2f));
    rects.back()->AddTo(list);
  }
  EXPECT_EQ(list.count(), 256);
  EXPECT_EQ(list[255], rects[255].get());
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("more than 256 navigable components"), std::string::npos) << log.messages[0];
  // A node that none of the list's entries has moves nowhere.
  rvtest::AutoNavNode stranger;
  EXPECT_EQ(QOMAutoNavigate(&list, &stranger, {1, 0}), nullptr);
}

// A layer holding a 4 x 3 grid of buttons in a navigation layout that moves
// through the auto-navigation list.
class GridLayer : public rvtest::GuiQuietLayer {
 public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 3;
  GridLayer() {
    SetLayerName(Rv::String("grid"));
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        cells.push_back(std::make_unique<AutoNavRect>(-0.75f + 0.5f * f32(column), 0.3f - 0.3f * f32(row), 0.4f, 0.2f));
        cells.back()->AddTo(list);
        cells.back()->node.m_Layout = &layout;
      }
    }
    layout.SetNavigationFunction(&QOMAutoNavigate, &list);
    layout.SetDefault(&cells[0]->node);
    layout.OnActivate();
  }
  bool IsActive() const override { return true; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override { return layout.OnButtonEvent(event); }
  // The focused cell as (column, row), or (-1, -1).
  std::pair<int, int> focused() const {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (layout.GetFocused() == &cells[i]->node) return {int(i) % kColumns, int(i) / kColumns};
    }
    return {-1, -1};
  }

  std::vector<std::unique_ptr<AutoNavRect>> cells;
  tQOMAutoNavList list;
  GUI::cGUINavigationLayout layout;
};

TEST(AutoNav, AGridOfButtonsMovesLikeAGridWithArrowKeysAndTheDirectionPad) {
  DisplaySize display(450, 800);
  rvtest::GuiRig::Options options;
  options.window = true;
  options.width = 450;
  options.height = 800;
  rvtest::GuiRig rig(options);
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  auto* grid = new GridLayer;
  GUI::gGUI.AddGUILayer(grid);
  rig.frame();

  // Each step: the key (or pad button) and the cell focused after it. The
  // first press shows the focus and moves it; past the last column or row
  // the move comes round to the first one.
  struct Step {
    s32 key, pad;
    std::pair<int, int> cell;
  };
  const std::vector<Step> steps = {
      {SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {1, 0}},
      {SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {2, 0}},
      {SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {2, 1}},
      {SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {2, 2}},
      {SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {3, 2}},
      {SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0, 2}},
      {SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, {0, 1}},
      {SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {3, 1}},
      {SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {3, 2}},
      {SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {3, 0}},
      {SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {2, 0}},
      {SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, {2, 2}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    rig.pushKey(steps[i].key, true);
    rig.frame();
    rig.pushKey(steps[i].key, false);
    rig.frame();
    EXPECT_EQ(grid->focused(), steps[i].cell) << "key step " << i;
  }

  grid->layout.SetFocused(&grid->cells[0]->node);
  ASSERT_TRUE(rig.attachVirtualPad()) << SDL_GetError();
  rig.frame();
  for (size_t i = 0; i < steps.size(); ++i) {
    rig.padButton(steps[i].pad, true);
    rig.frame();
    rig.padButton(steps[i].pad, false);
    rig.frame();
    EXPECT_EQ(grid->focused(), steps[i].cell) << "pad step " << i;
  }
  GUI::gGUI.RemoveGUILayer(grid);
}

}  // namespace
