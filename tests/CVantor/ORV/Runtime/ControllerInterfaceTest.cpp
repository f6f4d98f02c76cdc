// The controller objects: the flipper, launch and view groups of
// CIBProcess over the table's controller wrapper fed with input records,
// the launch filter, releases on disable, and the processing switch of
// VTControllerInterface.
#include "TableRig.h"

#include "Runtime/ControllerInterface.h"
#include "Runtime/VTController.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "support/RegistryChecks.h"
#include "support/RegistryDump.h"
#include "support/SignalRecorder.h"

#include "rv/graphics/Gamepad.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

// A table with a pressure limit "limit" (0.5) and the controller object
// "ci" (processing from the start unless told otherwise), its signals
// recorded. The groups are fixed from the connections at PostInitialize,
// so the recorder's connections are made first and PostInitialize runs
// again.
struct Rig {
  explicit Rig(const std::string& ciLines = "ci.processEnabled = True\n", const std::vector<std::string>& watched = {})
      : rig(Singletons() + Obj("FloatNumber", "limit") + "limit.Number = 0.5\n" +
            Obj("VTControllerInterface", "ci") + "ci.pressureLimit = limit\n" + ciLines) {
    EXPECT_FALSE(rig.table->LoadFailed());
    controller().SetInputRecord(&node);
    rig.frame();  // the first frame starts the game
    ci = rig.object<VTControllerInterface>("ci");
    recorder = rvtest::SignalRecorder::Add(*rig.table);
    if (watched.empty()) {
      recorder->Watch(ci, "ci");
    } else {
      recorder->Watch(ci, watched, "ci");
    }
    ci->PostInitialize();
  }
  ~Rig() { controller().SetInputRecord(nullptr); }
  VTController& controller() { return rig.table->GetVTController(); }
  Log frame() {
    rig.frame();
    return recorder->Take();
  }

  TableRig rig;
  Controller::Node node;
  VTControllerInterface* ci = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(ControllerLaunch, TheFilterFollowsThePullAndDetectsARelease) {
  Rig r;
  ASSERT_NE(r.ci, nullptr);
  // After a reset the first idle frame reports the position once.
  EXPECT_EQ(r.frame(), (Log{"ci.launchPressureChanged(0.000)"}));
  EXPECT_EQ(r.frame(), Log{});

  // A digital press: pull 1, the position a sixth of the way each frame.
  r.node.m_launchButton = 1;
  r.node.m_launchValue = 1.0f;
  r.node.m_launchSource = Controller::kLaunchDigital;
  EXPECT_EQ(r.frame(), (Log{"ci.launchPressed", "ci.launchJustPressed", "ci.launchPressureChanged(0.167)"}));
  EXPECT_NEAR(*r.ci->GetLastPos(), 1.0f / 6.0f, 1e-6f);
  EXPECT_EQ(r.frame(), (Log{"ci.launchPressed", "ci.launchPressureChanged(0.306)"}));
  EXPECT_NEAR(*r.ci->GetLastPos(), 11.0f / 36.0f, 1e-6f);

  // Released: the position is held until the ninth frame after the pull
  // rose (the first press frame; this is the third), then the zero
  // position and the detection together.
  r.node.m_launchButton = 0;
  r.node.m_launchValue = 0.0f;
  EXPECT_EQ(r.frame(), (Log{"ci.launchJustReleased"}));
  for (int i = 4; i < 10; ++i) EXPECT_EQ(r.frame(), Log{}) << i;
  EXPECT_EQ(r.frame(), (Log{"ci.launchPressureChanged(0.000)", "ci.launchDetected"}));
  EXPECT_EQ(r.frame(), Log{});

  // Exactly 0.2 is no pull.
  r.node.m_launchValue = 0.2f;
  r.node.m_launchSource = Controller::kLaunchAnalog;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.frame(), Log{}) << i;
}

TEST(ControllerLaunch, ASlowEaseDownFollowsWithoutDetection) {
  Rig r;
  r.frame();
  r.node.m_launchValue = 1.0f;
  r.node.m_launchSource = Controller::kLaunchAnalog;
  for (int i = 0; i < 30; ++i) r.frame();
  // Easing down: the position follows after the hold window, never a
  // detection while the pull stays above 0.
  bool followed = false;
  for (f32 v = 0.95f; v > 0.3f; v -= 0.01f) {
    r.node.m_launchValue = v;
    for (const std::string& entry : r.frame()) {
      EXPECT_NE(entry, "ci.launchDetected");
      followed = true;
    }
  }
  EXPECT_TRUE(followed);
  EXPECT_LT(*r.ci->GetLastPos(), 0.5f);
  EXPECT_GT(*r.ci->GetLastPos(), 0.0f);
}

