// The menu tree: how "Childs" builds it, how the inputs move the focus
// through pages, folders, items, entries and messages, and what each draws
// (read back from the picture through the fixture font).
#include "MenuRig.h"

#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/GUIMessage.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using menutest::MenuTable;
using menutest::Obj;

using menutest::kBack;
using menutest::kEnter;
using menutest::kLeft;
using menutest::kRight;

// The class can be replaced because a folder takes the same tag and EntryName lines as a page.
std::string page(const std::string& id, const std::string& tag, const std::string& title,
                 const std::string& cls = "GUIMenu") {
  return Obj(cls, id) + id + ".tag = \"" + tag + "\"\n" + id + ".EntryName = \"" + title + "\"\n";
}
// Without a title the EntryName line is left out, so the property keeps its default.
std::string element(const std::string& cls, const std::string& id, const std::string& title = "") {
  return Obj(cls, id) + (title.empty() ? "" : id + ".EntryName = \"" + title + "\"\n");
}
// The children hang on the parent's "Childs" in this order (through a
// replicator "<parent>_r" when there are several).
std::string link(const std::string& parent, const std::vector<std::string>& children) {
  // One child needs no replicator and hangs directly on the parent. With several, children[0] goes
  // to "Signal1", children[1] to "Signal2" and so on, which makes the list order the child order.
  if (children.size() == 1) return parent + ".connect(\"Childs\", " + children[0] + ", \"parent\")\n";
  const std::string r = parent + "_r";
  std::string lines = Obj("ReplicatorFocus", r) + parent + ".connect(\"Childs\", " + r + ", \"input\")\n";
  for (size_t i = 0; i < children.size(); ++i) {
    lines += r + ".connect(\"Signal" + std::to_string(i + 1) + "\", " + children[i] + ", \"parent\")\n";
  }
  return lines;
}

// One menu tree per test, built in the constructor. Tests have to assert ok before using anything
// else, since after a failed build the recorder is null and the nodes may be missing. RootLines is
// part of every skeleton, so menu() is expected even when no links are given.
struct TreeRig {
  // elements, then the root, then the links.
  TreeRig(const std::string& elements, const std::string& links) {
    // The links come last because they name both the root and the elements, which have to exist by
    // then.
    ok = table.build(menutest::MenuClasses(), elements + menutest::RootLines() + links);
    if (ok) recorder = rvtest::SignalRecorder::Add(table);
  }
  GUIParent* focus() { return table.menu()->GetFocus(); }
  template <class T = GUIParent>
  T* node(const std::string& id) {
    return table.node<T>(id);
  }
  // The count runs from the building of the rig and is not reset by reading it, so expectations on
  // it are totals for the whole test.
  int plays(const std::string& sound) { return table.as<rvtest::SampleProbe>(sound)->plays; }
  void watch(const std::string& id, const std::vector<std::string>& signals) {
    EXPECT_TRUE(recorder->Watch(table.obj(id), signals, id));
  }

  MenuTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

std::string text(const VTUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += static_cast<char>(s[i]);
  return out;
}

TEST(MenuTree, ChildrenAttachInDeliveryOrderBehindTheRoutingObjects) {
  const std::string elements =
      page("P", "P", "PAGE") + element("MenuInputProbe", "a") + element("MenuInputProbe", "b") +
      page("G", "G", "GATED") + Obj("GUIDebugGate", "gate") + element("MenuInputProbe", "hidden") +
      page("Q", "Q", "CHOICE") + Obj("CaseFOCUS4", "c") + "c.Case = 2\n" + element("MenuInputProbe", "c1") +
      element("MenuInputProbe", "c3");
  // "a" is wired first but to Signal2, "b" second to Signal1, so the order of the lines and the
  // order of the outputs disagree, and the test can tell which one decides. The case object's
  // value 2 picks its third output, Signal3: its values count from 0 while the outputs count from
  // 1.
  const std::string links =
      link("menu", {"P", "G", "Q"}) + Obj("ReplicatorFocus", "pr") + "P.connect(\"Childs\", pr, \"input\")\n" +
      "pr.connect(\"Signal2\", a, \"parent\")\npr.connect(\"Signal1\", b, \"parent\")\n" +
      "G.connect(\"Childs\", gate, \"focus\")\ngate.connect(\"send\", hidden, \"parent\")\n" +
      "Q.connect(\"Childs\", c, \"input\")\nc.connect(\"Signal1\", c1, \"parent\")\nc.connect(\"Signal3\", c3, \"parent\")\n";
  TreeRig rig(elements, links);
  ASSERT_TRUE(rig.ok);
  OperatorMenu* menu = rig.table.menu();
  ASSERT_EQ(menu->ChildCount(), 3);
  EXPECT_EQ(menu->Child(0), rig.node("P"));
  // Output 1 first: b is choice 0.
  GUIMenu* p = rig.node<GUIMenu>("P");
  ASSERT_EQ(p->ChildCount(), 2);
  EXPECT_EQ(p->Child(0), rig.node("b"));
  EXPECT_EQ(p->Child(1), rig.node("a"));
  EXPECT_EQ(rig.node<GUIElement>("a")->GetParent(), p);
  // Behind the gate nothing joins; the case attaches its current output.
  EXPECT_EQ(rig.node<GUIMenu>("G")->ChildCount(), 0);
  EXPECT_EQ(rig.node<GUIElement>("hidden")->GetParent(), nullptr);
  ASSERT_EQ(rig.node<GUIMenu>("Q")->ChildCount(), 1);
  EXPECT_EQ(rig.node<GUIMenu>("Q")->Child(0), rig.node("c3"));

  // The gated page refuses Enter.
  menu->Activate();
  rig.table.frame(kRight);
  ASSERT_EQ(rig.focus(), rig.node("P"));
  EXPECT_EQ(p->GetAct(), 1);
  // Focus is set directly here, since the opened menu starts on its first child P. G has no
  // children to enter, so the press is answered by the failed sound in place of the enter sound
  // and the focus stays.
  menu->SetFocus(rig.node("G"));
  rig.table.frame(kEnter);
  EXPECT_EQ(rig.focus(), rig.node("G"));
  EXPECT_EQ(rig.plays("failed"), 1);
  EXPECT_EQ(rig.plays("enter"), 0);
}

TEST(MenuTree, APageAppliesItsDefaultOnEveryVisitAndWraps) {
  struct Row {
    const char* defaultLine;
    int firstVisit;
    int afterLeft;
    int secondVisit;
  };
  // With three children the valid choices are 0 to 2. A default of 5 is held to 2, Left goes to 1,
  // and the next visit is back on 2. With 0, Left wraps to 2 and the next visit returns to 0.
  // 2147483648 does not fit a signed 32-bit number, yet has to act as a large default and not as a
  // negative one; -1 acts like an unset default.
  const Row rows[] = {
      {"S.default = 5\n", 2, 1, 2},
      {"S.default = 0\n", 0, 2, 0},
      {"", 0, 2, 2},  // unset (negative): the last selection stays
      {"S.default = 2147483648\n", 2, 1, 2},
      {"S.default = -1\n", 0, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.defaultLine);
    // A fresh rig for each row keeps the selection and the sound counts of one case out of the
    // next.
    TreeRig rig(page("T", "T", "MAIN") + page("S", "S", "SUB") + row.defaultLine + element("MenuInputProbe", "x0") +
                    element("MenuInputProbe", "x1") + element("MenuInputProbe", "x2"),
                link("menu", {"T"}) + link("T", {"S"}) + link("S", {"x0", "x1", "x2"}));
    ASSERT_TRUE(rig.ok);
    GUIMenu* s = rig.node<GUIMenu>("S");
    rig.table.menu()->Activate();
    ASSERT_EQ(rig.focus(), rig.node("T"));
    rig.table.frame(kEnter);
    ASSERT_EQ(rig.focus(), s);
    EXPECT_EQ(s->GetAct(), row.firstVisit);
    rig.table.frame(kLeft);
    EXPECT_EQ(s->GetAct(), row.afterLeft);
    rig.table.frame(kBack);
    EXPECT_EQ(rig.focus(), rig.node("T"));
    rig.table.frame(kEnter);
    EXPECT_EQ(s->GetAct(), row.secondVisit);
    // Right past the last child wraps to the first.
    rig.table.frame(kRight);
    rig.table.frame(kRight);
    rig.table.frame(kRight);
    // Three steps right over three children end where they began, whichever choice the visit
    // started on: 2, 0, 1, 2.
    EXPECT_EQ(s->GetAct(), row.secondVisit);
    EXPECT_EQ(rig.plays("left"), 1);
    EXPECT_EQ(rig.plays("right"), 3);
    EXPECT_EQ(rig.plays("back"), 1);
    EXPECT_EQ(rig.plays("failed"), 0);
  }
}

TEST(MenuTree, FoldersEntriesAndTheTopLevelBack) {
  std::string elements = page("T", "T", "MAIN") + page("D", "D", "GAME", "GUIItemFolder") + element("GUIEntry", "E");
  for (int i = 0; i < 4; ++i) elements += element("GUIFolderElement", "i" + std::to_string(i));
  TreeRig rig(elements, link("menu", {"T"}) + link("T", {"D", "E"}) + link("D", {"i0", "i1", "i2", "i3"}));
  ASSERT_TRUE(rig.ok);
  rig.watch("E", {"activated"});
  rig.watch("menu", {"needAnExit"});
  rig.watch("D", {"focused"});
  OperatorMenu* menu = rig.table.menu();
  menu->Activate();
  GUIMenu* t = rig.node<GUIMenu>("T");
  ASSERT_EQ(rig.focus(), t);

  // The folder hands the focus to its current item.
  rig.table.frame(kEnter);
  EXPECT_EQ(rig.focus(), rig.node("i0"));
  // The folder raises "focused" although the focus is already on its item. Take also empties the
  // record, so the list checked at the end starts with the second visit.
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"D.focused"}));
  // Four items, so the fourth Right wraps from i3 to i0 and a Left from there wraps back to i3.
  // Enter on an item leaves the focus where it is.
  const struct {
    u32 key;
    const char* focused;
  } steps[] = {{kRight, "i1"}, {kRight, "i2"}, {kRight, "i3"}, {kRight, "i0"}, {kLeft, "i3"}, {kEnter, "i3"}};
  for (const auto& step : steps) {
    rig.table.frame(step.key);
    EXPECT_EQ(rig.focus(), rig.node(step.focused));
  }
  // Back from an item leaves the folder: the page, with the folder still
  // selected; the next visit starts on the item of the last one.
  rig.table.frame(kBack);
  EXPECT_EQ(rig.focus(), t);
  EXPECT_EQ(t->GetAct(), 0);
  rig.table.frame(kEnter);
  EXPECT_EQ(rig.focus(), rig.node("i3"));
  rig.table.frame(kBack);

  // An entry only raises "activated"; the page keeps the focus.
  rig.table.frame(kRight);
  rig.table.frame(kEnter);
  EXPECT_EQ(rig.focus(), t);
  // A top-level Back asks for an exit and leaves the focus.
  rig.table.frame(kBack);
  EXPECT_EQ(rig.focus(), t);
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"D.focused", "E.activated", "menu.needAnExit"}));
  // Four accepted presses: into the folder, on the item i3, into the folder again, and on the
  // entry. No failed sound means that the top-level Back was not treated as a refusal either.
  EXPECT_EQ(rig.plays("enter"), 4);
  EXPECT_EQ(rig.plays("failed"), 0);

  // Without a parent: Back refused, empty tags.
  TreeRig loose(element("GUIFolderElement", "f") + element("GUIEntry", "e") + page("p", "p", "P"), "");
  ASSERT_TRUE(loose.ok);
  EXPECT_FALSE(loose.node("f")->Back());
  EXPECT_FALSE(loose.node("p")->Back());
  EXPECT_EQ(text(loose.node("f")->GetTag()), "");
  EXPECT_EQ(text(loose.node("e")->GetTag()), "");
  EXPECT_EQ(text(loose.node("p")->GetTag()), "p");
}

