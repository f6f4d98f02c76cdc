// The list box over a data-handler double (stepping with wrap, repeat and
// scroll-only modes, its events, its step sound and its scroll-bar
// target), on a drawn movie of rows (its touch selector's slide under a
// finger worked out by hand, and mid-slide with its scroll bar against its
// golden image; the model from the model writer, the rows' slide clip
// from rvapack) and the scrollable text on a small movie (the scroll threshold,
// drags clamped at both ends, button scrolling and coasting worked out by
// hand, a 5,000-character text). One headless context for the suite.
#include "GUI/Components/GUIListBox.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/TouchScroller.h"
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GUITouchArea.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RenderableTextObject.h"

#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// n items shown through `rows` row components; records what it is asked.
struct RowsDouble final : cGUIListBox::cHandlerInterface {
  explicit RowsDouble(int items, int rowCount = 7) : n(items), rows(rowCount) {}
  int GetDataSize() const override { return n; }
  int Initialize(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override { return rows; }
  int OnMovieChanged(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override {
    return rows;
  }
  void SetupRow(GUI::cGUIComponentGroup&, int row, int index, bool focused) override {
    if (row >= 0 && row < int(shown.size())) shown[row] = index;
    if (focused) highlighted = row;
  }
  void SetFocused(GUI::cGUIComponentGroup&, int row, int) override { highlighted = row; }
  void OnFocused(GUI::cGUIComponentGroup&, int row, int) override { highlighted = row; }
  void OnFocusLost(GUI::cGUIComponentGroup&, int, int) override { highlighted = -1; }
  int n;
  int rows;
  std::vector<int> shown = std::vector<int>(16, -99);
  int highlighted = -1;
};

// The list box's component events, by number.
struct Events {
  int count[4] = {0, 0, 0, 0};
  void On(s32 event, s32) {
    if (event >= 0 && event < 4) ++count[event];
  }
};

// The drawn list's model: seven rows of 0.1 under the node "rows" (row i
// centred at y = 0.3 - 0.1 i, so rows 1 to 5 are the visible ones), each a
// blue bar, an orange one for the focus and its text's rectangle; the
// list's touch rectangle over the visible rows; a scroll bar at the right.
std::string listModel() {
  const auto flat = [](const std::string& name, const std::string& color, int priority) {
    return "material " + name + " effect gui_text.fx priority " + std::to_string(priority) +
           "\nparam alpha float 1\nparam color float4 " + color +
           " 1\nparam fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
           "param textureSampler texture white.rvt\n";
  };
  // Sorted by name: models find their materials by a binary search.
  std::string text = flat("barbg", "0.3 0.3 0.3", 2) + flat("focus", "1 0.5 0", 2) + flat("row", "0.2 0.3 0.9", 2) +
                     rvtest::textMaterialLines() + flat("thumb", "1 1 1", 4) +
                     "node list {\n"
                     "  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
                     "  node touch {\n    rectangle 0.44 0.5\n    translate -0.04 0 0\n  }\n"
                     "  node bar {\n    rectangle 0.04 0.5\n    translate 0.27 0 0\n  }\n"
                     "  node thumb {\n    mesh thumb.obj material thumb\n  }\n"
                     "  node bar_bg {\n    mesh quad.obj material barbg\n    scale 0.02 0.25 1\n    translate 0.27 0 0\n  }\n"
                     "  node rows {\n";
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    const std::string at = " translate -0.04 " + std::to_string(0.3f - 0.1f * f32(i)) + " 0\n";
    text += "    node row" + n + " {\n      mesh quad.obj material row\n      scale 0.22 0.045 1\n     " + at + "    }\n";
    text += "    node hi" + n + " {\n      mesh quad.obj material focus\n      scale 0.22 0.045 1\n     " + at + "    }\n";
    text += "    node rect_row" + n + " {\n      rectangle 0.44 0.1\n     " + at + "    }\n";
  }
  return rvtest::writeGuiModel(text + "  }\n}\n",
                               {{"thumb.obj", "v -0.02 -0.03 0\nv 0.02 -0.03 0\nv 0.02 0.03 0\nv -0.02 0.03 0\n"
                                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"}});
}

std::string listMovie() {
  std::string text =
      "Root = { Class = cGUIRVModelNode File = list.rvm\n"
      "  RowScrollAnim = { Class = cGUIRVAnimNode File = rows.rva }\n"
      "  Touch = { Class = cGUIRVRectangleAreaNode Rectangle = touch }\n"
      "  Bar = { Class = cGUIRVGroupNode\n"
      "    Thumb = { Class = cGUIRVPlaneNode Plane = thumb }\n"
      "    Bar = { Class = cGUIRVRectangleAreaNode Rectangle = bar }\n"
      "    Deco = { Class = cGUIRVGroupNode BG = { Class = cGUIRVPlaneNode Plane = bar_bg }\n"
      "      BarTouch = { Class = cGUIRVRectangleAreaNode Rectangle = bar } } }\n";
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    text += "  Row" + n + " = { Class = cGUIRVGroupNode\n    Bg = { Class = cGUIRVPlaneNode Plane = row" + n +
            " }\n    Hi = { Class = cGUIRVPlaneNode Plane = hi" + n +
            " }\n    Text = { Class = cGUIRVDynamicTextNode Rectangle = rect_row" + n +
            " Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 2 } }\n";
  }
  return text + "}\n";
}

// n items shown in the drawn list's seven rows: each row its item's
// number on a blue bar, the focused one on the orange bar; a row outside
// the data is hidden.
struct MovieRows final : cGUIListBox::cHandlerInterface {
  explicit MovieRows(int items) : n(items) {}
  int GetDataSize() const override { return n; }
  int Initialize(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner& node) override {
    for (int i = 0; i < 7; ++i) {
      const std::string row = "Root.Row" + std::to_string(i);
      bar[i].Set(node.GetMovie(), PureString((row + ".Bg").c_str()));
      focus[i].Set(node.GetMovie(), PureString((row + ".Hi").c_str()));
      cGUIRVMovieNodeOwner owner;
      owner.Set(node.GetMovie(), PureString(row.c_str()));
      text[i] = cGUIListBox::RowText(owner, PureString("Text"));
    }
    return 7;
  }
  int OnMovieChanged(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                     cGUIRVMovieNodeOwner& node) override {
    return Initialize(rows, touches, node);
  }
  void SetupRow(GUI::cGUIComponentGroup&, int row, int index, bool focused) override {
    if (row < 0 || row >= 7) return;
    shown[row] = index;
    std::u16string number;
    if (index >= 0 && index < n) {
      for (char c : std::to_string(index)) number += char16_t(c);
    }
    if (text[row]) {
      text[row]->SetText(Rv::PureUcs2(reinterpret_cast<const u16*>(number.data()), s32(number.size())),
                         GUI::cGUITextCreator::eAlign(2), GUI::cGUITextCreator::eAlign(2), 1.0f);
    }
    Highlight(row, focused);
  }
  void SetFocused(GUI::cGUIComponentGroup&, int row, int) override {
    for (int i = 0; i < 7; ++i) Highlight(i, i == row);
  }
  void OnFocused(GUI::cGUIComponentGroup& rows, int row, int index) override { SetFocused(rows, row, index); }
  void OnFocusLost(GUI::cGUIComponentGroup& rows, int, int index) override { SetFocused(rows, -1, index); }
  void Highlight(int row, bool focused) {
    const bool item = shown[row] >= 0 && shown[row] < n;
    if (item && !focused) bar[row].Show(); else bar[row].Hide();
    if (item && focused) focus[row].Show(); else focus[row].Hide();
    if (focused) highlighted = row;
  }
  int n;
  cGUIRVMovieNodeOwner bar[7], focus[7];
  cRenderableTextObject* text[7] = {};
  int shown[7] = {-1, -1, -1, -1, -1, -1, -1};
  int highlighted = -1;
};

class ListAndTextTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    GUI::log_gui.setLevel(Rv::logNotice);
    if (!OpenRig("gui_list_text")) return;
    addTextFiles("text.rvm");
    s_rig->addFile("gui/gfx/text.rvm",
                   rvtest::writeGuiModel(
                       rvtest::textMaterialLines() +
                       "node texts {\n"
                       "  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
                       "  node rect_text {\n    rectangle 0.5 0.3\n  }\n"
                       "}\n"));
    s_rig->addFile("gui/gfx/list.rvm", listModel());
    // The rows' slide: the "rows" node rises by one row over 1 s.
    s_rig->addFile("gui/gfx/rows.rva",
                   rvtest::toolOutput(s_dir, "rvapack",
                                      "length 10\nrate 10\nloop 0\nclip slide 0 10\n"
                                      "named 0x200000 rows 0 tq 0 0 0 0 0 0 0 1 10 0 0.1 0 0 0 0 1\n",
                                      "rows.txt",
                                      rvtest::shellQuote(s_dir + "/rows.txt") + " " +
                                          rvtest::shellQuote(s_dir + "/rows.rva"),
                                      "rows.rva"));
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    m_group.SetEventDelegate(GUI::cGUIComponentGroup::EventDelegate::create<Events, &Events::On>(&m_events));
    s_rig->holder().sounds.clear();
  }
  Rv::SharedPointer<cGUIRVMovie> shownMovie(const std::string& name, const std::string& text) {
    Rv::SharedPointer<cGUIRVMovie> made = movie(name, text);
    made->Show();
    made->Process(rvtest::GuiRig::kFrameTime);
    return made;
  }
  // An active, focused list box of the handler.
  cGUIListBox* list(RowsDouble* rows, const cGUIListBox::sDescriptor& d = cGUIListBox::sDescriptor()) {
    auto* made = new cGUIListBox(&m_group, d, rows, nullptr, PureString(""), 3);
    made->Initialize();
    made->PostInitialize();
    made->SetFlag(GUI::cGUIComponent::kNavigable, true);
    made->Activate();
    made->OnFocused();
    m_events = Events();
    return made;
  }
  static bool press(cGUIListBox& box, s32 button, u16 kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData e;
    e.m_Button = button;
    e.m_Kind = kind;
    const bool taken = box.OnButtonEvent(e);
    box.Update(rvtest::GuiRig::kFrameTime);
    return taken;
  }
  size_t sounds() const { return s_rig->holder().sounds.size(); }

  // The drawn list of n items on its movie (shown), with the game's
  // thresholds and its touch selector on the "Touch" rectangle, active
  // and focused, and its scroll bar.
  struct DrawnList {
    Rv::SharedPointer<cGUIRVMovie> movie;
    cGUIRVMovieNodeOwner touch;
    MovieRows* rows = nullptr;
    cGUIListBox* list = nullptr;
    cGUIScrollBar* bar = nullptr;
  };
  void drawnList(DrawnList& d, int items) {
    d.movie = shownMovie("list.cfg", listMovie());
    d.touch.Set(d.movie, PureString("Root.Touch"));
    cGUIListBox::sDescriptor desc;
    desc.m_UpperThreshold = 0.8f;
    d.rows = new MovieRows(items);
    d.list = new cGUIListBox(&m_group, desc, d.rows, d.movie, PureString("Root"), 1);
    // As a screen does: the selector of the leaderboards' lists on the
    // list's touch rectangle.
    cAbstractSelector::sDescriptor selector;
    selector.m_Selector = {0.1f, 50, 0.3f, 20, 8, 50, 4.5f, 0.2f, 10, false};
    selector.m_Scroller.m_Area = &d.touch;
    selector.m_Scroller.m_Filters = cGUITouchAreaBase::kFilterVertical;
    selector.m_Vertical = true;
    d.list->GetSelector().Init(selector);
    d.list->Initialize();
    d.list->PostInitialize();
    d.list->SetFlag(GUI::cGUIComponent::kNavigable, true);
    d.list->Activate();
    d.list->OnFocused();
    d.bar = new cGUIScrollBar(&m_group, d.movie, PureString("Root.Bar"), 2);
    d.bar->PostInitialize();
    d.bar->SetTarget(&d.list->GetScrollBarTarget());
    d.bar->Activate();
    m_events = Events();
  }
  // A frame of the drawn list: the list, its bar, the movie.
  static void update(DrawnList& d) {
    d.list->Update(rvtest::GuiRig::kFrameTime);
    d.bar->Update(rvtest::GuiRig::kFrameTime);
    d.movie->Process(rvtest::GuiRig::kFrameTime);
  }

  GUI::cGUIComponentGroup m_group;
  Events m_events;
};

// --- List box.

constexpr s32 kNext = 4, kPrev = 7, kSelect = 0;
constexpr u16 kRepeat = GUI::sButtonEventData::kRepeated;

struct StepCase {
  const char* name;
  int items;
  bool wrap;
  bool scrollOnly;
  std::vector<std::pair<s32, u16>> presses;
  int focused;  // the focused data index afterwards
  int top;
  size_t steps;  // step sounds
  int changes;   // event 3
};

// Five visible rows (seven with the rows above and below).
TEST_F(ListAndTextTest, ListBoxSteps) {
  const auto nexts = [](int k) { return std::vector<std::pair<s32, u16>>(size_t(k), {kNext, 0}); };
  std::vector<std::pair<s32, u16>> repeatAtEnd = nexts(7);
  repeatAtEnd.push_back({kNext, kRepeat});
  std::vector<std::pair<s32, u16>> scrollEnd = nexts(3);
  scrollEnd.push_back({kNext, kRepeat});
  const StepCase cases[] = {
      {"next on the last item wraps", 8, true, false, nexts(8), 0, 0, 8, 8},
      {"without wrap it stays", 8, false, false, nexts(8), 7, 3, 7, 7},
      {"a repeat stays on the last item", 8, true, false, repeatAtEnd, 7, 3, 7, 7},
      {"previous on the first item wraps", 8, true, false, {{kPrev, 0}}, 7, 3, 1, 1},
      {"scroll only moves the top", 8, true, true, nexts(3), 3, 3, 3, 0},
      {"scroll only wraps past the end", 8, true, true, nexts(4), 0, 0, 4, 0},
      {"scroll only repeat stays at the end", 8, true, true, scrollEnd, 3, 3, 3, 0},
      {"one item ignores next and previous", 1, true, false, {{kNext, 0}, {kPrev, 0}, {kNext, kRepeat}}, 0, 0, 0, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    s_rig->holder().sounds.clear();
    cGUIListBox::sDescriptor d;
    d.m_Wrap = c.wrap;
    d.m_ScrollOnly = c.scrollOnly;
    auto* rows = new RowsDouble(c.items);
    cGUIListBox* box = list(rows, d);
    EXPECT_EQ(box->GetVisibleRows(), 5);
    for (const auto& [button, kind] : c.presses) EXPECT_EQ(press(*box, button, kind), c.items >= 1);
    EXPECT_EQ(box->GetFocusedIndex(), c.focused);
    EXPECT_EQ(box->GetTop(), c.top);
    EXPECT_EQ(sounds(), c.steps);
    for (s32 id : s_rig->holder().sounds) EXPECT_EQ(id, 2);
    EXPECT_EQ(m_events.count[3], c.changes);
    EXPECT_EQ(m_events.count[0], 0);
    // Row 0 is the extra row above the first visible one.
    EXPECT_EQ(rows->shown[0], box->GetTop() - 1);
    EXPECT_EQ(rows->shown[6], box->GetTop() + 5);
    if (!c.scrollOnly) EXPECT_EQ(rows->highlighted, box->GetFocusRow() + 1);
    delete box;
  }
}

// The select button chooses once per press, not on its repeats; the focus
// events come once each; a second button in the same frame is refused.
TEST_F(ListAndTextTest, ListBoxEvents) {
  cGUIListBox* box = list(new RowsDouble(10));
  EXPECT_TRUE(press(*box, kSelect));
  EXPECT_FALSE(press(*box, kSelect, kRepeat));
  EXPECT_FALSE(press(*box, kSelect, GUI::sButtonEventData::kHeld));
  EXPECT_EQ(m_events.count[0], 1);
  GUI::sButtonEventData e;
  e.m_Button = kNext;
  EXPECT_TRUE(box->OnButtonEvent(e));
  EXPECT_FALSE(box->OnButtonEvent(e));
  EXPECT_EQ(box->GetFocusedIndex(), 1);
  box->Update(rvtest::GuiRig::kFrameTime);
  box->OnFocusLost();
  box->OnFocused();
  EXPECT_EQ(m_events.count[1], 1);
  EXPECT_EQ(m_events.count[2], 1);
  EXPECT_EQ(m_events.count[3], 1);
  EXPECT_EQ(sounds(), 1u);
  // Unfocused, the rows show no highlight.
  box->OnFocusLost();
  auto* rows = static_cast<RowsDouble*>(box->GetHandler());
  rows->highlighted = -1;
  box->Refresh();
  EXPECT_EQ(rows->highlighted, -1);
}

// A new data identity starts over at the first item; a grown change count
// rebuilds the rows on the next update.
TEST_F(ListAndTextTest, ListBoxNewDataRestarts) {
  auto* rows = new RowsDouble(20);
  cGUIListBox* box = list(rows);
  box->SetSelection(12);
  EXPECT_EQ(box->GetFocusedIndex(), 12);
  EXPECT_EQ(box->GetTop(), 10);
  rows->m_DataIdentity = 5;
  ++rows->m_ChangeCount;
  box->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(box->GetFocusedIndex(), 0);
  EXPECT_EQ(box->GetTop(), 0);
  EXPECT_EQ(rows->shown[1], 0);
}

// What the scroll bar sees: three items in five rows cannot scroll (range
// 1, position 0.5, bar disabled); twenty can, in four pages.
TEST_F(ListAndTextTest, ListBoxScrollBarTarget) {
  cGUIListBox* few = list(new RowsDouble(3));
  EXPECT_EQ(few->GetSelector().GetSelector().GetRange(), 1);
  EXPECT_FLOAT_EQ(few->ScrollBar_GetScrollPos(), 0.5f);
  EXPECT_FALSE(few->GetScrollBarTarget().IsEnabled());
  cGUIListBox* many = list(new RowsDouble(20));
  EXPECT_EQ(many->GetSelector().GetSelector().GetRange(), 16);
  EXPECT_TRUE(many->GetScrollBarTarget().IsEnabled());
  EXPECT_FLOAT_EQ(many->GetScrollBarTarget().GetScrollRangeSize(), 4.0f);
  many->GetScrollBarTarget().SetScrollPos(1.0f);
  EXPECT_EQ(many->GetTop(), 15);
  EXPECT_FLOAT_EQ(many->GetScrollBarTarget().GetScrollPos(), 1.0f);
  many->GetScrollBarTarget().SetScrollPos(0.5f);
  EXPECT_EQ(many->GetTop(), 8);
  many->GetScrollBarTarget().OnNext();
  EXPECT_EQ(many->GetFocusedIndex(), 9);
}

// A handler reporting a negative count is an empty list, logged once.
TEST_F(ListAndTextTest, ListBoxNegativeCountIsEmpty) {
  cGUIListBox* box = list(new RowsDouble(-4));
  EXPECT_EQ(box->GetDataSize(), 0);
  press(*box, kNext);
  press(*box, kPrev);
  EXPECT_EQ(box->GetFocusedIndex(), 0);
  EXPECT_EQ(sounds(), 0u);
  EXPECT_FALSE(box->GetScrollBarTarget().IsEnabled());
  EXPECT_EQ(logged("reports -4 items"), 1u);
}

// The list's touch selector under a finger, frame by frame (12 items in
// five rows, the selector's range 8, a row 0.1 high: a finger moved by 0.1
// moves the list by one item). The selector's position p shows top
// p - 1 with the rows slid by its fraction a (the row clip's time, 1 s
// long, is a). When the top moves the focus stays on its item or the
// nearest visible one; while the rows slide with a fraction above the
// game's threshold 0.8 it moves off the row that has slid mostly out of
// view (to row 1).
//   a drag down from the top (by 0.04) clamps at p = 1;
//   up by 1.5 rows from there: p 2.5 (top 1, the focus follows item 0 out
//   to item 1); up by 1.4 more: p 3.9 (top 2, item 2); held there, a =
//   0.9 > 0.8 moves the focus to row 1 (item 3); let go without speed it
//   rests at 3.9;
//   flicked up by one row: p 4.9 (top 3, item 3 now in row 0), let go at
//   0.2 x 0.5 x 33 = 3.3 items a second (the focus again to row 1, item
//   4); friction e^(-4.5/64) a frame: the speed falls to 0.2 or below
//   after 40 frames (3.3 x e^(-2.8125) = 0.198), which take the list
//   4.9 -> 5.5653 (past 5 in the third: top 4, item 4 in row 0); the
//   41st, slow, step adds 0.198 / 64: it rests at 5.5684 (a = 0.568).
TEST_F(ListAndTextTest, ListBoxFollowsATouchDrag) {
  DrawnList d;
  drawnList(d, 12);
  ASSERT_TRUE(d.touch.IsValid());
  cGameGUIRVAnim* slide = d.list->GetRowAnim().AsAnim();
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(d.list->GetSelector().GetSelector().GetRange(), 8);
  rvtest::Finger<cGUIListBox> finger{*d.list};
  enum Action { kDown, kMove, kUp, kNone };
  struct Row {
    Action action;
    f32 y;
    s32 selection;
    f32 a;
    int top, focused, changes;  // changes: event 3 so far
  };
  const Row rows[] = {
      {kDown, -0.2f, 1, 0.0f, 0, 0, 0},  {kMove, -0.24f, 1, 0.0f, 0, 0, 0}, {kMove, -0.09f, 2, 0.5f, 1, 1, 1},
      {kMove, 0.05f, 3, 0.9f, 2, 2, 2},  {kMove, 0.05f, 3, 0.9f, 2, 3, 3},  {kUp, 0, 3, 0.9f, 2, 3, 3},
      {kNone, 0, 3, 0.9f, 2, 3, 3},      {kDown, -0.2f, 3, 0.9f, 2, 3, 3},  {kMove, -0.1f, 4, 0.9f, 3, 3, 4},
      {kUp, 0, 4, 0.9f, 3, 4, 5},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << i++);
    if (r.action == kDown) finger.down(-0.04f, r.y);
    if (r.action == kMove) finger.move(-0.04f, r.y, GUI::sGestureData::kVertical);
    if (r.action == kUp) finger.up();
    update(d);
    EXPECT_EQ(d.list->GetSelector().GetSelection(), r.selection);
    EXPECT_NEAR(d.list->GetSelector().GetAnimPosition(), r.a, 1e-4f);
    EXPECT_NEAR(slide->GetTime(), r.a, 1e-4f);
    EXPECT_EQ(d.list->GetTop(), r.top);
    EXPECT_EQ(d.list->GetFocusedIndex(), r.focused);
    EXPECT_EQ(d.rows->highlighted, d.list->GetFocusRow() + 1);
    EXPECT_EQ(d.rows->shown[0], r.top - 1);
    EXPECT_EQ(m_events.count[3], r.changes);
  }
  EXPECT_EQ(d.list->GetSelector().GetState(), cAbstractSelector::STATE_ANIMATING);
  int frames = 0;
  while (d.list->GetSelector().GetState() != cAbstractSelector::STATE_IDLE && frames < 200) {
    update(d);
    ++frames;
  }
  EXPECT_EQ(frames, 41);
  EXPECT_EQ(d.list->GetSelector().GetSelection(), 5);
  EXPECT_NEAR(d.list->GetSelector().GetAnimPosition(), 0.5684f, 1e-3f);
  EXPECT_NEAR(slide->GetTime(), 0.5684f, 1e-3f);
  EXPECT_EQ(d.list->GetTop(), 4);
  EXPECT_EQ(d.list->GetFocusedIndex(), 4);
  EXPECT_EQ(m_events.count[3], 6);
  EXPECT_NEAR(d.list->ScrollBar_GetScrollPos(), 4.5684f / 7, 2e-4f);
  update(d);  // settled: nothing more
  EXPECT_EQ(m_events.count[3], 6);
  m_group.Deactivated();
  d.movie->Hide();
}

// Held mid-slide by a finger (p = 2.5: items 0 to 6 in the seven rows,
// half a row up, item 1 focused) with the scroll bar's thumb at
// (0.5 + 1) / 7 of its length.
TEST_F(ListAndTextTest, ListBoxMidSlideIsDrawn) {
  DrawnList d;
  drawnList(d, 12);
  update(d);
  rvtest::Finger<cGUIListBox> finger{*d.list};
  finger.down(-0.04f, -0.2f);
  update(d);
  finger.move(-0.04f, -0.05f, GUI::sGestureData::kVertical);
  update(d);
  ASSERT_EQ(d.list->GetSelector().GetSelection(), 2);
  ASSERT_NEAR(d.list->GetSelector().GetAnimPosition(), 0.5f, 1e-4f);
  ASSERT_EQ(d.list->GetFocusedIndex(), 1);
  ASSERT_NEAR(d.list->ScrollBar_GetScrollPos(), 1.5f / 7, 1e-4f);
  ASSERT_TRUE(d.bar->IsShown());
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  EXPECT_TRUE(rvtest::matchesGolden("gui_listbox",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, font),
                                    64, 64, 8));
  finger.up();
  m_group.Deactivated();
  d.movie->Hide();
}