TEST(ControllerFlippers, PressuresAboveTheLimitAndTilt) {
  Rig r;
  r.frame();
  r.recorder->Take();
  // Equal to the limit counts as released.
  r.node.m_leftPressure = 0.5f;
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressureChanged(0.500)"}));
  r.node.m_leftPressure = 0.6f;
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressed", "ci.leftJustPressed", "ci.leftPressureChanged(0.600)"}));
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressed"}));
  EXPECT_TRUE(*r.ci->GetLeft());

  // Tilted: silent, view included, and the state is kept.
  r.controller().SetTilt(true);
  r.node.m_leftPressure = 0.0f;
  r.node.m_rightPressure = 1.0f;
  r.node.m_viewButtonPressed = 1;
  EXPECT_EQ(r.frame(), Log{});
  EXPECT_TRUE(*r.ci->GetLeft());
  r.controller().SetTilt(false);
  EXPECT_EQ(r.frame(), (Log{"ci.viewButtonJustPressed", "ci.leftJustReleased", "ci.leftPressureChanged(0.000)",
                            "ci.rightPressed", "ci.rightJustPressed", "ci.rightPressureChanged(1.000)"}));
}

TEST(ControllerFlippers, OnlyLeftPressedConnectedNeverEmits) {
  Rig r("ci.processEnabled = True\n", {"leftPressed"});
  r.node.m_leftPressure = 1.0f;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.frame(), Log{});
  EXPECT_FALSE(r.ci->LeftActive());
}

TEST(ControllerFlippers, DisablingReleasesOnlyWithAutoRelease) {
  for (bool autoRelease : {true, false}) {
    Rig r(std::string("ci.processEnabled = True\nci.autoRelease = ") + (autoRelease ? "True" : "False") + "\n");
    r.node.m_leftPressure = 1.0f;
    r.frame();
    r.recorder->Take();
    r.ci->OndisableProcess();
    EXPECT_EQ(r.recorder->Take(),
              autoRelease ? (Log{"ci.leftPressureChanged(0.000)", "ci.leftJustReleased"}) : Log{})
        << autoRelease;
    EXPECT_FALSE(*r.ci->GetLeft());
    // Not processing any more: nothing, and a second disable is silent.
    EXPECT_EQ(r.frame(), Log{});
    r.ci->OndisableProcess();
    EXPECT_EQ(r.recorder->Take(), Log{});
  }
}

TEST(ControllerProcessing, TheSwitchTheResetAndTheMenu) {
  Rig r("");
  r.node.m_leftPressure = 1.0f;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.frame(), Log{});
  r.ci->OnenableProcess();
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressed", "ci.leftJustPressed", "ci.leftPressureChanged(1.000)",
                            "ci.launchPressureChanged(0.000)"}));
  // Enabling again does not reset.
  r.ci->OnenableProcess();
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressed"}));
  // A reset returns to the skeleton's state: not processing.
  r.ci->Reset();
  EXPECT_EQ(r.frame(), Log{});

  // From the skeleton on: every reset processes again, from a clean state.
  Rig on;
  on.node.m_leftPressure = 1.0f;
  on.frame();
  on.ci->Reset();
  EXPECT_TRUE(on.ci->IsEnabled());
  EXPECT_EQ(on.frame(), (Log{"ci.leftPressed", "ci.leftJustPressed", "ci.leftPressureChanged(1.000)",
                             "ci.launchPressureChanged(0.000)"}));
  // With the operator menu open the controller queue does not run.
  on.rig.object<tabletest::RecOperatorMenu>("menu")->open = true;
  EXPECT_EQ(on.frame(), Log{});
}

