// Drawing particle emitters: the sprite axes and texture coordinates of the
// vertex fill, the shortcut fills against the general procedure, what the
// sprite and mesh draws issue to OpenGL, and emitter models rendered
// headless against golden images.
#include "support/HeadlessModelRender.h"
#include "lib/ModelWriter.h"
#include "platform/HeadlessGlContext.h"
#include "rv/BufferedOutputStream.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Camera.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Scene.h"
#include "rv/scene/SpecialNodes.h"
#include "rv/scene/Transformable_Mesh.h"
#include "support/AllocationCounter.h"
#include "support/AppLoaderDouble.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GlCallRecorder.h"
#include "support/GoldenImage.h"
#include "support/MaterialDoubles.h"
#include "support/ModelFiles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A vertex is nine floats in 36 bytes: position in floats 0 to 2, texture coordinates in 3 and 4,
// colour in 5 to 8. The tests below index the filled buffers by these places, so a change of the
// vertex layout has to be carried into them.
constexpr s32 kFloats = ParticleEmitter::kVertexBytes / 4;

// Sets just the two end values and leaves the key list empty, which is what makes the curve a line
// rather than a keyed one. At the middle of a particle's life it gives the mean of the two:
// line(0.2, 0.4) gives 0.3 at age 0.5 of life 1.
ParticleParameter line(float a, float b) {
  ParticleParameter p;
  p.startValue = a;
  p.endValue = b;
  return p;
}

// An emitter whose `count` live particles are set by hand: every curve
// the line 1 to 1, particles of size 1 at age 0.5 at the origin.
std::unique_ptr<ParticleEmitter> handEmitter(s32 count, u32 flags = 0, s32 capacity = 0) {
  auto e = std::make_unique<ParticleEmitter>();
  e->flags = flags;
  // Room is made before the count is set. Without an explicit capacity the emitter holds exactly
  // its live particles, but at least one, so an emitter with no particles still has storage to
  // upload.
  e->setMaxParticles(capacity > 0 ? capacity : (count > 0 ? count : 1));
  for (ParticleParameter& p : e->parameters) p = line(1, 1);
  e->particleCount = count;
  // The loop goes through the live particles, so particleCount has to be set first.
  for (Particle& p : e->liveParticles()) {
    p.size = 1;
    p.age = 0.5f;
    p.life = 1;
  }
  // Type 0 is the general procedure, so tests on a hand-made emitter do not depend on which
  // shortcut its settings would suit.
  e->optimizeType = 0;
  return e;
}

// A camera placed away from the origin and turned about two axes.
Matrix_float turnedCamera() {
  Matrix_float camera;
  camera.rotateY_float(0.5f);
  camera.rotateX_float(0.3f);
  camera.setTranslation(Vector3_float{1, 2, 3});
  return camera;
}

// Corners follow one another at a stride of nine floats, so corner 2 starts at float 18.
Vector3_float at(const float* v, int corner) {
  const float* p = v + corner * kFloats;
  return {p[0], p[1], p[2]};
}

