// The physics descriptors as registered, and their upload through the table
// factory interface into the table host's physics scene.
#include "Runtime/PhysicsDescriptors.h"
#include "Runtime/TableFactoryInterface.h"

#include "Table/PlayTable.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsMeshes.h"
#include "support/TableDoubles.h"
#include "support/TableHostDoubles.h"

#include "Ball/SampleServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTypeRegistry.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sound the descriptors' hit lists refer to: its wave's handle is "sfx".
class TestSample : public VTTarget, public SampleServices {
  VT_TARGET(TestSample, VTTarget)
  VT_FIELD(s32, sfx, Physics::kNoSfx)

  Physics::SoundVoice* PositionedPlay(Physics::SceneNode&) override { return nullptr; }
  // The handle comes straight from the sfx property, so a skeleton line such as "s.sfx = 7"
  // decides which number turns up in a material's sample list; unset, it is kNoSfx.
  Physics::Sfx GetSfx() override { return m_sfx; }
};

VT_REGISTER(TestSample, "TestSampleBase") {
  VT_PROP(sfx, kVTNotSaved);
  r.Implements<SampleServices>(SampleServices::kInterfaceName);
}

std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", size_t(s.length())); }

// One registered property as "name|signature|definition|default|flags".
std::vector<std::string> registeredProperties(const char* className) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  const s32 i = registry.Find(VTStr::Ref(className));
  // EXPECT only records the failure; ASSERT cannot be used in a function that returns a value.
  // Hence the explicit empty result below, which the callers' size checks then reject.
  EXPECT_GE(i, 0) << className;
  if (i < 0) return {};
  const VTTargetDesc* d = registry.GetValue(i);
  EXPECT_EQ(d->slots.count(), 0) << className;
  EXPECT_EQ(d->signals.count(), 0) << className;
  std::vector<std::string> rows(size_t(d->properties.count()));
  for (s32 k = 0; k < d->properties.count(); ++k) {
    const VTPropertyDesc& p = d->properties[k];
    // Each row goes to the place of its registrationIndex, so the result follows the order of
    // registration however the properties are arranged in d. This needs indices that run from 0 to
    // count - 1 without gaps or repeats.
    rows[size_t(p.registrationIndex)] = text(p.name) + "|" + text(p.signature) + "|" + text(p.provider->GetDefinition(0)) +
                                        "|" + text(p.provider->ToString(nullptr, p.provider->GetDefaultValue())) + "|" +
                                        std::to_string(p.flags);
  }
  return rows;
}