// An owned object "oc" of the game mode "mode", the left flipper held.
struct OwnedRig {
  explicit OwnedRig(const std::string& lines = "oc.Owner = mode\n")
      : rig(Singletons() + Obj("FloatNumber", "limit") + "limit.Number = 0.5\n" + Obj("ResourceOwner", "mode") +
            "mode.priority = 3\n" + Obj("OwnedControllerInterface", "oc") + "oc.pressureLimit = limit\n" + lines) {
    EXPECT_FALSE(rig.table->LoadFailed());
    node.m_leftPressure = 1.0f;
    rig.table->GetVTController().SetInputRecord(&node);
    rig.frame();
    oc = rig.object<OwnedControllerInterface>("oc");
    mode = rig.object<VTResourceOwner>("mode");
    recorder = rvtest::SignalRecorder::Add(*rig.table);
    recorder->Watch(oc, {"leftJustPressed", "leftJustReleased", "leftPressureChanged"}, "oc");
    oc->PostInitialize();
  }
  ~OwnedRig() { rig.table->GetVTController().SetInputRecord(nullptr); }
  Log frame() {
    rig.frame();
    return recorder->Take();
  }

  TableRig rig;
  Controller::Node node;
  OwnedControllerInterface* oc = nullptr;
  VTResourceOwner* mode = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

const Log kPress = {"oc.leftJustPressed", "oc.leftPressureChanged(1.000)"};
const Log kRelease = {"oc.leftPressureChanged(0.000)", "oc.leftJustReleased"};

TEST(OwnedController, FollowsItsOwner) {
  OwnedRig r;
  ASSERT_NE(r.oc, nullptr);
  ASSERT_NE(r.mode, nullptr);
  // The owner is not running: setOn is only remembered.
  r.oc->OnsetOn();
  EXPECT_EQ(r.frame(), Log{});
  EXPECT_TRUE(*r.oc->GetLastProcessEnabled());
  // Started; then a pause remembers and releases, the continue applies it
  // again with a reset (the press is new).
  r.mode->Onactivate();
  r.oc->OnsetOn();
  EXPECT_EQ(r.frame(), kPress);
  r.mode->Pause(false);
  EXPECT_EQ(r.recorder->Take(), kRelease);
  EXPECT_TRUE(*r.oc->GetLastProcessEnabled());
  r.oc->OnsetOff();  // while paused: remembered only
  r.oc->OnsetOn();
  EXPECT_EQ(r.frame(), Log{});
  r.mode->Continue();
  EXPECT_EQ(r.frame(), kPress);
  // With the operator menu open the owned object still runs.
  r.rig.object<tabletest::RecOperatorMenu>("menu")->open = true;
  r.node.m_leftPressure = 0.0f;
  EXPECT_EQ(r.frame(), (Log{"oc.leftJustReleased", "oc.leftPressureChanged(0.000)"}));
  // enableProcess does not ask the owner.
  r.mode->Ondeactivate();
  r.recorder->Take();
  EXPECT_FALSE(r.oc->IsEnabled());
  r.oc->OnenableProcess();
  EXPECT_TRUE(r.oc->IsEnabled());
}

TEST(OwnedController, AutoOnAndAutoOff) {
  OwnedRig r("oc.Owner = mode\noc.AutoOn = True\noc.AutoOff = True\n");
  r.mode->Onactivate();
  EXPECT_EQ(r.frame(), kPress);
  r.mode->Ondeactivate();
  EXPECT_EQ(r.recorder->Take(), kRelease);
  EXPECT_EQ(r.frame(), Log{});
}

TEST(OwnedController, WithoutAnOwnerItIsReportedAndNeverSwitchedOn) {
  rvtest::LogCapture log(log_controls);
  OwnedRig r("");
  bool reported = false;
  for (const std::string& m : log.messages) {
    if (m.find("oc") != std::string::npos && m.find("Owner") != std::string::npos) reported = true;
  }
  EXPECT_TRUE(reported);
  r.oc->OnsetOn();
  EXPECT_EQ(r.frame(), Log{});
  EXPECT_FALSE(r.oc->IsEnabled());
}

// Arms 16 (bits 4-7 the left flipper, bit 1 the right one), the analog
// launch on the right stick (12), nothing else.
struct PadSettings final : Game::ControllerSettings {
  u8 controlSetting(Game::ControlSetting which) override {
    switch (which) {
      case Game::ControlSetting::Arms:
        return 16;
      case Game::ControlSetting::AnalogLaunch:
        return 12;
      default:
        return 15;
    }
  }
  f32 nudgeSensitivity() override { return 0.5f; }
};

TEST(ControllerEndToEnd, AGamepadKeyAndAStickPullReachTheObjectInTheSameFrame) {
  PadSettings settings;
  Rv::gamepads = Rv::Gamepad();
  controller.reset();
  controller.setSettings(&settings);
  {
    // No record given: the wrapper reads the input controller.
    TableRig rig(Singletons() + Obj("FloatNumber", "limit") + "limit.Number = 0.5\n" +
                 Obj("VTControllerInterface", "ci") + "ci.pressureLimit = limit\nci.processEnabled = True\n");
    ASSERT_FALSE(rig.table->LoadFailed());
    auto* ci = rig.object<VTControllerInterface>("ci");
    rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
    recorder->Watch(ci, {"leftJustPressed", "launchPressureChanged"}, "ci");
    ci->PostInitialize();
    // One shell frame: the pad's snapshot, the input pass, the table.
    auto frame = [&](u32 buttons, f32 rightStickY) {
      Rv::Gamepad& pad = Rv::gamepads;
      pad.m_previousButtons = pad.m_buttons;
      for (int i = 0; i < 4; ++i) pad.m_previousSticks[i] = pad.m_sticks[i];
      pad.m_buttons = buttons;
      pad.m_sticks[3] = rightStickY;
      controller.processGamepad();
      rig.frame();
      return recorder->Take();
    };
    frame(0, 0.0f);
    frame(0, 0.0f);
    EXPECT_EQ(frame(1u << 4, 0.0f), (Log{"ci.leftJustPressed"}));
    EXPECT_EQ(frame(1u << 4, 0.0f), Log{});
    // Pulled fully down: pull 1, the position a sixth of the way.
    EXPECT_EQ(frame(1u << 4, -1.0f), (Log{"ci.launchPressureChanged(0.167)"}));
  }
  controller.setSettings(nullptr);
  controller.reset();
  Rv::gamepads = Rv::Gamepad();
}

TEST(ControllerFrames, SixHundredFramesWithChangingInputAllocateNothing) {
  // Connected to a number in the skeleton, so that the groups are active
  // without a recorder.
  TableRig rig(Singletons() + Obj("FloatNumber", "limit") + "limit.Number = 0.5\n" + Obj("FloatNumber", "sink") +
               Obj("VTControllerInterface", "ci") +
               "ci.pressureLimit = limit\nci.processEnabled = True\n"
               "ci.connect(\"leftPressureChanged\", sink, \"set\")\n"
               "ci.connect(\"rightPressureChanged\", sink, \"add\")\n"
               "ci.connect(\"launchPressureChanged\", sink, \"set\")\n");
  ASSERT_FALSE(rig.table->LoadFailed());
  VTControllerInterface* ci = rig.object<VTControllerInterface>("ci");
  ASSERT_NE(ci, nullptr);
  ASSERT_TRUE(ci->LeftActive() && ci->RightActive() && ci->IsLaunchMode());
  Controller::Node node;
  VTController& c = rig.table->GetVTController();
  c.SetInputRecord(&node);
  rig.frame();
  // The rig's own probes log every frame (short texts, kept in place).
  rig.log.reserve(60000);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) {
    node.m_leftPressure = (i % 7) / 6.0f;
    node.m_rightPressure = (i % 5) / 4.0f;
    node.m_launchValue = (i % 40) < 20 ? (i % 20) / 19.0f : 0.0f;
    node.m_launchButton = (i % 40) < 20;
    node.m_nudgeX = (i % 30) < 3 ? 0.3f : 0.0f;
    if (i % 50 == 0) c.SetLeftVibration(0.1f, 1.0f);
    rig.frame();
  }
  EXPECT_EQ(counter.stop(), 0);
  c.SetInputRecord(nullptr);
}

