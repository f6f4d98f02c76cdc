// Menu objects: layers from menu files, the flow's stages on their threads
// (the load on the flow manager's loader thread while the current object
// keeps running), registration with the GUI root, a failing menu file, the
// default layers, and repeated loads leaving nothing behind.
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QomGuiTestSupport.h"

#include "rv/Config.h"
#include "rv/TextFileMessages.h"
#include "support/AllocationCounter.h"
#include "support/AvatarTexturesDouble.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace qomtest {
namespace {

// Three layers (one without the menu's interfaces) and two scalars.
const char kMenu[] =
    "title = \"Menu\"\n"
    "count = 3\n"
    "A = { Class = cTestQomMenuLayer Priority = 2 }\n"
    "B = { Class = cTestQomLayer Priority = 1 }\n"
    "C = { Class = cTestQomMenuLayer Priority = 3 }\n";

// A flow object that embeds a menu object and forwards its stages.
class MenuFlow : public GameFlowObject {
 public:
  explicit MenuFlow(const char* file) : m_File(file) {}
  s32 addTo(Rv::LoadRepository& repository) override {
    journal().note("flow:addTo");
    m_Menu.CreateFrom(Rv::PureString(m_File));
    return m_Menu.addTo(repository);
  }
  void initialize(Rv::UploadRepository& repository) override { m_Menu.initialize(repository); }
  void upload() override { m_Menu.upload(); }
  void postInitialize() override {
    journal().note("flow:postInitialize");
    m_Menu.postInitialize();
  }
  void removeFrom() override { m_Menu.removeFrom(); }
  void destroy() override { m_Menu.destroy(); }
  void process(float dt) override { m_Menu.process(dt); }
  void prerender() override { m_Menu.prerender(); }
  void render() override {}
  cTestQomMenu m_Menu;

 private:
  const char* m_File;
};

// The object current while the menu loads: counts its frames.
class TickingFlow : public GameFlowObject {
 public:
  void process(float) override { ++ticks; }
  void render() override {}
  static inline std::atomic<int> ticks{0};
};

using MenuObject = QomGuiFixture;

TEST_F(MenuObject, EverySubConfigurationIsALayer) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  // Through the menu file.
  cTestQomMenu fromFile;
  fromFile.CreateFrom(Rv::PureString("menu.cfg"));
  EXPECT_FALSE(fromFile.LoadFailed());
  ASSERT_EQ(fromFile.GetLayers().count(), 3);
  EXPECT_EQ(fromFile.GetLayers()[0]->GetLayerName(), Rv::PureString("A"));
  EXPECT_EQ(fromFile.GetLayers()[2]->GetLayerName(), Rv::PureString("C"));
  EXPECT_EQ(fromFile.GetScene(), &cQOMGUIParamHolder::Get()->GetMenuScene());

  // Through the menu object's own configuration.
  Rv::Config config;
  Rv::TextFileMessages messages(Rv::PureString("inline"));
  std::string text = std::string("Menu = {\n") + kMenu + "}\n";
  ASSERT_TRUE(config.load(Rv::PureString(text.data(), s32(text.size())), messages));
  cTestQomMenu own;
  cConfigSerializer serializer;
  serializer.SerializeRoot(config, cObjectPtr(&own, own.GetClass()));
  EXPECT_EQ(own.GetLayers().count(), 3);
}

TEST_F(MenuObject, LoadsOnTheLoaderThreadWhileTheCurrentObjectRuns) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  rvtest::AvatarTexturesDouble avatars;
  gameFlow.changeTo(new TickingFlow());
  ASSERT_TRUE(finishChange());
  TickingFlow::ticks = 0;
  auto* flow = new MenuFlow("menu.cfg");
  gameFlow.changeTo(flow);
  ASSERT_TRUE(finishChange());
  ASSERT_EQ(gameFlow.current(), flow);

  const std::thread::id main = std::this_thread::get_id();
  EXPECT_NE(journal().threadOf("flow:addTo"), main);
  EXPECT_EQ(journal().threadOf("A:Initialize"), journal().threadOf("flow:addTo"));
  EXPECT_EQ(journal().threadOf("B:Upload"), journal().threadOf("flow:addTo"));
  EXPECT_GT(TickingFlow::ticks.load(), 0) << "the current object did not run during the load";
  EXPECT_EQ(journal().count("flow:postInitialize"), 1);
  EXPECT_EQ(journal().threadOf("A:PostInitialize"), main);
  EXPECT_EQ(avatars.uploads, 1);

  // SetOwner only for the layers with the interface.
  EXPECT_EQ(journal().count("A:SetOwner"), 1);
  EXPECT_EQ(journal().count("C:SetOwner"), 1);
  EXPECT_EQ(static_cast<cTestQomMenuLayer*>(flow->m_Menu.GetLayers()[0].get())->m_Owner, &flow->m_Menu);
  // Registered with the root, in priority order; the menu file was pruned.
  ASSERT_EQ(GUI::gGUI.GetLayers().count(), 3);
  EXPECT_EQ(GUI::gGUI.GetLayers()[0]->GetLayerName(), Rv::PureString("B"));
  EXPECT_EQ(cQOMGUIParamHolder::Get()->GetConfigLoader().GetEntryCount(), 0);

  // Leaving unregisters and destroys them.
  gameFlow.changeTo(new TickingFlow());
  ASSERT_TRUE(finishChange());
  EXPECT_EQ(GUI::gGUI.GetLayers().count(), 0);
  EXPECT_EQ(journal().count("A:Destroy"), 1);
  EXPECT_EQ(avatars.removals, 1);
}