TEST(PhysicsDescriptors, RegistrationsFollowTheTables) {
  const std::string f = "float|Float|";
  // A row that ends in "float|" is only the beginning of the expected text: its default comes from
  // floatDefaults at the same index, and the definition between the two is not compared. The other
  // rows are complete.
  std::vector<std::string> material = {
      "collisionParticleFxName|VTStr|GeometrySelector(\"ball.rvm\")|None|0",
      "collisionParticleThresholdVelocity|float|",
      "ballFrictionParticleFxName|VTStr|GeometrySelector(\"ball.rvm\")|\"BallCollParticle\"|0",
      "ballFrictionParticleThresholdVelocity|float|",
      "RestitutionCoefficient|float|",
      "StaticFriction|float|",
      "KineticFriction|float|",
      "ContactSound_A|SampleBase|ObjectSelector(SampleBase,True)|None|0",
      "ContactSound_B|SampleBase|ObjectSelector(SampleBase,True)|None|0",
      "ContactSound_C|SampleBase|ObjectSelector(SampleBase,True)|None|0",
      "SfxMinVelocity|float|",
      "SfxMaxVelocity|float|",
      "SfxMinVolume|float|",
      "RollingSfx|SampleBase|ObjectSelector(SampleBase,True)|None|0",
      "RollingSfxVelocityDotNormalMax|float|",
      "RollingSfxMinVelocity|float|",
      "RollingSfxVolumeDelta|float|",
      "RollingSfxMaxVolume|float|",
      "RollingSfxPitchOffset|float|",
      "RollingSfxPitchMultiplier|float|",
      "RollingSfxContactNormalYMax|float|",
      "RollingSfxDecayCounter|float|",
  };
  // Runs parallel to material, one entry per row; a null marks a row that is compared whole. Entry
  // 4, "0.150", thus belongs to RestitutionCoefficient.
  const char* floatDefaults[] = {nullptr, "0.000", nullptr, "0.500", "0.150", "0.120", "0.100", nullptr, nullptr,
                                 nullptr, "0.050", "2.000", "0.050", nullptr, "0.050", "0.200", "1.000", "0.600",
                                 "-0.400", "0.800", "-0.500", "100.000"};
  // The float rows: the float provider's definition is read back, the
  // default and the flags are the table's.
  const std::vector<std::string> materialRows = registeredProperties("MaterialPhysicsDescriptor");
  ASSERT_EQ(materialRows.size(), material.size());
  for (size_t k = 0; k < material.size(); ++k) {
    SCOPED_TRACE(material[k]);
    if (floatDefaults[k]) {
      EXPECT_EQ(materialRows[k].rfind(material[k], 0), 0u) << materialRows[k];
      // The tail is as long as the default plus the two characters "|0", so for "0.150" the last 7
      // characters are compared with "0.150|0".
      EXPECT_EQ(materialRows[k].substr(materialRows[k].size() - std::string(floatDefaults[k]).size() - 2),
                std::string(floatDefaults[k]) + "|0");
    } else {
      EXPECT_EQ(materialRows[k], material[k]);
    }
  }

  const std::vector<std::string> table = registeredProperties("TablePyhicsDescriptor");
  const char* slots[] = {"Plastic",     "Rubber",    "Arms",        "Glass",     "Metal",    "BluntPlastic", "BluntRubber",
                         "BluntMetal",  "Blunt",     "Wood",        "BluntWood", "RampPlastic", "RampMetal",
                         "SuperRubber", "SpecMat1",  "SpecMat2",    "SpecMat3",  "SpecMat4", "SpecMat5"};
  // One gravity row, 19 material slots and 5 simulation settings; the loops below rely on these
  // offsets, rows 1 to 19 and 20 to 24.
  ASSERT_EQ(table.size(), 25u);
  EXPECT_EQ(table[0], "gravity|VTStr|GeometrySelector(\"table.rvm\")|None|0");
  for (int k = 0; k < 19; ++k) {
    EXPECT_EQ(table[size_t(k + 1)], std::string(slots[k]) +
                                        "|MaterialPhysicsDescriptor|ObjectSelector(MaterialPhysicsDescriptor,True)|None|0");
  }
  // Each pair holds the beginning and the end of a row. PhysicsSlice shows 0.001 because the text
  // has three decimals, so the exact 0.0012 is checked on a fresh object further down.
  const char* tail[][2] = {{"PhysicsSlice|float|", "0.001|0"},
                           {"NSnappingIterations|s64|", "3|0"},
                           {"NBluntIterations|s64|", "3|0"},
                           {"NSeparationIterations|s64|", "3|0"},
                           {"BallCollisionNudgeLimit|float|", "1.500|0"}};
  for (int k = 0; k < 5; ++k) {
    const std::string& row = table[size_t(20 + k)];
    EXPECT_EQ(row.rfind(tail[k][0], 0), 0u) << row;
    EXPECT_EQ(row.substr(row.size() - std::string(tail[k][1]).size()), tail[k][1]) << row;
  }

  // Fresh objects: the exact float defaults, and no material number yet.
  VTEngine engine(16);
  auto* m = dynamic_cast<MaterialPhysicsDescriptor*>(
      engine.AddObject(VTStr::Ref("MaterialPhysicsDescriptor"), VTStr::Ref("m"), VTStr::Ref("m"), true));
  auto* t = dynamic_cast<TablePyhicsDescriptor*>(
      engine.AddObject(VTStr::Ref("TablePyhicsDescriptor"), VTStr::Ref("t"), VTStr::Ref("t"), true));
  ASSERT_TRUE(m && t);
  EXPECT_EQ(m->m_MaterialIndex, -1);
  EXPECT_TRUE(m->GetCollisionParticleFxName().isEmpty());
  EXPECT_EQ(*m->GetRestitutionCoefficient(), 0.15f);
  EXPECT_EQ(*m->GetRollingSfxPitchOffset(), -0.4f);
  EXPECT_EQ(*t->GetPhysicsSlice(), 0.0012f);
}

// A table host with a floor of material 3, an engine holding the skeleton's
// objects, and the factory interface between them.
struct Factory : TableFactoryInterface {};

// Parses a skeleton and ties the factory to the table and to the descriptor "t"; the upload itself
// is left to each test, which calls SetPhysicsParameters or SetTablePhysics after build. Member
// order matters: table is built from info's address and env, so both must be declared before it.
struct Runtime {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  VTEngine engine{256};
  Factory factory;

