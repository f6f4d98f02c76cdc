// The GUI root: the start-up layers, the active list rebuilt at the end of
// each frame, the orientation protocol, the layer list and the shut-down.
#include "GUI/GUI.h"
#include "GUI/GUILog.h"

#include "support/AllocationCounter.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::GuiRig;
using rvtest::GuiRigLayer;

namespace {

// Runs the one global root, GUI::gGUI, through a GuiRig that supplies its holder, input and
// frames, and checks which layer is called when. Layers note their calls in their own list and,
// when one is set, in a static journal shared by all layers, which shows the order between them.
// The root keeps a list of its layers and a second one of the active layers; the second is rebuilt
// late in a frame, before PreRender, so most tests run a frame after adding layers before they
// look at input or Process.
GuiRigLayer* addLayer(const char* name, s16 priority = 0) {
  auto* layer = new GuiRigLayer;
  layer->SetLayerName(Rv::String(name));
  // Set before the layer is added, because the root sorts it in by priority at that moment.
  layer->SetPriority(priority);
  GUI::gGUI.AddGUILayer(layer);
  // The root now shares ownership, so this plain pointer is good while the root or another
  // SharedPointer holds the layer.
  return layer;
}

// Turns a layer list into strings, so that both membership and order are compared at once and a
// failure prints the names.
std::vector<std::string> names(const GUI::tGUILayerList& layers) {
  std::vector<std::string> out;
  for (const auto& layer : layers) out.emplace_back(layer->GetLayerName().data(), size_t(layer->GetLayerName().length()));
  return out;
}

// Both texts must be in the same message; a file name in one and a class name in another do not
// count.
bool anyContains(const std::vector<std::string>& messages, const std::string& a, const std::string& b) {
  for (const std::string& m : messages) {
    if (m.find(a) != std::string::npos && m.find(b) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(GuiRoot, InitializeBuildsTheConfiguredLayersAndSkipsTheBadOnes) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  // The file and its name in the holder must be in place before initialize(), which reads them.
  rig.addFile("gui/preinit.cfg",
              "Layers = {\n"
              "  top = { Class = cGuiRigLayer Priority = 5 }\n"
              "  unknown = { Class = cNoSuchLayer }\n"
              "  node = { Class = cTestNode }\n"
              "  broken = { Class = cGuiRigLayer FailsToLoad = 1 }\n"
              "  low = { Class = cGuiRigLayer Priority = 1 }\n"
              "}\n");
  rig.holder().initCfgName = "gui/preinit.cfg";
  std::vector<std::string> journal;
  GuiRigLayer::journal = &journal;
  rvtest::LogCapture log(GUI::log_gui);
  rig.initialize();
  EXPECT_TRUE(GUI::gGUI.IsInitialized());
  ASSERT_NE(GUI::gGUI.GetGraphicsLib(), nullptr);
  ASSERT_NE(GUI::gGUI.GetTextCreator(), nullptr);
  // The configuration's order, not sorted.
  EXPECT_EQ(names(GUI::gGUI.GetLayers()), (std::vector<std::string>{"top", "low"}));
  // Each layer is initialised and uploaded before the next one is made. "broken" fails in
  // Initialize, so it is destroyed and deleted at once and gets no Upload. PostInitialize waits
  // until all layers are through, and then runs for the two that are left.
  EXPECT_EQ(journal, (std::vector<std::string>{"top:Initialize", "top:Upload", "broken:Initialize", "broken:Destroy",
                                               "broken:deleted", "low:Initialize", "low:Upload",
                                               "top:PostInitialize", "low:PostInitialize"}));
  EXPECT_TRUE(anyContains(log.messages, "gui/preinit.cfg", "cNoSuchLayer")) << testing::PrintToString(log.messages);
  EXPECT_TRUE(anyContains(log.messages, "gui/preinit.cfg", "cTestNode"));
  EXPECT_TRUE(anyContains(log.messages, "gui/preinit.cfg", "\"broken\""));

  // The layers are active from the first frame's end.
  rig.frame();
  EXPECT_EQ(names(GUI::gGUI.GetActiveLayers()), (std::vector<std::string>{"top", "low"}));
  EXPECT_EQ(GUI::gGUI.GetGUILayerByName(Rv::PureString("low")).get(), rig.layer("low"));
  EXPECT_EQ(GUI::gGUI.GetGUILayerByName(Rv::PureString("none")).get(), nullptr);
  // The index is the position in the layer list, where "top" is 0 and "low" is 1.
  EXPECT_EQ(GUI::gGUI.FindGUILayer(Rv::PureString("low")), 1);

  // Shut down: the layers go first, the holder last.
  journal.clear();
  GUI::gGUI.Shutdown();
  // The layers are deleted before the holder hears PreDestroy, so a layer can still reach the
  // holder while it is being torn down.
  EXPECT_EQ(journal, (std::vector<std::string>{"top:deleted", "low:deleted", "holder:PreDestroy", "holder:deleted"}));
  EXPECT_FALSE(GUI::gGUI.IsInitialized());
  EXPECT_EQ(GUI::gGUI.GetGraphicsLib(), nullptr);
}

TEST(GuiRoot, WithoutAStartUpConfigurationTheRootIsEmpty) {
  for (const char* name : {"", "gui/missing.cfg"}) {
    SCOPED_TRACE(name);
    GuiRig rig;
    ASSERT_TRUE(rig.error().empty()) << rig.error();
    rig.holder().initCfgName = name;
    rvtest::LogCapture log(GUI::log_gui);
    rig.initialize();
    EXPECT_TRUE(GUI::gGUI.GetLayers().isEmpty());
    EXPECT_NE(GUI::gGUI.GetGraphicsLib(), nullptr);
    // The two sides must agree: a message about the missing file is expected when a name was
    // given, and none when the name is empty.
    EXPECT_EQ(anyContains(log.messages, "gui/missing.cfg", "cannot"), *name != 0) << testing::PrintToString(log.messages);
    // A root without layers must get through a frame as well.
    rig.frame();
  }
}

namespace {

// Adds a layer, removes another, during its Process.
class ChangingLayer final : public GuiRigLayer {
 public:
  void Process(f32 dt) override {
    // The base class notes the call first, so this layer's own records stay complete.
    GuiRigLayer::Process(dt);
    if (add) {
      added = addLayer("late", 9);
      // Each flag is cleared after use, so the change happens in one frame and not in the
      // following ones.
      add = false;
    }
    if (remove) {
      GUI::gGUI.RemoveGUILayer(Rv::PureString("doomed"));
      remove = false;
    }
  }
  bool add = false;
  bool remove = false;
  // Null until the Process that adds the layer has run; the test checks this before using it.
  GuiRigLayer* added = nullptr;
};

}  // namespace

TEST(GuiRoot, TheActiveListIsRebuiltAtTheEndOfEachFrame) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  auto* changer = new ChangingLayer;
  changer->SetLayerName(Rv::String("changer"));
  GUI::gGUI.AddGUILayer(changer);
  GuiRigLayer* doomed = addLayer("doomed", 1);
  GuiRigLayer* sleeper = addLayer("sleeper", 2);
  // Added before the first frame: nothing until that frame's end.
  rig.setButtons(0x1);
  rig.frame();
  // The active list was empty while this frame handed out input and Process, so the rebuild leaves
  // just PreRender for the new layers.
  EXPECT_EQ(changer->calls, std::vector<std::string>{"PreRender"});  // after the rebuild
  EXPECT_TRUE(doomed->buttons.empty());
  doomed->calls.clear();

  // A layer added during a frame gets nothing in it, even at the highest
  // priority; a layer removed during a frame keeps its part in it.
  changer->add = true;
  changer->remove = true;
  // The root lets go of the layer during the next frame. This reference keeps it alive, so that
  // its records can still be read.
  Rv::SharedPointer<GUI::cGUILayer> keepDoomed(doomed);
  rig.frame();
  ASSERT_NE(changer->added, nullptr);
  GuiRigLayer* late = changer->added;
  // The frame's PreRender comes after the rebuild.
  EXPECT_EQ(late->calls, std::vector<std::string>{"PreRender"});
  EXPECT_TRUE(late->buttons.empty());
  // "changer" has priority 0 and is processed before "doomed" with 1, so the removal comes before
  // its turn and it is still processed. PreRender follows the rebuild and no longer reaches it.
  EXPECT_EQ(doomed->calls, std::vector<std::string>{"Process"});
  EXPECT_EQ(doomed->buttons.size(), 1u);
  // Ordered by priority: 0, 2 and 9.
  EXPECT_EQ(names(GUI::gGUI.GetActiveLayers()), (std::vector<std::string>{"changer", "sleeper", "late"}));
  rig.frame();
  // The list has not been cleared, so the first PreRender is from the frame that added the layer
  // and the other two calls are from this one.
  EXPECT_EQ(late->calls, (std::vector<std::string>{"PreRender", "Process", "PreRender"}));
  EXPECT_EQ(late->buttons.size(), 1u);
  EXPECT_EQ(doomed->calls.size(), 1u);

  // An inactive layer: no Process, PreRender or input from the next frame
  // on, but resolution changes still.
  sleeper->m_Active = false;
  // The active list still holds the sleeper when this frame starts, so its calls here are cleared
  // below and the frame after it is the one checked.
  rig.frame();
  sleeper->calls.clear();
  sleeper->buttons.clear();
  rig.frame();
  GUI::gGUI.OnResolutionChanged();
  // Resolution changes go by the full layer list, not the active one.
  EXPECT_EQ(sleeper->calls, std::vector<std::string>{"Resolution"});
  EXPECT_TRUE(sleeper->buttons.empty());
  // Removed outside a frame: out of both lists at once.
  GUI::gGUI.RemoveGUILayer(late);
  EXPECT_EQ(names(GUI::gGUI.GetActiveLayers()), std::vector<std::string>{"changer"});
  // An unknown name and a null layer are ignored: the count below is still 2, for "changer" and
  // "sleeper".
  GUI::gGUI.RemoveGUILayer(Rv::PureString("no such layer"));
  GUI::gGUI.AddGUILayer(nullptr);
  EXPECT_EQ(GUI::gGUI.GetLayers().count(), 2);
}

TEST(GuiRoot, EqualPrioritiesKeepTheOrderTheyWereAddedIn) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  const struct {
    const char* name;
    s16 priority;
  } layers[] = {{"b1", 2}, {"a1", 1}, {"b2", 2}, {"c", 3}, {"a2", 1}, {"b3", 2}, {"z", -4}, {"a3", 1}};
  for (const auto& l : layers) addLayer(l.name, l.priority);
  // Lowest priority first, with -4 ahead of the positive ones. No frame has run, so the order is
  // made on adding: "b2" goes behind "b1", and "a2", added later, goes behind "a1" but ahead of
  // both.
  EXPECT_EQ(names(GUI::gGUI.GetLayers()), (std::vector<std::string>{"z", "a1", "a2", "a3", "b1", "b2", "b3", "c"}));
}

TEST(GuiRoot, WhenThePlatformRotatesTheDisplayTheLayersSwitchInOneFrame) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  // With the display turned by the platform there is no waiting time, so layers that are not ready
  // are forced in the same frame.
  rig.holder().osRotates = true;
  rig.initialize();
  addLayer("ready", 0);
  GuiRigLayer* slow = addLayer("slow", 1);
  slow->m_Ready = false;
  // Makes both layers active before the journal is attached, so the list below starts with the
  // rotation.
  rig.frame();
  std::vector<std::string> journal;
  GuiRigLayer::journal = &journal;
  rig.holder().orientation = 1;
  rig.frame();
  // Every layer is told to prepare and is processed once more. Then "slow", still not ready, gets
  // ReadyNow while "ready" does not, both change to orientation 1, and PreRender already sees the
  // new one.
  EXPECT_EQ(journal, (std::vector<std::string>{"ready:Prepare", "slow:Prepare", "ready:Process", "slow:Process",
                                               "slow:ReadyNow", "ready:Change1", "slow:Change1", "ready:PreRender",
                                               "slow:PreRender"}));
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 1);
  journal.clear();
  rig.frame();
  // The change is over, so the next frame has no orientation calls left.
  EXPECT_EQ(journal, (std::vector<std::string>{"ready:Process", "slow:Process", "ready:PreRender", "slow:PreRender"}));
}

