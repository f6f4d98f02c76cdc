// The table switch in the GUI rig (one headless context for the suite):
// the options it builds from the catalogue (fillers, filter, provider,
// the cap), the selection after activation, keys and taps, the switch
// without tables and the portrait orientation.
//
// The switch's movie has a dial Area 0.6 x 0.2 and a pool of five icons
// (each an "area" 0.2 x 0.2 and an icon plane) placed on the Area's
// rectangle; their clips ("select", "default") come from rvapack.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "QOM_GUI/Components/TableSwitch.h"

#include "support/AllocationCounter.h"
#include "support/GuiFinger.h"
#include "support/EventRecordingGroup.h"
#include "support/GuiMovieFrame.h"
#include "support/TableMenuFixture.h"
#include "support/TableMenuServicesDouble.h"
#include "support/TextureFileBytes.h"

#include "IndicatorMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Rv::PureString;
using Table = rvtest::FixtureTable;
constexpr f32 kFrame = 1.0f / 60.0f;

std::string switchMovie(int pool) {
  std::string text =
      "Root = { Class = cGUIRVModelNode File = switch.rvm\n"
      "  Switch = { Class = cGUIRVGroupNode\n"
      "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = dial_area }\n"
      "    Anim = { Class = cGUIRVAnimNode File = swslots.rva }\n"
      "    Icons = { Class = cGUIRVGroupNode\n";
  for (int i = 0; i < pool; ++i) {
    text += "      I" + std::to_string(i) +
            " = { Class = cGUIRVModelNode File = swicon.rvm PosDummy = dial_area\n"
            "        Icon = { Class = cGUIRVPlaneNode Plane = iconplane DefaultTextureName = white.rvt }\n"
            "        Anim = { Class = cGUIRVAnimNode File = swicon.rva }\n"
            "        Area = { Class = cGUIRVRectangleAreaNode Rectangle = area } }\n";
  }
  return text + "    } } }\n";
}

class TableSwitchTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("table_switch")) return;
    s_rig->addFile("gui/gfx/swicon.rva",
                   rvtest::toolOutput(s_dir, "rvapack", "length 4\nrate 10\nloop 0\nclip select 0 2\nclip default 2 4\n",
                                      "swicon.txt",
                                      rvtest::shellQuote(s_dir + "/swicon.txt") + " " +
                                          rvtest::shellQuote(s_dir + "/swicon.rva"),
                                      "swicon.rva"));
    // The slot variant's own clips: 0 the icons sliding in from the left,
    // 1 out to the right, 0.4 s each.
    s_rig->addFile("gui/gfx/swslots.rva",
                   qomtest::animationFile(s_dir, "swslots", "length 8\nrate 10\nloop 0\nclip left 0 4\nclip right 4 8\n"));
    s_rig->addFile("gui/gfx/switch.rvm",
                   rvtest::writeGuiModel("node sw {\n  node dial_area {\n    rectangle 0.6 0.2\n  }\n"
                                         "  node dummy_table_icon01 {\n    translate -0.3 0 0\n  }\n"
                                         "  node dummy_table_icon02 {\n  }\n"
                                         "  node dummy_table_icon03 {\n    translate 0.3 0 0\n  }\n}\n"));
    s_rig->addFile("gui/gfx/swicon.rvm",
                   rvtest::writeGuiModel("material iconmat effect gui_textured.fx priority 3\n"
                                         "param textureSampler texture white.rvt\n"
                                         "node swicon {\n  node area {\n    rectangle 0.2 0.2\n  }\n"
                                         "  node iconplane {\n    mesh quad.obj material iconmat\n"
                                         "    scale 0.08 0.08 1\n  }\n}\n"));
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->initialize();
  }
  void TearDown() override {
    if (m_switch) {
      m_group.Deactivate();
      m_group.Deactivated();
    }
    if (m_movie) m_movie->Hide();
    GuiMovieSuite::TearDown();
  }

  // The switch on a new movie, set up by the case (before activation) and
  // activated.
  template <class Setup, class T = cTableSwitchComponent>
  T& make(Setup&& setup, int pool = 5) {
    m_movie = movie("switch.cfg", switchMovie(pool));
    m_movie->Show();
    T* made = new T(&m_group, m_movie, PureString("Root.Switch"), 4);
    m_switch = made;
    m_switch->SetAutoChangeFilter(false);
    m_group.PostInitialize();
    setup(*m_switch);
    m_group.Take();
    m_group.Activate();
    return *made;
  }
  cTableSwitchComponent& make() {
    return make([](cTableSwitchComponent&) {});
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_movie->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  static bool press(cTableSwitchComponent& to, s32 button) {
    GUI::sButtonEventData e;
    e.m_Button = button;
    e.m_Kind = GUI::sButtonEventData::kPressed;
    return to.OnButtonEvent(e);
  }
  static void tapAt(cTableSwitchComponent& to, f32 x, f32 y) {
    GUI::sGestureData g;
    g.m_TouchId = 3;
    g.m_Type = GUI::sGestureData::kTap;
    rvtest::aimGuiTouch(g, x, y);
    to.OnGesture(g);
  }
  std::vector<s32> tables(const cTableSwitchComponent& s) const {
    std::vector<s32> out;
    for (s32 i = 0; i < s.GetOptionNum(); ++i) out.push_back(s.GetOption(i).m_TableID);
    return out;
  }

  rvtest::FixtureCatalogue m_catalogue;
  rvtest::EventRecordingGroup m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
  cTableSwitchComponent* m_switch = nullptr;
  rvtest::TableMenuServicesDouble m_services;
};