TEST(ControllerProcessing, ALoadReappliesTheSavedProcessingState) {
  Rig r;
  r.node.m_leftPressure = 1.0f;
  r.frame();
  const f32 lastLastPos = *r.ci->GetLastLastPos();
  const s64 lastCounter = *r.ci->GetLastCounter();
  ASSERT_NE(lastLastPos, -1.0f);
  ASSERT_NE(lastCounter, 10);
  std::vector<u8> bytes(1 << 22);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  ASSERT_TRUE(r.rig.table->Save(out, true));
  bytes.resize(size_t(out.GetPosition()));
  r.ci->OndisableProcess();
  r.recorder->Take();
  // Saved while processing: processing again after the load, with the
  // buttons as saved (a reset there would lose them: the held flipper
  // would be pressed anew and the launch position reported again), so the
  // loaded game goes on as the saved one would have.
  DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
  ASSERT_TRUE(r.rig.table->Load(in, true, true));
  EXPECT_TRUE(r.ci->IsEnabled());
  EXPECT_TRUE(*r.ci->GetLastLeft());
  EXPECT_EQ(*r.ci->GetLastLastPos(), lastLastPos);
  EXPECT_EQ(*r.ci->GetLastCounter(), lastCounter);
  EXPECT_EQ(r.frame(), (Log{"ci.leftPressed"}));
}

