// The loading screen on a screen layer of the GUI rig (a plane for the
// table's picture, the clips "in" and "out"): the shuffled tips and their
// rotation, the label the title key leaves out, the flow change once the
// flow manager is idle and the skin prepared, the input it swallows and
// the picture it shows; and the screens' operations that start a table
// and leave it (a recording loading screen keeps the flow objects).
#include "QOM_GUI/Screens/LoadingScreen.h"

#include "Game/GameConfig.h"
#include "Game/GameFlow.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "rv/Random.h"

#include "support/FlowDoubles.h"
#include "support/GameDoubles.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = rvtest::GuiRig::kFrameTime;

// A flow object whose loading waits at a gate (the flow manager busy).
class GatedFlowObject final : public GameFlowObject {
 public:
  // Holds a reference, so the gate must outlive this object. Until the gate opens, addTo does not
  // return, which keeps the change of flow under way for as long as a case needs it.
  explicit GatedFlowObject(rvtest::Gate& gate) : m_gate(gate) {}
  s32 addTo(Rv::LoadRepository&) override {
    m_gate.pass();
    return 0;
  }
  void process(float) override {}
  void render() override {}

 private:
  rvtest::Gate& m_gate;
};

// A loading screen that keeps the flow objects it is given.
class KeepingLoadingScreen : public cDelayedActivationScreen, public cLoadingScreenInterface {
  GUI_CLASS(KeepingLoadingScreen, cDelayedActivationScreen)

 public:
  // Takes ownership of the pointer and starts no change of flow. A null would be stored as an
  // entry too, so the size of given counts the calls.
  void SetGFObject(GameFlowObject* object) override { given.emplace_back(object); }
  std::vector<std::unique_ptr<GameFlowObject>> given;
};

// Builds the list in the syntax of the handler text: tipList(3) gives "[ TIP0 TIP1 TIP2 ]", and
// tipList(0) gives "[ ]".
std::string tipList(s32 n) {
  std::string text = "[";
  for (s32 i = 0; i < n; ++i) text += " TIP" + std::to_string(i);
  return text + " ]";
}

}  // namespace

// The handler text names the class by this string, not by its C++ name. The registration stands
// outside the unnamed namespace, which is closed above and opened again below.
GUI_REGISTER(KeepingLoadingScreen, "cTestKeepingLoadingScreen") {}

