#pragma once
// The build's demo table (demo.rvp) loaded through a flow manager from the
// game's file system, as the game reads it: from the build folder, where
// the test runs; and its games played frame by frame with scripted input
// (DemoGame).
#include "FlowFixture.h"

#include "BallManager/BallManager.h"
#include "Elements/Arm.h"
#include "Engine/DataBufferIOHandler.h"
#include "Game/Controller.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Physics/PhysicsBall.h"
#include "Profile/UserProfile.h"
#include "Runtime/ORVInterface.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "rv/FileSystem_General.h"
#include "rv/FlowManager.h"
#include "rv/Rvp.h"
#include "rv/TypeInfo.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "support/Command.h"
#include "support/TestPaths.h"

namespace flowtest {

// The display's present buffer as text: one line of 128 dot values a row.
inline std::string dots(const DotMatrixDevice& device) {
  std::string s;
  for (int y = 0; y < DotMatrixDevice::kHeight; ++y) {
    for (int x = 0; x < DotMatrixDevice::kWidth; ++x) s += char('0' + device.presentBuffer[x + DotMatrixDevice::kWidth * y]);
    s += '\n';
  }
  return s;
}

// The text against the golden file tests/golden/<name> (RV_UPDATE_GOLDEN=1
// writes it instead).
inline void expectGoldenText(const std::string& name, const std::string& actual) {
  const std::string golden = std::string(RV_SOURCE_DIR) + "/tests/golden/" + name;
  if (std::getenv("RV_UPDATE_GOLDEN")) rvtest::writeFile(golden, actual);
  ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden " << name << "; RV_UPDATE_GOLDEN=1 writes it";
  EXPECT_EQ(actual, rvtest::readFile(golden)) << name;
}

// The host interface, noting the scores of the games that ended.
class RecordingHost final : public ORVInterface {
 public:
  void OnGameEnd(int, ORVGameMode, int, int, bool, long long score, float, float) override { ends.push_back(score); }
  std::vector<long long> ends;
};

class DemoTable : public ::testing::Test {
 protected:
  // A copy of the built table in the folder demo_variants/<name> of the
  // build folder, with the text skeleton alone (edited by edit) or, when
  // binary is set, the binary one alone (edited by editBinary): the base
  // path to load it from.
  static std::string variant(const std::string& name, const std::function<void(std::string&)>& edit,
                             const std::function<void(std::string&)>& editBinary = nullptr) {
    namespace fs = std::filesystem;
    const fs::path build(RV_BINARY_DIR);
    const fs::path folder = build / "demo_variants" / name;
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    fs::copy(build / "demo_build" / "table", folder, fs::copy_options::recursive);
    const fs::path text = folder / "game" / "VT" / "skeleton_00.py";
    const fs::path binary = folder / "game" / "VT" / "skeleton.bvt";
    const auto rewrite = [](const fs::path& path, const std::function<void(std::string&)>& change) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::string data = bytes.str();
      change(data);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    };
    if (editBinary) {
      fs::remove(text);
      rewrite(binary, editBinary);
    } else {
      fs::remove(binary);
      if (edit) rewrite(text, edit);
    }
    return "./demo_variants/" + name + "/";
  }

