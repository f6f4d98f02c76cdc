#include "ScenePhysics/ModelParticleEmitter.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/ParticleEmitter.h"
#include "support/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Physics::Ball;
using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Vector3_float;
using namespace Rv::Fp;

namespace {

// A spark emitter: 20 particles in a burst of 0.1 s, living 1 s,
// born at the emitter's origin and flying along its z axis.
void makeSparks(ParticleEmitter& e) {
  e.duration = 0.1f;
  e.flags = ParticleEmitter::kLooping;
  e.setMaxParticles(64);
  auto* shape = new ParticleEmitterShape_OmniZ();
  shape->angle0 = 0;
  shape->angle1 = 0;
  e.setShape(shape);
  auto constant = [&](int i, float v) {
    e.parameters[i].startValue = v;
    e.parameters[i].endValue = v;
  };
  constant(ParticleEmitter::kEmissionRate, 200);
  constant(ParticleEmitter::kLifeMin, 1);
  constant(ParticleEmitter::kLifeMax, 1);
  constant(ParticleEmitter::kSpeedMin, 1);
  constant(ParticleEmitter::kSpeedMax, 1);
  constant(ParticleEmitter::kSpeedOverLife, 0);
  e.seed = 5;
  e.reset();
}

TEST(ModelParticleEmitter, BurstsResetsAndRunning) {
  EffectElement_ParticleEmitter element;
  makeSparks(*element.emitter());
  ScenePhysics::ModelParticleEmitter adapter(element);
  EXPECT_TRUE(element.emitter()->isStopped());
  EXPECT_FALSE(adapter.isRunning());
  // The node's own steps emit nothing while the physics does not fire it.
  element.process(0.1f);
  EXPECT_FALSE(adapter.isRunning());

  Matrix_float frame;
  frame.loadTranslation({1, 2, 3});
  adapter.process(0.1f, frame);
  EXPECT_TRUE(element.emitter()->isStopped());
  EXPECT_TRUE(adapter.isRunning());
  EXPECT_EQ(element.emitter()->particleCount, 20);
  adapter.reset();
  EXPECT_FALSE(adapter.isRunning());
}

TEST(ModelParticleEmitter, ABallHittingAWallSparksAtTheContact) {
  rvtest::PhysicsWorld world({0, 0, 0});
  world.setMaterial(2, 0.5f, 0.0f, 0.0f);
  rvtest::MeshTriangles wall;  // the plane x = 0.1, facing -x
  const double a[3] = {0.1, -0.1, -0.1}, b[3] = {0.1, -0.1, 0.1}, c[3] = {0.1, 0.1, 0.1}, d[3] = {0.1, 0.1, -0.1};
  rvtest::addQuad(wall, a, b, c, d);
  ASSERT_TRUE(world.addBody(wall));
  Ball& ball = world.addBall({0.05f, 0, 0}, {2.0f, 0, 0});

  EffectElement_ParticleEmitter element;
  makeSparks(*element.emitter());
  // The contact fires the emitter for one sub-step: a high rate makes a
  // burst of it.
  element.emitter()->parameters[ParticleEmitter::kEmissionRate].startValue = 1e5f;
  element.emitter()->parameters[ParticleEmitter::kEmissionRate].endValue = 1e5f;
  ScenePhysics::ModelParticleEmitter sparks(element);
  ball.m_materialEmitters[2] = {&sparks, 1.0f};
  world.scene.step(0.05f);

  ParticleEmitter& e = *element.emitter();
  ASSERT_GT(e.particleCount, 0);
  EXPECT_TRUE(e.isStopped());
  // Born at the contact (x = 0.1), flying along the frame's z axis, which
  // is the impact direction +x.
  for (s32 i = 0; i < e.particleCount; ++i) {
    const Particle& p = e.particles()[i];
    EXPECT_NEAR(p.position.x, 0.1f, 1e-5f);
    EXPECT_NEAR(p.velocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-5f);
  }
  EXPECT_TRUE(sparks.isRunning());
}

}  // namespace