namespace {

// The rig and its files are shared by the suite, while each case loads its own layer through
// load(). Strings, tables and the active table are globals, so SetUp saves them and TearDown puts
// them back.
class LoadingScreens : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("loading_screen")) return;
    s_rig->addFile("gui/preinit.cfg", "");
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->addFile("gui/gfx/ld.rvm", rvtest::writeGuiModel("material ld effect gui_textured.fx priority 3\n"
                                                             "param textureSampler texture white.rvt\n"
                                                             "node ld {\n  node ldlogo {\n    mesh quad.obj material ld\n"
                                                             "  }\n}\n"));
    // The two clips share one animation and meet at 2: "in" covers 0 to 2 and "out" covers 2 to 4.
    s_rig->addFile("gui/gfx/ldanim.rva", rvaFile("ldanim", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
    s_rig->addFile("gui/page.cfg", rvtest::kGroupMovie);
    s_rig->addFile("gui/a.cfg", rvtest::kGroupMovie);
    // Tip and Loading are empty groups, so any text seen there comes from the handler's
    // components. Logo names the model's ldlogo plane and has white.rvt to fall back on when no
    // table picture is set.
    s_rig->addFile("gui/ld.cfg",
                   "Root = { Class = cGUIRVModelNode File = ld.rvm\n"
                   "  Anim = { Class = cGUIRVAnimNode File = ldanim.rva }\n"
                   "  Panel = { Class = cGUIRVGroupNode\n"
                   "    Logo = { Class = cGUIRVPlaneNode Plane = ldlogo DefaultTextureName = white.rvt }\n"
                   "    Tip = { Class = cGUIRVGroupNode }\n"
                   "    Loading = { Class = cGUIRVGroupNode } } }\n");
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    m_savedStrings = StringTable::sInstance;
    StringTable::sInstance = &m_strings;
    // 70 keys cover the longest list used, the 65 tips of tipList(65). TIP7 reads "tip 7", so a
    // shown text tells which key it came from.
    for (s32 i = 0; i < 70; ++i) {
      const std::string key = "TIP" + std::to_string(i);
      m_strings.addData(PureString(key.c_str()), Rv::PureUcs2(Rv::Ucs2(("tip " + std::to_string(i)).c_str())));
    }
    m_savedTables = tableInfo;
    m_savedActive = gActiveTableID;
  }
  // The order matters: the layers go first, while the strings and tables they use are still in
  // place. The gates must open before finishFlow, since a change waiting at a closed gate cannot
  // end. The globals come back last, before m_strings is destroyed with the fixture.
  void TearDown() override {
    m_layers.reset();
    s_rig->frame();
    for (auto& gate : m_gates) gate->open();
    finishFlow();
    gameFlow.shutdown();
    StringTable::sInstance = m_savedStrings;
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
    PlatformLib::gProcessManager.Update();
    GuiMovieSuite::TearDown();
  }

  // "Screens" (the pause menu's when pause is set) with the plain screens
  // "CollectionScreen" and "Start" and the screen "LoadingScreen" of that
  // handler text.
  cQOMScreenLayer& load(const std::string& loadingHandler, bool pause = false) {
    // loadingHandler is pasted between the braces of the handler block, so it must hold the Class
    // entry and any settings, such as "Class = cLoadingScreen Tips = TIP1".
    std::string text = std::string("Screens = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"") +
                       (pause ? " PauseMenu = 1" : "") +
                       "\n  Handler = { Class = cTabletScreenLayerHandler }\n"
                       "  CollectionScreen = { Handler = { Class = cDelayedActivationScreen } Movie = \"a.cfg\" }\n"
                       "  Start = { Handler = { Class = cDelayedActivationScreen } Movie = \"a.cfg\" }\n"
                       "  LoadingScreen = { Handler = { " +
                       loadingHandler + " } Movie = \"ld.cfg\" }\n}\n";
    // A second call within a case replaces the previous layer set, so screens, handlers and
    // components fetched before it must be fetched again.
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->Load(text), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    EXPECT_NE(m_menu->GetScreenByName(PureString("LoadingScreen")), nullptr) << m_log.text();
    return *m_menu;
  }
  GUI::cGUIScreen& screen(const char* name) const { return *m_menu->GetScreenByName(PureString(name)); }
  // Valid only after load() was given the class cLoadingScreen. With the recording screen the cast
  // yields null, and recorded() is the accessor to use.
  cLoadingScreen& loading() const { return *dynamic_cast<cLoadingScreen*>(screen("LoadingScreen").GetHandler()); }
  cDelayedActivationScreen& start() const {
    return *dynamic_cast<cDelayedActivationScreen*>(screen("Start").GetHandler());
  }
  KeepingLoadingScreen& recorded() const {
    return *dynamic_cast<KeepingLoadingScreen*>(screen("LoadingScreen").GetHandler());
  }
  // Frames until the screen runs (at most n); whether it did.
  bool untilRunning(const char* name, s32 n = 40) {
    // The check comes before the frame, so a screen that already runs costs no frame and its
    // countdown is not advanced by the wait.
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  // The tip shown now, as UTF-8.
  std::string tip() const {
    auto* text = dynamic_cast<cDynamicTextComponent*>(loading().GetComponentGroup()->GetComponent(cLoadingScreen::kTipId));
    return text ? rvtest::utf8(text->GetText()) : "<no tip component>";
  }
  // Updates of the handler alone (the countdown counts calls).
  void updates(s32 n) {
    // Calls the handler directly instead of running rig frames, so that exactly n updates are
    // counted.
    for (s32 i = 0; i < n; ++i) loading().OnUpdate(kFrame);
  }
  // A change of the game flow that stays under way until the gate opens
  // (opened at the latest when the case ends).
  rvtest::Gate& busyFlow() {
    // Each gate is allocated on its own, so its address stays the same when the vector grows. The
    // flow objects keep references to these gates.
    m_gates.push_back(std::make_unique<rvtest::Gate>());
    gameFlow.changeTo(new GatedFlowObject(*m_gates.back()));
    return *m_gates.back();
  }
  // The change under way run to its end.
  static void finishFlow() {
    // Does nothing when no change is under way, so a case may call it and TearDown may call it
    // again. A gate holding the change must be opened first.
    if (gameFlow.isChanging()) rvtest::runChange(gameFlow.manager());
  }
  // A catalogue of one installed table of that context id and required
  // application version.
  void catalogue(s32 contextId, s32 appVersion = 1) {
    // The list gets a single entry, so index 0 is the only valid one, while the context id is a
    // separate number such as 41. The base path names a folder that is not meant to exist, as the
    // cases need only the entry's data.
    TableInfo table;
    table.name = Rv::Ucs2("Demo Table");
    table.contextId = contextId;
    table.appVersion = appVersion;
    table.basePath.set(PureString("./no_such_table/"));
    tableInfo.removeAll();
    tableInfo.add(table);
    gTableInfoHolder.Init();
  }

  rvtest::ScopedGameServices m_services;
  std::vector<std::unique_ptr<rvtest::Gate>> m_gates;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  // Points into m_layers and owns nothing; it is stale once the set is replaced or reset.
  cQOMScreenLayer* m_menu = nullptr;
  StringTable m_strings;
  StringTable* m_savedStrings = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
};

TEST_F(LoadingScreens, TipsAreShuffledWithoutRepeatsAndEachStaysFor480Updates) {
  std::set<std::vector<std::string>> orders;
  for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    load("Class = cLoadingScreen Tips = " + tipList(3));
    // The generator is seeded after loading and just before activation, so the draws made from
    // here on start from a known state for each seed.
    Rv::fastRandom.setState(seed);
    m_menu->Activate(PureString("LoadingScreen"), 0);
    ASSERT_TRUE(untilRunning("LoadingScreen"));
    std::vector<std::string> shown = {tip()};
    for (s32 i = 0; i < 3; ++i) {
      // 479 updates must leave the tip alone and the 480th must change it. Three rounds after the
      // first tip give four entries in shown.
      updates(cLoadingScreen::kTipUpdates - 1);
      EXPECT_EQ(tip(), shown.back()) << "a tip changed before its 480 updates";
      updates(1);
      shown.push_back(tip());
    }
    // A sorted copy is compared, so each tip must appear once in any order, while shown keeps the
    // real order for the checks below.
    std::vector<std::string> firstThree(shown.begin(), shown.begin() + 3);
    std::sort(firstThree.begin(), firstThree.end());
    EXPECT_EQ(firstThree, (std::vector<std::string>{"tip 0", "tip 1", "tip 2"}));
    // With three tips the fourth one shown is the first again: the rotation wraps round in the
    // same order.
    EXPECT_EQ(shown[3], shown[0]);
    orders.insert(std::vector<std::string>(shown.begin(), shown.begin() + 3));
  }
  // Three tips have only six orders, so two seeds may well agree. The check asks for at least two
  // different orders among the six seeds.
  EXPECT_GT(orders.size(), 1u) << "the order is never shuffled";
}

TEST_F(LoadingScreens, OneManyOrNoTips) {
  struct Case {
    std::string tips;
    s32 used;
    s32 logged;
  };
  // A bare key counts as a list of one. Of 65 tips 64 are used and one message is logged, while an
  // empty list and an empty string both give no tips and no message.
  const Case cases[] = {{"TIP7", 1, 0}, {tipList(65), 64, 1}, {"[ ]", 0, 0}, {"\"\"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tips.substr(0, 20));
    // Cleared before loading, so that only messages from this case's own load are counted.
    m_log.messages.clear();
    load("Class = cLoadingScreen Tips = " + c.tips);
    EXPECT_EQ(loading().GetTipCount(), c.used);
    s32 told = 0;
    for (const std::string& m : m_log.messages) told += m.find("more than 64 tips") != std::string::npos;
    EXPECT_EQ(told, c.logged);
    m_menu->Activate(PureString("LoadingScreen"), 0);
    ASSERT_TRUE(untilRunning("LoadingScreen"));
    std::set<s32> order;
    for (s32 i = 0; i < c.used; ++i) order.insert(loading().GetTipOrder(i));
    EXPECT_EQ(s32(order.size()), c.used);
    // As many distinct indices as tips, with the largest one less than the count, show a full
    // permutation: for 64 tips the top index is 63. The guard is needed because an empty set has
    // no last element to read.
    if (c.used > 0) EXPECT_EQ(*order.rbegin(), c.used - 1);
    const std::string first = tip();
    EXPECT_EQ(first.empty(), c.used == 0) << first;
    // 961 updates go past two changes of tip. A single tip must come round to itself, and a screen
    // without tips must stay empty.
    updates(2 * cLoadingScreen::kTipUpdates + 1);
    if (c.used == 1) EXPECT_EQ(tip(), "tip 7");
    if (c.used == 0) EXPECT_EQ(tip(), "");
    s_rig->frames(3);
  }
}

TEST_F(LoadingScreens, TheBlinkingLabelOnlyWithoutATitleKey) {
  for (bool titled : {false, true}) {
    SCOPED_TRACE(titled);
    load(std::string("Class = cLoadingScreen Tips = TIP1") + (titled ? " TitleKey = TIP2" : ""));
    GUI::cGUIComponentGroup& group = *loading().GetComponentGroup();
    auto* label = dynamic_cast<cBlinkingLabelComponent*>(group.GetComponent(cLoadingScreen::kLoadingId));
    // The cast gives null for a missing component as well as for one of another class, so both
    // count as no blinking label.
    EXPECT_EQ(label != nullptr, !titled);
    EXPECT_NE(dynamic_cast<cDynamicTextComponent*>(group.GetComponent(cLoadingScreen::kTipId)), nullptr);
  }
}

TEST_F(LoadingScreens, TheFlowChangesOnceWhenTheManagerIsIdleAndTheSkinPrepared) {
  load("Class = cLoadingScreen Tips = TIP1");
  rvtest::Gate& gate = busyFlow();
  ASSERT_TRUE(gameFlow.isChanging());
  // The skin is ready from the start, so only the busy manager can hold the change back. Later the
  // manager is idle and the skin is not ready, which tests the second condition by itself.
  m_services.gui.skinPrepared = true;
  auto* next = new rvtest::RecordingFlowObject(m_services.journal, "next");
  loading().SetGFObject(next);
  m_menu->Activate(PureString("LoadingScreen"), 0);
  ASSERT_TRUE(untilRunning("LoadingScreen"));
  updates(5);
  EXPECT_TRUE(loading().IsChangePending()) << "changed while the flow manager was busy";
  // The gate must open before finishFlow, which runs the waiting change to its end.
  gate.open();
  finishFlow();
  ASSERT_FALSE(gameFlow.isChanging());
  m_services.gui.skinPrepared = false;
  updates(5);
  EXPECT_TRUE(loading().IsChangePending()) << "changed before the skin was prepared";
  m_services.gui.skinPrepared = true;
  // A single update is enough once both conditions hold.
  updates(1);
  EXPECT_FALSE(loading().IsChangePending());
  EXPECT_TRUE(gameFlow.isChanging());
  finishFlow();
  EXPECT_EQ(gameFlow.current(), next);
  updates(5);
  EXPECT_FALSE(gameFlow.isChanging()) << "a second change";
  // The screen asked for the active table's skin.
  EXPECT_EQ(m_services.journal.count("set skin " + std::to_string(gActiveTableID)), 1u);
}

TEST_F(LoadingScreens, TapsAndButtonsDoNothingAndThePictureFollowsTheCatalogue) {
  catalogue(41);
  // With -1 no catalogue entry matches and the plane keeps its default texture. With 41, the
  // catalogue's context id, it shows the handler's own picture, compared by address.
  for (s32 active : {-1, 41}) {
    SCOPED_TRACE(active);
    gActiveTableID = active;
    load("Class = cLoadingScreen Tips = TIP1");
    m_menu->Activate(PureString("LoadingScreen"), 0);
    ASSERT_TRUE(untilRunning("LoadingScreen"));
    cGUIRVPlaneNode* logo = loading().GetLogoNode().AsPlane();
    ASSERT_NE(logo, nullptr);
    if (active == -1) {
      EXPECT_EQ(logo->GetTextureState(), cGUIRVPlaneNode::TEXTURE_DEFAULT);
    } else {
      EXPECT_EQ(logo->GetCurrentTexture(), &loading().GetLoadingPicture());
    }
    GUI::sButtonEventData button;
    button.m_Button = 1;
    EXPECT_TRUE(loading().OnButtonEvent(button));
    GUI::sTouchEventData touch;
    EXPECT_TRUE(loading().OnTouchEvent(touch));
    // The same press also goes through the layer, and the frames that follow give any change of
    // screen time to show.
    m_menu->OnButtonEvent(button);
    s_rig->frames(3);
    EXPECT_EQ(m_menu->GetCurrentScreen(), &screen("LoadingScreen"));
    // Leaving lets go of the picture.
    m_menu->Deactivate(0);
    // Gives the screen time to finish leaving before the picture is checked.
    s_rig->frames(20);
    EXPECT_EQ(logo->GetCurrentTexture(), nullptr);
    EXPECT_FALSE(loading().GetLoadingPicture().IsLoaded());
  }
}

// --- Starting a table.

TEST_F(LoadingScreens, StartingATableMakesItsFlowObjectForTheLoadingScreen) {
  rvtest::MsgBoxScope boxes;
  struct Case {
    s32 index;
    s32 players;
    s32 appVersion;
    bool made;
    bool hotSeat;
    const char* box;
  };
  const s32 game = gGameConfig.m_GameVersion;
  // The first field is an index into the catalogue, not a context id. A required version equal to
  // the game's is accepted and one higher brings the box. Index -1 is refused silently, while 1,
  // just past the only table, is refused with a log message.
  const Case cases[] = {
      {0, 1, game, true, false, nullptr},  {0, 2, 1, true, true, nullptr},
      {-1, 1, 1, false, false, nullptr},   {0, 1, game + 1, false, false, "PATCH_REQUIRED"},
      {1, 1, 1, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.players) + " " + std::to_string(c.appVersion));
    catalogue(41, c.appVersion);
    load("Class = cTestKeepingLoadingScreen");
    m_menu->Activate(PureString("Start"), 0);
    ASSERT_TRUE(untilRunning("Start"));
    // Cleared once Start is running, so that boxes and messages from loading do not count as
    // results of ChangeToGame.
    boxes.layer->shown.clear();
    m_log.messages.clear();
    start().ChangeToGame(c.index, c.players, false);
    PlatformLib::gProcessManager.Update();
    PlatformLib::gProcessManager.Update();
    ASSERT_EQ(recorded().given.size(), c.made ? 1u : 0u);
    if (c.made) {
      auto* flow = dynamic_cast<TableFlow::GameFlowObject_Table*>(recorded().given[0].get());
      ASSERT_NE(flow, nullptr);
      EXPECT_EQ(flow->info().contextId, 41);
      // One player gives game type 0, while two players give type 2 and a meta game as well.
      EXPECT_EQ(flow->gameType(), c.players > 1 ? c.players : 0);
      EXPECT_EQ(flow->metaGame() != nullptr, c.hotSeat);
      EXPECT_TRUE(untilRunning("LoadingScreen"));
    }
    ASSERT_EQ(boxes.layer->shown.size(), c.box ? 1u : 0u);
    // The name is read by its length, so the comparison does not depend on a closing zero.
    if (c.box) EXPECT_EQ(std::string(boxes.layer->shown[0]->GetLogName().data(), size_t(boxes.layer->shown[0]->GetLogName().length())), c.box);
    s32 told = 0;
    for (const std::string& m : m_log.messages) told += m.find("no installed table at index") != std::string::npos;
    EXPECT_EQ(told, c.index == 1 ? 1 : 0);
    recorded().given.clear();
  }
}

// --- Leaving a table.

TEST_F(LoadingScreens, HomeInThePauseMenuAsksByTheGameTypeAndLeavesThroughTheLoadingScreen) {
  rvtest::MsgBoxScope boxes;
  rvtest::GuiEventRecorder events;
  catalogue(41);
  struct Case {
    bool table;
    s32 gameType;
    const char* box;  // null: left at once
  };
  // Game types 1 and -1 ask first. Type 0 leaves at once, and so does the menu when no table
  // exists.
  const Case cases[] = {{true, 1, "REALLYWANTEXITTOMAINMENU"}, {true, -1, "REALLYWANTEXITTOMAINMENU"},
                        {true, 0, nullptr}, {false, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " " + std::to_string(c.gameType));
    std::unique_ptr<TableFlow::GameFlowObject_Table> flow;
    if (c.table) {
      // The object is handed to nobody: its being alive is what lets the menu find a table, so it
      // must last until the end of the round.
      flow = std::make_unique<TableFlow::GameFlowObject_Table>();
      ASSERT_TRUE(flow->setMetaInfo(0, c.gameType, PureString("table.rvm"), PureString("score.rvm")));
    }
    load("Class = cTestKeepingLoadingScreen", true);
    // Start is reached from the collection, so that going back without a table has a screen to
    // return to.
    m_menu->Activate(PureString("CollectionScreen"), 0);
    ASSERT_TRUE(untilRunning("CollectionScreen"));
    m_menu->NavForward(PureString("Start"), 0, 0);
    ASSERT_TRUE(untilRunning("Start"));
    boxes.layer->shown.clear();
    events.lines.clear();
    start().OnDefaultHome();
    for (s32 i = 0; i < 4; ++i) {
      PlatformLib::gProcessManager.Update();
      s_rig->frame();
    }
    ASSERT_EQ(boxes.layer->shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_TRUE(recorded().given.empty()) << "left before the answer";
      // Answered while the flow changes: nothing; then CONTINUE leaves.
      rvtest::Gate& gate = busyFlow();
      start().OnExitToMainMenu_Yes(nullptr);
      EXPECT_TRUE(recorded().given.empty()) << "left while the flow changed";
      gate.open();
      finishFlow();
      ASSERT_TRUE(boxes.layer->Answer(0));
      for (s32 i = 0; i < 6; ++i) {
        PlatformLib::gProcessManager.Update();
        s_rig->frame();
      }
    }
    const s32 exits = s32(std::count(events.lines.begin(), events.lines.end(), "cPinballExitSessionEvent"));
    if (c.table) {
      ASSERT_EQ(recorded().given.size(), 1u);
      EXPECT_NE(dynamic_cast<cGUIMainMenuGameFlowObject*>(recorded().given[0].get()), nullptr);
      EXPECT_TRUE(untilRunning("LoadingScreen"));
      EXPECT_EQ(exits, 1);
      // Asked again while the loading screen is up: nothing more.
      start().ChangeToMainMenu();
      // Still one flow object and one exit event: the repeated request adds neither.
      EXPECT_EQ(recorded().given.size(), 1u);
      EXPECT_EQ(s32(std::count(events.lines.begin(), events.lines.end(), "cPinballExitSessionEvent")), 1);
    } else {
      // No table: back to the collection, no flow object, no event.
      EXPECT_TRUE(recorded().given.empty());
      EXPECT_EQ(exits, 0);
      EXPECT_TRUE(untilRunning("CollectionScreen"));
    }
    // The kept menu object is released before the table's object, and both are gone before the
    // next round loads its layer.
    recorded().given.clear();
    flow.reset();
  }
}

}  // namespace