TEST(ControllerSaves, InAHotSeatSaveTheStateGoesOnlyWithSkipHotseat) {
  for (bool skip : {true, false}) {
    Rig r(std::string("ci.processEnabled = True\nci.skipHotseat = ") + (skip ? "True" : "False") + "\n");
    const VTTargetDesc* desc = r.ci->GetDesc();
    for (s32 i = 0; i < desc->properties.count(); ++i) {
      const VTPropertyDesc& p = desc->properties[i];
      r.rig.table->SetHotseatSaveMode(false);
      EXPECT_EQ(r.ci->IsPropertySerializable(p), p.IsSaved()) << p.name.GetText();
      r.rig.table->SetHotseatSaveMode(true);
      EXPECT_EQ(r.ci->IsPropertySerializable(p), p.IsSaved() && skip) << p.name.GetText() << skip;
    }
    r.rig.table->SetHotseatSaveMode(false);
  }
}

// The members of a class as the registry records them, one line each:
// "p name signature flags default" (and the save versions when they are
// not the full range), "slot name type", "signal name type".
Log registeredMembers(const std::string& dump, const std::string& cls) {
  Log out;
  std::istringstream lines(dump);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind("class ", 0) == 0) {
      inside = line.rfind("class " + cls + " ", 0) == 0;
      continue;
    }
    if (!inside) continue;
    std::istringstream words(line);
    std::string kind, number, name, group, groupName, groupIndex, key, value;
    words >> kind >> number >> name >> group >> groupName >> groupIndex;
    std::string entry = (kind == "property" ? "p" : kind) + " " + name;
    while (words >> key >> value) {
      if (key == "signature" || key == "flags" || key == "default" || key == "type") entry += " " + value;
      if (key == "versions" && value != "0..4294967295") entry += " versions " + value;
    }
    out.push_back(entry);
  }
  return out;
}

