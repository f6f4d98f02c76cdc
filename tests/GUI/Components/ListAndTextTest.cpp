// The list box over a data-handler double (stepping with wrap, repeat and
// scroll-only modes, its events, its step sound and its scroll-bar
// target) and the scrollable text on a small movie (the scroll threshold,
// drags clamped at both ends, button scrolling and coasting worked out by
// hand, a 5,000-character text). One headless context for the suite.
#include "GUI/Components/GUIListBox.h"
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
