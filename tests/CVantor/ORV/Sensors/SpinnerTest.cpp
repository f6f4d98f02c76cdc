// The spinner object: the tuning handed to its physics body, the tuning
// slots and the reset.
#include "SpinnerRig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

using spinnertest::SpinnerRig;

namespace {

// Follows the tuning from the spinner object's properties into the fields of its physics body.
// Values given as script lines or in the rig's callback are set before the geometry pass makes the
// body, and rig.body() shows what arrived; slots called later have to write both the property and
// the live body. The table reset works on the body alone, and the last test feeds in incomplete
// entries and spins the flap with them enabled.
const f32 kUnsetBoundary = std::bit_cast<f32>(0xFEFFFFFFu);  // -1.7014117e38

TEST(Spinner, TheTuningReachesTheBody) {
  // Defaults: no spring or limit slot written.
  {
    SpinnerRig rig;
    Spinner& body = rig.body();
    EXPECT_EQ(body.m_node, rig.t.node("flap"));
    rig.t.scene().makeClean();
    EXPECT_EQ(rig.t.scene().indexOf(body), 0);
    EXPECT_EQ(body.m_mass, 0.01f);
    EXPECT_EQ(body.m_momentOfInertiaInverse, 20000.0f);
    EXPECT_EQ(body.m_centerOfMass, 0.005f);
    EXPECT_EQ(body.m_friction[0], 1.5f);
    EXPECT_EQ(body.m_friction[1], 0.0f);
    EXPECT_EQ(body.m_friction[2], 0.015f);
    EXPECT_EQ(body.m_contactThreshold, 0.02f);
    EXPECT_EQ(body.m_flags, 0u);
    for (s32 i = 0; i < 8; ++i) {
      EXPECT_EQ(body.m_detents[i].angle, 0.0f);
      EXPECT_EQ(body.m_detents[i].stiffness, 0.0f);
      EXPECT_EQ(body.m_limits[i].angle, 0.0f);
      // An unset limit stands at angle 0, so its cosine is 1 and not 0.
      EXPECT_EQ(body.m_limits[i].cosine, 1.0f);
    }
  }
  // Set entries, and the boundary of "unset": exactly -1.7014117e38 is
  // unset, anything above it (even -1e38) set.
  struct Entry {
    f32 angle;
    bool set;
  };
  // The boundary itself and -FLT_MAX, which lies below it, are unset; nextafter towards 0 gives
  // the very next float above it, which is already set.
  const Entry entries[] = {{kUnsetBoundary, false}, {-1.0e38f, true}, {0.75f, true}, {-FLT_MAX, false},
                           {std::nextafter(kUnsetBoundary, 0.0f), true}};
  SpinnerRig rig("s.mass = 250\ns.MomentOfInertiaInverse = 4000\ns.CenterOfMass = 0.01\n"
                 "s.contactRegistrationVelocity = 0.5\n",
                 [&](SpinnerRig& r) {
                   for (s32 i = 0; i < 5; ++i) {
                     r.spinner->SetSpringAngle_(i, entries[i].angle);
                     // Strength and bounce differ per index, so a mixed-up index would show. Unset
                     // entries get them too: entry 3 is given strength 13, yet its stiffness in
                     // the body must stay 0.
                     r.spinner->SetSpringStrength_(i, 10.0f + f32(i));
                     r.spinner->SetLimitAngle_(i, entries[i].angle);
                     r.spinner->SetLimitBounce_(i, 0.5f + f32(i));
                   }
                 });
  Spinner& body = rig.body();
  // The mass is divided by 1000 on its way to the body, 250 becoming 0.25, while the other values
  // here arrive unscaled.
  EXPECT_EQ(body.m_mass, 0.25f);
  EXPECT_EQ(body.m_momentOfInertiaInverse, 4000.0f);
  EXPECT_EQ(body.m_centerOfMass, 0.01f);
  EXPECT_EQ(body.m_contactThreshold, 0.5f);
  for (s32 i = 0; i < 5; ++i) {
    const Entry& e = entries[i];
    EXPECT_EQ(body.m_detents[i].angle, e.set ? e.angle : 0.0f) << i;
    EXPECT_EQ(body.m_detents[i].stiffness, e.set ? 10.0f + f32(i) : 0.0f) << i;
    EXPECT_EQ(body.m_limits[i].angle, e.set ? e.angle : 0.0f) << i;
    EXPECT_EQ(body.m_limits[i].bounce, e.set ? 0.5f + f32(i) : 0.0f) << i;
    // Sine and cosine in double precision, kept as floats.
    const double a = e.angle;
    EXPECT_EQ(body.m_limits[i].sine, e.set ? f32(std::sin(a)) : 0.0f) << i;
    EXPECT_EQ(body.m_limits[i].cosine, e.set ? f32(std::cos(a)) : 1.0f) << i;
  }
  EXPECT_EQ(body.m_flags, 0u);  // nothing switched on
}

TEST(Spinner, TheFrictionSlotsWriteTheirCoefficientOnly) {
  SpinnerRig rig("", [](SpinnerRig& r) {
    // Before the geometry pass: the property alone.
    rvtest::TestTable::call(r.spinner, "setFriction2", 0.5f);
    EXPECT_EQ(r.spinner->GetBody(), nullptr);
  });
  Spinner& body = rig.body();
  // The value set while there was no body is picked up when the body is made.
  EXPECT_EQ(body.m_friction[2], 0.5f);
  rvtest::TestTable::call(rig.spinner, "setFriction1", 0.2f);
  EXPECT_EQ(*rig.spinner->Getfriction1(), 0.2f);
  EXPECT_EQ(*rig.spinner->Getfriction0(), 1.5f);
  EXPECT_EQ(body.m_friction[0], 1.5f);
  EXPECT_EQ(body.m_friction[1], 0.2f);
  EXPECT_EQ(body.m_friction[2], 0.5f);
  rvtest::TestTable::call(rig.spinner, "setFriction0", 3.0f);
  EXPECT_EQ(body.m_friction[0], 3.0f);
  EXPECT_EQ(body.m_friction[1], 0.2f);

  // The body is gone from here on, so the reference taken above must not be used again; the slot
  // still has to store the property.
  rig.t.DestroyGeometry();
  EXPECT_EQ(rig.spinner->GetBody(), nullptr);
  rvtest::TestTable::call(rig.spinner, "setFriction0", 4.0f);
  EXPECT_EQ(*rig.spinner->Getfriction0(), 4.0f);
}

TEST(Spinner, ResetStopsTheFlapAndSwitchesSpringsAndLimitsOffButNotTheLock) {
  SpinnerRig rig;
  Spinner& body = rig.body();
  body.m_angularVelocity = Rv::Vector3_float(12.0f, 0.0f, 0.0f);
  body.m_revolutions = 7;
  // Every bit is set beforehand, so the result shows exactly which ones the reset clears: the low
  // 24, as many as eight springs and two sides of eight limits need.
  body.m_flags = 0xFFFFFFFFu;
  rig.t.Reset();
  EXPECT_EQ(body.m_angularVelocity, Rv::Vector3_float());
  EXPECT_EQ(body.m_flags, 0xFF000000u);  // bits 24 and up kept, the lock among them
  EXPECT_EQ(body.m_revolutions, 7);
  rig.t.frame();
  EXPECT_EQ(body.m_flags & Spinner::kLocked, Spinner::kLocked);
}

// A set angle with an unset strength or bounce gets 0 (logged): the body's
// step would otherwise make the angles non-finite.
TEST(Spinner, AnUnsetStrengthOrBounceOfASetEntryIsZero) {
  // The capture has to exist before the rig, because the messages come while the rig sets the body
  // up.
  rvtest::LogCapture log(log_spinner);
  // Limit 5 has a bounce but no angle, so it counts as unset and logs nothing; only spring 2 and
  // limit 4 are reported.
  SpinnerRig rig("s.SpringAngle_2 = 0.3\ns.LimitAngle_4 = 1.0\ns.LimitBounce_5 = 0.5\n");
  Spinner& body = rig.body();
  EXPECT_EQ(body.m_detents[2].angle, 0.3f);
  EXPECT_EQ(body.m_detents[2].stiffness, 0.0f);
  EXPECT_EQ(body.m_limits[4].angle, 1.0f);
  EXPECT_EQ(body.m_limits[4].bounce, 0.0f);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("spinner: spring 2"), std::string::npos) << log.messages[0];
  EXPECT_NE(log.messages[1].find("spinner: limit 4"), std::string::npos) << log.messages[1];

  // Enabled and spun, the flap keeps finite angles.
  rig.mode->start();
  // The zero strength and bounce matter only once their entries are enabled, so both are switched
  // on before the flap is spun.
  rvtest::TestTable::call(rig.ng, "enableSpring", s64(2));
  rvtest::TestTable::call(rig.ng, "enableLimit1", s64(4));
  rvtest::TestTable::call(rig.ng, "setOn");
  EXPECT_EQ(body.m_flags, Spinner::detentBit(2) | Spinner::positiveLimitBit(4));
  body.m_angularVelocity = Rv::Vector3_float(30.0f, 0.0f, 0.0f);
  for (int i = 0; i < 60; ++i) {
    rig.t.frame();
    ASSERT_TRUE(std::isfinite(body.angle())) << i;
    ASSERT_TRUE(std::isfinite(body.m_angularVelocity.x)) << i;
  }
}

}  // namespace
