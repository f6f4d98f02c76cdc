#pragma once
// Doubles of the camera manager's neighbours (Camera/):
// - CameraTable: a game-flow table double (GameTable) that is also the
//   camera manager's table side (CameraTableServices): the host's camera
//   modes and picture-in-picture switch are logged ("fixed <node> <0|1>",
//   "single <ball> <centre> <bottom limit> <top limit> <bottom camera>
//   <top camera> <0|1>", "pipOff"), the view button, the operator-menu
//   mode, the balls in game and the watchdog's legal-sensor balls are set
//   by the test, and the table keeps a permanent storage. Its display
//   object ("DotMatrix") is made before the skeleton is read and bound to
//   the table's device. frameAt runs one table frame with the engine time
//   set: the manager's Process (unless in side-by-side play), its
//   ProcessBallMoving, then the timers.
// - "CameraRequestProbe": a camera request (CameraInterface) that logs its
//   activations ("<name>.Activate(<0|1>)").
// - "CameraDMIProbe": a display interface that logs "<name>.process" and
//   "<name>.display(<dot>)", the dot being the present buffer's first dot
//   as Display finds it, and then sets that dot to 3.
#include "Camera/CameraManager.h"
#include "Camera/VTCamera.h"

#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotMatrix.h"
#include "Engine/PermanentStorage.h"
#include "Engine/VTRegistration.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include "rv/LoadRepository.h"
#include "rv/PureString.h"

#include <map>
#include <string>
#include <vector>

namespace rvtest {

class CameraTable : public GameTable, public rvtest::CameraTableDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  CameraTable();

  // Reads the skeleton of those classes and lines (makeSkeleton), with the
  // display object made first; false when it is refused.
  bool build(const std::vector<std::string>& classes, const std::string& lines);
  // The skeleton's camera manager (its first "CameraManager").
  CameraManager* manager();
  // One frame at engine time t; answers what Process answered (true in
  // side-by-side play, where it is not run).
  bool frameAt(f32 t);

  void SetFixedCameraMode(const Rv::PureString& camera, bool immediately) override;
  void SetSingleBallCameraMode(s32 ball, const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                               const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                               const Rv::PureString& topCamera, bool immediately) override;
  void SetPipOff() override {
    pipOn = false;
    note("pipOff");
  }
  bool IsViewButtonHeld() override { return viewButton; }
  bool IsOperatorMenuMode() override { return operatorMenu; }
  s32 GetBallsInGame() override { return ballsInGame; }
  u32 GetLegalSensorBalls() override { return legalBalls; }
  PermanentStorage* GetCameraStorage() override { return &storage; }

  // --- Ball tracking, the device-tilt camera and picture-in-picture: the
  // host's attachment list (at most 16, as the host keeps it; logged
  // "attach <ball> <node> <mode> <smoothing>", "detach <ball> <node>",
  // "detachAll <node>"), the model's nodes with their local transforms
  // (setting one is logged "matrix <node>"), and the logged calls
  // "sixaxis <five nodes>", "pip <node>" (pipOn set) and "pipOff" (cleared).
  struct Attachment {
    s32 ball;
    std::string node;
    s32 mode;
    f32 smoothing;
  };
  void AttachToBall(s32 ball, const Rv::PureString& node, s32 mode, f32 smoothing) override;
  void DetachFromBall(s32 ball, const Rv::PureString& node) override;
  void DetachFromAllBall(const Rv::PureString& node) override;
  bool GetNodeLocalMatrix(const Rv::PureString& node, Rv::Matrix_float& local) override;
  void SetNodeLocalMatrix(const Rv::PureString& node, const Rv::Matrix_float& local) override;
  void SetSixaxisCameraMode(const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                            const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                            const Rv::PureString& topCamera) override;
  void SetPipCamera(const Rv::PureString& camera) override;
  s32 GetPipMode() override { return pipMode; }
  s32 GetPlatform() override { return platform; }
  s32 GetTableVersion() override { return tableVersion; }
  // The attachments as "<ball> <node> <mode>", in the host's order.
  std::vector<std::string> attachmentList() const;

  std::vector<Attachment> attachments;
  std::map<std::string, Rv::Matrix_float> nodes;
  bool pipOn = false;
  s32 pipMode = 0;
  s32 platform = 4;
  s32 tableVersion = 1;

  // The host calls (and whatever the test points here); nothing is logged
  // while record is false.
  std::vector<std::string> views;
  bool record = true;
  bool viewButton = false;
  bool operatorMenu = false;
  s32 ballsInGame = 0;
  u32 legalBalls = 0;
  PermanentStorage storage;
  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};

 private:
  void note(const std::string& entry) {
    if (record) views.push_back(entry);
  }
};

class CameraRequestProbe : public CameraInterface {
  VT_TARGET(CameraRequestProbe, CameraInterface)
  void Activate(bool immediately) override;
  std::vector<std::string>* log = nullptr;
};

class CameraDMIProbe : public DMInterfaceBase {
  VT_TARGET(CameraDMIProbe, DMInterfaceBase)
  void ProcessDMI() override;
  bool Display(DotMatrix* display) override;
  std::vector<std::string>* log = nullptr;
};

}  // namespace rvtest