// The window's resize from portrait to landscape changes the orientation,
// as the game's window does; a layer that never gets ready is made ready
// when the summed frame times reach a second.
TEST(GuiRoot, AResizedWindowGivesTheLayersASecondToGetReady) {
  GuiRig::Options options;
  options.window = true;
  options.width = 90;
  options.height = 160;
  GuiRig rig(options);
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.orientationFromWindow(true);
  rig.initialize();
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 1);
  GuiRigLayer* ready = addLayer("ready", 0);
  GuiRigLayer* never = addLayer("never", 1);
  never->m_Ready = false;
  // Brings the layers into the active list while the orientation is still unchanged.
  rig.frame(0.25f);
  std::vector<std::string> journal;
  GuiRigLayer::journal = &journal;
  rig.resizeWindow(160, 90);
  std::vector<std::vector<std::string>> frames;
  for (int i = 0; i < 5; ++i) {
    rig.frame(0.25f);
    std::vector<std::string> calls;
    for (const std::string& c : journal) {
      // Process and PreRender come with ordinary frames; leaving them out shows just the
      // orientation calls.
      if (c.find("Process") == std::string::npos && c.find("PreRender") == std::string::npos) calls.push_back(c);
    }
    frames.push_back(calls);
    journal.clear();
  }
  // The frame that prepares counts towards the time: 0.25, 0.5, 0.75 and then 1.0 in the fourth
  // frame, which forces "never" and changes both layers. These values are exact in binary, so the
  // sum reaches 1.0 without rounding.
  const std::vector<std::vector<std::string>> expected = {
      {"ready:Prepare", "never:Prepare"}, {}, {}, {"never:ReadyNow", "ready:Change0", "never:Change0"}, {}};
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 0);

  // Back to portrait with every layer ready by the second frame: the
  // change comes then, and nobody is forced.
  never->m_Ready = false;
  rig.resizeWindow(90, 160);
  rig.frame(0.25f);
  // One layer is not ready and just 0.25 seconds have passed, so the change has to wait.
  EXPECT_TRUE(GUI::gGUI.IsOrientationChangePending());
  never->m_Ready = true;
  journal.clear();
  rig.frame(0.25f);
  // The second frame brings the sum to 0.5 seconds, well before the limit, so the change came from
  // readiness and not from the time.
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 1);
  EXPECT_FALSE(GUI::gGUI.IsOrientationChangePending());
  for (const std::string& c : journal) EXPECT_EQ(c.find("ReadyNow"), std::string::npos) << c;
  EXPECT_EQ(ready->calls.back(), "PreRender");
}


