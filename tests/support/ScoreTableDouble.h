#pragma once
// A table engine as the score board sees it (ScoreBoardTable): the frame's
// largest award and its node, the balls in play (a mask the test sets;
// each ball a physics ball of the host's scene at a position), the
// profile's pop-up thresholds (the profile defaults 1 and 1,000,000 until
// the test changes them) and a real table host (Table::PlayTable), whose
// model is a small generated one with named nodes and whose pop-up list
// records what was shown. Node lookups go through the factory interface.
#include "Runtime/TableFactoryInterface.h"
#include "Scoreboard/ScoreBoard.h"

#include "Table/PlayTable.h"

#include "support/MaterialDoubles.h"
#include "support/TableDoubles.h"
#include "support/TableHostDoubles.h"

#include "lib/ModelWriter.h"

#include "Engine/VTEngine.h"

#include "Physics/PhysicsBall.h"

#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class ScoreTable : public VTEngine, public TableFactoryInterface, public ScoreBoardTable {
 public:
  // The model text (modelpack form) of the host's playfield.
  explicit ScoreTable(const std::string& model = "node root {\n  node bumper {\n    translate 1 2 3\n  }\n}\n")
      : VTEngine(256) {
    Services().Set<ScoreBoardTable>(this);
    m_Table = &host;
    RvTools::ModelDescription description;
    std::string error;
    EXPECT_TRUE(RvTools::parseModelText(model, [](const std::string&, std::string&) { return false; }, description,
                                        error))
        << error;
    std::vector<u8> bytes;
    EXPECT_TRUE(RvTools::writeModel(description, bytes, error)) << error;
    registerTestMaterial();
    Rv::TypeInfo::update();
    Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
    EXPECT_TRUE(host.playfield().loadableLoad(Rv::PureString("table.rvm"), in, nullptr));
  }

  // Reads a text skeleton of these classes and runs the objects'
  // initialisation; false when it is refused.
  bool build(const std::vector<std::string>& classes, const std::string& lines) {
    const std::string skeleton = makeSkeleton(classes, lines);
    Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
    if (!ParseTxt(in, true)) return false;
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    return true;
  }

  // Ball n on the table at the position (its bit set in the mask).
  Physics::Ball& addBall(const Rv::Point3_float& position) {
    balls.push_back(std::make_unique<Physics::Ball>());
    Physics::Ball& ball = *balls.back();
    ball.m_position = position;
    host.scene().add(ball);
    ballsInTable |= ball.m_bit;
    return ball;
  }

  // --- ScoreBoardTable.
  u64& BestAward() override { return bestAward; }
  Rv::Fp::Space*& BestAwardNode() override { return bestNode; }
  u32 BallsInTable() override { return ballsInTable; }
  s32 MinPopupAward() override { return minPopup; }
  s32 LargePopupAward() override { return largePopup; }
  Table::Table* ScoreHost() override { return &host; }

  RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable host{&info, env};
  u64 bestAward = 0;
  Rv::Fp::Space* bestNode = nullptr;
  u32 ballsInTable = 0;
  s32 minPopup = 1;
  s32 largePopup = 1000000;
  std::vector<std::unique_ptr<Physics::Ball>> balls;
};

}  // namespace rvtest