// Compares by component with an absolute tolerance, enough for the rounding of the rotations at
// the small magnitudes used here. A NaN fails too, since no comparison with it holds.
void expectNear(const Vector3_float& actual, const Vector3_float& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The half-axes of the quad written for one particle: corner 2 - corner 0
// is 2X, corner 0 - corner 1 is 2Y; corners 0 and 3 (1 and 2) are
// opposite about the particle.
void quadAxes(const float* v, const Point3_float& p, Vector3_float& X, Vector3_float& Y) {
  // Corner 0 lies at centre - X + Y and corner 2 at centre + X + Y, so half their difference is X;
  // corner 1 lies at centre - X - Y, which gives Y the same way. The two midpoint checks then show
  // that corner 3 completes the parallelogram about the particle.
  X = (at(v, 2) - at(v, 0)) * 0.5f;
  Y = (at(v, 0) - at(v, 1)) * 0.5f;
  const Vector3_float centre{p.x, p.y, p.z};
  expectNear((at(v, 0) + at(v, 3)) * 0.5f, centre, "corners 0 and 3 about the particle");
  expectNear((at(v, 1) + at(v, 2)) * 0.5f, centre, "corners 1 and 2 about the particle");
}

TEST(ParticleSprites, AxesFollowTheAngleAndTheDisplayOrientation) {
  const Matrix_float camera = turnedCamera();
  // R and U are half the camera's unit right and up axes, that is, the half-axes of a sprite of
  // size 1 before the width and height curves scale them.
  const Vector3_float R = camera.getColumn(0) * 0.5f, U = camera.getColumn(1) * 0.5f;
  // Width and height differ so that a swap of the two axes shows. With these values X has length 1
  // and Y length 0.25, a quad of 2 by 0.5.
  const float w = 2.0f, h = 0.5f;
  // The expected half-axes for angle and orientation. An angle of a quarter turn takes X from
  // right to down and Y from up to right, a clockwise turn on the screen. Rotation90 turns the
  // quad the other way, and Rotation270 at angle 0 gives the same axes as Rotation0 at a quarter
  // turn.
  struct Case {
    DisplayOrientation orientation;
    float angle;
    Vector3_float X, Y;
  } cases[] = {
      {DisplayOrientation::Rotation0, 0, R * w, U * h},
      {DisplayOrientation::Rotation0, kPi / 2, -U * w, R * h},
      {DisplayOrientation::Rotation90, 0, U * w, -R * h},
      {DisplayOrientation::Rotation180, 0, -R * w, -U * h},
      {DisplayOrientation::Rotation270, 0, -U * w, R * h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << int(c.orientation) << " angle " << c.angle);
    auto e = handEmitter(1);
    e->parameters[ParticleEmitter::kWidthOverLife] = line(w, w);
    e->parameters[ParticleEmitter::kHeightOverLife] = line(h, h);
    Particle& p = e->liveParticles().items[0];
    // A position off the origin makes the midpoint checks in quadAxes prove that the quad is
    // centred on the particle and not on the emitter.
    p.position = {1, -1, 2};
    p.initialAngle = c.angle;
    float v[4 * kFloats];
    // The fill returns the number of indices to draw, six for the two triangles of a quad, and not
    // the number of vertices written.
    ASSERT_EQ(e->fillSpriteVertexBuffer(v, Matrix_float(), camera, c.orientation), 6);
    Vector3_float X, Y;
    quadAxes(v, p.position, X, Y);
    expectNear(X, c.X, "X");
    expectNear(Y, c.Y, "Y");
  }

  // In local space the camera's axes are taken into the emitter's
  // coordinates (the model's scale left out).
  auto local = handEmitter(1, ParticleEmitter::kLocalSpace);
  Matrix_float model;
  model.rotateZ_float(1.1f);
  model.rotateX_float(-0.4f);
  // The copy is taken before the scale and translation are added, so its inverse undoes the
  // rotation alone. An inverse of the full matrix would shrink the expected axes to a third.
  Matrix_float unscaled = model;
  model.setScale(3, 3, 3);
  model.setTranslation(Vector3_float{5, 0, 0});
  Matrix_float inverse;
  unscaled.getInverse(inverse);
  float v[4 * kFloats];
  ASSERT_EQ(local->fillSpriteVertexBuffer(v, model, camera, DisplayOrientation::Rotation0), 6);
  Vector3_float X, Y;
  // The centre is still expected at the particle's own position although the model moves by 5 in
  // x: in local space the vertices stay in the emitter's coordinates, and the model matrix is
  // applied when drawing.
  quadAxes(v, local->particles()[0].position, X, Y);
  expectNear(X, inverse.transformVector(R), "local X");
  expectNear(Y, inverse.transformVector(U), "local Y");
}

TEST(ParticleSprites, TextureCoordinatesFromMirrorBitsAndAtlasCellsAndColoursFromTheCurves) {
  using UV = std::array<float, 2>;
  // Corners 0 to 3 are listed as top left, bottom left, top right and bottom right of the texture,
  // with v growing downwards. Bit 2 swaps the u values and bit 4 the v values. Frame mode 0
  // ignores the frame and uses the whole texture, as the row with frame 3 shows.
  struct Case {
    s32 mirrorBits;
    u32 frameMode;
    float frame;
    std::array<UV, 4> corners;
  } cases[] = {
      {0, 0, 0, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
      {2, 0, 0, {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}}},
      {4, 0, 0, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
      {6, 0, 3.0f, {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}}},
      // Atlas 4 x 2, frame 5.7: cell (1, 1) from (0.25, 0.5).
      {0, 1, 5.7f, {{{0.25f, 0.5f}, {0.25f, 1}, {0.5f, 0.5f}, {0.5f, 1}}}},
      {6, 2, 5.7f, {{{0.5f, 1}, {0.5f, 0.5f}, {0.25f, 1}, {0.25f, 0.5f}}}},
      {0, 1, 2.0f, {{{0.5f, 0}, {0.5f, 0.5f}, {0.75f, 0}, {0.75f, 0.5f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mirror " << c.mirrorBits << " frame mode " << c.frameMode << " frame "
                                    << c.frame);
    auto e = handEmitter(1, c.frameMode << ParticleEmitter::kFrameModeShift);
    // Four columns by two rows make cells of 0.25 by 0.5. Frame 2 is column 2 of row 0, from (0.5,
    // 0) to (0.75, 0.5). Mirroring swaps the coordinates inside the cell and does not choose
    // another one.
    e->atlasColumns = 4;
    e->atlasRows = 2;
    // The ends of the red and blue lines run in opposite directions and green has a range of its
    // own; at the middle of life they come to 0.5, 0.5 and 0.3, and alpha stays at 0.5.
    e->parameters[ParticleEmitter::kRedOverLife] = line(0, 1);
    e->parameters[ParticleEmitter::kGreenOverLife] = line(0.2f, 0.4f);
    e->parameters[ParticleEmitter::kBlueOverLife] = line(1, 0);
    e->parameters[ParticleEmitter::kAlphaOverLife] = line(0.5f, 0.5f);
    Particle& p = e->liveParticles().items[0];
    p.mirrorBits = c.mirrorBits;
    p.frame = c.frame;
    float v[4 * kFloats];
    ASSERT_EQ(e->fillSpriteVertexBuffer(v, Matrix_float(), turnedCamera(), DisplayOrientation::Rotation0), 6);
    for (int k = 0; k < 4; ++k) {
      const float* vertex = v + k * kFloats;
      EXPECT_FLOAT_EQ(vertex[3], c.corners[k][0]) << "corner " << k;
      EXPECT_FLOAT_EQ(vertex[4], c.corners[k][1]) << "corner " << k;
      EXPECT_FLOAT_EQ(vertex[5], 0.5f);
      EXPECT_FLOAT_EQ(vertex[6], 0.3f);
      EXPECT_FLOAT_EQ(vertex[7], 0.5f);
      EXPECT_FLOAT_EQ(vertex[8], 0.5f);
    }
  }
}

// Velocity-stretched sprites: a streak along the velocity; without a streak
// direction (at rest, or moving along the view) a camera-facing quad.
TEST(ParticleSprites, StretchedSpritesLieAlongTheVelocityAndFaceTheCameraWithoutOne) {
  const Matrix_float camera = turnedCamera();
  // F is the camera's third column, the axis it looks along. It is kept at unit length, while R
  // and U are halved to serve as half-axes.
  const Vector3_float R = camera.getColumn(0) * 0.5f, U = camera.getColumn(1) * 0.5f, F = camera.getColumn(2);
  const Vector3_float across = camera.getColumn(0) * 2.0f;  // speed 2 to the camera's right
  // The first three rows have no direction to stretch along: the cross product of the velocity
  // with the view axis is zero or nearly so. They expect the plain quad, with neither stretchBase
  // nor stretchBySpeed applied.
  struct Case {
    Vector3_float velocity;
    Vector3_float X, Y;
  } cases[] = {
      {{0, 0, 0}, R, U},
      {F * 3.0f, R, U},
      {F * -0.001f, R, U},
      // Half-length w/2 (stretchBase + stretchBySpeed |v|) = 1 along v; half
      // the height across it, facing the camera.
      {across, across * 0.5f, cross(F, across).getNormalized() * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "velocity " << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z);
    // Draw mode 1 stretches the sprite. With base 1, 0.5 per unit of speed and speed 2, the length
    // factor is 1 + 0.5 * 2 = 2, so a sprite of width 1 gets a half-length of 1.
    auto e = handEmitter(1, 1u << ParticleEmitter::kDrawModeShift);
    e->stretchBase = 1;
    e->stretchBySpeed = 0.5f;
    e->liveParticles().items[0].velocity = c.velocity;
    float v[4 * kFloats];
    ASSERT_EQ(e->fillSpriteVertexBuffer(v, Matrix_float(), camera, DisplayOrientation::Rotation0), 6);
    // Normalising a zero cross product by its length would put NaN into the corners, so this is
    // checked before the axes are worked out from them.
    for (float f : v) ASSERT_TRUE(std::isfinite(f));
    Vector3_float X, Y;
    quadAxes(v, e->particles()[0].position, X, Y);
    expectNear(X, c.X, "X");
    expectNear(Y, c.Y, "Y");
  }

  // In local space under a mirroring model the view direction is turned
  // back into the emitter's handedness and every particle's texture is
  // mirrored vertically.
  auto local = handEmitter(1, (1u << ParticleEmitter::kDrawModeShift) | ParticleEmitter::kLocalSpace);
  local->stretchBase = 1;
  local->stretchBySpeed = 0.5f;
  local->liveParticles().items[0].velocity = across;
  Matrix_float mirror;
  // One negative scale factor gives the matrix a negative determinant, which is what marks it as
  // mirroring; the factor of 2 must not reach the axes.
  mirror.setScale(2, -2, 2);
  float v[4 * kFloats];
  ASSERT_EQ(local->fillSpriteVertexBuffer(v, mirror, camera, DisplayOrientation::Rotation0), 6);
  const Vector3_float localF{F.x, -F.y, F.z};  // the camera's forward axis in the emitter's coordinates
  Vector3_float X, Y;
  quadAxes(v, local->particles()[0].position, X, Y);
  // The mirroring reverses the handedness, so the cross product takes the view axis with its sign
  // changed. With localF itself, Y would point the other way.
  expectNear(Y, cross(-localF, across).getNormalized() * 0.5f, "mirrored Y");
  // Corner 0 has (0, 1) where an unmirrored particle has (0, 0), the same effect as mirror bit 4
  // on a particle that has no mirror bits of its own set.
  EXPECT_EQ(v[3], 0.0f);
  EXPECT_EQ(v[4], 1.0f);
}

// --- The shortcut fills against the general procedure.

struct Settings {
  // The value shifted into the emitter's flags: 0 is a camera-facing sprite and 1 a stretched one.
  // It also decides whether randomEmitter gives the particles an initial angle.
  u32 drawMode = 0;
  bool alphaKeyed = false;
  // Constant gives red, green and blue lines with equal ends, Lines gives them unequal ones. The
  // difference matters because the choice of shortcut depends on it, as rows 3 and 5 below show.
  enum Colour { Constant, Lines } colour = Constant;
  u32 frameMode = 0;
  bool spinKeyed = false;
  // Puts keys on the width and the height curve together; the two are not varied apart.
  bool sizeKeyed = false;
  bool speedKeyed = false;
};

ParticleParameter randomKeys(std::mt19937& random) {
  std::uniform_real_distribution<float> value(0.1f, 2.0f);
  ParticleParameter p;
  // Two to six keys, evenly spaced from 0 to 1: three keys lie at 0, 0.5 and 1. At least two are
  // needed, as the time is divided by n - 1.
  const int n = 2 + int(random() % 5);
  for (int i = 0; i < n; ++i) p.keys.add({float(i) / float(n - 1), value(random)});
  return p;
}

ParticleParameter randomLine(std::mt19937& random) {
  std::uniform_real_distribution<float> value(0.1f, 2.0f);
  return line(value(random), value(random));
}

// Builds an emitter of the kind the settings describe, with the rest drawn at random, and steps it
// until it holds particles of many ages. The model matrix it was stepped with is handed back
// through `model`, since the fills have to use the same one. Every draw takes from the shared
// generator, so adding or moving one changes the emitters of all later trials.
std::unique_ptr<ParticleEmitter> randomEmitter(const Settings& s, std::mt19937& random, Matrix_float& model) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto e = std::make_unique<ParticleEmitter>();
  e->flags = ParticleEmitter::kLooping | ParticleEmitter::kMirrorHorizontal | ParticleEmitter::kMirrorVertical |
             ParticleEmitter::kRandomSpin | (s.drawMode << ParticleEmitter::kDrawModeShift) |
             (s.frameMode << ParticleEmitter::kFrameModeShift);
  if (random() & 1) e->flags |= ParticleEmitter::kLocalSpace;
  e->duration = 1;
  e->seed = random();
  // The steps below cover 0.6 s at a rate of at most 400 a second, so no more than 240 particles
  // are emitted and the capacity does not cut them off.
  e->setMaxParticles(300);
  auto* shape = new ParticleEmitterShape_Sphere();
  shape->radiusA = 0.5f;
  shape->radiusB = 1.0f;
  shape->angle1 = 1.0f;
  e->setShape(shape);
  using P = ParticleEmitter;
  e->parameters[P::kEmissionRate] = line(200, 400);
  e->parameters[P::kLifeMin] = line(0.5f, 0.5f);
  e->parameters[P::kLifeMax] = line(2, 2);
  e->parameters[P::kSpeedMin] = line(0, 1);
  e->parameters[P::kSpeedMax] = line(2, 3);
  e->parameters[P::kSizeMin] = line(0.1f, 0.2f);
  e->parameters[P::kSizeMax] = line(0.5f, 1.0f);
  e->parameters[P::kSpinMin] = line(-3, -1);
  e->parameters[P::kSpinMax] = line(1, 3);
  e->parameters[P::kAccelerationY] = line(-2, -2);
  // Only draw mode 0 gets a spread of initial angles; the other modes start at angle 0.
  e->initialAngleMin = s.drawMode == 0 ? -3.0f : 0.0f;
  e->initialAngleMax = s.drawMode == 0 ? 3.0f : 0.0f;
  e->stretchBase = 0.2f + unit(random);
  e->stretchBySpeed = unit(random);
  e->atlasColumns = 4;
  e->atlasRows = 4;
  e->frameCount = 16;
  e->framesPerSecond = 12;
  e->framesRepeatsPerLife = 2;
  e->parameters[P::kAlphaOverLife] = s.alphaKeyed ? randomKeys(random) : randomLine(random);
  for (s32 c : {P::kRedOverLife, P::kGreenOverLife, P::kBlueOverLife}) {
    // The value is drawn in both cases, so the line and constant settings differ in more than the
    // number of draws they take, but a fixed seed still repeats the same run.
    const float v = unit(random);
    e->parameters[c] = s.colour == Settings::Constant ? line(v, v) : randomLine(random);
  }
  e->parameters[P::kSpinOverLife] = s.spinKeyed ? randomKeys(random) : randomLine(random);
  e->parameters[P::kWidthOverLife] = s.sizeKeyed ? randomKeys(random) : randomLine(random);
  e->parameters[P::kHeightOverLife] = s.sizeKeyed ? randomKeys(random) : randomLine(random);
  e->parameters[P::kSpeedOverLife] = s.speedKeyed ? randomKeys(random) : randomLine(random);
  e->reset();
  // A mirroring model now and then, which turns local stretched sprites.
  model = Matrix_float();
  model.rotateY_float(unit(random) * 6.0f);
  model.rotateX_float(unit(random) * 6.0f);
  // Half of the models get a negative y factor and mirror. The x and y factors also differ, so a
  // fill that leaves the scale out wrongly shows up in the comparison.
  model.setScale(0.5f + unit(random), (random() & 1) ? 1.5f : -1.5f, 1.0f);
  model.setTranslation(Vector3_float{unit(random), unit(random), unit(random)});
  // Twelve steps of 0.05 s stay inside the duration of 1 s. The shortest life is 0.5 s, so the
  // particles reach from newly emitted to nearly spent.
  for (int step = 0; step < 12; ++step) e->process(0.05f, model);
  return e;
}

TEST(ParticleSprites, ShortcutFillsWriteTheVerticesOfTheGeneralProcedure) {
  // Each row pairs settings with the shortcut they must choose. Type 4 appears for two draw modes
  // and type 6 for constant and for varying colour, since one shortcut serves several settings.
  struct Row {
    s32 type;
    Settings settings;
  } rows[] = {
      {1, {.drawMode = 0, .speedKeyed = true}},
      {2, {.drawMode = 0, .sizeKeyed = true}},
      {3, {.drawMode = 0, .alphaKeyed = true, .speedKeyed = true}},
      {4, {.drawMode = 1, .alphaKeyed = true}},
      {4, {.drawMode = 3, .alphaKeyed = true}},
      {5, {.drawMode = 0, .alphaKeyed = true, .colour = Settings::Lines}},
      {6, {.drawMode = 1, .alphaKeyed = true, .colour = Settings::Lines, .frameMode = 1, .spinKeyed = true}},
      {6, {.drawMode = 1, .alphaKeyed = true, .colour = Settings::Constant, .frameMode = 2}},
  };
  // A fixed seed makes the trials the same in every run with the same library, so a trial named in
  // a failure can be repeated.
  std::mt19937 random(20261215);
  for (const Row& row : rows) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(testing::Message() << "type " << row.type << " mode " << row.settings.drawMode << " trial "
                                      << trial);
      Matrix_float model;
      auto e = randomEmitter(row.settings, random, model);
      // A negative type means that nothing has been chosen yet. It has to be set here because
      // setOptimizeType keeps a type already chosen, as the end of this test checks.
      e->optimizeType = -1;
      e->setOptimizeType();
      ASSERT_EQ(e->optimizeType, row.type);
      // Guards against a comparison of nearly empty buffers, which would pass without showing
      // anything.
      ASSERT_GT(e->particleCount, 20);
      Matrix_float camera;
      camera.rotateZ_float(float(trial));
      camera.rotateX_float(0.7f * float(trial));
      // Twelve trials go through the four orientations three times, each time with another camera.
      const auto orientation = DisplayOrientation(trial % 4);
      const size_t n = size_t(e->particleCount) * 4 * kFloats;
      std::vector<float> fast(n), general(n);
      // Without a range the call goes through the shortcut chosen above; the call after it, with a
      // range over all particles, runs the general procedure whatever the type is.
      ASSERT_EQ(e->fillSpriteVertexBuffer(fast.data(), model, camera, orientation), 6 * e->particleCount);
      ASSERT_EQ(e->fillSpriteVertexBuffer(general.data(), model, camera, orientation, 0, 0, e->particleCount),
                6 * e->particleCount);
      for (size_t i = 0; i < n; ++i) {
        const size_t component = i % kFloats;
        // Type 6 leaves frame animation out, so its texture coordinates may differ from those of
        // the general procedure. They are compared with the whole texture below.
        if (row.type == 6 && (component == 3 || component == 4)) continue;
        // Exact equality and no tolerance: a shortcut may skip work but has to arrive at the same
        // floats.
        ASSERT_EQ(fast[i], general[i]) << "float " << i;
      }
      if (row.type != 6) continue;
      // The whole texture on every particle, even with frame animation on;
      // the mirror bits still apply.
      static const float kWhole[4][4][2] = {{{0, 0}, {0, 1}, {1, 0}, {1, 1}},
                                            {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
                                            {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
                                            {{1, 1}, {1, 0}, {0, 1}, {0, 0}}};
      // The condition under which the fill turns the texture over: local space, a stretched sprite
      // and a mirroring model. The scale is removed from a copy, because removeScale works in
      // place and the model is still needed as it is.
      const bool mirrored = (e->flags & ParticleEmitter::kLocalSpace) && e->drawMode() == 1 &&
                            determinant3x3([&] {
                              Matrix_float s = model;
                              s.removeScale();
                              return s;
                            }()) < 0.0f;
      for (s32 q = 0; q < e->particleCount; ++q) {
        // Mirroring by the model flips bit 4, so two vertical mirrorings cancel. Bits 2 under a
        // mirroring model become 2 ^ 4 = 6, row 3 of the table; bits 4 become 0, the plain row.
        const s32 bits = (e->particles()[q].mirrorBits ^ (mirrored ? 4 : 0)) & 6;
        for (int k = 0; k < 4; ++k) {
          const float* vertex = &fast[(size_t(q) * 4 + size_t(k)) * kFloats];
          ASSERT_EQ(vertex[3], kWhole[bits / 2][k][0]) << "particle " << q << " corner " << k;
          ASSERT_EQ(vertex[4], kWhole[bits / 2][k][1]) << "particle " << q << " corner " << k;
        }
      }
    }
  }

  // Settings no shortcut serves choose the general procedure, and a
  // shortcut once chosen stays.
  Matrix_float model;
  auto keyedSpin = randomEmitter({.drawMode = 0, .spinKeyed = true}, random, model);
  keyedSpin->optimizeType = -1;
  keyedSpin->setOptimizeType();
  EXPECT_EQ(keyedSpin->optimizeType, 0);
  // Type 3 does not suit these settings; it is set by hand to show that a second call does not
  // choose again.
  keyedSpin->optimizeType = 3;
  keyedSpin->setOptimizeType();
  EXPECT_EQ(keyedSpin->optimizeType, 3);
}

// --- What drawing issues to OpenGL.

class ParticleDrawing : public ::testing::Test {
 protected:
  // The context is built with the recorder's functions, so the GL calls made through it can be
  // counted. A failed assertion leaves SetUp at once, before a graphics object is made on a
  // missing context.
  void SetUp() override {
    rvtest::registerTestMaterial();
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_graphics->lock();
    // Fixed attribute locations stand in for those of a linked program. The expected
    // vertexAttribPointer calls use the same 0, 1 and 2, and together they make the enabled mask
    // 0x7.
    m_pass.attributes[PassParameters::kPos] = 0;
    m_pass.attributes[PassParameters::kTex0] = 1;
    m_pass.attributes[PassParameters::kColor] = 2;
  }
  // Tears down in reverse order, graphics before the context it was made from. The static pointer
  // is cleared in between so that it does not keep the address of the destroyed object for the
  // next test.
  void TearDown() override {
    m_graphics.reset();
    Graphics::m_activeGraphics = nullptr;
    m_context.reset();
  }

  // Gives a hand-made emitter a material and its buffers in the chosen context. Every upload has
  // to be matched by a removeFrom on the same context while that context still exists.
  std::unique_ptr<ParticleEmitter> uploaded(s32 count, u32 flags = 0, s32 capacity = 0,
                                            GraphicsContext* context = nullptr) {
    auto e = handEmitter(count, flags, capacity);
    e->setMaterial(*new rvtest::TestMaterial());
    e->upload(context ? *context : *m_context, false);
    return e;
  }

  void render(const ParticleEmitter& e, const float* matrices = nullptr) {
    // Clearing first means that the counts after a render belong to that one draw and not to the
    // upload before it.
    m_recorder.clear();
    // Three 4 by 4 matrices in a row, the model matrix first.
    float identity[48];
    for (int k = 0; k < 3; ++k) std::memcpy(identity + 16 * k, Matrix_float::identity.m, sizeof identity[0] * 16);
    e.render(*m_graphics, &m_pass, matrices ? matrices : identity, 1u << 16);
  }

  // Reads the buffer names through the emitter's surface slot; a name of 0 means that the buffer
  // has been deleted.
  u32 vertexBuffer(const ParticleEmitter& e, int b) {
    return m_context->simpleMeshSurfaceNode(e.surfaceSlot).vertexBuffers[b];
  }

  // The window, recorder and display are declared before the context and graphics that refer to
  // them, so they are also destroyed after them.
  Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Display m_display{DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
  PassParameters m_pass;
};

TEST_F(ParticleDrawing, ThreeParticlesWriteFourVerticesEachAndDrawEighteenIndices) {
  ASSERT_TRUE(m_context->hasMapBuffer());
  // Three live particles in room for eight, so that sizes taken from the capacity instead of the
  // live count show up.
  auto e = uploaded(3, 0, 8);
  // The fill writes 432 bytes and no more.
  std::vector<u8> bytes(8 * ParticleEmitter::kSpriteBytes, 0xA5);
  ASSERT_EQ(e->fillSpriteVertexBuffer(bytes.data(), Matrix_float(), turnedCamera(), DisplayOrientation::Rotation0),
            18);
  // Bytes 428 to 431 are the last float of the twelfth vertex, an alpha of 1. Their change shows
  // that the fill reaches its full length of 3 * 4 * 36 = 432 bytes.
  EXPECT_NE(std::memcmp(bytes.data() + 428, "\xA5\xA5\xA5\xA5", 4), 0);
  for (size_t i = 432; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xA5) << "byte " << i;

  render(*e);
  EXPECT_EQ(m_recorder.count("mapBufferOES", {GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES}), 1u);
  EXPECT_EQ(m_recorder.count("unmapBufferOES"), 1u);
  EXPECT_EQ(m_recorder.count("bindBuffer", {GL_ELEMENT_ARRAY_BUFFER, double(m_context->quadIndexBuffer())}), 1u);
  // Texture coordinates start after three floats, at byte 12, and the colour after five, at byte
  // 20.
  EXPECT_EQ(m_recorder.count("vertexAttribPointer", {0, 3, GL_FLOAT, GL_FALSE, 36, 0}), 1u);
  EXPECT_EQ(m_recorder.count("vertexAttribPointer", {1, 2, GL_FLOAT, GL_FALSE, 36, 12}), 1u);
  EXPECT_EQ(m_recorder.count("vertexAttribPointer", {2, 4, GL_FLOAT, GL_FALSE, 36, 20}), 1u);
  EXPECT_EQ(m_context->vertexAttribArrayMask(), 0x7u);
  ASSERT_EQ(m_recorder.count("drawElements"), 1u);
  EXPECT_EQ(m_recorder.count("drawElements", {GL_TRIANGLES, 18, GL_UNSIGNED_SHORT, 0}), 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e->removeFrom(*m_context);
}

TEST_F(ParticleDrawing, NothingIsBoundOrDrawnWithoutALiveParticle) {
  // The capacity of 8 gives the emitter real buffers, so the empty list of calls is due to the
  // live count alone.
  auto e = uploaded(0, 0, 8);
  render(*e);
  EXPECT_EQ(m_recorder.calls().size(), 0u) << testing::PrintToString(m_recorder.lines());
  e->removeFrom(*m_context);
}

TEST_F(ParticleDrawing, BuffersAreMadeOncePerContextAndConsecutiveDrawsAlternate) {
  // Cleared before the upload, as the calls that make the buffers are the ones counted here.
  m_recorder.clear();
  auto e = uploaded(2, 0, 4);
  // The second upload to the same context makes no new buffers but counts as another use, which is
  // why two calls of removeFrom are needed below.
  e->upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("genBuffers"), 1u);
  // Two buffers of 4 * 144 = 576 bytes, sized by the capacity and not by the two live particles,
  // and made without initial data.
  EXPECT_EQ(m_recorder.count("bufferData", {GL_ARRAY_BUFFER, 4 * 144, 0, GL_DYNAMIC_DRAW}), 2u);
  const u32 first = vertexBuffer(*e, 0), second = vertexBuffer(*e, 1);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_NE(first, second);
  // A draw writes into the buffer that the draw before it did not use, so the vertices can be
  // rewritten without touching those of the previous draw.
  for (u32 expected : {first, second, first}) {
    render(*e);
    ASSERT_GE(m_recorder.calls().size(), 1u);
    EXPECT_EQ(m_recorder.calls()[0].name, "bindBuffer");
    EXPECT_EQ(m_recorder.calls()[0].args, (std::vector<double>{GL_ARRAY_BUFFER, double(expected)}));
    EXPECT_EQ(m_recorder.count("drawElements", {GL_TRIANGLES, 12}), 1u);
  }
  // A new upload starts again at the first buffer.
  EXPECT_EQ(e->currentBuffer, 1);
  m_recorder.clear();
  e->removeFrom(*m_context);
  // The first removal only lowers the use count; the buffers go with the last one.
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 0u);
  e->removeFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 2u);
  EXPECT_EQ(vertexBuffer(*e, 0), 0u);
  EXPECT_EQ(m_context->simpleMeshSurfaceNode(e->surfaceSlot).useCount, 0);
}

TEST_F(ParticleDrawing, WithoutBufferMappingTheVerticesAreUploadedFromTheScratchBlock) {
  m_recorder.setExtensions(rvtest::extensionsWithout("GL_OES_mapbuffer"));
  {
    // The extension list has to be changed before this context is made, since it is this context,
    // and not the fixture's, that must find no buffer mapping.
    GraphicsContext unmapped(m_display, m_window, m_recorder.functions());
    ASSERT_FALSE(unmapped.hasMapBuffer());
    Graphics graphics(unmapped);
    auto e = uploaded(3, 0, 8, &unmapped);
    Particle* p = e->liveParticles().items;
    for (int i = 0; i < 3; ++i) p[i].position = {float(i), 1, -2};
    std::vector<u8> expected(3 * ParticleEmitter::kSpriteBytes);
    // The expected bytes are made with the camera matrix held by the graphics object that renders
    // below, so the uploaded block can be compared byte for byte.
    e->fillSpriteVertexBuffer(expected.data(), Matrix_float(), graphics.m_cameraWorld, DisplayOrientation::Rotation0);
    m_recorder.clear();
    float matrices[48] = {};
    for (int k = 0; k < 3; ++k) std::memcpy(matrices + 16 * k, Matrix_float::identity.m, 64);
    e->render(graphics, &m_pass, matrices, 1u << 16);
    EXPECT_EQ(m_recorder.count("mapBufferOES"), 0u);
    ASSERT_EQ(m_recorder.count("bufferSubData"), 1u);
    // Only the three live particles are sent, 3 * 144 = 432 bytes, although the buffer has room
    // for eight.
    EXPECT_EQ(m_recorder.count("bufferSubData", {GL_ARRAY_BUFFER, 0, 432}), 1u);
    ASSERT_EQ(m_recorder.bufferSubData().size(), 1u);
    EXPECT_EQ(m_recorder.bufferSubData()[0], expected);
    EXPECT_EQ(m_recorder.count("drawElements", {GL_TRIANGLES, 18, GL_UNSIGNED_SHORT, 0}), 1u);
    // The emitter's buffers are removed inside the block, because the context they belong to ends
    // with it.
    e->removeFrom(unmapped);
  }
  m_recorder.setExtensions(std::nullopt);
  // The second context was current until now; the fixture's own has to be current again for the
  // teardown.
  m_context->makeCurrent();
}

// The shared indices reach 16,384 quads; more particles are drawn in runs.
TEST_F(ParticleDrawing, MoreParticlesThanTheSharedIndicesHoldAreDrawnInRuns) {
  // A quad takes four vertices, so 16,384 quads use 65,536, as many as 16-bit indices can address.
  // The 100 quads beyond that need a second draw of 600 indices.
  const s32 n = GraphicsContext::kQuadCount + 100;
  auto e = uploaded(n);
  render(*e);
  const std::vector<rvtest::GlCall> draws = m_recorder.callsNamed("drawElements");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args, (std::vector<double>{GL_TRIANGLES, 6.0 * GraphicsContext::kQuadCount, GL_UNSIGNED_SHORT, 0}));
  EXPECT_EQ(draws[1].args, (std::vector<double>{GL_TRIANGLES, 600, GL_UNSIGNED_SHORT, 0}));
  // The second run's attributes start at its first quad.
  const double base = double(GraphicsContext::kQuadCount) * ParticleEmitter::kSpriteBytes;
  // Both runs read the shared indices from offset 0. The second reaches its own vertices because
  // its attribute offsets are moved on by 16,384 * 144 bytes.
  EXPECT_EQ(m_recorder.count("vertexAttribPointer", {0, 3, GL_FLOAT, GL_FALSE, 36, base}), 1u);
  EXPECT_EQ(m_recorder.count("vertexAttribPointer", {2, 4, GL_FLOAT, GL_FALSE, 36, base + 20}), 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e->removeFrom(*m_context);
}

// A model with a two-triangle mesh drawn with a test material.
const char kSquareObj[] =
    "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

// Turns a model description into the bytes of a model file in memory. The checks do not stop the
// test, since an assertion that returns cannot be used in a function with a result; after a
// failure the bytes may be empty.
std::vector<u8> writeModel(const std::string& text, const std::map<std::string, std::string>& files) {
  RvTools::ModelDescription description;
  std::string error;
  std::vector<u8> bytes;
  EXPECT_TRUE(RvTools::parseModelText(text, rvtest::modelFilesReader(files), description, error)) << error;
  EXPECT_TRUE(RvTools::writeModel(description, bytes, error)) << error;
  return bytes;
}

// Turns a load error into a test failure with its message. FAIL leaves this function only, so
// callers go on and have to check what they look up in the model.
void loadModel(Model& model, const std::vector<u8>& bytes, const char* path) {
  rvtest::AppLoaderDouble loader;
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  ThrowingReads throwing(stream);
  try {
    model.loadWithHeader(path, stream, &loader, nullptr);
  } catch (const LoadError& error) {
    FAIL() << std::string(error.what().data(), size_t(error.what().length()));
  }
}

TEST_F(ParticleDrawing, MeshModeDrawsTheFirstMeshOncePerParticleUnderItsMatrix) {
  ASSERT_TRUE(ForceLink::meshes);
  TypeInfo::update();
  Model model;
  loadModel(model,
            writeModel("material m raw 0x5FF0 data 00000000\nnode square {\n  mesh square.obj material m\n}\n",
                       {{"square.obj", kSquareObj}}),
            "mesh/square.rvm");
  auto* square = dynamic_cast<Transformable_Mesh*>(model.findSpaceByName("square"));
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(square->mesh()->nSurfaces(), 1);
  auto* material = static_cast<rvtest::TestMaterial*>(square->mesh()->surface(0)->material());
  std::vector<std::vector<float>> blocks;
  // The mesh's material stores the matrices of every pass it draws in this list, which gives the
  // world matrix of each particle without reading pixels.
  material->passMatrices = &blocks;

  auto e = handEmitter(3, 2u << ParticleEmitter::kDrawModeShift);
  // The emitter's own material is a separate object; the matrices are collected from the mesh's
  // material, so the three blocks also show that the mesh is drawn with the latter.
  e->setMaterial(*new rvtest::TestMaterial());
  e->meshes.add(SharedPointer<Mesh>(square->mesh()));
  e->parameters[ParticleEmitter::kWidthOverLife] = line(2, 4);  // 3 at age 0.5
  Particle* p = e->liveParticles().items;
  // Position, size and angle all depend on the index, so particles drawn in the wrong order or
  // under a neighbour's matrix are noticed.
  for (int i = 0; i < 3; ++i) {
    p[i].position = {float(i), 2.0f * float(i), -1};
    p[i].size = 0.5f + float(i);
    p[i].spinAxis[0] = 0;
    p[i].spinAxis[1] = 0;
    p[i].spinAxis[2] = 1;
    p[i].initialAngle = 0.3f * float(i);
  }
  e->upload(*m_context, false);
  // The node's model matrix: turned and moved; each particle is placed
  // inside it.
  Matrix_float node;
  // The quarter turn takes (x, y) to (-y, x) and the translation adds 10 to x. Particle 1 at (1,
  // 2, -1) therefore lands at (8, 1, -1).
  node.rotateZ_float(kPi / 2);
  node.setTranslation(Vector3_float{10, 0, 0});
  float matrices[48];
  std::memcpy(matrices, node.m, 64);
  render(*e, matrices);
  EXPECT_EQ(m_recorder.count("drawElements"), 3u);
  ASSERT_EQ(blocks.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "particle " << i);
    Matrix_float world;
    std::memcpy(world.m, blocks[size_t(i)].data(), 64);
    expectNear(Vector3_float{world.m[12], world.m[13], world.m[14]},
               Vector3_float{10.0f - 2.0f * float(i), float(i), -1}, "translation");
    // The length of the x axis is the width curve times the particle's size: for particle 2 it is
    // 3 * 2.5 = 7.5.
    EXPECT_NEAR(world.getColumn(0).length(), 3.0f * (0.5f + float(i)), 1e-4f);
    // Turned about z by the node's quarter turn and the particle's angle.
    EXPECT_NEAR(std::atan2(world.m[1], world.m[0]), kPi / 2 + 0.3f * float(i), 1e-4f);
    // Floats 32 to 47 are the third matrix, and 32 + 12 is its x translation.
    EXPECT_EQ(blocks[size_t(i)][32 + 12], world.m[12]);  // no camera: view and projection identity
  }

  // Without a mesh, mesh mode draws nothing.
  auto bare = handEmitter(3, 2u << ParticleEmitter::kDrawModeShift);
  bare->setMaterial(*new rvtest::TestMaterial());
  bare->upload(*m_context, false);
  render(*bare, matrices);
  EXPECT_EQ(m_recorder.count("drawElements"), 0u);
  // The emitters and the model give up their GL objects while the context still exists, and the
  // model is destroyed last.
  bare->removeFrom(*m_context);
  e->removeFrom(*m_context);
  model.removeFrom(*m_context);
  model.destroy();
}

TEST_F(ParticleDrawing, WarmFramesAllocateNothing) {
  // The system's functions (the recorder keeps every call).
  GraphicsContext plain(m_display, m_window, glFunctions());
  Graphics graphics(plain);
  auto e = uploaded(0, ParticleEmitter::kLooping, 64, &plain);
  e->duration = 1;
  e->parameters[ParticleEmitter::kEmissionRate] = line(30, 30);
  e->parameters[ParticleEmitter::kLifeMin] = line(1, 1);
  e->parameters[ParticleEmitter::kLifeMax] = line(1, 1);
  e->setShape(new ParticleEmitterShape_OmniZ());
  float matrices[48] = {};
  auto frame = [&] {
    // About one particle is emitted per frame. The 25 frames last 0.83 s, less than the life and
    // the duration of 1 s, so the live count keeps growing while the allocations are counted and
    // stays well under the capacity of 64.
    e->process(1.0f / 30, Matrix_float());
    e->render(graphics, &m_pass, matrices, 1u << 16);
  };
  // Anything set up on first use is allocated in these frames, before the counter starts.
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_GT(e->particleCount, 0);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(counter.stop(), 0);
  e->removeFrom(plain);
  m_context->makeCurrent();
}

// --- Emitter models rendered headless.

constexpr int kWidth = 128;
// 128 by 96 has the ratio 4 to 3 that the camera nodes below give as 1.3333333, so the dots and
// cubes are not distorted.
constexpr int kHeight = 96;

// White, its alpha falling off from the centre to the rim.
std::string dotTexture() {
  // Pixel centres are mapped to -0.9375 to 0.9375, so the corners lie at a distance of about 1.33.
  // Beyond 1 the alpha is set to 0, as the formula would turn negative there and cannot be
  // converted to a byte. The four middle pixels get 232.
  return rvtest::textureFile(16, [](int x, int y, u8* p) {
    const float dx = (float(x) + 0.5f) / 8.0f - 1.0f, dy = (float(y) + 0.5f) / 8.0f - 1.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    p[0] = p[1] = p[2] = 255;
    p[3] = u8(d >= 1.0f ? 0.0f : 255.0f * (1.0f - d));
  });
}

std::string checkerTexture() {
  return rvtest::textureFile(8, [](int x, int y, u8* p) {
    // Cells of two by two pixels, so the 8-pixel texture shows four cells along a side.
    const bool dark = ((x / 2) + (y / 2)) % 2 != 0;
    p[0] = dark ? 60 : 230;
    p[1] = dark ? 60 : 230;
    p[2] = dark ? 70 : 240;
    p[3] = 255;
  });
}

// A unit cube, each face the whole texture.
std::string cubeObj() {
  // The bits of i choose the signs of x, y and z, and OBJ counts vertices from 1: vertex 4 is i =
  // 3, at (0.5, 0.5, -0.5).
  std::string o;
  for (int i = 0; i < 8; ++i)
    o += "v " + std::string((i & 1) ? "0.5" : "-0.5") + " " + ((i & 2) ? "0.5" : "-0.5") + " " +
         ((i & 4) ? "0.5" : "-0.5") + "\n";
  o += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  // The corners of each face run counterclockwise seen from outside the cube, so all faces point
  // outwards. A new order has to keep that.
  const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5}, {3, 7, 8, 4}};
  for (const auto& f : faces)
    o += "f " + std::to_string(f[0]) + "/1 " + std::to_string(f[1]) + "/2 " + std::to_string(f[2]) + "/3 " +
         std::to_string(f[3]) + "/4\n";
  return o;
}

