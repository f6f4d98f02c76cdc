// The stick object (changed axes only, in its order) and the control-method
// object (one signal per answer of the host).
#include "TableRig.h"

#include "Runtime/StickObjects.h"
#include "Runtime/VTController.h"

#include "Engine/VTInterface.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

TEST(StickInterface, ReportsChangedAxesOnly) {
  TableRig rig(Singletons() + Obj("DEBUG_Stick_Interface", "st") + "st.processEnabled = True\n");
  ASSERT_FALSE(rig.table->LoadFailed());
  Controller::Node node;
  rig.table->GetVTController().SetInputRecord(&node);
  auto* st = rig.object<DEBUG_Stick_Interface>("st");
  ASSERT_NE(st, nullptr);
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
  recorder->Watch(st, "st");
  auto frame = [&] {
    rig.frame();
    return recorder->Take();
  };
  // At rest: nothing.
  EXPECT_EQ(frame(), Log{});
  EXPECT_EQ(frame(), Log{});
  // Only the left stick horizontally: only its signal, per change.
  node.m_sticks[0] = 0.5f;
  EXPECT_EQ(frame(), (Log{"st.leftThumbStickX(0.500)"}));
  EXPECT_EQ(frame(), Log{});
  node.m_sticks[0] = -0.25f;
  EXPECT_EQ(frame(), (Log{"st.leftThumbStickX(-0.250)"}));
  // Several axes: right x, right y, left x, left y.
  node.m_sticks[0] = 0.0f;
  node.m_sticks[1] = 0.1f;
  node.m_sticks[2] = 0.2f;
  node.m_sticks[3] = 0.3f;
  EXPECT_EQ(frame(), (Log{"st.rightThumbStickX(0.200)", "st.rightThumbStickY(0.300)", "st.leftThumbStickX(0.000)",
                          "st.leftThumbStickY(0.100)"}));
  // Off and on keeps the last values; a reset reports every non-zero axis.
  st->OndisableProcess();
  EXPECT_EQ(frame(), Log{});
  st->OnenableProcess();
  EXPECT_EQ(frame(), Log{});
  st->Reset();
  EXPECT_EQ(frame(), (Log{"st.rightThumbStickX(0.200)", "st.rightThumbStickY(0.300)", "st.leftThumbStickY(0.100)"}));
  rig.table->GetVTController().SetInputRecord(nullptr);
}

struct MethodHost final : VTInterface {
  s32 GetControlMethod() override { return method; }
  s32 method = 0;
};

TEST(ControlMethodObject, AnswersWithOneSignalEveryTime) {
  TableRig rig(Singletons() + Obj("ControlMethod", "cm"));
  ASSERT_FALSE(rig.table->LoadFailed());
  auto* cm = rig.object<ControlMethod>("cm");
  ASSERT_NE(cm, nullptr);
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
  recorder->Watch(cm, "cm");
  MethodHost host;
  VTInterface* previous = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
  const struct {
    s32 method;
    const char* signal;
  } cases[] = {{0, "cm.Thumbstic_FreeViewControlMethod"},
               {1, "cm.Gyro_FreeViewControlMethod"},
               {2, "cm.Other_FreeViewControlMethod"},
               {7, "cm.Other_FreeViewControlMethod"}};
  for (const auto& c : cases) {
    host.method = c.method;
    cm->OngetFreeViewControlMethod();
    cm->OngetFreeViewControlMethod();
    EXPECT_EQ(recorder->Take(), (Log{c.signal, c.signal})) << c.method;
  }
  VTInterface::m_Instance = previous;
}

}  // namespace