TEST_F(MenuObject, AMissingOrBrokenMenuFailsTheChange) {
  setPackage({{"broken.cfg", "A = { Class = cTestQomLayer \n"}});
  startGui();
  gameFlow.changeTo(new TickingFlow());
  ASSERT_TRUE(finishChange());
  GameFlowObject* current = gameFlow.current();
  for (const char* file : {"missing.cfg", "broken.cfg"}) {
    rvtest::LogCapture log(GUI::log_gui);
    const s32 failed = gameFlow.failedChanges();
    gameFlow.changeTo(new MenuFlow(file));
    ASSERT_TRUE(finishChange());
    EXPECT_EQ(gameFlow.current(), current) << file;
    EXPECT_EQ(gameFlow.failedChanges(), failed + 1) << file;
    ASSERT_EQ(log.messages.size(), 1u) << file;
    EXPECT_NE(log.messages[0].find(file), std::string::npos) << log.messages[0];
  }
}

TEST_F(MenuObject, DefaultLayersComeFromLayersCfg) {
  setPackage({{"layers.cfg", "D = { Class = cTestQomMenuLayer }\nE = { Class = cTestQomLayer }\n"}});
  startGui();
  cQOMDefaultLayersHolder& defaults = cQOMGUIParamHolder::Get()->GetDefaultLayers();
  defaults.addTo(gameFlow.manager().loadRepository());
  defaults.initialize(gameFlow.manager().pendingUploadRepository());
  defaults.postInitialize();
  EXPECT_TRUE(defaults.IsInitialized());
  EXPECT_EQ(GUI::gGUI.GetLayers().count(), 2);
  EXPECT_EQ(defaults.FindLayer<cTestQomMenuLayer>()->GetLayerName(), Rv::PureString("D"));
  EXPECT_EQ(defaults.FindLayer<cTestQomLayer>()->GetLayerName(), Rv::PureString("D"));
  EXPECT_EQ(defaults.FindLayer(&cTestQomMenu::s_ClassRTI).get(), nullptr);
  // They stay until the holder's PreDestroy (the root's shut-down).
  GUI::gGUI.Shutdown();
  EXPECT_EQ(journal().count("D:Destroy"), 1);
  EXPECT_EQ(journal().count("E:Destroy"), 1);
}

TEST_F(MenuObject, AMissingLayersCfgLeavesTheDefaultsEmpty) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  cQOMDefaultLayersHolder& defaults = cQOMGUIParamHolder::Get()->GetDefaultLayers();
  defaults.addTo(gameFlow.manager().loadRepository());
  defaults.postInitialize();
  EXPECT_EQ(defaults.GetLayerCount(), 0);
  EXPECT_TRUE(defaults.IsInitialized());
}

TEST_F(MenuObject, RepeatedLoadsLeaveNothingBehind) {
  setPackage({{"menu.cfg", kMenu}});
  startGui();
  gameFlow.changeTo(new TickingFlow());
  ASSERT_TRUE(finishChange());
  auto cycle = [&] {
    gameFlow.changeTo(new MenuFlow("menu.cfg"));
    ASSERT_TRUE(finishChange());
    gameFlow.changeTo(new TickingFlow());
    ASSERT_TRUE(finishChange());
  };
  // The first rounds fill the pools and arrays that are kept.
  for (int i = 0; i < 4; ++i) cycle();
  // The journal's own texts are not counted.
  journal().clear();
  const s64 blocks = rvtest::liveBlocks();
  for (int i = 0; i < 100; ++i) cycle();
  EXPECT_EQ(journal().count("A:Destroy"), 100);
  journal().clear();
  EXPECT_EQ(rvtest::liveBlocks(), blocks);
  EXPECT_EQ(GUI::gGUI.GetLayers().count(), 0);
  EXPECT_EQ(cQOMGUIParamHolder::Get()->GetConfigLoader().GetEntryCount(), 0);
}

}  // namespace
}  // namespace qomtest