TEST(ControllerInterfaceRegistration, TheFiveClassesAsListed) {
  const Log base = {"p Left bool 3 \"False\"",
                    "p Right bool 3 \"False\"",
                    "p Launch bool 3 \"False\"",
                    "p LastLeft bool 3 \"False\"",
                    "p LastRight bool 3 \"False\"",
                    "p LastLaunch bool 3 \"False\"",
                    "p LastLeftPressureValue float 3 \"0.000\"",
                    "p LastRightPressureValue float 3 \"0.000\"",
                    "p LastLaunchPressureValue float 3 \"0.000\"",
                    "p LastPos float 3 \"0.000\"",
                    "p LastLastPos float 3 \"0.000\"",
                    "p LastCounter s64 3 \"10\"",
                    "p autoRelease bool 2 \"True\"",
                    "p tiltable bool 2 \"True\"",
                    "p pressureLimit FloatNumber 2 \"None\"",
                    "p skipHotseat bool 2 \"True\"",
                    "p LauncherMode int 2 \"\"None\"\"",
                    "signal viewButtonJustPressed void",
                    "signal launchPressed void",
                    "signal launchJustPressed void",
                    "signal launchJustReleased void",
                    "signal launchPressureChanged float",
                    "signal launchDetected void",
                    "signal rightPressed void",
                    "signal rightStatus bool",
                    "signal rightJustPressed void",
                    "signal rightJustReleased void",
                    "signal leftPressed void",
                    "signal leftStatus bool",
                    "signal leftJustPressed void",
                    "signal leftJustReleased void",
                    "signal leftPressureChanged float",
                    "signal rightPressureChanged float"};
  const Log processed = {"p originalProcessEnabled bool 3 \"False\"", "p processEnabled bool 2 \"False\"",
                         "slot enableProcess void", "slot disableProcess void"};
  // Properties first, then slots, then signals, as the registry lists them.
  auto merge = [](const Log& a, const Log& b) {
    Log out;
    for (const char* kind : {"p ", "slot ", "signal "}) {
      for (const Log* l : {&a, &b}) {
        for (const std::string& e : *l) {
          if (e.rfind(kind, 0) == 0) out.push_back(e);
        }
      }
    }
    return out;
  };
  const Log owned = {"p originalProcessEnabled bool 3 \"False\"",
                     "p processEnabled bool 2 \"False\"",
                     "p LastProcessEnabled bool 3 \"False\"",
                     "p Owner ResourceOwnerBase 2 \"None\"",
                     "p AutoOn bool 2 \"False\"",
                     "p AutoOff bool 2 \"False\"",
                     "slot enableProcess void",
                     "slot disableProcess void",
                     "slot setOn void",
                     "slot setOff void",
                     "slot set bool"};
  const Log stick = {"p originalProcessEnabled bool 3 \"False\"",
                     "p processEnabled bool 2 \"False\"",
                     "slot enableProcess void",
                     "slot disableProcess void",
                     "signal leftThumbStickY float",
                     "signal leftThumbStickX float",
                     "signal rightThumbStickY float",
                     "signal rightThumbStickX float"};
  const Log method = {"slot getFreeViewControlMethod void", "signal Thumbstic_FreeViewControlMethod void",
                      "signal Gyro_FreeViewControlMethod void", "signal Other_FreeViewControlMethod void"};
  const std::string dump = rvtest::registryDump();
  EXPECT_EQ(registeredMembers(dump, "VTControllerInterfaceBase"), base);
  EXPECT_EQ(registeredMembers(dump, "VTControllerInterface"), merge(base, processed));
  EXPECT_EQ(registeredMembers(dump, "OwnedControllerInterface"), merge(base, owned));
  EXPECT_EQ(registeredMembers(dump, "DEBUG_Stick_Interface"), stick);
  EXPECT_EQ(registeredMembers(dump, "ControlMethod"), method);
}

TEST(ControllerInterfaceRegistration, TheFiveClassesRegisterTogether) {
  rvtest::expectRegisteredTogether({"VTControllerInterfaceBase", "VTControllerInterface", "OwnedControllerInterface",
                                    "DEBUG_Stick_Interface", "ControlMethod"});
}

TEST(ControllerInterfaceRegistration, MembersInTheirOrder) {
  const VTTargetDesc* desc = VTControllerInterface::GetDescStatic();
  ASSERT_NE(desc, nullptr);
  const char* properties[] = {"Left", "Right", "Launch", "LastLeft", "LastRight", "LastLaunch",
                              "LastLeftPressureValue", "LastRightPressureValue", "LastLaunchPressureValue",
                              "LastPos", "LastLastPos", "LastCounter", "autoRelease", "tiltable",
                              "pressureLimit", "skipHotseat", "LauncherMode", "originalProcessEnabled",
                              "processEnabled"};
  const s32 flags[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 3, 2};
  const s32 base = desc->properties.count() - s32(std::size(properties));
  ASSERT_GE(base, 0);
  for (size_t i = 0; i < std::size(properties); ++i) {
    EXPECT_STREQ(desc->properties[base + s32(i)].name.GetText(), properties[i]) << i;
    EXPECT_EQ(desc->properties[base + s32(i)].flags, flags[i]) << properties[i];
  }
  const char* signals[] = {"viewButtonJustPressed", "launchPressed", "launchJustPressed", "launchJustReleased",
                           "launchPressureChanged", "launchDetected", "rightPressed", "rightStatus",
                           "rightJustPressed", "rightJustReleased", "leftPressed", "leftStatus",
                           "leftJustPressed", "leftJustReleased", "leftPressureChanged", "rightPressureChanged"};
  const s32 sbase = desc->signals.count() - s32(std::size(signals));
  ASSERT_GE(sbase, 0);
  for (size_t i = 0; i < std::size(signals); ++i) {
    EXPECT_STREQ(desc->signals[sbase + s32(i)].name.GetText(), signals[i]) << i;
  }
}

}  // namespace
