#pragma once
// Rv::Fp::ParticleEmitter: a pool of up to maxParticles particles, born
// from a shape at a rate that follows a curve over a repeating (or
// one-shot) cycle, pushed by acceleration curves and force fields. An
// EffectElement_ParticleEmitter node owns one, steps it with its world
// matrix and shows it as its renderable; the game also steps emitters
// directly (the ball's sparks).
//
// The record (little-endian; it follows the node's transformable record):
// name (u8 length, 255 = none), 3 ignored bytes, 2 ignored u32,
// warmUpTime, warmUpStep, seed, material index, duration, flags,
// maxParticles, the shape (u32 type id 0x2001..0x2005 and its floats), 24
// curves (u32 key count c; c keys of (time, value), or with c = 0 the start
// and end values), by drawing mode the initial angle range or the stretch
// factors (modes 2 and 3 add a mesh count and mesh-collection indices), the
// atlas (columns, rows, frame count, frames per second, loop start frame,
// repeats per life) and the force-field node indices.
//
// Every count and index is checked: a reader refuses (as corrupt data) a
// shape id of no shape kind, a material or mesh index outside the model,
// more than 255 keys on a curve, keys out of order, and counts the data
// cannot hold. Force-field indices are checked when the node resolves them.
//
// Drawing (the emitter is its own single surface): the sprite modes write
// four vertices per live particle, in buffer order, into one of two
// vertex buffers the emitter keeps on each graphics context (mapped for
// writing, or filled from the context's scratch block where buffers cannot
// be mapped) and draw them with the emitter's material through the
// context's shared quad indices; mesh mode draws the first mesh once per
// particle, under the particle's own matrix, with the mesh's materials.
// Drawing and stepping one emitter must not overlap.
#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/Matrix.h"
#include "rv/Random.h"
#include "rv/SharedPointer.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"
#include "rv/Vector3.h"
#include "rv/graphics/Animatable.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/Renderable.h"

namespace Rv {

class InputStream;
class ModelMeta;

namespace Fp {

class ForceField;

// The sine table of the sprite rotation: sin(i 2 pi / 1024). Filled once,
// thread-safely, by the first emitter made.
constexpr s32 kPsSinTableSize = 1024;
const float* psSinTable();

// One curve: the line from startValue (x = 0) to endValue (x = 1), or the
// polyline through ascending keys. Outside the keys the curve holds the
// value of the end key.
class ParticleParameter {
 public:
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
  };
  // The most keys a curve may have (a particle's key cursors are bytes).
  static constexpr s32 kMaxKeys = 255;

  float startValue = 0.0f;
  float endValue = 0.0f;
  DynamicArray<Key> keys;

  bool hasKeys() const { return keys.count() > 0; }
  float evaluate(float x) const;
  // With a cursor: the segment [c, c + 1] that contains x, c moved forward
  // first.
  float evaluate(float x, u8& cursor) const;
  // Moves the cursor forward to the segment that contains x.
  void advanceCursor(float x, u8& cursor) const;
  // The exact area under the curve from a to b.
  float integrate_(float a, float b) const;

  // Reads the curve record (see the file comment of ParticleEmitter.h).
  void load(InputStream& stream);
};

// One live particle (19 words).
struct Particle {
  Point3_float position;
  s32 mirrorBits = 0;
  Vector3_float velocity;
  float age = 0.0f;
  Vector3_float forceAccumulator;
  float life = 0.0f;
  union {
    float spinAxis[3];
    u8 cursors[12];  // alphaOverLife, widthOverLife, heightOverLife
  };
  float size = 0.0f;
  float spinSpeed = 0.0f;
  float initialAngle = 0.0f;
  float frame = 0.0f;