TEST(GuiRoot, AFrameAllocatesNothing) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  for (int i = 0; i < 10; ++i) {
    // GuiRigLayer would not do here, because it appends its calls to a vector and so allocates by
    // itself.
    auto* layer = new rvtest::GuiQuietLayer;
    layer->SetPriority(s16(i));
    GUI::gGUI.AddGUILayer(layer);
  }
  s32 touches[5];
  // Five touches side by side, at x from 0.1 to 0.5.
  for (s32 i = 0; i < 5; ++i) touches[i] = rig.touchDown(0.1f * f32(i + 1), 0.5f);
  rig.setButtons(0x1 | 0x80 | 0x2000);
  rig.setStick(2, 0.9f);
  // The layers become active at the end of the first frame and get input in the second. Both run
  // before counting starts, so the set-up of the lists is left out.
  rig.frames(2);
  rvtest::AllocationCounter counter;
  for (int frame = 0; frame < 1000; ++frame) {
    // Moves y from 0.5 up to about 0.7 and back to 0.5 every 500 frames, so the touches move from
    // frame to frame.
    for (s32 i = 0; i < 5; ++i) rig.touchMove(touches[i], 0.1f * f32(i + 1), 0.5f + 0.0004f * f32(frame % 500));
    // Touches end and begin now and then.
    if (frame % 100 == 50) {
      rig.touchUp(touches[0]);
    } else if (frame % 100 == 51) {
      // The new touch has its own id, which must replace the ended one for the moves that follow.
      touches[0] = rig.touchDown(0.1f, 0.5f);
    }
    rig.frame();
  }
  // The sum over all 1000 frames, including the ten in which a touch ends and the ten in which one
  // begins.
  EXPECT_EQ(counter.stop(), 0);
}