TEST(MenuTree, PagesDrawTheirTitleTagAndTheBlinkingSelection) {
  TreeRig rig(page("T", "A", "MAIN") + page("B", "B", "SETUP") + element("MenuInputProbe", "x") +
                  element("MenuInputProbe", "y") + element("GUIEntry", "e") + element("MenuInputProbe", "z"),
              link("menu", {"T"}) + link("T", {"B", "x", "y", "e"}) + link("B", {"z"}));
  ASSERT_TRUE(rig.ok);
  rig.table.menu()->Activate();
  rig.table.frame();
  EXPECT_EQ(rig.table.row(0), "MAIN");
  int first = 0;
  // The page's own tag, then the tag and title of the selected child B.
  EXPECT_EQ(rig.table.row(10, &first), "A B  SETUP");
  EXPECT_EQ(first, 0);
  // The first frame after opening counts as idle 1, so 20 more reach 21, the last visible one. The
  // hidden phase covers 22 to 43 and the text is back at 44: 22 frames each way. The page's tag
  // and title do not blink.
  rig.table.frames(20);
  EXPECT_EQ(rig.table.row(10), "A B  SETUP");  // idle 21
  rig.table.frame();
  EXPECT_EQ(rig.table.row(10), "A");  // idle 22: the blinking part hidden
  EXPECT_EQ(rig.table.row(0), "MAIN");
  rig.table.frames(21);
  EXPECT_EQ(rig.table.row(10), "A");  // idle 43
  rig.table.frame();
  EXPECT_EQ(rig.table.row(10), "A B  SETUP");

  // Tags: an element's is its parent's tag and selection in two digits, an
  // entry's two blanks and the selection.
  GUIMenu* t = rig.node<GUIMenu>("T");
  // Left from choice 0 wraps to the last of the four children.
  rig.table.frame(kLeft);  // the entry, choice 3
  ASSERT_EQ(t->GetAct(), 3);
  EXPECT_EQ(text(rig.node("e")->GetTag()), "  03");
  // The number is the parent's current selection, not the element's own place: y is child 2 but
  // reads 03 while the entry is selected.
  EXPECT_EQ(text(rig.node("y")->GetTag()), "A  03");
  rig.table.frame();
  // One blank separates the page's tag from the entry's, which itself begins with two, hence three
  // blanks. The entry has no title to follow.
  EXPECT_EQ(rig.table.row(10), "A   03");
}