// --- Scrollable text.

const char* const kTextMovie =
    "Root = { Class = cGUIRVModelNode File = text.rvm\n"
    "  Book = { Class = cGUIRVGroupNode\n"
    "    Text = { Class = cGUIRVDynamicTextNode Rectangle = rect_text Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 4 }\n"
    "    ClipArea = { Class = cGUIRVClipAreaNode Rectangle = rect_text }\n"
    "    ScrollArea = { Class = cGUIRVRectangleAreaNode Rectangle = rect_text }\n"
    "  }\n"
    "}\n";

Rv::PureUcs2 ucs2(const std::u16string& s) { return Rv::PureUcs2(reinterpret_cast<const u16*>(s.data()), s32(s.size())); }

std::u16string words(size_t characters) {
  std::u16string s;
  while (s.size() < characters) s += u"scroll ";
  s.resize(characters);
  return s;
}

class ScrollableText {
 public:
  ScrollableText(GUI::cGUIComponentGroup& group, const Rv::SharedPointer<cGUIRVMovie>& movie, f32 speed = 0.6f) {
    cScrollableTextComponent::sDescriptor d;
    d.m_ButtonSpeed = speed;
    text = new cScrollableTextComponent(&group, movie, PureString("Root.Book"), d, 4);
    text->PostInitialize();
    text->Activate();
  }
  cScrollableTextComponent* text;
};

