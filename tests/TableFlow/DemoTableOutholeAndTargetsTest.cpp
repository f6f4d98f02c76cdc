// The demo table's outhole burst and its targets' lamps. A drained ball
// throws the outhole's embers at the outhole, at every drain of the game
// and never before the first; they are gone within a second. Each target
// has its insert dark while it is still to be hit and lit once made,
// through the table's one lamp switcher; the third made target puts all
// three up again, dark. Each with the skeleton trap it depends on undone.
#include "DemoFixture.h"

#include "Ball/LampOnOffServices.h"
#include "BallManager/BallManager.h"
#include "Elements/Button.h"
#include "Game/Controller.h"
#include "Lamps/GlobalLampOnOffHandler.h"
#include "Lamps/VTLight.h"
#include "Physics/PhysicsBall.h"
#include "Table/Light.h"
#include "Table/PlayTable.h"

#include "rv/scene/EffectElement.h"
#include "rv/scene/ParticleEmitter.h"

#include <cmath>
#include <functional>
#include <string>

namespace flowtest {
namespace {

class DemoOutholeAndTargets : public DemoTableFixture {
 protected:
  // The loaded table, run frame by frame with the launch button held while
  // asked for.
  struct Run {
    TableFlow::GameFlowObject_Table* flow = nullptr;
    VTTable* table = nullptr;
    BallManager* balls = nullptr;
    Controller::Node input;
    Rv::Fp::ParticleEmitter* burst = nullptr;
    std::function<void()> eachFrame;
    // Held at rest in the plunger lane (a legal place for the stuck-ball
    // watchdog), out of play.
    bool parked = false;

    void frames(int n) {
      for (int i = 0; i < n; ++i) {
        table->GetVTController().SetInputRecord(&input);
        flow->process(1.0f / 60.0f);
        if (parked) throwBall(Rv::Point3_float(0.2275f, 0.0135f, 0.1f), Rv::Vector3_float());
        if (eachFrame) eachFrame();
      }
    }
    bool until(int n, const std::function<bool()>& done) {
      for (int i = 0; i < n && !done(); ++i) frames(1);
      return done();
    }
    // The waiting ball fired up the lane, and a second of play.
    void launch() {
      input.m_launchButton = 1;
      input.m_launchValue = 1.0f;
      input.m_launchSource = Controller::kLaunchDigital;
      frames(3);
      input = Controller::Node();
      frames(60);
    }
    Physics::Ball& ball() const { return *table->FindPhysicsBall(0); }
    void throwBall(const Rv::Point3_float& at, const Rv::Vector3_float& velocity) {
      ball().m_position = at;
      ball().m_velocity = velocity;
      ball().m_angularVelocity = Rv::Vector3_float();
    }
    u64 score() const { return table->GetScoreBoard()->GetScore(); }
  };