TEST(MenuTree, AnItemDrawsItsHeader) {
  std::string elements = page("T", "T", "MAIN") + page("D", "D", "GAME", "GUIItemFolder");
  std::vector<std::string> items;
  for (int i = 0; i < 12; ++i) {
    items.push_back("i" + std::to_string(i));
    elements += element("GUIFolderElement", items.back(), i == 3 ? "BALLS PER GAME" : "ITEM");
  }
  TreeRig rig(elements, link("menu", {"T"}) + link("T", {"D"}) + link("D", items));
  ASSERT_TRUE(rig.ok);
  rig.table.menu()->Activate();
  rig.table.frame(kEnter);
  // The header reads position, count and title, with positions counted from 1. It is already there
  // after the frame of the Enter, so a frame handles its input before it draws.
  EXPECT_EQ(rig.table.row(0), "1-12 : ITEM");
  rig.table.frame(kLeft);
  EXPECT_EQ(rig.table.row(0), "12-12 : ITEM");
  // From item 12 the four steps pass 1, 2 and 3 and stop on 4, which is i3, the one with its own
  // title.
  for (int i = 0; i < 4; ++i) rig.table.frame(kRight);
  EXPECT_EQ(rig.table.row(0), "4-12 : BALLS PER GAME");
}

TEST(MenuTree, MessagesCentreTheirLinesAndTimeOut) {
  struct Row {
    std::vector<std::string> lines;
    std::vector<int> rows;
  } rows[] = {{{"ONE", "TWO"}, {8, 16}}, {{"ONE"}, {12}}, {{"ONE", "TWO", "THREE", "FOUR"}, {0, 8, 16, 24}}};
  // Lines are 8 rows apart and the block is centred in 32 rows, so the first starts at (32 - 8 *
  // n) / 2: 12 for one line, 8 for two, 0 for four.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines.size());
    std::string m = Obj("GUIMessage", "M");
    for (size_t i = 0; i < row.lines.size(); ++i) m += "M.Line" + std::to_string(i + 1) + " = \"" + row.lines[i] + "\"\n";
    TreeRig rig(page("T", "T", "MAIN") + m, link("menu", {"T"}) + link("T", {"M"}));
    ASSERT_TRUE(rig.ok);
    rig.table.menu()->Activate();
    rig.table.frame(kEnter);
    ASSERT_EQ(rig.focus(), rig.node("M"));
    for (size_t i = 0; i < row.lines.size(); ++i) {
      int first = 0;
      EXPECT_EQ(rig.table.row(row.rows[i], &first), row.lines[i]);
      // A character takes 4 dots, so "ONE" starts at (126 - 12) / 2 = 57 and "THREE" at (126 - 20)
      // / 2 = 53.
      EXPECT_EQ(first, static_cast<int>(126 - 4 * row.lines[i].size()) / 2 + 0) << row.lines[i];
    }
  }

  // MinTime 1.5: refused before, dismissed after ("cancel", the focus back
  // to the page that had it); a blinking line; MaxTime 2 ends it ("done").
  TreeRig rig(page("T", "T", "MAIN") + Obj("GUIMessage", "M") +
                  "M.Line1 = \"WAIT\"\nM.Line2 = \"NOW\"\nM.blink_line_2 = True\nM.MinTime = 1.5\n",
              link("menu", {"T"}) + link("T", {"M"}));
  ASSERT_TRUE(rig.ok);
  rig.watch("M", {"done", "cancel", "focused"});
  rig.watch("T", {"focused"});
  rig.table.menu()->Activate();
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"T.focused"}));
  rig.table.frame(kEnter);
  rig.table.frames(29);
  EXPECT_EQ(rig.table.row(8), "WAIT");
  EXPECT_EQ(rig.table.row(16), "");  // idle 30: the blinking line hidden
  rig.table.frames(30);              // 1 s shown
  // About 1 s has passed, less than MinTime, so the key is refused. Even a refused key restarts
  // the idle count, which is why the blinking line, hidden at idle 30, is visible again below.
  rig.table.frame(kRight);
  EXPECT_EQ(rig.focus(), rig.node("M"));
  EXPECT_EQ(rig.plays("failed"), 1);
  EXPECT_EQ(rig.table.row(8), "WAIT");
  EXPECT_EQ(rig.table.row(16), "NOW");
  // The message is shown again while it shows: it still returns to the page.
  menutest::call(rig.node("M"), "setFocus");
  // 100 frames are 1.67 s, between MinTime 1.5 and MaxTime 2. Counted from the first showing it
  // would be 161 frames or 2.68 s and the message would have ended by itself, so the second
  // "setFocus" has to restart its clock.
  rig.table.frames(100);
  rig.table.frame(kBack);
  EXPECT_EQ(rig.focus(), rig.node("T"));
  EXPECT_EQ(rig.plays("back"), 1);
  // "M.focused" appears once for each showing. The page's own "focused" is watched too but is
  // absent: getting the focus back from a message does not raise it.
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"M.focused", "M.focused", "M.cancel"}));

  rig.table.frame(kEnter);
  // With the frame of the Enter this makes 116 frames, 1.93 s, just short of MaxTime; ten more
  // make 2.1 s. The margin on both sides keeps the rounding of the added 1/60 s steps from
  // mattering.
  rig.table.frames(115);
  EXPECT_EQ(rig.focus(), rig.node("M"));
  rig.table.frames(10);
  EXPECT_EQ(rig.focus(), rig.node("T"));
  EXPECT_EQ(rig.recorder->Take(), (std::vector<std::string>{"M.focused", "M.done"}));
}