// The threshold: at most 0.05 taller than the box does not scroll.
TEST_F(ListAndTextTest, TextScrollsWhenTallerThanItsBoxByMoreThanTheMargin) {
  EXPECT_FALSE(cScrollableTextComponent::IsTallerThanBox(1.05f, 1.0f));
  EXPECT_TRUE(cScrollableTextComponent::IsTallerThanBox(1.051f, 1.0f));
  EXPECT_FALSE(cScrollableTextComponent::IsTallerThanBox(0.35f, 0.3f));
  EXPECT_TRUE(cScrollableTextComponent::IsTallerThanBox(0.351f, 0.3f));
  auto m = shownMovie("book.cfg", kTextMovie);
  ScrollableText s(m_group, m);
  s.text->SetText(ucs2(u"Short"), 0, 0);
  EXPECT_FALSE(s.text->IsScrollable());
  EXPECT_FLOAT_EQ(s.text->GetScrollPos(), 0.5f);
  EXPECT_FLOAT_EQ(s.text->GetScrollRangeSize(), 0.0f);
  EXPECT_FALSE(s.text->GetScrollBarTarget().IsEnabled());
  s.text->SetText(ucs2(words(400)), 0, 0);
  ASSERT_TRUE(s.text->IsScrollable());
  const cRenderableTextObject* object = s.text->GetTextNode().AsText();
  ASSERT_NE(object, nullptr);
  EXPECT_NEAR(s.text->GetOverflow(), object->TextInfo().m_Height - object->BoxHeight(), 1e-4f);
  EXPECT_NEAR(s.text->GetScrollRangeSize(), object->TextInfo().m_Height / object->BoxHeight(), 1e-4f);
  EXPECT_FLOAT_EQ(s.text->GetScrollPos(), 0.0f);
  m_group.Deactivated();
  m->Hide();
}