  Particle() : spinAxis{0.0f, 0.0f, 0.0f} {}
};
static_assert(sizeof(Particle) == 19 * 4);

// A view of particles (the force fields work on the live range at once).
struct ParticleSpan {
  Particle* items = nullptr;
  s32 count = 0;
  Particle* begin() const { return items; }
  Particle* end() const { return items + count; }
};

// The shape a particle is born on: a shape-local position and unit
// direction; through a matrix the position is placed by it and the
// direction turned by its 3x3 part.
class ParticleEmitterShape;
class ParticleEmitterShape_creator {
 public:
  virtual ~ParticleEmitterShape_creator();
  // The root kind is abstract: no record may name it.
  virtual ParticleEmitterShape* create(InputStream& stream);
};

class ParticleEmitterShape : public TypeInfoableRoot<0x2000, ParticleEmitterShape, ParticleEmitterShape_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ParticleEmitterShape";
  virtual ~ParticleEmitterShape();
  virtual ParticleEmitterShape* clone() const = 0;
  virtual void scaleSize(float factor) = 0;
  virtual void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const = 0;
  void emit(FastRandom& random, const Matrix_float& matrix, Point3_float& position, Vector3_float& direction) const;

  // Reads a shape id and the shape; an id of no shape kind (the root
  // included) is corrupt data.
  static ParticleEmitterShape* create(InputStream& stream);
};

// v deflected by an angle drawn in [a0, a1] about an axis across it, then
// spun about v by an angle drawn in [0, 2 pi). One double step.
Vector3_float randomRotate(const Vector3_float& v, FastRandom& random, float a0, float a1);

#define RV_PARTICLE_SHAPE(Name, Id)                                                                           \
  class Name;                                                                                                 \
  class Name##_creator : public ParticleEmitterShape_creator {                                                \
   public:                                                                                                    \
    ParticleEmitterShape* create(InputStream& stream) override;                                               \
  };                                                                                                          \
  class Name : public TypeInfoableDerived<Id, ParticleEmitterShape, Name, Name##_creator> {                   \
   public:                                                                                                    \
    static constexpr char kTypeName[] = "Fp::" #Name;                                                         \
    ParticleEmitterShape* clone() const override { return new Name(*this); }                                  \
    void scaleSize(float factor) override;                                                                    \
    using ParticleEmitterShape::emit;                                                                         \
    void emit(FastRandom& random, Point3_float& position, Vector3_float& direction) const override;

RV_PARTICLE_SHAPE(ParticleEmitterShape_OmniZ, 0x2001)
  float angle0 = 0.0f, angle1 = 0.0f;
};
RV_PARTICLE_SHAPE(ParticleEmitterShape_PlaneZ, 0x2002)
  float width = 0.0f, height = 0.0f, angle0 = 0.0f, angle1 = 0.0f;
};
RV_PARTICLE_SHAPE(ParticleEmitterShape_DiskJetZ, 0x2003)
  float sizeX = 0.0f, sizeY = 0.0f, tilt0 = 0.0f, tilt1 = 0.0f;
};
RV_PARTICLE_SHAPE(ParticleEmitterShape_CylinderSurface, 0x2004)
  float radiusX = 0.0f, radiusY = 0.0f, height = 0.0f, angle0 = 0.0f, angle1 = 0.0f;
  // A negative stored radius drops its cap: radiusX the bottom, radiusY the top.
  bool bottomCap = true, topCap = true;
  float capArea() const;
  float totalArea() const;
};
RV_PARTICLE_SHAPE(ParticleEmitterShape_Sphere, 0x2005)
  float radiusA = 0.0f, radiusB = 0.0f, angle0 = 0.0f, angle1 = 0.0f;
};
#undef RV_PARTICLE_SHAPE

class ParticleEmitter : public RenderableSurface, public Renderable, public Animatable {
 public:
  enum Flags : u32 {
    kMirrorHorizontal = 0x2,
    kMirrorVertical = 0x4,
    kLooping = 0x10000,
    kLocalSpace = 0x20000,
    kRandomSpin = 0x40000,
    kStopped = 0x80000,
    kFrameModeMask = 0x300000,
    kFrameModeShift = 20,
    kDrawModeMask = 0x6000000,
    kDrawModeShift = 25,
    kPoseInterpolation = 0x10000000,
  };
  enum ParameterIndex : s32 {
    kEmissionRate = 0,
    kLifeMin,
    kLifeMax,
    kSpeedMin,
    kSpeedMax,
    kSizeMin = 9,
    kSizeMax,
    kSpinMin,
    kSpinMax,
    kWidthOverLife,
    kHeightOverLife,
    kSpinOverLife,
    kRedOverLife,
    kGreenOverLife,
    kBlueOverLife,
    kAlphaOverLife,
    kSpeedOverLife,
    kAccelerationX,
    kAccelerationY,
    kAccelerationZ,
    kParameterCount
  };
  static constexpr u32 kCategory = 0x202000;
  // Bounds on what data can make one step or a warm-up cost.
  static constexpr s32 kMaxBirthsPerStep = 1 << 20;
  static constexpr s32 kMaxWarmUpSteps = 10000;