TEST(MenuTree, TextsAreLocalisedUnderTheSwitchAndUpperCased) {
  TreeRig rig(page("T", "T", "SETUP") + element("MenuInputProbe", "x"), link("menu", {"T"}) + link("T", {"x"}));
  ASSERT_TRUE(rig.ok);
  // The texts are entered after the build, so the title has to be looked up later than
  // initialization. They are in mixed case while the fixture font has only capitals, so the title
  // can be read back only if the menu upper-cases it.
  rig.table.host.english["SETUP"] = "Setting";
  rig.table.host.localised["SETUP"] = "Reglage";
  rig.table.menu()->Activate();
  const struct {
    bool switchOn;
    bool hostLocalises;
    const char* shown;
  } cases[] = {{true, true, "REGLAGE"}, {false, true, "SETTING"}, {true, false, "SETTING"}};
  // The localised text needs both the table's switch and the host's flag; with either one off the
  // English text is shown. The menu stays open throughout, so a change has to show in the very
  // next frame.
  for (const auto& c : cases) {
    rig.table.SetLocalize(c.switchOn);
    rig.table.host.localization = c.hostLocalises;
    rig.table.frame();
    EXPECT_EQ(rig.table.row(0), c.shown);
  }
  // The keys were registered at initialization.
  const std::vector<std::string>& keys = rig.table.host.registered;
  EXPECT_NE(std::find(keys.begin(), keys.end(), "SETUP"), keys.end());
}

}  // namespace
