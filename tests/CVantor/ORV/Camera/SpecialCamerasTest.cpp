// The special cameras and picture-in-picture over the camera table double:
// what each slot hands the host, the camera requests against the camera
// manager's modes, and the platform default of a request.
#include "Camera/CameraManager.h"
#include "Camera/SpecialCameras.h"

#include "Logic/Timer.h"

#include "support/CameraDoubles.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The place of a name here is the number obj() writes into the skeleton, so build() must get this
// same list.
const Strings kClasses = {"CameraManager", "Camera",     "SixaxisCamera", "DebugCamera", "BallCameraInterface",
                          "SimpleFixedCameraInterface", "PIP_Camera", "PIPConfig"};

// Finds the class by name: obj("Camera", "c0") gives the line c0 = obj(1, "c0"). An unknown name
// fails the test at the EXPECT but still yields a line, with the number 8, one past the last
// class.
std::string obj(const std::string& cls, const std::string& id) {
  size_t index = 0;
  while (index < kClasses.size() && kClasses[index] != cls) ++index;
  EXPECT_LT(index, kClasses.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

// What the table logs when the manager's own camera c0 is shown: its five nodes, and a last figure
// that is 1 instead in the case whose request sets immediately.
const std::string kSingle = "single 0 c0.c c0.bl c0.tl c0.bc c0.tc 0";

// The manager "cm" (camera c0 chosen), one object of each special class:
// "six" (nodes n1 to n5), "dbg", "bci", "sfc" (camera "fixed" unless the
// lines say otherwise), "pip" (camera "pipcam") and "cfg"; then the lines.
struct Rig {
  // The order matters: the skeleton is built, the recorder joins, before() adjusts the table, and
  // only then does initialize() run, so before() is the place for anything initialization reads,
  // such as the platform. With withManager false the skeleton has neither cm nor c0.
  explicit Rig(const std::string& lines = "", bool withManager = true,
               const std::function<void(rvtest::CameraTable&)>& before = nullptr) {
    std::string s;
    if (withManager) {
      s += obj("CameraManager", "cm") + "cm.Actual = 0\n" + obj("Camera", "c0");
      const char* props[] = {"centerDummy", "bottomLimitDummy", "topLimitDummy", "bottomCamera", "topCamera"};
      const char* nodes[] = {"c0.c", "c0.bl", "c0.tl", "c0.bc", "c0.tc"};
      for (int i = 0; i < 5; ++i) s += std::string("c0.") + props[i] + " = \"" + nodes[i] + "\"\n";
    }
    s += obj("SixaxisCamera", "six") + obj("DebugCamera", "dbg") + obj("BallCameraInterface", "bci") +
         obj("SimpleFixedCameraInterface", "sfc") + obj("PIP_Camera", "pip") + obj("PIPConfig", "cfg");
    const char* six[] = {"centerDummy", "bottomLimitDummy", "topLimitDummy", "bottomCamera", "topCamera"};
    for (int i = 0; i < 5; ++i) s += std::string("six.") + six[i] + " = \"n" + std::to_string(i + 1) + "\"\n";
    // These defaults come ahead of the caller's lines, so a line such as sfc.Camera = "" replaces
    // them.
    s += "sfc.Camera = \"fixed\"\npip.Camera = \"pipcam\"\n";
    EXPECT_TRUE(t.build(kClasses, s + lines));
    recorder = rvtest::SignalRecorder::Add(t);
    // Signals go into the same list as the table's calls, so one log shows the order across both,
    // as in sfc.activated, cm.disabled, fixed fixed 0.
    recorder->SetLog(&t.views);
    if (before) before(t);
    t.initialize();
    cm = t.manager();
    if (cm) recorder->Watch(cm, Strings{"enabled", "disabled"});
    for (const char* id : {"sfc", "cfg"}) recorder->Watch(t.FindObjectByID(Rv::PureString(id)));
    // Drops what was logged up to the end of initialization, so a test sees only its own calls.
    t.views.clear();
  }
  VTTarget* at(const char* id) { return t.FindObjectByID(Rv::PureString(id)); }
  // Swapping empties the table's list, so each take() returns just what was logged since the one
  // before.
  Strings take() {
    Strings out;
    out.swap(t.views);
    return out;
  }

  rvtest::CameraTable t;
  CameraManager* cm = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

struct CallCase {
  const char* name;
  std::string lines;
  std::function<void(Rig&)> setup;  // after the table's initialization
  Strings calls;                    // "<object>.<slot>"
  Strings log;
};

TEST(SpecialCameras, CallsReachingTheTable) {
  const auto multiball = [](Rig& r) { r.cm->SetCameraMode(1); };
  const auto sideBySide = [](Rig& r) { r.t.gameMode = -1; };
  // Side by side, SplitScreenCamera is used when set and Camera otherwise. The two restore cases
  // differ in order: with True, sfc.deactivated and cm.enabled come before the manager's camera is
  // shown; with False that camera comes before sfc.deactivated, and cm.enabled is not sent.
  const std::vector<CallCase> cases = {
      {"device tilt: the five nodes, whatever cameraName holds", "six.cameraName = \"elsewhere\"\n", nullptr,
       {"six.activate"}, {"sixaxis n1 n2 n3 n4 n5"}},
      {"debug camera without a camera", "", nullptr, {"dbg.activate"}, {}},
      {"debug camera", "dbg.Camera = \"top\"\ndbg.immediately = true\n", nullptr, {"dbg.activate"}, {"fixed top 1"}},
      {"fixed request without a camera", "sfc.Camera = \"\"\n", nullptr, {"sfc.activate"}, {}},
      {"ball camera in single-ball mode", "bci.Camera = \"ball\"\n", nullptr, {"bci.activate"}, {"fixed ball 0"}},
      {"ball camera in multiball mode", "bci.Camera = \"ball\"\n", multiball, {"bci.activate"}, {}},
      {"ball camera side by side, the camera copied", "bci.Camera = \"ball\"\nbci.immediately = true\n", sideBySide,
       {"bci.activate"}, {"fixed ball 1"}},
      {"ball camera side by side", "bci.Camera = \"ball\"\nbci.SplitScreenCamera = \"split\"\n", sideBySide,
       {"bci.activate"}, {"fixed split 0"}},
      {"fixed request side by side", "sfc.SplitScreenCamera = \"split\"\n", sideBySide, {"sfc.activate"},
       {"sfc.activated", "cm.disabled", "fixed split 0"}},
      {"fixed request refused in multiball mode", "",
       [](Rig& r) {
         // Mode and pending mode are both 1 here; with mode 1 but a pending 0 the request goes
         // through, as the next test checks.
         r.cm->SetCameraMode(1);
         r.cm->SetPendingMode(1);
       },
       {"sfc.activate"}, {"sfc.notAllowed"}},
      {"restore with True", "", nullptr, {"sfc.activate", "sfc.restore"},
       {"sfc.activated", "cm.disabled", "fixed fixed 0", "sfc.deactivated", "cm.enabled", kSingle}},
      {"restore with False", "sfc.disableChange = \"False\"\nsfc.immediately = true\n", nullptr,
       {"sfc.activate", "sfc.restore"},
       {"sfc.activated", "cm.disabled", "fixed fixed 1", "single 0 c0.c c0.bl c0.tl c0.bc c0.tc 1",
        "sfc.deactivated"}},
      {"picture-in-picture on, then off twice", "", nullptr, {"pip.Activate", "pip.PIPOff", "pip.PIPOff"},
       {"pip pipcam", "pipOff", "pipOff"}},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.lines);
    if (c.setup) c.setup(r);
    for (const std::string& call : c.calls) {
      const size_t dot = call.find('.');
      rvtest::TestTable::call(r.at(call.substr(0, dot).c_str()), call.substr(dot + 1).c_str());
    }
    EXPECT_EQ(r.take(), c.log);
    EXPECT_FALSE(r.t.pipOn);
  }
}

TEST(SpecialCameras, AFixedRequestWhileAReturnToSingleBallIsPending) {
  Rig r;
  r.cm->SetCameraMode(1);
  r.cm->RequestMode(0);
  // The running timer is the premise: without it, the later check that it has stopped would prove
  // nothing.
  ASSERT_TRUE(r.cm->GetChangeTimer()->IsRunning());
  rvtest::TestTable::call(r.at("sfc"), "activate");
  EXPECT_EQ(r.take(), (Strings{"sfc.activated", "cm.disabled", "fixed fixed 0"}));
  // The request carries out the pending return at once, so the mode is already 0 and the timer no
  // longer runs.
  EXPECT_EQ(*r.cm->GetCameraMode(), 0);
  EXPECT_EQ(r.cm->GetPendingMode(), 0);
  EXPECT_FALSE(r.cm->GetChangeTimer()->IsRunning());
  EXPECT_EQ(*r.cm->GetActiveCamera(), static_cast<CameraInterface*>(r.at("sfc")));
}

TEST(SpecialCameras, ThePlatformDefaultIsSettledAtInitialize) {
  struct Row {
    s32 platform, version, mode;
  };
  const Row rows[] = {{1, 1, kCameraDisableTrue},  {2, 1, kCameraDisableTrue},  {10, 1, kCameraDisableTrue},
                      {6, 1, kCameraDisableTrue},  {6, 3, kCameraDisableFalse}, {3, 3, kCameraDisableFalse},
                      {4, 1, kCameraDisableFalse}, {5, 1, kCameraDisableFalse}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.platform) + "/" + std::to_string(row.version));
    EXPECT_EQ(SimpleFixedCameraInterface::PlatformDisableMode(row.platform, row.version), row.mode);
  }
  Rig phone("sfc.disableChange = \"tobrikPinball_platformDefault\"\n");
  EXPECT_EQ(*static_cast<CameraInterface*>(phone.at("sfc"))->GetdisableChange(), kCameraDisableFalse);
  // The platform is set through before(), since the default is replaced during initialization and
  // a later change would come too late.
  Rig other("sfc.disableChange = \"tobrikPinball_platformDefault\"\n", true, [](rvtest::CameraTable& t) {
    t.platform = 6;
    t.tableVersion = 1;
  });
  EXPECT_EQ(*static_cast<CameraInterface*>(other.at("sfc"))->GetdisableChange(), kCameraDisableTrue);
  // Set ones stay.
  Rig set("sfc.disableChange = \"True\"\n", true, [](rvtest::CameraTable& t) { t.platform = 4; });
  // Platform 4 would give False for a platform default, so the True seen here is the one from the
  // skeleton.
  EXPECT_EQ(*static_cast<CameraInterface*>(set.at("sfc"))->GetdisableChange(), kCameraDisableTrue);
}