  // Skeleton edits: lines holding a text dropped, a text replaced.
  static std::function<void(std::string&)> dropLines(std::vector<std::string> needles) {
    return [needles](std::string& text) {
      std::istringstream in(text);
      std::string out;
      for (std::string line; std::getline(in, line);) {
        bool drop = false;
        for (const std::string& n : needles) drop = drop || line.find(n) != std::string::npos;
        if (!drop) out += line + "\n";
      }
      text = out;
    };
  }
  static std::function<void(std::string&)> replace(std::string from, std::string to) {
    return [from, to](std::string& text) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    };
  }

  void SetUp() override {
    previousFiles = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    // As many open files and archives as the game allows.
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(1024);
    if (Rv::rvpManager.size() < 16) Rv::rvpManager.setSize(16);
    previousInterface = VTInterface::m_Instance;
    VTInterface::m_Instance = &host;
    // Names from data may not be absolute: the table is read as the game
    // reads it, from the folder it runs in.
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    info.basePath.set(Rv::PureString("./demo.rvp|"));
    info.contextId = Game::kDemoTableContextId;
    Rv::TypeInfo::update();
    giveDefaultHighScores();
  }
  // The demo's local high scores as a new player's profile has them: the
  // table description's list (scores the scripted games stay below, so
  // their ends come without an initials entry).
  static void giveDefaultHighScores() {
    sTableNodeBase* node = userProfile.m_TablesSection.GetNode(Game::kDemoTableContextId);
    if (!node) return;
    node->ClearLocalHighScores();
    std::ifstream description(std::string(RV_BINARY_DIR) + "/demo_build/table/meta/table.cfg");
    for (std::string line; std::getline(description, line);) {
      const size_t colon = line.find(':');
      if (line.rfind("highScore=", 0) != 0 || colon == std::string::npos) continue;
      std::u16string name;
      for (size_t i = 10; i < colon; ++i) name += char16_t(line[i]);
      node->AddLocalHighScore(Rv::PureUcs2(reinterpret_cast<const u16*>(name.data()), s32(name.size())),
                              std::stoll(line.substr(colon + 1)));
    }
  }
  void TearDown() override {
    if (manager.current()) manager.removeCurrent();
    Rv::fileSystem->closeCached();
    Rv::fileSystem = previousFiles;
    VTInterface::m_Instance = previousInterface;
    std::filesystem::current_path(previousFolder);
  }

  // The change to the demo table, to its end; the flow object (owned by
  // the manager).
  TableFlow::GameFlowObject_Table* load() { return load(Rv::PureString("./demo.rvp|")); }
  TableFlow::GameFlowObject_Table* load(const Rv::PureString& base) {
    Attempt a = attempt(base);
    EXPECT_EQ(a.result, Rv::FlowManager::kChanged) << a.failure;
    if (a.flow && a.flow->table(0) && a.flow->table(0)->LoadFailed()) ADD_FAILURE() << a.failure;
    return a.result == Rv::FlowManager::kChanged ? a.flow : nullptr;
  }

  // A change to the table at base, whatever comes of it: the manager's
  // result, the flow object, and why it failed (the manager's failure or
  // the table's, which it reports in its first frame).
  struct Attempt {
    s32 result = Rv::FlowManager::kChanging;
    TableFlow::GameFlowObject_Table* flow = nullptr;
    std::string failure;
  };
  Attempt attempt(const Rv::PureString& base) {
    Attempt a;
    info.basePath.set(base);
    auto* flow = new TableFlow::GameFlowObject_Table(&flowParts());
    EXPECT_TRUE(flow->setMetaInfo(info, gameType, Rv::PureString("table.rvm"), Rv::PureString("score.rvm")));
    if (prepareFlow) prepareFlow(*flow);
    manager.loadRepository().addSearchPath(Rv::PureString(""));
    manager.change(*flow);
    a.result = rvtest::runChange(manager);
    const Rv::LoadFailure& failure = manager.loadFailure();
    if (a.result != Rv::FlowManager::kChanged) {
      a.failure = std::string(failure.name.data(), size_t(failure.name.length())) + ": " +
                  std::string(failure.reason.data(), size_t(failure.reason.length()));
      return a;
    }
    a.flow = flow;
    // A table that failed to load reports why in its first frame.
    if (!flow->loaded()) flow->process(0.0f);
    if (VTTable* table = flow->table(0); table && table->LoadFailed()) {
      a.failure = std::string(table->LoadFailure().data(), size_t(table->LoadFailure().length()));
    }
    return a;
  }

  // The parts the flow object is made with: the test's recording ones, or
  // the game's own (real music) in a test that overrides this.
  virtual TableFlow::TableFlowParts& flowParts() { return parts; }

  // The game type the table is started with, and what is done to its flow
  // object before the change (null: nothing).
  s32 gameType = 0;
  std::function<void(TableFlow::GameFlowObject_Table&)> prepareFlow;

  std::filesystem::path previousFolder;
  Rv::FileSystem* previousFiles = nullptr;
  VTInterface* previousInterface = nullptr;
  RecordingHost host;
  rvtest::ScopedGameServices services;
  TestParts parts;
  TableInfo info;
  Rv::FlowManager manager;
};

using DemoTableFixture = DemoTable;

