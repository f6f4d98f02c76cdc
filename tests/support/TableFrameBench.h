#pragma once
// The generated table of the table-frame benchmark and of the table
// runtime's allocation test: a table engine (VTTable) whose skeleton holds
// the required singletons and `probes` load objects spread evenly over the
// queues the frame runs (0, 2, 3, 4, 5, 6, 7; each adds its frame time to a
// sum), on the physics reference scene (support/ReferenceScene.h: the floor
// and walls as the playfield's collision mesh, four balls of ball.rvm).
//
// The header registers the engine classes "FrameLoad0" .. "FrameLoad7" and
// "FrameLoadSensor": include it in one source file of a program only.
#include "Runtime/VTTable.h"

#include "Engine/VTProcessableTarget.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSensor.h"
#include "Sensors/Sensor.h"
#include "Table/PlayTable.h"

#include "support/MaterialDoubles.h"
#include "support/ReferenceScene.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/LoadRepository.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TypeInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace tableframe {

class FrameLoad : public VTProcessableTarget {
  VT_TARGET(FrameLoad, VTProcessableTarget)
  void Process(f32 dt) override { m_sum += dt; }
  f32 m_sum = 0.0f;
};

#define TABLEFRAME_LOAD(N)                   \
  class FrameLoad##N : public FrameLoad {     \
    VT_TARGET(FrameLoad##N, FrameLoad)        \
  };                                          \
  VT_REGISTER(FrameLoad##N, "FrameLoad" #N) { r.Queue(VTProcessableType(N)); }

VT_REGISTER(FrameLoad, "FrameLoad") {
  VT_PROP_DEFAULT(processEnabled, kVTSaved, true);
  VT_PROP_DEFAULT(originalProcessEnabled, kVTSavedState, true);
  r.Abstract();
}
TABLEFRAME_LOAD(0)
TABLEFRAME_LOAD(2)
TABLEFRAME_LOAD(3)
TABLEFRAME_LOAD(4)
TABLEFRAME_LOAD(5)
TABLEFRAME_LOAD(6)
TABLEFRAME_LOAD(7)
#undef TABLEFRAME_LOAD

// A sensor with a physics part of its own and no node (the launcher's
// ball house).
class FrameLoadSensor : public VTSensor {
  VT_TARGET(FrameLoadSensor, VTSensor)
  // The sensor owns its physics part (never bound: no node).
  FrameLoadSensor() { SetPhysicsSensor(new Physics::Sensor); }
};
VT_REGISTER(FrameLoadSensor, "FrameLoadSensor") {}

// The queues the frame runs, in the frame's order.
inline constexpr s32 kFrameQueues[] = {5, 7, 6, 4, 0, 2, 3};

inline const std::vector<std::string>& Classes() {
  static const std::vector<std::string> classes = {
      "StickBarrier", "BallManager", "CameraManager", "NudgeManager", "OperatorMenu", "SettingsHandler",
      "ScoreBoard", "TablePyhicsDescriptor", "FrameLoadSensor", "BallSaver", "PlungerLauncher", "FrameLoad0",
      "FrameLoad2", "FrameLoad3", "FrameLoad4", "FrameLoad5", "FrameLoad6", "FrameLoad7",
      // The lamps of a table with lamps (Bench's lamps).
      "Light"};
  return classes;
}

inline std::string Skeleton(int probes, int lamps = 0) {
  std::string text = "setupTypeTable([\n";
  for (const std::string& c : Classes()) text += "    \"" + c + "\",\n";
  text += "])\nbd = Frame\n";
  auto obj = [&](int type, const std::string& id) { text += id + " = obj(" + std::to_string(type) + ", \"" + id + "\")\n"; };
  const char* singletons[] = {"stick", "bm", "camera", "nudge", "menu", "settings", "score", "physics",
                              "house", "saver", "launcher"};
  for (int i = 0; i < 11; ++i) obj(i, singletons[i]);
  text += "launcher.ballHouse = house\n";
  for (int i = 0; i < probes; ++i) obj(11 + i % 7, "load" + std::to_string(i));
  // Lamp i lights the playfield node "lamp<i>".
  for (int i = 0; i < lamps; ++i) {
    const std::string id = "lamp" + std::to_string(i);
    obj(18, id);
    text += id + ".geometry = \"" + id + "\"\n";
  }
  return text;
}

struct Bench {
  // Builds and initializes the table (with that many lamps over as many
  // playfield nodes); error is empty when it worked.
  explicit Bench(int probes, std::string& error, int lamps = 0) {
    rvtest::registerTestMaterial();
    Rv::TypeInfo::update();
    previousFiles = Rv::fileSystem;
    Rv::fileSystem = &files;
    info.basePath.set(Rv::PureString("bench/"));
    skeleton = Skeleton(probes, lamps);
    files.addFile(Rv::PureString("bench/game/VT/skeleton_00.py"), skeleton.data(), s32(skeleton.size()));
    table = std::make_unique<VTTable>(&info, 0, 1, &env);
    Table::PlayTable& host = *table->GetHost();

    std::vector<u8> mesh;
    if (!referencescene::collisionMesh(mesh, error)) return;
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl m\nf 1 2 3\n";
    std::vector<u8> bytes;
    std::string nodes = "material m raw 0x5FF0 data 00000000\nnode root {\n  node floor {\n    mesh f.obj\n  }\n";
    for (int i = 0; i < lamps; ++i) nodes += "  node lamp" + std::to_string(i) + " {\n  }\n";
    nodes += "}\n";
    if (!referencescene::modelFile(nodes, obj, &mesh, bytes, error) ||
        !referencescene::loadModel(host.playfield(), bytes, error)) {
      return;
    }
    Rv::LoadRepository loads;
    bytes.clear();
    if (!referencescene::modelFile("node ball {\n  node shadow {\n  }\n}\n", obj, nullptr, bytes, error) ||
        !referencescene::loadModel(host.addModelRepository(loads, "ball.rvm")[0], bytes, error)) {
      return;
    }
    referencescene::setFloorMaterial(host.scene());
    for (int n = 0; n < referencescene::kBalls; ++n) {
      referencescene::setUpBall(balls[n]);
      host.add(Rv::PureString("ball.rvm"), balls[n]);
      referencescene::startBall(balls[n], n);
    }
    table->AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
    table->Initialize();
    host.scene().setGravity(referencescene::gravity());
    if (table->LoadFailed()) error.assign(table->LoadFailure().data(), size_t(table->LoadFailure().length()));
  }
  ~Bench() {
    if (table) table->Shutdown();
    table.reset();
    Rv::fileSystem = previousFiles;
  }

  // One frame as the table flow runs it.
  void frame(f32 dt) { table->Process(dt); }

  int ballsInside() const {
    int inside = 0;
    for (const Physics::Ball& ball : balls) inside += referencescene::inside(ball.m_position);
    return inside;
  }

  Rv::SimpleMemoryFileSystem files;
  Rv::FileSystem* previousFiles = nullptr;
  Table::TableEnvironment env;
  TableInfo info;
  std::string skeleton;
  Physics::Ball balls[referencescene::kBalls];
  std::unique_ptr<VTTable> table;
};

}  // namespace tableframe
