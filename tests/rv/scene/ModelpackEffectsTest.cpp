// modelpack's emitter, sprite and force-field statements, read back through
// the game's model reader.
#include "lib/ModelWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/ForceField.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "support/AppLoaderDouble.h"
#include "support/MaterialDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;

namespace {

// Nodes are numbered in the order they open: fx 0, wind 1, pull 2, glow 3, sparks 4. The emitter's
// "fields 1 2" therefore means wind and pull, and a node inserted above them would shift those
// numbers. "keys 19" is followed by pairs, here (0, 0), (0.5, 1) and (1, 0), which become the
// three keys checked on the alpha curve.
const char kEffects[] =
    "material sparkle raw 0x5FF0 data 07000000\n"
    "node fx {\n"
    "  node wind {\n"
    "    forcefield constant 0 0 -9.8\n"
    "  }\n"
    "  node pull {\n"
    "    forcefield exponential 2 0.5\n"
    "  }\n"
    "  node glow {\n"
    "    sprite 0 2 1\n"
    "  }\n"
    "  node sparks {\n"
    "    emitter name sparks material 0 seed 7 duration 2 flags 0x10000 max 32 warmup 1 0.25\n"
    "      shape cylinder -2 3 1 0 0.5 curve 0 10 10 curve 1 5 5 curve 2 5 5 curve 3 1 2 curve 4 1 2\n"
    "      keys 19 0 0 0.5 1 1 0 atlas 2 2 4 10 0 1 fields 1 2\n"
    "  }\n"
    "}\n";

TEST(ModelpackEffects, EmittersSpritesAndFieldsLoadBack) {
  rvtest::registerTestMaterial();
  // The emitter statement is one line in the description.
  std::string text = kEffects;
  // A newline and six spaces, seven characters, mark a continuation and shrink to one space. The
  // other statements are indented by four spaces at most, so they keep their own lines. The loop
  // ends because no replacement puts a newline back.
  for (std::size_t at; (at = text.find("\n      ")) != std::string::npos;) text.replace(at, 7, " ");
  RvTools::ModelDescription description;
  std::string error;
  // The description names no file, so a reader that refuses every name is enough for it to parse.
  auto noFiles = [](const std::string&, std::string&) { return false; };
  ASSERT_TRUE(RvTools::parseModelText(text, noFiles, description, error)) << error;
  std::vector<u8> bytes;
  ASSERT_TRUE(RvTools::writeModel(description, bytes, error)) << error;

  Model model;
  tModelMeta<Tc> tables(PureString(""));
  rvtest::AppLoaderDouble loader;
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  // Model::load starts after the file's two header words, so they are consumed here first.
  stream.fread_le_u32();
  stream.fread_le_u32();
  ASSERT_NO_THROW(model.load(stream, tables, &loader, nullptr));
  // Ending exactly at the last byte shows that writer and reader agree on the length of the
  // emitter, sprite and field records.
  EXPECT_EQ(stream.position(), s64(bytes.size()));

  auto* wind = dynamic_cast<ForceField_Constant*>(model.findSpaceByName("wind"));
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->force.z, -9.8f);
  auto* pull = dynamic_cast<ForceField_PointExponentialDecay*>(model.findSpaceByName("pull"));
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->decay, 0.5f);
  auto* glow = dynamic_cast<EffectElement_Sprite3D*>(model.findSpaceByName("glow"));
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->sprite().width, 2.0f);
  EXPECT_NE(glow->sprite().material(), nullptr);

  auto* sparks = dynamic_cast<EffectElement_ParticleEmitter*>(model.findSpaceByName("sparks"));
  ASSERT_NE(sparks, nullptr);
  ParticleEmitter& e = *sparks->emitter();
  EXPECT_EQ(e.seed, 7u);
  EXPECT_EQ(e.maxParticles, 32);
  EXPECT_EQ(e.duration, 2.0f);
  auto* cylinder = dynamic_cast<const ParticleEmitterShape_CylinderSurface*>(e.shape());
  ASSERT_NE(cylinder, nullptr);
  EXPECT_FALSE(cylinder->bottomCap);
  EXPECT_EQ(e.parameters[ParticleEmitter::kAlphaOverLife].keys.count(), 3);
  EXPECT_EQ(e.frameCount, 4);
  EXPECT_EQ(e.particleCount, 10);  // the warm-up: 1 s at 10 per second
  ASSERT_EQ(e.forceFields.count(), 2);
  EXPECT_EQ(e.forceFields[0], wind);
  EXPECT_EQ(e.forceFields[1], pull);

  // A copy with emitters of its own pushes its particles with its own
  // fields; a plain copy shares the emitter.
  Model own;
  // Bit 1 is set in both copies below, so the kCloneEmitter flag alone decides whether the emitter
  // is duplicated or shared.
  model.copyTo(own, EffectElement_ParticleEmitter::kCloneEmitter | 1u, false);
  auto* ownSparks = dynamic_cast<EffectElement_ParticleEmitter*>(own.findSpaceByName("sparks"));
  ASSERT_NE(ownSparks, nullptr);
  ASSERT_NE(ownSparks->emitter(), &e);
  EXPECT_EQ(ownSparks->emitter()->particleCount, e.particleCount);
  ASSERT_EQ(ownSparks->emitter()->forceFields.count(), 2);
  // The cloned emitter must point at the wind and pull of its own model; pointers into the source
  // model would dangle once that model went away.
  EXPECT_EQ(ownSparks->emitter()->forceFields[0], own.findSpaceByName("wind"));
  EXPECT_EQ(ownSparks->emitter()->forceFields[1], own.findSpaceByName("pull"));
  EXPECT_EQ(own.processables().count(), 1);
  Model shared;
  model.copyTo(shared, 1, false);
  EXPECT_EQ(dynamic_cast<EffectElement_ParticleEmitter&>(*shared.findSpaceByName("sparks")).emitter(), &e);
}

TEST(ModelpackEffects, RefusesBadStatements) {
  auto noFiles = [](const std::string&, std::string&) { return false; };
  // These must fail while parsing, since writeModel is not called. "keys 3 0 1 0.5" leaves the
  // time 0.5 without a value, and the last case gives a camera node a second kind.
  const char* const cases[] = {
      "node a {\n  forcefield gravity 1\n}\n",
      "node a {\n  sprite x 1 1\n}\n",
      "node a {\n  emitter shape cone 1 2\n}\n",
      "node a {\n  emitter shape omni 1\n}\n",
      "node a {\n  emitter curve 24 1 1\n}\n",
      "node a {\n  emitter keys 3 0 1 0.5\n}\n",
      "node a {\n  emitter speed 3\n}\n",
      "node a {\n  camera ortho 0 1 0 1 0 1\n  emitter max 3\n}\n",
  };
  for (const char* text : cases) {
    RvTools::ModelDescription description;
    std::string error;
    EXPECT_FALSE(RvTools::parseModelText(text, noFiles, description, error)) << text;
  }
}

}  // namespace