TEST(SpecialCameras, ThePictureInPictureSettingAnswersInOrder) {
  const char* named[] = {"cfg.pip_Off", "cfg.pip_GuideOnly", "cfg.pip_GuideAndFx", "cfg.pip_Permanent"};
  for (s32 setting = 0; setting < 4; ++setting) {
    Rig r;
    // Set after initialization, so getConf has to read the setting when it is called. For 2 it
    // sends pipMode(2) first and then pip_GuideAndFx.
    r.t.pipMode = setting;
    rvtest::TestTable::call(r.at("cfg"), "getConf");
    EXPECT_EQ(r.take(), (Strings{"cfg.pipMode(" + std::to_string(setting) + ")", named[setting]}));
  }
}

TEST(SpecialCameras, ALoadedGameShowsTheManagersCameraAgain) {
  Rig r("bci.Camera = \"ball\"\n");
  const std::string saved = r.t.saveEngine();
  ASSERT_TRUE(r.t.loadEngine(saved));
  const Strings log = r.take();
  // Loading may log other things too, so the test asks only that the manager's line is among them.
  EXPECT_NE(std::find(log.begin(), log.end(), kSingle), log.end());
}

TEST(SpecialCameras, RequestsWithoutACameraManagerDoNothing) {
  Rig r("bci.Camera = \"ball\"\n", false);
  for (const char* call : {"bci", "sfc"}) rvtest::TestTable::call(r.at(call), "activate");
  rvtest::TestTable::call(r.at("sfc"), "restore");
  // Neither a table call nor a signal of sfc may appear, so the request is not even answered with
  // notAllowed.
  EXPECT_TRUE(r.take().empty());
}

}  // namespace
