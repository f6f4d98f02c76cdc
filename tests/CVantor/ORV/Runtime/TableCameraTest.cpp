// The table engine as the camera manager's table side: the real camera
// manager in the table's frame, the view button from the controller's
// input record, and the player's camera choice through the table's
// permanent storage.
#include "TableRig.h"

#include "Camera/CameraManager.h"
#include "Runtime/VTTable.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/BallManager.h"
#include "BallManager/CameraServices.h"
#include "Engine/PermanentStorage.h"
#include "Runtime/CameraTableServices.h"

#include "Game/Controller.h"
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Table::TableCamera;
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

// A playfield with the manager's fixed camera and the five nodes of a
// ball-following camera.
const char* kCameraPlayfield = R"(node root {
  node Camera_01 {
    camera perspective 0.9 1.7777778 0.1 50
    translate 0 1 2
  }
  node centre {
  }
  node low {
    translate -0.2 0 0
  }
  node high {
    translate -0.1 0 1
  }
  node c1 {
    camera perspective 0.9 1.7777778 0.1 50
    translate 0 1 -1
  }
  node c2 {
    camera perspective 0.6 1.7777778 0.1 50
    translate 0 3 1
  }
}
)";

TEST(TableCamera, TheManagersChoiceReachesTheHostsCamera) {
  TableRig rig(CameraTable() +
                   "c0.centerDummy = \"centre\"\nc0.bottomLimitDummy = \"low\"\nc0.topLimitDummy = \"high\"\n"
                   "c0.bottomCamera = \"c1\"\nc0.topCamera = \"c2\"\n",
               0, false);
  ASSERT_TRUE(rig.loadPlayfield(kCameraPlayfield));
  Table::PlayTable& host = *rig.table->GetHost();
  host.setPipMode(1);
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  CameraManager* cm = rig.object<CameraManager>("cm");
  ASSERT_NE(cm, nullptr);

  // The reset shows the chosen camera 0 following ball 0 and switches the
  // picture-in-picture view off.
  EXPECT_EQ(host.camera().mode(), TableCamera::kSingleBall);
  EXPECT_EQ(host.camera().trackedBall(), 0);
  EXPECT_TRUE(host.camera().initialized());
  EXPECT_EQ(host.pipMode(), 0);

  // Multiball: the manager's fixed camera.
  cm->OnforceSetMulticam();
  EXPECT_EQ(host.camera().mode(), TableCamera::kFixed);
  EXPECT_EQ(host.camera().fixedNodes().portrait.node, host.playfield().findSpaceByName(Rv::PureString("Camera_01")));
  ASSERT_NE(host.camera().fixedNodes().portrait.node, nullptr);

  // The device-tilt camera over the same nodes.
  CameraTableServices::Of(rig.table.get())
      ->SetSixaxisCameraMode(Rv::PureString("centre"), Rv::PureString("low"), Rv::PureString("high"),
                             Rv::PureString("c1"), Rv::PureString("c2"));
  EXPECT_EQ(host.camera().mode(), TableCamera::kSixaxis);

  host.setPipMode(1);
  rig.table->Reset();
  EXPECT_EQ(host.camera().mode(), TableCamera::kSingleBall);
  EXPECT_EQ(host.pipMode(), 0);
}

}  // namespace