// A spray of soft dots towards the camera, bent down by an acceleration,
// turning, shrinking and fading, their colour going from orange to blue.
const char kSprites[] =
    "material spark effect particle_sprites.fx flag 2\n"
    "param diffuseMap texture dot.rvt\n"
    "node fx {\n"
    "  node spray {\n"
    "    emitter name spray material 0 seed 11 duration 1 flags 0x10006 max 96"
    " shape omni 0 0.7 curve 0 60 60 curve 1 1 1 curve 2 1.6 1.6 curve 3 1.2 1.2 curve 4 1.8 1.8"
    " curve 9 0.2 0.2 curve 10 0.35 0.35 curve 11 -3 -3 curve 12 3 3 curve 13 1.4 0.6 curve 14 1 0.5"
    " curve 15 1 1 curve 16 1 0.2 curve 17 0.6 0.4 curve 18 0.1 1 keys 19 0 0 0.15 1 1 0 curve 20 1 1"
    " curve 22 -1.2 -1.2 angles 0 6.28\n"
    "  }\n"
    "  node camera {\n"
    "    camera perspective 0.9 1.3333333 0.1 20\n"
    "    translate 0 -0.4 5\n"
    "  }\n"
    "}\n";

// The same spray of tumbling cubes.
const char kMeshes[] =
    "material solid effect unlit_textured.fx\n"
    "param diffuseMap texture checker.rvt\n"
    "param tint float4 1 0.75 0.45 1\n"
    "node fx {\n"
    "  node shape {\n"
    "    hidden\n"
    "    mesh cube.obj material solid\n"
    "  }\n"
    "  node tumble {\n"
    "    emitter name tumble material 0 seed 5 duration 1 flags 0x4010000 max 32"
    " shape omni 0 0.8 curve 0 14 14 curve 1 2.5 2.5 curve 2 2.5 2.5 curve 3 0.8 0.8 curve 4 1.2 1.2"
    " curve 9 0.2 0.2 curve 10 0.35 0.35 curve 11 -3 -3 curve 12 3 3 curve 13 1 0.6 curve 15 1 1"
    " curve 20 1 1 curve 22 -0.6 -0.6 angles 0 3 meshes 0\n"
    "  }\n"
    "  node camera {\n"
    "    camera perspective 0.9 1.3333333 0.1 20\n"
    "    translate 0 -0.2 4.5\n"
    "  }\n"
    "}\n";