TEST_F(TableSwitchTest, RegisteredNames) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  cClassRTIBase* base = registry.GetClass(PureString("cLinearSwitchBaseComponent"));
  for (const char* name : {"cTableSwitchComponent", "cWIIUTableSwitchComponent"}) {
    cClassRTIBase* rti = registry.GetClass(PureString(name));
    ASSERT_NE(rti, nullptr) << name;
    EXPECT_TRUE(rti->IsInstanceOf(base)) << name;
    cObjectPtr object = rti->CreateObject();
    EXPECT_NE(object.GetInterface<cQOMAutoNavInterfaceBase>(), nullptr) << name;
    EXPECT_NE(object.GetInterface<GUI::cGUINavigationNode>(), nullptr) << name;
    rti->DestroyObject(object);
  }
}

TEST_F(TableSwitchTest, OptionsFillersFilterAndTheWantedTable) {
  // Table 3 is listed only (kind 1: never an option); table 2 is of a
  // listed kind above 1 but not startable.
  m_catalogue.set({{0}, {1}, {2}, {3, -1, {}, true}}, {});
  gTableInfoHolder.FindTableInfoPtrByContextID(2)->m_State = 2;
  struct Row {
    s8 filter;
    s32 wanted;
    std::vector<s32> options;
    s32 selected;
  };
  // Option size 0.2 + 0.1; window 0.6: fillers round(0.6 / 0.6) + 1 = 2.
  const Row rows[] = {
      {0, 1, {-1, -1, 0, 1, 2, -1, -1}, 1},
      {1, 1, {-1, -1, 0, 1, -1, -1}, 1},
      // The wanted table is filtered out: the first real option.
      {1, 2, {-1, -1, 0, 1, -1, -1}, 0},
      {2, 0, {-1, -1, -1, -1}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "filter " << int(r.filter) << " wanted " << r.wanted);
    cTableSwitchComponent& s = make([&](cTableSwitchComponent& s) {
      s.m_TableFilter = r.filter;
      s.SetSelectedTable(r.wanted);
    });
    EXPECT_EQ(tables(s), r.options);
    EXPECT_EQ(s.GetSelectedTable(), r.selected);
    EXPECT_EQ(s.GetFirstRealOption(), 2);
    EXPECT_NEAR(s.GetOption(0).m_Size, 0.3f, 1e-5f);
    EXPECT_NEAR(s.GetOption(3).m_Position, 0.15f + 3 * 0.3f, 1e-5f);
    // Event 4 right after the activation.
    EXPECT_EQ(m_group.Take(), std::vector<s32>{4});
    m_group.Deactivate();
    m_group.Deactivated();
    while (m_group.GetComponentCount() > 0) {
      GUI::cGUIComponent* gone = m_group.GetComponentByIndex(0);
      m_group.RemoveComponent(gone);
      delete gone;
    }
    m_switch = nullptr;
    m_movie->Hide();
  }
}