  // The list of classes fixes the numbers used in lines: obj(0, ...) is a material descriptor,
  // obj(1, ...) the table descriptor and obj(2, ...) a sample. False means that the text did not
  // parse or that no table descriptor has the id "t".
  bool build(const std::string& lines) {
    const std::string skeleton =
        rvtest::makeSkeleton({"MaterialPhysicsDescriptor", "TablePyhicsDescriptor", "TestSampleBase"}, lines);
    Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
    if (!engine.ParseTxt(in, true)) return false;
    factory.m_Table = &table;
    factory.m_PhysicsDescriptor = dynamic_cast<TablePyhicsDescriptor*>(object("t"));
    return factory.m_PhysicsDescriptor != nullptr;
  }
  VTTarget* object(const char* id) { return engine.FindObjectByShortID(Rv::PureString(id)); }
  MaterialPhysicsDescriptor& descriptor(const char* id) { return *dynamic_cast<MaterialPhysicsDescriptor*>(object(id)); }
  const Physics::MaterialProperties& material(s32 i) { return table.scene().material(i); }
};

// The order is the rule under test: entry k belongs to material k + 2, so Plastic is 2, Glass 5,
// Metal 6 and SpecMat5 20.
const char* const kSlots[] = {"Plastic",     "Rubber",   "Arms",     "Glass",     "Metal",       "BluntPlastic",
                              "BluntRubber", "BluntMetal", "Blunt",  "Wood",      "BluntWood",   "RampPlastic",
                              "RampMetal",   "SuperRubber", "SpecMat1", "SpecMat2", "SpecMat3",  "SpecMat4",
                              "SpecMat5"};

TEST(TableFactory, SlotsFillMaterialsTwoToTwentyInOrder) {
  // Every slot but "Glass" names a descriptor of its own, whose restitution
  // tells the slots apart.
  std::string lines = "t = obj(1, \"physics\")\n";
  for (int k = 0; k < 19; ++k) {
    if (std::string(kSlots[k]) == "Glass") continue;
    const std::string id = "m" + std::to_string(k);
    lines += id + " = obj(0, \"" + kSlots[k] + "\")\n" + id + ".RestitutionCoefficient = " + std::to_string(k + 1) +
             "\nt." + kSlots[k] + " = " + id + "\n";
  }
  lines += "u = obj(0, \"unused\")\n";
  Runtime r;
  ASSERT_TRUE(r.build(lines));
  const Physics::Scene untouched;
  r.factory.SetPhysicsParameters();
  for (int k = 0; k < 19; ++k) {
    SCOPED_TRACE(kSlots[k]);
    if (std::string(kSlots[k]) == "Glass") {
      // The empty slot leaves its material and still takes number 5.
      EXPECT_EQ(r.material(5).restitution, untouched.material(5).restitution);
      continue;
    }
    EXPECT_EQ(r.material(k + 2).restitution, float(k + 1));
    EXPECT_EQ(r.descriptor(("m" + std::to_string(k)).c_str()).m_MaterialIndex, k + 2);
  }
  // Materials 0 and 1 lie below the slots' range and 21 just above it; an upload shifted by one
  // place would change one of them.
  for (s32 i : {0, 1, 21, 31}) EXPECT_EQ(r.material(i).restitution, untouched.material(i).restitution) << i;
  // No slot names u, so the upload gives it no number.
  EXPECT_EQ(r.descriptor("u").m_MaterialIndex, -1);
  EXPECT_EQ(r.descriptor("u").GetMaterialNumber(), -1);
}

TEST(TableFactory, OneDescriptorInTwoSlotsFillsBothAndKeepsTheLater) {
  Runtime r;
  ASSERT_TRUE(r.build("s = obj(2, \"hit\")\ns.sfx = 7\n"
                      "m = obj(0, \"steel\")\nm.RestitutionCoefficient = 0.4\nm.ContactSound_A = s\n"
                      "t = obj(1, \"physics\")\nt.Metal = m\nt.SpecMat3 = m\n"));
  r.factory.SetPhysicsParameters();
  for (s32 i : {6, 18}) {
    EXPECT_EQ(r.material(i).restitution, 0.4f) << i;
    ASSERT_EQ(r.material(i).hitSampleCount, 1) << i;  // each its own list
    EXPECT_EQ(r.material(i).hitSamples[0], 7) << i;
  }
  // The descriptor has room for one number only, and the slot uploaded last overwrites it, so 18
  // replaces 6.
  EXPECT_EQ(r.descriptor("m").m_MaterialIndex, 18);
}

