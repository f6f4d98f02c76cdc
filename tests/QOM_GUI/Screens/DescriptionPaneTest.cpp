// The description pane in the info-pane layer beside a test pane: the
// active table's name as the title and its description as the text, taken
// at once when the pane is turned to, held while it is out of view, kept
// for a table the catalogue does not know; in its scrollable form a
// description taller than its box scrolls, by the pane's scroll bar too.
#include "QOM_GUI/Screens/DescriptionPane.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUIInputEvents.h"

#include "InfoPaneFixture.h"
#include "support/TableMenuFixture.h"
#include "support/TextMaterialDesc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Layer = cInfoPaneLayer;

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string shown(const Rv::PureUcs2& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), size_t(text.length()));
}

// The text's box, the clip area, the scroll area and the scroll bar's
// bar; the text material kept in the GUI's library by a mesh of it.
const char kDescModel[] =
    "node desc {\n"
    "  node descrect {\n    rectangle 5 3\n  }\n"
    "  node descclip {\n    rectangle 5 3\n  }\n"
    "  node descscroll {\n    rectangle 5 3\n  }\n"
    "  node descbar {\n    rectangle 0.2 3\n  }\n"
    "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 50 50 0\n  }\n"
    "}\n";

class DescriptionPaneTest : public iptest::InfoPaneSuite {
 protected:
  static void SetUpTestSuite() {
    OpenSuite("description_pane", false, [] {
      addTextFiles("desc.rvm");
      s_rig->addFile("gui/gfx/desc.rvm", rvtest::writeGuiModel(rvtest::textMaterialLines() + kDescModel));
      s_rig->addFile("gui/desc.cfg",
                     "Root = { Class = cGUIRVModelNode File = desc.rvm\n"
                     "  Description = { Class = cGUIRVDynamicTextNode Rectangle = descrect Alpha = 1 FontSize = 12"
                     " VAlign = 2 HAlign = 4 Color = 0xFFFFFF } }\n");
      // The scrollable form: the text in the same box, its scroll area,
      // the pane's clip area and scroll bar.
      s_rig->addFile("gui/descs.cfg",
                     "Root = { Class = cGUIRVModelNode File = desc.rvm\n"
                     "  ContentClipArea = { Class = cGUIRVClipAreaNode Rectangle = descclip }\n"
                     "  ScrollBar = { Class = cGUIRVGroupNode\n"
                     "    Bar = { Class = cGUIRVRectangleAreaNode Rectangle = descbar } }\n"
                     "  Description = { Class = cGUIRVGroupNode\n"
                     "    Text = { Class = cGUIRVDynamicTextNode Rectangle = descrect Alpha = 1 FontSize = 12"
                     " VAlign = 2 HAlign = 4 Color = 0xFFFFFF }\n"
                     "    ScrollArea = { Class = cGUIRVRectangleAreaNode Rectangle = descscroll } } }\n");
    });
  }

  void SetUp() override {
    InfoPaneSuite::SetUp();
    // Tables 1, 2 and 3 (whose name is 70 characters long).
    m_catalogue.set({{1}, {2}, {3}}, {});
    const char* names[] = {"Alpha", "Beta", nullptr};
    const std::string longName(70, 'N');
    for (s32 i = 0; i < tableInfo.count(); ++i) {
      tableInfo[i].name = Rv::Ucs2(names[i] ? names[i] : longName.c_str());
      tableInfo[i].description = Rv::Ucs2(("About table " + std::to_string(i + 1)).c_str());
    }
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
  }

  cDescriptionPane* makeLayer(bool scrollable = false) {
    make(std::string("InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg DialSwitch = cInfoPaneDefaultDialSwitch\n") +
         (scrollable ? "  Description = { Handler = { Class = cDescriptionPane Scrollable = 1\n"
                       "                              ScrollBar = cGUIScrollBar } Movie = descs.cfg }\n"
                     : "  Description = { Handler = cDescriptionPane Movie = desc.cfg }\n") +
         "  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg } }\n");
    return m_layer ? dynamic_cast<cDescriptionPane*>(m_layer->GetPaneHandler(0)) : nullptr;
  }
  static cScrollableTextComponent* scrollable(cDescriptionPane* pane) {
    return dynamic_cast<cScrollableTextComponent*>(pane->GetTextComponent());
  }
  // The pane's text as last set.
  static std::u16string text(cDescriptionPane* pane) {
    auto* component = dynamic_cast<cDynamicTextComponent*>(pane->GetTextComponent());
    return component ? shown(component->GetText()) : u"<none>";
  }
  bool turn() {
    GUI::sButtonEventData next;
    next.m_Button = Layer::kButtonNextPane;
    return m_layer->OnButtonEvent(next) && frameUntil(Layer::kTurning, 20) && frameUntil(Layer::kShown);
  }