  Run play(const std::string& base = "./demo.rvp|") {
    Run g;
    g.flow = load(Rv::PureString(base.c_str()));
    if (!g.flow || !g.flow->loaded()) return Run();
    g.table = g.flow->table(0);
    g.balls = dynamic_cast<BallManager*>(&g.table->GetBallManager());
    Rv::Fp::Space* node = g.table->GetHost()->playfield().findSpaceByName(Rv::PureString("outhole_burst"));
    auto* element = dynamic_cast<Rv::Fp::EffectElement_ParticleEmitter*>(node);
    g.burst = element ? element->emitter() : nullptr;
    EXPECT_NE(g.burst, nullptr) << "the table model has no outhole emitter";
    EXPECT_TRUE(g.balls && g.table->FindPhysicsBall(0));
    if (!g.burst || !g.balls || !g.table->FindPhysicsBall(0)) return Run();
    return g;
  }
};

// The outhole node, where the embers start (they rise a little and fall).
constexpr float kOutholeX = -0.03f;
constexpr float kOutholeZ = 0.47f;

// Each of the game's three drains throws the outhole's embers there, the
// game's last too; nothing is thrown before the first, and each burst has
// died within a second (its embers live 0.6 s at most) and does not come
// back without a drain.
TEST_F(DemoOutholeAndTargets, EachDrainThrowsTheOutholesEmbersThereAndTheyAreGoneWithinASecond) {
  Run g = play();
  ASSERT_NE(g.flow, nullptr);
  Rv::Fp::ParticleEmitter& burst = *g.burst;
  // Where every live ember is, every frame: near the outhole.
  s32 strays = 0;
  g.eachFrame = [&] {
    for (s32 i = 0; i < burst.particleCount; ++i) {
      const Rv::Point3_float& p = burst.particles()[i].position;
      if (std::fabs(p.x - kOutholeX) > 0.15f || std::fabs(p.z - kOutholeZ) > 0.15f || p.y < -0.1f || p.y > 0.25f)
        ++strays;
    }
  };
  for (s32 served = 0; served < 3; ++served) {
    SCOPED_TRACE(served);
    g.frames(90);
    g.launch();
    EXPECT_EQ(burst.particleCount, 0) << "embers before the drain";
    const s32 left = *g.balls->GetBallsLeft();
    // Down the middle into the outhole.
    g.throwBall(Rv::Point3_float(kOutholeX, 0.0135f, 0.43f), Rv::Vector3_float(0.0f, 0.0f, 0.6f));
    ASSERT_TRUE(g.until(30, [&] { return burst.particleCount > 0; })) << "the drain threw nothing";
    s32 most = 0;
    const bool gone = g.until(60, [&] {
      most = std::max(most, burst.particleCount);
      return burst.particleCount == 0;
    });
    EXPECT_TRUE(gone) << burst.particleCount << " embers a second after the drain";
    EXPECT_GE(most, 20) << "a thin burst";
    EXPECT_LT(*g.balls->GetBallsLeft(), left) << "the ball did not drain";
    g.frames(60);
    EXPECT_EQ(burst.particleCount, 0) << "embers again without a drain";
  }
  EXPECT_FALSE(*g.balls->GetRun());
  EXPECT_EQ(strays, 0) << "embers away from the outhole";
}

// The burst's controller acts only while its game mode runs: a table whose
// outhole mode is never started, or is refused for sharing the targets'
// mode's priority, drains without embers.
TEST_F(DemoOutholeAndTargets, WithoutItsGameModeTheOutholeThrowsNothing) {
  struct Undo {
    const char* name;
    const char* from;
  };
  const Undo undos[] = {
      {"outhole mode never started", "playerSelected.connect(\"Signal3\", outholeMode, \"activate\")"},
      {"outhole mode at the targets' priority", "outholeMode.priority = 1"},
  };
  for (const Undo& undo : undos) {
    SCOPED_TRACE(undo.name);
    Run g = play(variant(undo.name, replace(undo.from, "")));
    ASSERT_NE(g.flow, nullptr);
    g.frames(90);
    g.launch();
    const s32 left = *g.balls->GetBallsLeft();
    g.throwBall(Rv::Point3_float(kOutholeX, 0.0135f, 0.43f), Rv::Vector3_float(0.0f, 0.0f, 0.6f));
    s32 most = 0;
    g.until(60, [&] {
      most = std::max(most, g.burst->particleCount);
      return false;
    });
    EXPECT_LT(*g.balls->GetBallsLeft(), left) << "the ball did not drain";
    EXPECT_EQ(most, 0);
    manager.removeCurrent();
  }
}

// The targets' lamps, as the players see them: over a second, steadily
// lit, steadily dark, or blinking (lit and dark in turn).
enum class Shown { Lit, Dark, Blinking, Other };

const char* ShownName(Shown s) {
  switch (s) {
    case Shown::Lit: return "lit";
    case Shown::Dark: return "dark";
    case Shown::Blinking: return "blinking";
    default: return "dimmed";
  }
}

TEST_F(DemoOutholeAndTargets, TheTargetsAreDarkUntilMadeLitWhenMadeAndAllDarkAgainWhenTheThreeAreMade) {
  Run g = play();
  ASSERT_NE(g.flow, nullptr);
  Table::Light1* lamps[3] = {};
  Button* buttons[3] = {};
  auto* handler = dynamic_cast<GlobalLampOnOffHandler*>(g.table->FindObjectByID(Rv::PureString("lamp switch")));
  ASSERT_NE(handler, nullptr);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    auto* light = dynamic_cast<VTLight*>(g.table->FindObjectByID(Rv::PureString(("target " + n + " lamp").c_str())));
    ASSERT_NE(light, nullptr) << n;
    lamps[i] = light->GetLamp();
    ASSERT_NE(lamps[i], nullptr) << "target " << n << "'s lamp names no node";
    EXPECT_GE(lamps[i]->parameterIndex(0), 0) << "target " << n << "'s insert has no lamp parameter";
    buttons[i] = dynamic_cast<Button*>(g.table->FindObjectByID(Rv::PureString(("target " + n + " button").c_str())));
    ASSERT_NE(buttons[i], nullptr) << n;
    // Its lamps go through the table's one switcher.
    EXPECT_EQ(buttons[i]->GetLampHandler(), static_cast<LampOnOffServices*>(handler)) << n;
  }
  // The three over the same second.
  const auto allShown = [&](Shown a, Shown b, Shown c) {
    const Shown want[3] = {a, b, c};
    s32 lit[3] = {}, dark[3] = {};
    for (int f = 0; f < 60; ++f) {
      g.frames(1);
      for (int i = 0; i < 3; ++i) {
        if (lamps[i]->currentPower() > 0.9f) ++lit[i];
        if (lamps[i]->currentPower() < 0.1f) ++dark[i];
      }
    }
    for (int i = 0; i < 3; ++i) {
      const Shown s = lit[i] == 60   ? Shown::Lit
                      : dark[i] == 60 ? Shown::Dark
                      : lit[i] >= 10 && dark[i] >= 10 ? Shown::Blinking
                                                        : Shown::Other;
      EXPECT_EQ(s, want[i]) << "target " << i + 1 << " is " << ShownName(s) << ", not " << ShownName(want[i]);
    }
  };
  g.frames(90);
  g.launch();
  g.parked = true;
  allShown(Shown::Dark, Shown::Dark, Shown::Dark);
  // A ball thrown up into a target's face from below makes it; it scores
  // its 500 as before.
  const float targetX[3] = {-0.15f, -0.04f, 0.07f};
  const auto hit = [&](int i) {
    const u64 before = g.score();
    g.parked = false;
    g.throwBall(Rv::Point3_float(targetX[i], 0.0135f, 0.0f), Rv::Vector3_float(0.0f, 0.0f, -1.0f));
    g.frames(20);
    EXPECT_GE(g.score() - before, 500u) << "target " << i + 1 << " did not score";
    g.parked = true;
  };
  hit(0);
  EXPECT_EQ(buttons[0]->GetState(), 1);
  allShown(Shown::Lit, Shown::Dark, Shown::Dark);
  // A made target hit again stays made and counts no further.
  hit(0);
  hit(1);
  allShown(Shown::Lit, Shown::Lit, Shown::Dark);
  hit(2);
  // The three made: all up again, dark.
  allShown(Shown::Dark, Shown::Dark, Shown::Dark);
  for (Button* b : buttons) EXPECT_EQ(b->GetState(), 0);
  // And a new round counts from none.
  hit(2);
  allShown(Shown::Dark, Shown::Dark, Shown::Lit);
}

}  // namespace
}  // namespace flowtest