  ParticleEmitter();
  ~ParticleEmitter() override;
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  // Reads the record into an emitter (see the file comment); failures go to
  // the stream's error handler.
  void load(InputStream& stream, ModelMeta& meta);
  // Back to the seed's start: no particle, phase 0, no cycle, no remainder.
  void reset();
  // Makes target a copy (see the class comment of the cloning rules).
  void cloneInto(bool cloneMaterial, ParticleEmitter& target) const;
  // Advances the emitter by dt seconds under the world matrix M.
  void process(float dt, const Matrix_float& M);
  // The pre-simulation after a load or reset, in steps of warmUpStep; a
  // step of 0 or less runs the whole time in one step, and a run of more
  // than kMaxWarmUpSteps steps takes longer ones.
  void warmUp(const Matrix_float& M);

  // --- Surface.
  Material* material() const override { return m_material.get(); }
  void setMaterial(Material& material) override;
  // The material and every surface of every mesh, then the context's
  // record of surfaceSlot: one more use; the first use makes the two
  // vertex buffers (maxParticles x kSpriteBytes each, dynamic, no data).
  // currentBuffer starts again at 0.
  void upload(GraphicsContext& context, bool freeMainMemory) override;
  // The material and the mesh surfaces; one use fewer, the last use
  // deletes both buffers.
  void removeFrom(GraphicsContext& context) override;
  // Nothing without a live particle; mesh mode (drawing mode 2) draws the
  // first mesh once per particle, the sprite modes fill the current buffer
  // and draw it with the material. matrices: the node's block (world,
  // world x view, world x view x projection).
  void render(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const override;
  void freeFromMainMemory() override {}

  // --- Renderable.
  s32 nSurfaces() const override { return 1; }
  const RenderableSurface* surface(s32) const override { return this; }
  RenderableSurface* surface(s32) override { return this; }
  void removeSurface(s32) override {}
  void getBoundingSphere(const Space& node, BoundingSphere_float& out) const override;
  int bound(const Space&, const Camera&) override { return particleCount > 0 ? 3 : 0; }
  int bound(const Frustum&, const Matrix_float&) const override { return particleCount > 0 ? 3 : 0; }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }
  // Local space: the node's world matrix; world space: the identity (the
  // particles are in world coordinates). Never reports mirroring.
  int getModelMatrix(const Space& node, Matrix_float& out) const override;
  void addTo(Space& node, Scene& scene) override;
  void removeFrom(Space& node, Scene& scene) override;
  using Animatable::addTo;

  // --- Animation target: category 0x202000; bool and float set the
  // stopped flag (float: above 0.5).
  u32 animatableCategory() const override { return kCategory; }
  const IString& animatableName() const override { return name; }
  using Animatable::animatableSet;
  void animatableSet(int parameter, bool value) override;
  void animatableSet(int parameter, float value) override;
  // The animatable, the material and (mesh mode) the meshes into the
  // model's tables.
  void addTo(ModelMeta& meta);

  // --- Sprites. A particle is four vertices of kVertexBytes (position,
  // texture coordinate, colour red green blue alpha: nine floats): the
  // corners p - X + Y, p - X - Y, p + X + Y, p + X - Y of its half-axes X
  // and Y, drawn as the quads of the context's shared index buffer.
  static constexpr s32 kVertexBytes = 36;
  static constexpr s32 kSpriteBytes = 4 * kVertexBytes;