class ParticleGolden : public rvtest::HeadlessModelTest {
 protected:
  ParticleGolden() : HeadlessModelTest(kWidth, kHeight) {}
  // A fatal failure inside openHeadless returns only from that function, so it is asked for here
  // before the setup goes on.
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(ForceLink::meshes && ForceLink::specialNodes);
    openHeadless();
    ASSERT_FALSE(HasFatalFailure());
    // The texture bytes are kept in members, so the addresses given to addFile stay valid for the
    // whole test. The files lie under fx/, beside the path the model is loaded as, since the model
    // names its textures without a directory.
    m_dot = dotTexture();
    m_checker = checkerTexture();
    m_files.addFile("fx/dot.rvt", m_dot.data(), s32(m_dot.size()));
    m_files.addFile("fx/checker.rvt", m_checker.data(), s32(m_checker.size()));
  }

  // Loads the description, steps its emitter node 40 frames of 1/30 s and
  // renders one frame from the camera node.
  void renderAfterSteps(const char* description, const char* emitterName) {
    // The effects are read from the source tree, so a change to either one can change the golden
    // images. The two descriptions share this list, and each uses the entries it names.
    const std::map<std::string, std::string> files = {
        {"particle_sprites.fx", rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/particle_sprites.fx")},
        {"unlit_textured.fx", rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/unlit_textured.fx")},
        {"cube.obj", cubeObj()}};
    loadModel(m_model, writeModel(description, files), "fx/fx.rvm");
    auto* node = dynamic_cast<EffectElement_ParticleEmitter*>(m_model.findSpaceByName(emitterName));
    ASSERT_NE(node, nullptr);
    // The seed in the description and the fixed step make the same particles in each run, which a
    // comparison with a stored image depends on. Forty steps cover 1.33 s.
    for (int frame = 0; frame < 40; ++frame) node->process(1.0f / 30.0f);
    // Stops before the image is compared if there is hardly anything to see in it.
    ASSERT_GT(node->emitter()->particleCount, 10);
    renderFromCamera(0.05f, 0.05f, 0.1f);
  }

  std::string m_dot, m_checker;
};

TEST_F(ParticleGolden, SpritesOfAnEmitterModelMatchTheirGolden) {
  renderAfterSteps(kSprites, "spray");
  EXPECT_TRUE(frameMatchesGolden("particles_sprites"));
}

// The node that holds the cube is hidden, so the cubes in the picture come from the emitter's
// particles and not from the node itself.
TEST_F(ParticleGolden, MeshesOfAnEmitterModelMatchTheirGolden) {
  renderAfterSteps(kMeshes, "tumble");
  EXPECT_TRUE(frameMatchesGolden("particles_meshes"));
}

}  // namespace