TEST_F(TableSwitchTest, NoRealOptionsIgnoresStepsTapsAndKeys) {
  m_catalogue.set({{0}}, {});
  cTableSwitchComponent& s = make([](cTableSwitchComponent& s) { s.m_TableFilter = 2; });
  ASSERT_EQ(s.GetRealOptionNum(), 0);
  EXPECT_EQ(s.GetSelectedIndex(), s.GetFirstRealOption());
  const f32 position = s.GetDialPosition();
  s.Next();
  s.Prev();
  EXPECT_FALSE(press(s, 5));
  EXPECT_FALSE(press(s, 6));
  tapAt(s, 0.2f, 0);
  frame(30);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_EQ(s.GetDialPosition(), position);
  EXPECT_EQ(s.GetSelectedTable(), -1);
}

TEST_F(TableSwitchTest, KeysStepAndATapSelectsAtOnce) {
  m_catalogue.set({{0}, {1}, {2}, {3}}, {});
  cTableSwitchComponent& s = make([](cTableSwitchComponent& s) { s.SetSelectedTable(1); });
  frame(2);
  ASSERT_EQ(s.GetSelectedTable(), 1);
  m_group.Take();
  // Right steps forward, left back; held presses and other codes are not
  // taken.
  EXPECT_TRUE(press(s, 5));
  frame(60);
  EXPECT_EQ(s.GetSelectedTable(), 2);
  const std::vector<s32> events = m_group.Take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), 4);
  EXPECT_TRUE(press(s, 6));
  frame(60);
  EXPECT_EQ(s.GetSelectedTable(), 1);
  GUI::sButtonEventData held;
  held.m_Button = 5;
  held.m_Kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(s.OnButtonEvent(held));
  EXPECT_FALSE(press(s, 7));
  m_group.Take();
  // A tap on the icon right of the centre (0.3 further along) selects its
  // table at once and the dial settles on it; a tap on the selected one
  // does not scroll.
  tapAt(s, 0.3f, 0);
  EXPECT_EQ(s.GetSelectedTable(), 2);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_SETTLE);
  frame(60);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_NEAR(s.GetDialPosition(), s.GetOption(s.GetSelectedIndex()).m_Position, 1e-3f);
  tapAt(s, 0, 0);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_EQ(s.GetSelectedTable(), 2);
}

// One Next or Prev from rest (the trophy screen's table keys) moves the
// strip to the neighbouring table and reports it.
TEST_F(TableSwitchTest, OneStepFromRestSelectsTheNeighbouringTable) {
  m_catalogue.set({{0}, {1}, {2}}, {});
  cTableSwitchComponent& s = make([](cTableSwitchComponent& s) { s.SetSelectedTable(1); });
  frame(2);
  ASSERT_EQ(s.GetSelectedTable(), 1);
  for (const auto& [next, table] : {std::pair{true, 2}, std::pair{false, 1}, std::pair{false, 0}}) {
    SCOPED_TRACE(table);
    m_group.Take();
    next ? s.Next() : s.Prev();
    frame(60);
    EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
    EXPECT_EQ(s.GetSelectedTable(), table);
    EXPECT_NEAR(s.GetDialPosition(), s.GetOption(s.GetSelectedIndex()).m_Position, 1e-3f);
    const std::vector<s32> events = m_group.Take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 4);
  }
}

TEST_F(TableSwitchTest, PortraitMakesTheAutomaticSwitchVertical) {
  m_catalogue.set({{0}, {1}, {2}}, {});
  s_rig->holder().orientation = 1;
  s_rig->frame();
  ASSERT_EQ(GUI::gGUI.GetOrientation(), 1);
  cTableSwitchComponent& s = make([&](cTableSwitchComponent& s) {
    s.SetAutoChangeFilter(true);
    s.SetMovie(m_movie);
  });
  EXPECT_EQ(s.GetOrientation(), cDialSwitchBaseComponent::kVertical);
  frame(2);
  const s32 before = s.GetSelectedTable();
  EXPECT_FALSE(press(s, 5));
  EXPECT_TRUE(press(s, 7));  // up: forward
  frame(60);
  EXPECT_EQ(s.GetSelectedTable(), before + 1);
  EXPECT_TRUE(press(s, 4));  // down: back
  frame(60);
  EXPECT_EQ(s.GetSelectedTable(), before);
  s_rig->holder().orientation = 0;
  s_rig->frame();
}