  rvtest::FixtureCatalogue m_catalogue;
};

TEST_F(DescriptionPaneTest, FollowsTheTableWhenShownAndOnActivation) {
  gActiveTableID = 1;
  cDescriptionPane* pane = makeLayer();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(open());
  ASSERT_EQ(current(), 0);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Alpha");
  EXPECT_EQ(text(pane), u"About table 1");

  // Out of view: the title follows, the text waits for the activation.
  ASSERT_TRUE(turn());
  ASSERT_EQ(current(), 1);
  gActiveTableID = 2;
  frame(2);
  EXPECT_EQ(pane->GetTableID(), 2);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Beta");
  EXPECT_EQ(text(pane), u"About table 1");
  ASSERT_TRUE(turn());
  ASSERT_TRUE(pane->IsPaneActive());
  EXPECT_EQ(text(pane), u"About table 2");

  // In view: a new table at once; a table the catalogue lacks keeps both
  // texts; a long name is cut to the title's 64 characters.
  struct Step {
    const char* name;
    s32 table;
    std::u16string title;
    std::u16string text;
  };
  const Step steps[] = {
      {"in view", 1, u"Alpha", u"About table 1"},
      {"unknown table", 99, u"Alpha", u"About table 1"},
      {"long name", 3, wide(std::string(64, 'N')), u"About table 3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    gActiveTableID = s.table;
    frame();
    EXPECT_EQ(shown(pane->GetHeaderText()), s.title);
    EXPECT_EQ(text(pane), s.text);
    EXPECT_TRUE(pane->IsDataValid());
  }
}

TEST_F(DescriptionPaneTest, TheScrollableFormScrollsALongDescriptionWithThePanesScrollBar) {
  // Table 2's description: forty lines, far taller than its box.
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "Line " + std::to_string(i) + "\n";
  tableInfo[1].description = Rv::Ucs2(lines.c_str());
  gTableInfoHolder.Clear();
  gTableInfoHolder.Init();
  gActiveTableID = 1;
  cDescriptionPane* pane = makeLayer(true);
  ASSERT_NE(pane, nullptr);
  cScrollableTextComponent* text = scrollable(pane);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(open());
  ASSERT_EQ(current(), 0);
  EXPECT_EQ(shown(text->GetShownText()), u"About table 1");
  EXPECT_FALSE(text->IsScrollable()) << "one line fits";
  GUI::cGUIComponentGroup& group = pane->GetScreen()->GetComponentGroup();
  auto* bar = dynamic_cast<cGUIScrollBar*>(group.GetComponent(cInfoPane::kScrollBarId));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetTarget(), &text->GetScrollBarTarget());

  // Out of view the scrollable text keeps what it shows; turned to, the
  // new table's long description scrolls from its beginning.
  ASSERT_TRUE(turn());
  gActiveTableID = 2;
  frame(2);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Beta");
  EXPECT_EQ(shown(text->GetShownText()), u"About table 1");
  ASSERT_TRUE(turn());
  ASSERT_EQ(current(), 0);
  EXPECT_EQ(shown(text->GetShownText()), wide(lines));
  ASSERT_TRUE(text->IsScrollable());
  EXPECT_GT(text->GetMaxOffset(), 0.0f);
  EXPECT_FLOAT_EQ(text->GetOffset(), 0.0f);
  EXPECT_EQ(bar->GetTarget(), &text->GetScrollBarTarget());
  // The scroll bar's end is the text's end.
  text->GetScrollBarTarget().SetScrollPos(1.0f);
  EXPECT_NEAR(text->GetOffset(), text->GetMaxOffset(), 1e-4f);
}

}  // namespace
