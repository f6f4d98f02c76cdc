// The table engine as the camera manager's table side: the real camera
// manager in the table's frame, the view button from the controller's
// input record, and the player's camera choice through the table's
// permanent storage.
#include "TableRig.h"

#include "Camera/CameraManager.h"
#include "Runtime/VTTable.h"

#include "Ball/TableServices.h"
#include "BallManager/BallManager.h"
#include "Engine/PermanentStorage.h"

#include "Game/Controller.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

namespace {

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

std::string CameraTable() {
  return Singletons({"camera"}) + Obj("CameraManager", "cm") + "cm.Actual = 0\n" + Obj("Camera", "c0") +
         Obj("Camera", "c2") + "c2.index = 2\n";
}

TEST(TableCamera, TheTableServesTheCameraManager) {
  TableRig rig(CameraTable());
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  VTTable& table = *rig.table;
  CameraTableServices* services = CameraTableServices::Of(&table);
  ASSERT_NE(services, nullptr);
  CameraManager* cm = rig.object<CameraManager>("cm");
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(static_cast<CameraServices*>(cm), table.GetCameraManager());
  EXPECT_EQ(services->GetCameraStorage(), &table.GetPermanentStorage());
  EXPECT_EQ(cm->GetStorageGroup(), table.GetPermanentStorage().GetSettings(Rv::PureString("camera")));
  EXPECT_EQ(services->GetBallsInGame(), rig.object<BallManager>("bm")->BallsInGame());
  EXPECT_EQ(services->GetLegalSensorBalls(), 0u);
  EXPECT_FALSE(services->IsOperatorMenuMode());
  // The menu and the display overlay both put the host in a mode other
  // than 0.
  table.SetOperatorMenuMode(1);
  EXPECT_TRUE(services->IsOperatorMenuMode());
  table.SetOperatorMenuMode(0);

  // The view button of the controller's record reaches the manager in the
  // table's frame.
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(table);
  recorder->Watch(cm, std::vector<std::string>{"ps3_specialViewPressed", "cameraJustPressed"});
  Controller::Node record;
  table.GetVTController().SetInputRecord(&record);
  record.m_viewButtonHeld = 1;
  EXPECT_TRUE(services->IsViewButtonHeld());
  for (int i = 0; i < 3; ++i) rig.frame();
  record.m_viewButtonHeld = 0;
  rig.frame();
  EXPECT_EQ(recorder->Take(), (std::vector<std::string>{"cm.ps3_specialViewPressed", "cm.cameraJustPressed"}));
  table.GetVTController().SetInputRecord(nullptr);
}

TEST(TableCamera, TheChoiceSurvivesTheTablesStorage) {
  RCOReference<DataBuffer> stored;
  {
    TableRig rig(CameraTable());
    ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
    rig.object<CameraManager>("cm")->Select(2);
    rig.table->CommitPermanent();
    stored = rig.table->PermanentBuffer();
    ASSERT_TRUE(stored && stored->IsFilled());
  }
  TableRig rig(CameraTable(), 0, false);
  rig.table->PermanentBuffer() = stored;
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  EXPECT_EQ(*rig.object<CameraManager>("cm")->GetActual(), 2);
}

}  // namespace
