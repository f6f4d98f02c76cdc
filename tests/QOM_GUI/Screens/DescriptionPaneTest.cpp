// The description pane in the info-pane layer beside a test pane: the
// active table's name as the title and its description as the text, taken
// at once when the pane is turned to, held while it is out of view, kept
// for a table the catalogue does not know.
#include "QOM_GUI/Screens/DescriptionPane.h"

#include "GUI/Components/GUILabels.h"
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

class DescriptionPaneTest : public iptest::InfoPaneSuite {
 protected:
  static void SetUpTestSuite() {
    OpenSuite("description_pane", false, [] {
      addTextFiles("desc.rvm");
      s_rig->addFile("gui/gfx/desc.rvm",
                     rvtest::writeGuiModel(rvtest::textMaterialLines() +
                                           "node desc {\n  node descrect {\n    rectangle 5 3\n  }\n}\n"));
      s_rig->addFile("gui/desc.cfg",
                     "Root = { Class = cGUIRVModelNode File = desc.rvm\n"
                     "  Description = { Class = cGUIRVDynamicTextNode Rectangle = descrect Alpha = 1 FontSize = 12"
                     " VAlign = 2 HAlign = 4 Color = 0xFFFFFF } }\n");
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

  cDescriptionPane* makeLayer() {
    make(
        "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg DialSwitch = cInfoPaneDefaultDialSwitch\n"
        "  Description = { Handler = cDescriptionPane Movie = desc.cfg }\n"
        "  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg } }\n");
    return m_layer ? dynamic_cast<cDescriptionPane*>(m_layer->GetPaneHandler(0)) : nullptr;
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

}  // namespace