// A drag follows the finger and stops at both ends.
TEST_F(ListAndTextTest, TextDragClampsAtBothEnds) {
  auto m = shownMovie("drag.cfg", kTextMovie);
  ScrollableText s(m_group, m);
  s.text->SetText(ucs2(words(400)), 0, 0);
  ASSERT_TRUE(s.text->IsScrollable());
  const f32 max = s.text->GetMaxOffset();
  rvtest::Finger<cGUITouchArea> finger{s.text->GetTouchArea(), 3};
  finger.down(0, 0);
  s.text->Update(rvtest::GuiRig::kFrameTime);
  ASSERT_EQ(s.text->GetMode(), cScrollableTextComponent::MODE_DRAGGING);
  finger.move(0, 0.05f, GUI::sGestureData::kVertical);
  s.text->Update(rvtest::GuiRig::kFrameTime);
  const f32 step = std::fabs(s.text->GetOffset());
  EXPECT_GT(step, 0.0f);
  EXPECT_LT(step, max);
  f32 seen[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const f32 y = i == 0 ? 20.0f : -20.0f;
    finger.move(0, y, GUI::sGestureData::kVertical);
    s.text->Update(rvtest::GuiRig::kFrameTime);
    seen[i] = s.text->GetOffset();
  }
  EXPECT_TRUE((seen[0] == max && seen[1] == 0) || (seen[0] == 0 && seen[1] == max)) << seen[0] << " " << seen[1];
  m_group.Deactivated();
  m->Hide();
}