TEST(TableFactory, TablePhysicsReachesTheHostAndTheScene) {
  Runtime r;
  ASSERT_TRUE(r.build("t = obj(1, \"physics\")\nt.PhysicsSlice = 0.002\nt.NSnappingIterations = 4294967301\n"
                      "t.NBluntIterations = 2147483648\nt.NSeparationIterations = 7\n"));
  EXPECT_TRUE(r.factory.SetTablePhysics());
  EXPECT_EQ(r.table.subStep(), 0.002f);
  // Above 2^31 - 1: the low 32 bits.
  EXPECT_EQ(r.table.scene().snappingIterations(), 5);
  EXPECT_EQ(r.table.scene().bluntIterations(), s32(0x80000000u));
  EXPECT_EQ(r.table.scene().separationIterations(), 7);
}

TEST(TableFactory, UploadMapsTheFieldsAsTheSamplesAllow) {
  // hits lists the expected handles in order; rangeTaken says whether the hit velocities and
  // volume are copied, which takes at least one contact sound. inverse is looked at only with
  // rangeTaken and decay only with a rolling sample, so the zeros in the other rows assert
  // nothing.
  struct Case {
    const char* what;
    const char* lines;  // the descriptor m's settings
    std::vector<Physics::Sfx> hits;
    bool rangeTaken;
    float inverse;
    Physics::Sfx rolling;
    s32 decay;
  };
  const Physics::MaterialProperties scene;  // what the scene built
  // With SfxMinVelocity 0.5 and the default SfxMaxVelocity 2, the inverse range is 1 / (2 - 0.5) =
  // 1 / 1.5. Equal limits give 0 instead of a division by zero, and the reversed limits 1.5 and 1
  // give 1 / (1 - 1.5) = -2, which stays negative.
  const Case cases[] = {
      {"B and C", "m.ContactSound_B = b\nm.ContactSound_C = c\n", {21, 22}, true, 1.0f / 1.5f, Physics::kNoSfx, 0},
      {"no sample", "", {}, false, 0.0f, Physics::kNoSfx, 0},
      {"min = max", "m.ContactSound_A = a\nm.SfxMaxVelocity = 0.5\n", {20}, true, 0.0f, Physics::kNoSfx, 0},
      {"min > max", "m.ContactSound_A = a\nm.SfxMinVelocity = 1.5\nm.SfxMaxVelocity = 1\n", {20}, true, -2.0f,
       Physics::kNoSfx, 0},
      {"decay 2.5", "m.RollingSfx = a\nm.RollingSfxDecayCounter = 2.5\n", {}, false, 0.0f, 20, 3},
      {"decay 2.4", "m.RollingSfx = a\nm.RollingSfxDecayCounter = 2.4\n", {}, false, 0.0f, 20, 2},
      {"decay 100", "m.RollingSfx = a\n", {}, false, 0.0f, 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table for each case, so that values uploaded by an earlier one cannot show up where
    // the scene's own are expected.
    Runtime r;
    ASSERT_TRUE(r.build(std::string("a = obj(2, \"a\")\na.sfx = 20\nb = obj(2, \"b\")\nb.sfx = 21\n"
                                    "c = obj(2, \"c\")\nc.sfx = 22\n"
                                    "m = obj(0, \"m\")\nm.RestitutionCoefficient = 0.3\nm.StaticFriction = 0.4\n"
                                    "m.KineticFriction = 0.2\nm.SfxMinVelocity = 0.5\nm.SfxMinVolume = 0.25\n"
                                    "m.RollingSfxMinVelocity = 0.7\n") +
                        c.lines + "t = obj(1, \"physics\")\nt.Plastic = m\n"));
    r.factory.SetPhysicsParameters();
    const Physics::MaterialProperties& m = r.material(2);
    EXPECT_EQ(m.index, 2);
    EXPECT_EQ(m.restitution, 0.3f);
    EXPECT_EQ(m.staticFriction, 0.4f);
    EXPECT_EQ(m.kineticFriction, 0.2f);
    ASSERT_EQ(m.hitSampleCount, s32(c.hits.size()));
    // With ContactSound_A empty, B and C move up to places 0 and 1: unset sounds leave no gaps in
    // the list.
    for (size_t k = 0; k < c.hits.size(); ++k) EXPECT_EQ(m.hitSamples[k], c.hits[k]);
    if (c.rangeTaken) {
      EXPECT_EQ(m.hitMinVelocity, *r.descriptor("m").GetSfxMinVelocity());
      EXPECT_EQ(m.hitMaxVelocity, *r.descriptor("m").GetSfxMaxVelocity());
      EXPECT_FLOAT_EQ(m.hitInverseRange, c.inverse);
      EXPECT_EQ(m.hitMinVolume, 0.25f);
    } else {
      EXPECT_EQ(m.hitMinVelocity, scene.hitMinVelocity);
      EXPECT_EQ(m.hitMaxVelocity, scene.hitMaxVelocity);
      EXPECT_EQ(m.hitInverseRange, scene.hitInverseRange);
      EXPECT_EQ(m.hitMinVolume, scene.hitMinVolume);
    }
    EXPECT_EQ(m.rollingSample, c.rolling);
    // The rolling fields are taken only along with a rolling sample; without one the material
    // keeps the scene's values, although the descriptor sets RollingSfxMinVelocity to 0.7 in every
    // case.
    if (c.rolling != Physics::kNoSfx) {
      EXPECT_EQ(m.rollingDecayCounter, c.decay);
      EXPECT_EQ(m.rollingMinVelocity, 0.7f);
      EXPECT_EQ(m.rollingPitchOffset, -0.4f);
      EXPECT_EQ(m.rollingContactNormalYMax, -0.5f);
    } else {
      EXPECT_EQ(m.rollingDecayCounter, scene.rollingDecayCounter);
      EXPECT_EQ(m.rollingMinVelocity, scene.rollingMinVelocity);
    }
  }
}

TEST(TableFactory, RollingDecayCountRoundsHalfUpAndSaturates) {
  // The finite results in range are those of adding one half and dropping the fraction: 2.5
  // becomes 3.0 and gives 3, 2.4 becomes 2.9 and gives 2, -2.5 becomes -2.0 and gives -2.
  EXPECT_EQ(RollingDecayCount(2.5f), 3);
  EXPECT_EQ(RollingDecayCount(2.4f), 2);
  EXPECT_EQ(RollingDecayCount(-2.5f), -2);  // truncated toward zero
  // Converting a NaN or a float outside the range of s32 to an integer is undefined in C++, so the
  // two limits and the 0 for NaN have to be promises of the function itself.
  EXPECT_EQ(RollingDecayCount(1e20f), 0x7FFFFFFF);
  EXPECT_EQ(RollingDecayCount(-1e20f), s32(0x80000000u));
  EXPECT_EQ(RollingDecayCount(std::nanf("")), 0);
}

TEST(TableFactory, ABallBouncesOnAnUploadedMaterialByItsRestitution) {
  Runtime r;
  ASSERT_TRUE(r.build("m = obj(0, \"rubber\")\nm.RestitutionCoefficient = 0.8\nm.StaticFriction = 0\n"
                      "m.KineticFriction = 0\nt = obj(1, \"physics\")\nt.Rubber = m\n"));
  r.factory.SetPhysicsParameters();
  Physics::Scene& scene = r.table.scene();
  scene.setGravity({0.0f, -9.81f, 0.0f});
  // The floor's triangles are of material 3, the number that the Rubber slot fills.
  std::unique_ptr<Physics::Mesh> mesh = rvtest::makeMesh(rvtest::floorTriangles(0, 0, 1, 1, 0.0, 3));
  rvtest::FakeSceneNode node;
  Physics::RigidBody floor;
  floor.setCollidable(*mesh);
  floor.setNode(&node);
  ASSERT_TRUE(scene.add(floor));
  Physics::Ball ball;
  ball.setRadius(Physics::kBallRadius);
  ball.setMass(80.0f);
  const float drop = 0.2f;
  ball.m_position = {0.5f, Physics::kBallRadius + drop, 0.5f};
  scene.add(ball);
  float previous = ball.m_position.y, apex = -1.0f;
  // Turns true at the first step in which the ball rises, so it marks the rebound. Only after that
  // can a sinking height mean that the top has been passed.
  bool fell = false;
  // 3000 steps of 1 ms allow 3 seconds, while the fall takes about sqrt(2 * 0.2 / 9.81) = 0.2
  // seconds. Without a rebound apex stays at -1 and the final check fails.
  for (int frame = 0; frame < 3000 && apex < 0.0f; ++frame) {
    scene.step(0.001f);
    const float y = ball.m_position.y;
    if (y > previous) fell = true;
    // The height before this step was the highest one; taking off the radius gives the gap under
    // the ball, the same measure as drop.
    if (fell && y < previous) apex = previous - Physics::kBallRadius;
    previous = y;
  }
  // The first apex over the drop height: e^2 (within 3%: the impact falls
  // between sub-steps).
  EXPECT_NEAR(apex / drop, 0.64f, 0.03f * 0.64f);
}

}  // namespace
