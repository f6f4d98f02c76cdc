#pragma once
// A table engine built from a small text skeleton for the table runtime's
// tests: the skeleton lies in an in-memory file system (the global one
// while the rig lives) under the description's data path, and holds the
// table's required singletons as recording subclasses of their classes
// (their calls go to one shared log, as do the probes of the processing
// queues and the ball manager's and delayed call's signals). The display
// object is the real one, bound to the rig's dot-matrix device.
#include "Camera/CameraManager.h"
#include "OperatorMenu/SettingsHandler.h"
#include "BallManager/StickBarrier.h"
#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"

#include "DotMatrix/DMInterfaceBase.h"
#include "OperatorMenu/OperatorMenu.h"
#include "DotMatrix/DotMatrix.h"
#include "Engine/VTProcessableTarget.h"
#include "Sensors/Nudge.h"
#include "Sound/Sample.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "support/TableHostDoubles.h"

#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/Loadable.h"
#include "rv/SimpleMemoryFileSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace tabletest {

// The log every recording object of the rig writes to (null: none).
std::vector<std::string>*& Log();
void Note(const std::string& entry);

// "QueueProbe0" .. "QueueProbe8": each logs "q<N>" when its queue runs it.
class QueueStepProbe : public VTProcessableTarget {
  VT_TARGET(QueueStepProbe, VTProcessableTarget)
  void Process(f32) override;
  void Reset() override;
};

#define TABLETEST_QUEUE_PROBE(N)                        \
  class QueueProbe##N : public QueueStepProbe {          \
    VT_TARGET(QueueProbe##N, QueueStepProbe)             \
  };
TABLETEST_QUEUE_PROBE(0)
TABLETEST_QUEUE_PROBE(1)
TABLETEST_QUEUE_PROBE(2)
TABLETEST_QUEUE_PROBE(3)
TABLETEST_QUEUE_PROBE(4)
TABLETEST_QUEUE_PROBE(5)
TABLETEST_QUEUE_PROBE(6)
TABLETEST_QUEUE_PROBE(7)
TABLETEST_QUEUE_PROBE(8)
#undef TABLETEST_QUEUE_PROBE

// The recording singletons.
class RecCameraManager : public CameraManager {
  VT_TARGET(RecCameraManager, CameraManager)
  bool Process() override;
  void ProcessBallMoving() override { Note("camera.balls"); }
  bool answer = true;
};

class RecOperatorMenu : public OperatorMenu {
  VT_TARGET(RecOperatorMenu, OperatorMenu)
  bool IsOpen() override { return open; }
  void Process() override { Note("menu"); }
  void Close() override { open = false; }
  bool IsFactorySettings() override { return factory; }
  void Activate() override {
    Note("menu.activate");
    open = true;
  }
  bool open = false;
  bool factory = true;
};

class RecSettingsHandler : public SettingsHandler {
  VT_TARGET(RecSettingsHandler, SettingsHandler)
  void ApplyAllSettings() override { Note("settings.apply"); }
};

class RecStickBarrier : public StickBarrier {
  VT_TARGET(RecStickBarrier, StickBarrier)
  void Process() override { Note("stick"); }
  void ResetRunningValue() override { Note("stick.reset"); }
};

class RecNudgeManager : public NudgeManager {
  VT_TARGET(RecNudgeManager, NudgeManager)
  void Nudge() override { Note("nudge"); }
  void Process() override { Note("nudge.process"); }
};

// "RigDisplayProbe": a display interface, listed at every reset (after the
// display's own reset, which empties the list), that logs "display" when
// the display's frame advances it.
class RigDisplayProbe : public DMInterfaceBase {
  VT_TARGET(RigDisplayProbe, DMInterfaceBase)
  RigDisplayProbe() { m_resetPriority = 200; }
  void Reset() override;
  void ProcessDMI() override { Note("display"); }
};

// "RigSampleProbe": a sound that logs "<name>.play" when it is played.
class RigSampleProbe : public SampleBase {
  VT_TARGET(RigSampleProbe, SampleBase)
  void AddToLoadRepository() override {}
  SfxInstance Play() override;
};

// A host interface that records the table's game events.
class RecordingInterface : public ORVInterface {
 public:
  void OnPaused() override { Note("OnPaused"); }
  void OnResumed() override { Note("OnResumed"); }
  void OnGameStart(int, ORVGameMode mode, int, int, int players, const Rv::PureString&, bool) override {
    Note("OnGameStart(" + std::to_string(int(mode)) + "," + std::to_string(players) + ")");
  }
  void OnGameEnd(int, ORVGameMode mode, int, int, bool, long long, float, float) override {
    Note("OnGameEnd(" + std::to_string(int(mode)) + ")");
  }
  void OnGameRestart() override { Note("OnGameRestart"); }
};

// The classes of the rig's skeletons, in type-table order.
const std::vector<std::string>& RigClasses();
// The required singletons ("stick", "bm", "camera", "nudge", "menu",
// "settings", "score", "physics"), without the ones named in leaveOut.
std::string Singletons(const std::vector<std::string>& leaveOut = {});
// An object line of a rig class.
std::string Obj(const std::string& cls, const std::string& id);

struct TableRig {
  // The skeleton (the singletons and lines) as the platform path's text
  // skeleton; mode the multiplayer mode.
  explicit TableRig(const std::string& lines = Singletons(), ORVMultiplayerMode mode = 0, bool initialize = true);
  ~TableRig();

  template <class T>
  T* object(const char* name) {
    return dynamic_cast<T*>(table->FindObjectByID(Rv::PureString(name)));
  }
  DotMatrix* display() { return object<DotMatrix>("DotMatrix"); }
  // One frame of dt: PreProcess, the host's step, PostProcess.
  void frame(f32 dt = 1.0f / 60.0f) { table->Process(dt); }
  // A frame whose host step reports stepped as given.
  void frameStepped(bool stepped, f32 dt = 1.0f / 60.0f) {
    table->PreProcess(dt);
    table->PostProcess(dt, stepped);
  }
  std::vector<std::string> take();
  // Reads a model text (tools/lib/ModelWriter.h) as the host's playfield,
  // before the table initializes; false when it is refused.
  bool loadPlayfield(const std::string& modelText);
  // A ball model of that name (for the skeleton's balls' "Geometry").
  bool loadBallModel(const std::string& name);
  // Adds the table's resources and initializes it.
  void initialize();

  static bool loadModel(Rv::Loadable& model, const std::string& modelText);

  std::vector<std::string> log;
  std::string skeleton;
  Rv::SimpleMemoryFileSystem files;
  Rv::LoadRepository loads;
  Rv::FileSystem* previousFiles = nullptr;
  VTInterface* previousInterface = nullptr;
  // The display's device (given to the table before its load pass).
  Rv::LoadRepository dmdLoads;
  DotMatrixDevice device{dmdLoads};
  RecordingInterface host;
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  std::unique_ptr<VTTable> table;
};

}  // namespace tabletest