// Held down at 0.6 units per second (acceleration 15, deceleration 30,
// 1/64 s frames): 15/2/64² = 0.0018311, then 0.0073242; the third frame
// reaches the cap (a = (0.6 - 0.46875) x 64 = 8.4): 0.0156738; then
// 0.6/64 = 0.009375 a frame. Released at 0.6: braking at 30 gives
// 0.009375 - 30/2/64² = 0.0057129 and v = 0.13125; the next frame would
// reverse, so it stops with a = -8.4: +0.0010254, then rests.
TEST_F(ListAndTextTest, TextButtonScrollsAndCoastsToRest) {
  auto m = shownMovie("buttons.cfg", kTextMovie);
  ScrollableText s(m_group, m);
  s.text->SetText(ucs2(words(400)), 0, 0);
  ASSERT_TRUE(s.text->IsScrollable());
  const f32 held[] = {0.0018311f, 0.0073242f, 0.0156738f, 0.0250488f, 0.0344238f};
  GUI::sButtonEventData down;
  down.m_Kind = GUI::sButtonEventData::kHeld;
  down.m_Button = 4;
  for (f32 expected : held) {
    EXPECT_TRUE(s.text->OnButtonEvent(down));
    s.text->Update(rvtest::GuiRig::kFrameTime);
    EXPECT_NEAR(s.text->GetOffset(), expected, 2e-6f);
  }
  // Another button during the scroll is not taken.
  GUI::sButtonEventData up = down;
  up.m_Button = 7;
  EXPECT_FALSE(s.text->OnButtonEvent(up));
  f32 at = held[4];
  const f32 coast[] = {at + 0.0057129f, at + 0.0057129f + 0.0010254f, at + 0.0057129f + 0.0010254f};
  for (f32 expected : coast) {
    s.text->Update(rvtest::GuiRig::kFrameTime);
    EXPECT_NEAR(s.text->GetOffset(), expected, 2e-6f);
  }
  EXPECT_EQ(s.text->GetMode(), cScrollableTextComponent::MODE_IDLE);
  EXPECT_EQ(s.text->GetDirection(), cScrollableTextComponent::DIRECTION_NONE);
  m_group.Deactivated();
  m->Hide();
}