// The input script's events applied to the record the table reads, as the
// game's controller fills it from the desktop keys: a flipper key holds its
// button at full pressure, the launch key the launch button, the nudge keys
// push x to -1 or +1 and y to -1.
class ScriptedInput {
 public:
  ScriptedInput() = default;
  explicit ScriptedInput(const Rv::DynamicArray<Game::InputEvent>& events) {
    for (const Game::InputEvent& e : events) m_events.push_back(e);
  }
  // Applies the events of the frame (before it runs).
  void apply(s64 frame) {
    for (const Game::InputEvent& e : m_events) {
      if (e.frame == frame && !e.touch && e.control != Game::Control::None) m_held[s32(e.control)] = e.down;
    }
    using Game::Control;
    node = Controller::Node();
    node.m_leftButton = held(Control::LeftFlipper);
    node.m_leftPressure = held(Control::LeftFlipper) ? 1.0f : 0.0f;
    node.m_rightButton = held(Control::RightFlipper);
    node.m_rightPressure = held(Control::RightFlipper) ? 1.0f : 0.0f;
    if (held(Control::Launch)) {
      node.m_launchButton = 1;
      node.m_launchValue = 1.0f;
      node.m_launchSource = Controller::kLaunchDigital;
    }
    if (held(Control::NudgeLeft)) node.m_nudgeX = -1.0f;
    if (held(Control::NudgeRight)) node.m_nudgeX = 1.0f;
    if (held(Control::NudgeUp)) node.m_nudgeY = -1.0f;
  }
  // The script without the events of a control.
  ScriptedInput without(Game::Control control) const {
    ScriptedInput copy;
    for (const Game::InputEvent& e : m_events) {
      if (e.control != control) copy.m_events.push_back(e);
    }
    return copy;
  }
  // The frame of the control's first press; -1 when it has none.
  s64 firstPress(Game::Control control) const {
    for (const Game::InputEvent& e : m_events) {
      if (e.control == control && e.down) return e.frame;
    }
    return -1;
  }
  // The frames of the control's releases, in the script's order.
  std::vector<s64> releases(Game::Control control) const {
    std::vector<s64> frames;
    for (const Game::InputEvent& e : m_events) {
      if (e.control == control && !e.down) frames.push_back(e.frame);
    }
    return frames;
  }
  // A press of the control at a frame, held for frames frames.
  void press(Game::Control control, s64 frame, s64 frames = 3) {
    Game::InputEvent down;
    down.frame = frame;
    down.control = control;
    down.down = true;
    Game::InputEvent up = down;
    up.frame = frame + frames;
    up.down = false;
    m_events.push_back(down);
    m_events.push_back(up);
  }

  Controller::Node node;

 private:
  u8 held(Game::Control c) const { return m_held[s32(c)] ? 1 : 0; }
  std::vector<Game::InputEvent> m_events;
  bool m_held[Game::kControlCount] = {};
};

// The demo table with its copies, scripted runs and saves.
class DemoGame : public DemoTable {
 protected:
  // A loaded table's frames run with the scripted input, counted from 0.
  struct Run {
    TableFlow::GameFlowObject_Table* flow = nullptr;
    VTTable* table = nullptr;
    BallManager* manager = nullptr;
    ScriptedInput input;
    s64 frame = 0;

    void frames(s64 n) {
      for (s64 i = 0; i < n; ++i) {
        input.apply(frame++);
        table->GetVTController().SetInputRecord(&input.node);
        flow->process(1.0f / 60.0f);
      }
    }
    // Frames until the condition holds, at most n; whether it held.
    bool until(s64 n, const std::function<bool()>& done) {
      for (s64 i = 0; i < n; ++i) {
        if (done()) return true;
        frames(1);
      }
      return done();
    }
    Physics::Ball& ball() const { return *table->FindPhysicsBall(0); }
    u64 score() const { return table->GetScoreBoard()->GetScore(); }
    VTArm* arm(const char* id) const { return dynamic_cast<VTArm*>(table->FindObjectByID(Rv::PureString(id))); }
    // How far the arm has turned up, 0 down to 1 up.
    f32 raised(const char* id) const {
      VTArm* a = arm(id);
      return a && a->GetBody() ? a->GetBody()->m_angle / a->GetBody()->m_maxAngle : -1.0f;
    }
    bool parked() const {
      return std::fabs(ball().m_position.x - 0.225f) < 0.01f && std::fabs(ball().m_position.z - 0.4865f) < 0.01f;
    }
  };
  Run play(const Rv::PureString& base = Rv::PureString("./demo.rvp|"), ScriptedInput input = ScriptedInput()) {
    Run g;
    g.flow = load(base);
    if (!g.flow) return g;
    EXPECT_TRUE(g.flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
    g.table = g.flow->table(0);
    g.manager = g.table ? dynamic_cast<BallManager*>(&g.table->GetBallManager()) : nullptr;
    g.input = std::move(input);
    EXPECT_TRUE(g.manager && g.table->FindPhysicsBall(0));
    if (!g.manager || !g.table->FindPhysicsBall(0)) g.flow = nullptr;
    return g;
  }
  // The engine's save (with its hash) as it stands.
  static std::vector<u8> save(VTTable& table) {
    std::vector<u8> bytes(1 << 22);
    DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
    EXPECT_TRUE(table.Save(out, true));
    bytes.resize(size_t(out.GetPosition()));
    return bytes;
  }
  // The scripted game's input.
  static ScriptedInput gameScript() {
    ::Game::InputScript script;
    const std::string path = std::string(RV_SOURCE_DIR) + "/tests/fixtures/demo/game_input.txt";
    EXPECT_TRUE(script.load(path.c_str())) << std::string(script.error().data(), size_t(script.error().length()));
    return ScriptedInput(script.events());
  }
};

}  // namespace flowtest