// An extra-option provider (the trophy screen's) in front of the tables,
// and a strip longer than the switch can count.
struct Provider {
  s32 count = 0;
  void Add(Rv::DynamicArray<cTableSwitchComponent::sOption>& options) {
    for (s32 i = 0; i < count; ++i) options.add().m_TableID = 1000 + i;
  }
};

TEST_F(TableSwitchTest, ProviderOptionsAndTheCapOf127) {
  std::vector<Table> many;
  for (int i = 0; i < 60; ++i) many.push_back({i});
  m_catalogue.set(many, {});
  Provider provider;
  provider.count = 80;
  rvtest::LogCapture log{GUI::log_gui};
  cTableSwitchComponent& s = make([&](cTableSwitchComponent& s) {
    s.m_Provider = cTableSwitchComponent::OptionProvider::create<Provider, &Provider::Add>(&provider);
    s.SetSelectedTable(1003);
  });
  EXPECT_EQ(s.GetOptionNum(), 127);
  EXPECT_EQ(s.GetRealOptionNum(), 127 - 4);
  EXPECT_EQ(s.GetOption(2).m_TableID, 1000);
  EXPECT_NEAR(s.GetOption(2).m_Size, 0.3f, 1e-5f);
  EXPECT_EQ(s.GetSelectedTable(), 1003);
  bool logged = false;
  for (const std::string& m : log.messages) logged |= m.find("more than 127 options") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(TableSwitchTest, SlotVariantKeepsItsIconsOnTheSlots) {
  m_catalogue.set({{0}, {1}, {2}, {3}}, {});
  auto& s = make<void (*)(cTableSwitchComponent&), cWIIUTableSwitchComponent>(
      [](cTableSwitchComponent& s) { s.SetSelectedTable(2); });
  EXPECT_EQ(s.GetSlotCount(), 3);
  // Fillers: half the pool of five, plus one.
  EXPECT_EQ(s.GetFirstRealOption(), 3);
  EXPECT_EQ(s.GetOptionNum(), 3 + 4 + 3);
  EXPECT_EQ(s.GetSelectedTable(), 2);
  EXPECT_EQ(s.GetOption(s.GetCentreIndex()).m_TableID, 2);
  EXPECT_EQ(m_group.Take(), std::vector<s32>{4});
  // The switch's "Anim" follows the dial's offset from the centre option:
  // at rest the start of clip 0; the dial passes half an option within the
  // first frame of a step, so the new centre comes in from the right
  // through clip 1 (from 0.6 s towards its start, 0.4 s), and the
  // settled dial is at the start of clip 0 again.
  cGUIRVMovieNodeOwner anim;
  anim.Set(m_movie, PureString("Root.Switch.Anim"));
  ASSERT_TRUE(anim.IsValid());
  EXPECT_FLOAT_EQ(anim.AsAnim()->GetTime(), 0.0f);
  EXPECT_TRUE(press(s, 5));
  std::vector<f32> coming;
  for (int i = 0; i < 60; ++i) {
    frame();
    const f32 t = anim.AsAnim()->GetTime();
    if (t > 0.4f) coming.push_back(t);
    EXPECT_FALSE(anim.AsAnim()->IsPlaying());
  }
  ASSERT_GE(coming.size(), 2u);
  EXPECT_LE(coming.front(), 0.6f + 1e-4f);
  EXPECT_LT(coming.back(), coming.front());
  EXPECT_NEAR(anim.AsAnim()->GetTime(), 0.0f, 1e-4f);
  EXPECT_EQ(s.GetSelectedTable(), 3);
  EXPECT_EQ(s.GetOption(s.GetCentreIndex()).m_TableID, 3);
}

TEST_F(TableSwitchTest, FrameAllocatesNothing) {
  m_catalogue.set({{0}, {1}, {2}, {3}, {4}}, {});
  cTableSwitchComponent& s = make();
  s_rig->holder().sounds.reserve(4096);
  const auto run = [&] {
    for (int i = 0; i < 120; ++i) {
      if (i % 20 == 0) press(s, i % 40 ? 6 : 5);
      frame();
    }
  };
  run();
  rvtest::AllocationCounter counter;
  run();
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