  // Writes the vertices of the live particles first .. first + count - 1
  // (clipped to the live range) into destination and answers the index
  // count, 6 per particle written. cameraWorld: the camera's world matrix
  // (its axis columns right, up and forward); model: the node's model
  // matrix, which places the camera axes in a local-space emitter. The fill
  // follows optimizeType; `type` 0 forces the general procedure and 1-6 a
  // shortcut (the caller vouches that it serves the emitter's settings).
  s32 fillSpriteVertexBuffer(void* destination, const Matrix_float& model, const Matrix_float& cameraWorld,
                             DisplayOrientation orientation) const;
  s32 fillSpriteVertexBuffer(void* destination, const Matrix_float& model, const Matrix_float& cameraWorld,
                             DisplayOrientation orientation, s32 type, s32 first, s32 count) const;
  // The half-axes of particle `index` for the camera axes right, up (each
  // half the camera's) and forward. Camera-facing sprites turn by the
  // particle's angle through the sine table; velocity-stretched sprites
  // (drawing modes 1 and 3) lie along the velocity, and fall back to the
  // unturned camera-facing quad when the particle is at rest or moves
  // along the view direction.
  void calculateXY(const Vector3_float& right, const Vector3_float& up, const Vector3_float& forward, int index,
                   Vector3_float& X, Vector3_float& Y, float width, float height) const;

  // The sprite fill's shortcut for the emitter's settings (1-6, 0 the
  // general procedure); a type once chosen is only replaced by a shortcut.
  void setOptimizeType();

  u32 drawMode() const { return (flags & kDrawModeMask) >> kDrawModeShift; }
  u32 frameMode() const { return (flags & kFrameModeMask) >> kFrameModeShift; }
  bool isStopped() const { return (flags & kStopped) != 0; }
  void setStopped(bool stopped) { flags = stopped ? (flags | kStopped) : (flags & ~u32(kStopped)); }
  ParticleSpan liveParticles() { return {m_particles.items(), particleCount}; }
  const Particle* particles() const { return m_particles.items(); }
  const ParticleEmitterShape* shape() const { return m_shape; }
  // Takes ownership of a shape (the old one is destroyed).
  void setShape(ParticleEmitterShape* shape);
  // Sets the capacity; drops every particle.
  void setMaxParticles(s32 count);

  IString name;
  u32 seed = 0;
  float duration = 0.0f;
  float phase = 0.0f;
  u32 flags = 0;
  s32 cycleCount = 0;
  float emissionRemainder = 0.0f;
  s32 particleCount = 0;
  s32 maxParticles = 0;
  ParticleParameter parameters[kParameterCount];
  float initialAngleMin = 0.0f, initialAngleMax = 0.0f;
  float stretchBase = 0.0f, stretchBySpeed = 0.0f;
  float warmUpTime = 0.0f, warmUpStep = 0.0f;
  s32 atlasColumns = 1, atlasRows = 1, frameCount = 0;
  float framesPerSecond = 0.0f;
  s32 loopStartFrame = 0, framesRepeatsPerLife = 0;
  // While loading: the node indices (forceFieldIndices); once the node
  // resolved them: the nodes.
  DynamicArray<u32> forceFieldIndices;
  DynamicArray<ForceField*> forceFields;
  DynamicArray<SharedPointer<Mesh>> meshes;
  u32 randomState = 0;
  Matrix_float previousMatrix;
  // This emitter's slot in Rv::simpleMeshSurfaceRepository (its vertex
  // buffers on each context), taken at construction.
  s32 surfaceSlot = -1;
  // The buffer the next sprite draw fills; the two alternate.
  mutable s32 currentBuffer = 0;
  s32 optimizeType = -1;

 private:
  struct SpriteAxes;
  SpriteAxes spriteAxes(const Matrix_float& model, const Matrix_float& cameraWorld,
                        DisplayOrientation orientation) const;
  s32 fillGeneral(float* out, s32 first, s32 count, const SpriteAxes& axes) const;
  template <class Shortcut>
  s32 fillShortcut(float* out, s32 first, s32 count, const SpriteAxes& axes) const;
  void renderSprite(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const;
  void renderMesh(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const;

  void affectOne(Particle& p, const Matrix_float& M, const Matrix_float& inverse) const;
  void wrapFrame(float& frame) const;

  SharedPointer<Material> m_material;
  ParticleEmitterShape* m_shape = nullptr;
  DynamicArray<Particle> m_particles;
};

}  // namespace Fp
}  // namespace Rv