// A row movie lacking the row's text node gives no text object and a log
// line naming the movie and the path.
TEST_F(ListAndTextTest, RowWithoutTextNodeIsEmpty) {
  auto m = shownMovie("rows.cfg", kTextMovie);
  cGUIRVMovieNodeOwner row;
  row.Set(m, PureString("Root.Book"));
  EXPECT_NE(cGUIListBox::RowText(row, PureString("Text")), nullptr);
  EXPECT_EQ(cGUIListBox::RowText(row, PureString("Name")), nullptr);
  EXPECT_EQ(logged("no text node \"Name\"; the row is shown empty"), 1u);
  EXPECT_EQ(logged("rows.cfg"), 1u);
  m->Hide();
}

// A 5,000-character text is kept whole and scrolls to its end.
TEST_F(ListAndTextTest, LongTextScrollsCompletely) {
  auto m = shownMovie("long.cfg", kTextMovie);
  ScrollableText s(m_group, m);
  const std::u16string text = words(5000);
  s.text->SetText(ucs2(text), 0, 0);
  ASSERT_EQ(s.text->GetShownText().length(), 5000);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), s.text->GetShownText().data()));
  ASSERT_TRUE(s.text->IsScrollable());
  s.text->GetScrollBarTarget().SetScrollPos(1.0f);
  EXPECT_FLOAT_EQ(s.text->GetOffset(), s.text->GetMaxOffset());
  EXPECT_FLOAT_EQ(s.text->GetScrollPos(), 1.0f);
  // A shorter text afterwards is not mixed with the longer one.
  s.text->SetText(ucs2(u"Short"), 0, 0);
  EXPECT_EQ(s.text->GetShownText().length(), 5);
  EXPECT_FALSE(s.text->IsScrollable());
  m_group.Deactivated();
  m->Hide();
}

}  // namespace
