#pragma once
// The table services and host of the benchmarks' hand-built tables: no
// balls, time at its normal rate, a physics scene the table's objects are
// told about, and nothing else (no model repositories, no bodies taken, no
// splines, no arcade effects, no ball queue, no vibration). A benchmark's
// table derives from it beside its engine, names its nodes
// (GetSpaceByName) and engine version, and overrides what it measures;
// overriding one add() overload wants a `using NullTableHost::add;` beside
// it.
#include "Ball/BallManagerServices.h"
#include "Ball/ControllerServices.h"
#include "Ball/TableHostServices.h"
#include "Ball/TableServicesInterface.h"

#include "Physics/PhysicsScene.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

#include "support/TableServiceDefaults.h"

namespace rvtest {

class NullTableHost : public rvtest::TableServicesDefaults,
                      public TableHostServices,
                      public BallManagerServices,
                      public ControllerServices {
 public:
  // --- TableServices.
  Rv::DynamicArray<VTBall*>& GetBalls() override { return m_noBalls; }
  void RegisterBall(VTBall&) override {}
  u32& GetFreeBalls() override { return m_freeBalls; }
  BallManagerServices& GetBallManager() override { return *this; }
  ControllerServices& GetController() override { return *this; }
  TableHostServices& GetTable() override { return *this; }
  f32 GetTimeScale() override { return 1.0f; }

  // --- TableHostServices.
  Physics::Scene& scene() override { return m_scene; }
  void addModelRepository(const Rv::PureString&) override {}
  void add(const Rv::PureString&, Physics::Ball&) override {}
  bool add(const Rv::PureString&, Physics::RigidBody&) override { return false; }
  bool add(const Rv::PureString&, Physics::ResponsiveRigidBody&) override { return false; }
  bool add(const Rv::PureString&, Physics::Sensor&) override { return false; }
  bool add(const Rv::PureString&, Physics::WireSensor&) override { return false; }
  u32 arcadeFxFlags() override { return 0; }
  void attachBallToSpline(s32, const Rv::PureString&) override {}
  void detachBallFromSpline(s32) override {}

  // --- BallManagerServices, ControllerServices.
  void QueueBall(VTBall&) override {}
  void RegisterBalls() override {}
  void SetLeftVibration(f32, f32) override {}

 protected:
  Physics::Scene m_scene;

 private:
  Rv::DynamicArray<VTBall*> m_noBalls;
  u32 m_freeBalls = 0;
};

}  // namespace rvtest
