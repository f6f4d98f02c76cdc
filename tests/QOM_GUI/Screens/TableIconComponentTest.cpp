// The table icon on an animated plane (the info-pane suites' rig): the
// catalogue entry's icon for the table shown, the change animation only
// while active, and the catalogue's change event followed while active.
#include "QOM_GUI/Screens/TableIconComponent.h"

#include "InfoPaneFixture.h"
#include "support/TableMenuFixture.h"

#include <gtest/gtest.h>

namespace {

using Rv::PureString;

class TableIconComponentTest : public iptest::InfoPaneSuite {
 public:
  static void SetUpTestSuite() {
    OpenSuite("table_icon", false);
    if (!s_rig) return;
    s_rig->addFile("gui/gfx/tiicon.rvm",
                   rvtest::writeGuiModel("material ti effect gui_textured.fx priority 3\n"
                                         "param textureSampler texture white.rvt\n"
                                         "node ti {\n  node tiplane {\n    mesh quad.obj material ti\n  }\n}\n"));
  }
};

TEST_F(TableIconComponentTest, ShowsTheIconOfTheTableAndFollowsTheCatalogue) {
  cGUIRVTexture red, green;
  red.Create(PureString("red.rvt"), true);
  green.Create(PureString("green.rvt"), true);
  red.Upload();
  green.Upload();
  rvtest::FixtureCatalogue catalogue;
  catalogue.set({{2}, {3}}, {&red, &green});  // icon of id % 2: 2 red, 3 green
  Rv::SharedPointer<cGUIRVMovie> m =
      movie("ti.cfg",
            "Root = { Class = cGUIRVModelNode File = tiicon.rvm\n"
            "  TableIcon = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVAnimNode File = ipanim.rva }\n"
            "    Plane = { Class = cGUIRVPlaneNode Plane = tiplane DefaultTextureName = white.rvt } } }\n");
  m->Show();
  GUI::cGUIComponentGroup group;
  auto* icon = new cTableIconComponent(&group, m, PureString("Root.TableIcon"), 3);
  group.PostInitialize();
  EXPECT_EQ(icon->GetTableID(), -1);
  const auto next = [&] { return icon->GetNextTexture().GetTexture(); };
  const auto settle = [&] {
    for (int i = 0; i < 40; ++i) {
      m->Process(kFrame);
      group.Update(kFrame);
    }
  };
  // Inactive: only noted; the activation shows it at once.
  icon->SetTableID(2);
  EXPECT_EQ(next(), nullptr);
  group.Activate();
  EXPECT_EQ(next(), red.GetTexture());
  EXPECT_EQ(icon->GetShownTexture().GetTexture(), red.GetTexture());
  EXPECT_EQ(icon->GetState(), cAnimatedPlaneComponent::kIdle);
  struct Step {
    const char* name;
    s32 id;  // -2: the catalogue's change event instead
    Rv::Texture* expected;
    bool animates;
  };
  const Step steps[] = {
      {"another table", 3, green.GetTexture(), true},
      {"the same table", 3, green.GetTexture(), false},
      {"the catalogue changed", -2, green.GetTexture(), true},
      {"a table without an entry", 9, nullptr, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    settle();
    ASSERT_EQ(icon->GetState(), cAnimatedPlaneComponent::kIdle);
    if (s.id == -2) {
      gTableInfoHolder.ChangedEvent().Trigger();
    } else {
      icon->SetTableID(s.id);
    }
    EXPECT_EQ(icon->GetState() == cAnimatedPlaneComponent::kOut, s.animates);
    if (s.expected) {
      EXPECT_EQ(next(), s.expected);
    } else {
      EXPECT_NE(next(), red.GetTexture());  // the plane's default
      EXPECT_NE(next(), green.GetTexture());
    }
  }
  // Inactive again: the change event is ignored.
  settle();
  group.Deactivate();
  group.Deactivated();
  gTableInfoHolder.ChangedEvent().Trigger();
  EXPECT_EQ(icon->GetState(), cAnimatedPlaneComponent::kIdle);
  m->Hide();
}

}  // namespace
