/*
 * Simulates the particles of one emitter on the CPU and reads its settings from a model stream.
 * Loading fills the curves, shape, material and atlas values, then sizes the particle array, which
 * empties it. Each step of process ages and compacts the live particles, applies force fields and
 * accelerations, and then adds births counted from the integral of the emission-rate curve. Phase,
 * emission remainder, random state and previous pose carry over between steps, so a run depends on
 * the order and length of its steps. Curves take a position from 0 to 1, either in the emission
 * cycle or in a particle's life.
 */
#include "rv/scene/ParticleEmitter.h"

#include "SceneRead.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/scene/ForceField.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Scene.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace Rv::Fp {

namespace {

// One full turn split into kPsSinTableSize equal steps; the end point is left out because it
// equals entry 0, so an index can wrap around.
float g_sinTable[kPsSinTableSize];
std::once_flag g_sinTableOnce;

// call_once lets emitters be constructed on several threads while the table is written by one of
// them and the others wait for it.
void fillSinTable() {
  std::call_once(g_sinTableOnce, [] {
    for (s32 i = 0; i < kPsSinTableSize; ++i)
      g_sinTable[i] = std::sin(float(i) * 2.0f * std::numbers::pi_v<float> / float(kPsSinTableSize));
  });
}

// Length of one axis of a pose, used as its scale; process multiplies it back into interpolated
// poses and into particle sizes.
float rowLength(const Matrix_float& m, int row) { return m.getColumn(row).length(); }

}  // namespace

// Fills the table on demand, so it can be called before an emitter has been constructed.
const float* psSinTable() {
  fillSinTable();
  return g_sinTable;
}

// --- ParticleParameter

float ParticleParameter::evaluate(float x) const {
  const s32 n = keys.count();
  // Without keys the curve is a straight line from startValue to endValue, and x is not clamped.
  if (n == 0) return startValue + (endValue - startValue) * x;
  if (n == 1 || x <= keys[0].time) return keys[0].value;
  if (x >= keys[n - 1].time) return keys[n - 1].value;
  // Finds the first key at or after x. With keys (0, 0), (0.5, 10), (1, 0) and x = 0.75 this stops
  // at i = 2, and the result is 10 + 0.5 * (0 - 10) = 5.
  s32 i = 1;
  while (keys[i].time < x) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  // Two keys may share a time, which makes a step in the curve; this keeps such a pair from
  // dividing by zero.
  if (span <= 0.0f) return b.value;
  return a.value + (x - a.time) / span * (b.value - a.value);
}

// Moves the cursor forward to the segment that holds x, stopping at n - 2 so that cursor + 1 is
// still a key. It does not move back, so x must not decrease between calls that share a cursor.
void ParticleParameter::advanceCursor(float x, u8& cursor) const {
  const s32 n = keys.count();
  while (s32(cursor) + 2 < n && keys[cursor + 1].time < x) ++cursor;
}

// Gives the same interpolation as the search version but resumes from the caller's cursor, which
// saves walking the keys from the start for a value that only grows, such as an age.
float ParticleParameter::evaluate(float x, u8& cursor) const {
  const s32 n = keys.count();
  if (n == 0) return evaluate(x);
  advanceCursor(x, cursor);
  if (n == 1 || x <= keys[0].time) return keys[0].value;
  if (x >= keys[n - 1].time) return keys[n - 1].value;
  const Key& a = keys[cursor];
  const Key& b = keys[cursor + 1];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  return a.value + (x - a.time) / span * (b.value - a.value);
}

// Exact area under the curve between a and b, found by summing trapezoids. Swapped bounds give the
// negated area.
float ParticleParameter::integrate_(float a, float b) const {
  if (a == b) return 0.0f;
  const s32 n = keys.count();
  // The mean of a straight line over an interval is its value at the midpoint, (a + b) / 2.
  if (n == 0) return (b - a) * (startValue + (endValue - startValue) * (a + b) * 0.5f);
  // The clamped polyline: constant before the first and after the last key.
  float sum = 0.0f;
  // Area of one segment clipped to [lo, hi]. For a segment from (0, 0) to (1, 10) clipped to [0,
  // 0.5], the end values are 0 and 5, so the area is 0.5 * 5 * 0.5 = 1.25. A segment outside the
  // range adds nothing.
  auto piece = [](float x0, float v0, float x1, float v1, float lo, float hi) {
    const float s = x0 > lo ? x0 : lo;
    const float e = x1 < hi ? x1 : hi;
    if (e <= s) return 0.0f;
    auto at = [&](float x) { return x1 > x0 ? v0 + (x - x0) / (x1 - x0) * (v1 - v0) : v1; };
    return (e - s) * (at(s) + at(e)) * 0.5f;
  };
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  // The part before the first key, cut off at hi when the whole range lies before that key.
  if (lo < keys[0].time) sum += ((keys[0].time < hi ? keys[0].time : hi) - lo) * keys[0].value;
  for (s32 i = 0; i + 1 < n; ++i)
    sum += piece(keys[i].time, keys[i].value, keys[i + 1].time, keys[i + 1].value, lo, hi);
  if (hi > keys[n - 1].time) sum += (hi - (keys[n - 1].time > lo ? keys[n - 1].time : lo)) * keys[n - 1].value;
  return a < b ? sum : -sum;
}

void ParticleParameter::load(InputStream& stream) {
  const u32 count = stream.fread_le_u32();
  // A zero count marks the two-value form, where a start and an end value follow instead of keys.
  if (count == 0) {
    keys.removeAll();
    startValue = stream.fread_le_float();
    endValue = stream.fread_le_float();
    return;
  }
  // Particles keep their curve cursors in a u8, so a key index has to fit in one byte.
  if (count > u32(kMaxKeys)) detail::corrupt(stream, "particle curve with more than 255 keys");
  // A key is two floats, 8 bytes. The count is checked against the stream before the array is
  // sized from it.
  detail::checkCount(stream, count, 8, "particle curve keys beyond the data");
  if (keys.count() != s32(count)) {
    keys.removeAll();
    keys.expand_tight(s32(count));
  }
  for (s32 i = 0; i < s32(count); ++i) {
    keys[i].time = stream.fread_le_float();
    keys[i].value = stream.fread_le_float();
    // A time that differs from itself is NaN. Equal times pass; a falling time is refused because
    // the segment search relies on ascending keys.
    if (!(keys[i].time == keys[i].time) || (i > 0 && keys[i].time < keys[i - 1].time))
      detail::corrupt(stream, "particle curve keys out of order");
  }
}

// --- ParticleEmitter

ParticleEmitter::ParticleEmitter() : surfaceSlot(simpleMeshSurfaceRepository.add()) { fillSinTable(); }

// Gives back the surface slot taken by the constructor and deletes the shape, which the emitter
// owns.
ParticleEmitter::~ParticleEmitter() {
  simpleMeshSurfaceRepository.remove(surfaceSlot);
  delete m_shape;
}

// Takes ownership of the new shape and deletes the old one. Passing the current shape must do
// nothing, or the emitter would keep a deleted pointer.
void ParticleEmitter::setShape(ParticleEmitterShape* shape) {
  if (shape == m_shape) return;
  delete m_shape;
  m_shape = shape;
}

// Rebuilds the storage, so live particles are lost. A negative count becomes 0, which also keeps
// the emitter out of scenes.
void ParticleEmitter::setMaxParticles(s32 count) {
  maxParticles = count < 0 ? 0 : count;
  m_particles.removeAll();
  m_particles.expand_tight(maxParticles);
  particleCount = 0;
}

void ParticleEmitter::setMaterial(Material& material) { m_material = SharedPointer<Material>(&material); }

void ParticleEmitter::load(InputStream& stream, ModelMeta& meta) {
  stream.fread_1ln(name);
  // These three bytes and the two words after them are read to keep the stream position right;
  // their values are not kept.
  for (int i = 0; i < 3; ++i) stream.fread_u8();
  stream.fread_le_u32();
  stream.fread_le_u32();
  warmUpTime = stream.fread_le_float();
  warmUpStep = stream.fread_le_float();
  seed = stream.fread_le_u32();
  const u32 materialIndex = stream.fread_le_u32();
  if (materialIndex >= u32(meta.materials.count()) || !meta.materials[s32(materialIndex)])
    detail::corrupt(stream, "particle emitter material outside the model");
  m_material = meta.materials[s32(materialIndex)];
  duration = stream.fread_le_float();
  flags = stream.fread_le_u32();
  const u32 capacity = stream.fread_le_u32();
  // A particle costs 76 bytes at run time; a model may not ask for more
  // than a million of them.
  if (capacity > 1000000u) detail::corrupt(stream, "particle emitter capacity too large");
  // The old shape goes first, so a failure while reading the new one leaves the emitter with none.
  setShape(nullptr);
  setShape(ParticleEmitterShape::create(stream));
  // The stream holds the curves in the order of the parameters array, so renumbering the parameter
  // constants would break loading.
  for (ParticleParameter& p : parameters) p.load(stream);
  const u32 mode = drawMode();
  // The layout depends on the draw mode: mode 1 stores two stretch values where the others store
  // an angle range.
  if (mode == 1) {
    initialAngleMin = initialAngleMax = 0.0f;
    stretchBase = stream.fread_le_float();
    stretchBySpeed = stream.fread_le_float();
  } else {
    initialAngleMin = stream.fread_le_float();
    initialAngleMax = stream.fread_le_float();
  }
  meshes.removeAll();
  if (mode >= 2) {
    const u32 count = stream.fread_le_u32();
    detail::checkCount(stream, count, 4, "particle emitter meshes beyond the data");
    auto* collection = static_cast<ModelComponentCollection_Mesh*>(
        tModelMeta<Tc>::of(meta).findModelComponentByTypeId(ModelComponentCollection_Mesh::kTypeId));
    for (u32 i = 0; i < count; ++i) {
      const u32 index = stream.fread_le_u32();
      // The collection can be missing from the model; that is an error only once a mesh is asked
      // for.
      if (!collection || index >= u32(collection->count()))
        detail::corrupt(stream, "particle emitter mesh outside the mesh collection");
      meshes.add(SharedPointer<Mesh>(collection->mesh(s32(index))));
    }
  }
  atlasColumns = stream.fread_le_s32();
  atlasRows = stream.fread_le_s32();
  frameCount = stream.fread_le_s32();
  framesPerSecond = stream.fread_le_float();
  loopStartFrame = stream.fread_le_s32();
  framesRepeatsPerLife = stream.fread_le_s32();
  // The column count must be a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and is refused. The
  // loop start must lie below the frame count, so that the looped span used by wrapFrame is at
  // least one frame.
  if (atlasColumns < 1 || atlasRows < 1 || (atlasColumns & (atlasColumns - 1)) != 0 || frameCount < 0 ||
      loopStartFrame < 0 || (frameCount > 0 && loopStartFrame >= frameCount) || framesRepeatsPerLife < 0)
    detail::corrupt(stream, "particle emitter atlas out of range");
  const u32 fieldCount = stream.fread_le_u32();
  detail::checkCount(stream, fieldCount, 4, "particle emitter force fields beyond the data");
  forceFieldIndices.removeAll();
  forceFields.removeAll();
  // Only indices are stored here; the forceFields list stays empty until something else fills it.
  for (u32 i = 0; i < fieldCount; ++i) forceFieldIndices.add(stream.fread_le_u32());
  setMaxParticles(s32(capacity));
  emissionRemainder = 0.0f;
  cycleCount = 0;
  phase = 0.0f;
  randomState = seed;
  // With -1 in place, setOptimizeType accepts whatever it finds, including 0, so no type survives
  // from earlier data.
  optimizeType = -1;
  setOptimizeType();
}

// Returns to the state after loading, with the same seed, so the same sequence of steps and poses
// draws the same random numbers. The particle storage is kept.
void ParticleEmitter::reset() {
  randomState = seed;
  phase = 0.0f;
  cycleCount = 0;
  emissionRemainder = 0.0f;
  particleCount = 0;
}

// Copies settings and running state, so the target continues from the same particles, phase and
// random state. Meshes and force fields are shared, the shape is duplicated, and the material is
// shared or duplicated as asked.
void ParticleEmitter::cloneInto(bool cloneMaterial, ParticleEmitter& target) const {
  if (&target == this) return;
  if (m_material) {
    if (cloneMaterial) {
      Material* copy = m_material->clone();
      target.m_material = SharedPointer<Material>(copy);
      materialRepository.add(*copy, false);
    } else {
      target.m_material = m_material;
    }
  } else {
    target.m_material = nullptr;
  }
  target.name = name;
  target.seed = seed;
  target.duration = duration;
  target.flags = flags;
  // Must come before the particles are copied, because it reallocates the target's array and sets
  // its count to 0.
  target.setMaxParticles(maxParticles);
  for (s32 i = 0; i < particleCount; ++i) target.m_particles[i] = m_particles[i];
  target.particleCount = particleCount;
  target.phase = phase;
  target.cycleCount = cycleCount;
  target.emissionRemainder = emissionRemainder;
  target.setShape(m_shape ? m_shape->clone() : nullptr);
  for (s32 i = 0; i < kParameterCount; ++i) {
    target.parameters[i].startValue = parameters[i].startValue;
    target.parameters[i].endValue = parameters[i].endValue;
    target.parameters[i].keys = parameters[i].keys;
  }
  target.initialAngleMin = initialAngleMin;
  target.initialAngleMax = initialAngleMax;
  target.stretchBase = stretchBase;
  target.stretchBySpeed = stretchBySpeed;
  target.warmUpTime = warmUpTime;
  target.warmUpStep = warmUpStep;
  target.atlasColumns = atlasColumns;
  target.atlasRows = atlasRows;
  target.frameCount = frameCount;
  target.framesPerSecond = framesPerSecond;
  target.loopStartFrame = loopStartFrame;
  target.framesRepeatsPerLife = framesRepeatsPerLife;
  target.forceFieldIndices = forceFieldIndices;
  target.forceFields = forceFields;
  target.randomState = randomState;
  target.meshes = meshes;
  // Makes the target work out its own type on its next process call that has particles or is not
  // stopped.
  target.optimizeType = -1;
}

// No real bounds are tracked; the huge radius keeps culling by this sphere from hiding the
// emitter.
void ParticleEmitter::getBoundingSphere(const Space&, BoundingSphere_float& out) const {
  out.centre = Point3_float{0.0f, 0.0f, 0.0f};
  out.radius = 1e15f;
}

// An emitter without capacity is not registered. removeFrom makes the same test, so the capacity
// must not change to or from 0 while the emitter is in a scene.
void ParticleEmitter::addTo(Space& node, Scene& scene) {
  if (maxParticles != 0) Renderable::addTo(node, scene);
}

void ParticleEmitter::removeFrom(Space& node, Scene& scene) {
  if (maxParticles != 0) Renderable::removeFrom(node, scene);
}

void ParticleEmitter::animatableSet(int, bool value) { setStopped(value); }
// A value of exactly 0.5 leaves the emitter running.
void ParticleEmitter::animatableSet(int, float value) { setStopped(value > 0.5f); }

void ParticleEmitter::addTo(ModelMeta& meta) {
  meta.addAnimatable(*this);
  // Through the material's own addTo, so that its textures and programs
  // enter the tables too (and are uploaded with the model).
  if (m_material) m_material->addTo(meta);
  if (drawMode() == 2 && !meshes.isEmpty()) {
    auto& collection = static_cast<ModelComponentCollection_Mesh&>(
        meta.addModelComponent(ModelComponentCollection_Mesh::kTypeId));
    for (const SharedPointer<Mesh>& mesh : meshes) collection.add(*mesh);
  }
}

// Sorts the emitter into one of six special cases by draw mode and by which curves have keys; 0
// means none fits. For example, draw mode 0 with keyed alpha, constant colour, no frame animation
// and unkeyed spin and size gives 3.
void ParticleEmitter::setOptimizeType() {
  const ParticleParameter* c = parameters;
  const bool alphaKeyed = c[kAlphaOverLife].hasKeys();
  const bool colourUnkeyed = !c[kRedOverLife].hasKeys() && !c[kGreenOverLife].hasKeys() && !c[kBlueOverLife].hasKeys();
  const bool colourConstant = colourUnkeyed && c[kRedOverLife].startValue == c[kRedOverLife].endValue &&
                              c[kGreenOverLife].startValue == c[kGreenOverLife].endValue &&
                              c[kBlueOverLife].startValue == c[kBlueOverLife].endValue;
  const bool spinKeyed = c[kSpinOverLife].hasKeys();
  const bool widthKeyed = c[kWidthOverLife].hasKeys();
  const bool heightKeyed = c[kHeightOverLife].hasKeys();
  const bool speedKeyed = c[kSpeedOverLife].hasKeys();
  const bool camera = drawMode() == 0;
  const bool frames = frameMode() != 0;
  const bool sizeUnkeyed = !widthKeyed && !heightKeyed;
  s32 type = 0;
  if (camera && !alphaKeyed && colourConstant && !frames && !spinKeyed && sizeUnkeyed)
    type = 1;
  else if (camera && !alphaKeyed && colourConstant && !frames && !spinKeyed && widthKeyed && heightKeyed)
    type = 2;
  else if (camera && alphaKeyed && colourConstant && !frames && !spinKeyed && sizeUnkeyed)
    type = 3;
  else if (!camera && alphaKeyed && colourConstant && !frames && !spinKeyed && sizeUnkeyed && !speedKeyed)
    type = 4;
  else if (camera && alphaKeyed && colourUnkeyed && !colourConstant && !frames && !spinKeyed && sizeUnkeyed)
    type = 5;
  else if (!camera && alphaKeyed && colourUnkeyed && !(colourConstant && !frames && !spinKeyed) && sizeUnkeyed &&
           !speedKeyed)
    type = 6;
  // A result of 0 is stored only when no type has been set yet; otherwise the earlier type stays.
  if (type != 0 || optimizeType == -1) optimizeType = type;
}

// Brings a frame past the end back into range. In mode 1 only the frames from loopStartFrame
// repeat: with 8 frames and a loop start of 2 the span is 6, so frame 15 loses 12 and becomes 3.
// In other modes the whole range repeats.
void ParticleEmitter::wrapFrame(float& frame) const {
  if (frameCount <= 0) {
    frame = 0.0f;
    return;
  }
  const float span = frameMode() == 1 ? float(frameCount - loopStartFrame) : float(frameCount);
  if (span <= 0.0f) return;
  if (frame >= float(frameCount)) frame -= std::floor((frame - float(frameCount)) / span + 1.0f) * span;
  if (frame < 0.0f) frame = 0.0f;
}

// Applies the fields to a single newborn, which missed the pass over the live particles.
// Local-space particles need the pose and its inverse to meet the fields.
void ParticleEmitter::affectOne(Particle& p, const Matrix_float& M, const Matrix_float& inverse) const {
  const bool local = (flags & kLocalSpace) != 0;
  for (ForceField* field : forceFields) {
    if (local)
      field->affect(M, inverse, p);
    else
      field->affect(p);
  }
}

// Runs the simulation ahead at a fixed pose. A time of 1 with a step of 0.4 gives steps of 0.4,
// 0.4 and about 0.2; a step that is not positive gives one single step.
void ParticleEmitter::warmUp(const Matrix_float& M) {
  if (!(warmUpTime > 0.0f)) return;
  if (!(warmUpStep > 0.0f)) {
    process(warmUpTime, M);
    return;
  }
  // At most kMaxWarmUpSteps steps: a longer run takes longer steps.
  float step = warmUpStep;
  if (warmUpTime / step > float(kMaxWarmUpSteps)) step = warmUpTime / float(kMaxWarmUpSteps);
  float elapsed = 0.0f;
  while (warmUpTime > elapsed) {
    const float next = warmUpTime < elapsed + step ? warmUpTime : elapsed + step;
    // Without this, a step lost to float rounding would leave elapsed unchanged and the loop would
    // not end.
    if (!(next > elapsed)) break;  // a step too small to move the float on
    process(next - elapsed, M);
    elapsed = next;
  }
}

namespace {

// The rotation and translation of a pose with its scale removed; a
// mirroring pose turned into a proper rotation.
void unscaledPose(const Matrix_float& in, Matrix_float& out) {
  out = in;
  out.removeScale();
  // Negating all three axes flips the sign of the determinant. The translation starts at element
  // 12 and is left alone.
  if (determinant3x3(out) < 0.0f)
    for (int i = 0; i < 12; ++i) out[i] = -out[i];
}

}  // namespace

void ParticleEmitter::process(float dt, const Matrix_float& M) {
  // The share of the emission cycle covered by dt, held to 0..1. The negated comparisons also
  // catch NaN, which becomes 1.
  float du = duration > 0.0f ? dt / duration : 1.0f;
  if (!(du < 1.0f)) du = 1.0f;
  if (!(du >= 0.0f)) du = 0.0f;
  const bool looping = (flags & kLooping) != 0;

  if (particleCount == 0) {
    // With nothing alive, an old pose would spread the next births along a path from before the
    // pause.
    previousMatrix = M;
    if (isStopped()) {
      phase += du;
      if (looping) {
        if (phase > 1.0f) {
          phase -= 1.0f;
          ++cycleCount;
        }
      } else if (phase > 1.0f) {
        phase = 1.0f;
      }
      return;
    }
  }
  if (optimizeType == -1) setOptimizeType();

  const float t = phase;
  float t1;
  float E = 0.0f;
  bool finished = false;
  const ParticleParameter& rate = parameters[kEmissionRate];
  if (looping) {
    t1 = t + du;
    // The step crosses the end of the cycle, so the rate is integrated in two parts. From t = 0.9
    // with du = 0.2 these are 0.9 to 1 and 0 to 0.1, and t1 becomes 0.1.
    if (t1 > 1.0f) {
      E = rate.integrate_(t, 1.0f) + rate.integrate_(0.0f, t1 - 1.0f);
      t1 -= 1.0f;
      ++cycleCount;
    } else {
      E = rate.integrate_(t, t1);
    }
  } else if (t >= 1.0f) {
    // A finished one-shot emitter emits nothing more; its live particles
    // still age and move until they die.
    finished = true;
    t1 = 1.0f;
    du = 0.0f;
  } else {
    t1 = t + du;
    if (t1 > 1.0f) {
      t1 = 1.0f;
      du = 1.0f - t;
    }
    E = rate.integrate_(t, t1);
  }
  s32 n = 0;
  if (!finished) {
    // E is an area over the 0..1 phase, so multiplying by duration gives a particle count. At 0.6
    // per step the first step emits none and keeps 0.6; the second reaches 1.2, emits one and
    // keeps 0.2.
    const float total = emissionRemainder + E * duration;
    const float whole = std::floor(total);
    // Births beyond a bound cannot all be tried in a frame (most of them
    // would be skipped as already dead); data asking for more is capped.
    n = whole > 0.0f ? (whole < float(kMaxBirthsPerStep) ? s32(whole) : kMaxBirthsPerStep) : 0;
    emissionRemainder = total - whole;
    // Catches NaN and infinity, which would otherwise stay in the remainder for good.
    if (!(emissionRemainder >= 0.0f && emissionRemainder < 1.0f)) emissionRemainder = 0.0f;
  }

  // Ageing; the dead are replaced by the last live particle.
  Particle* parts = m_particles.items();
  for (s32 i = 0; i < particleCount;) {
    Particle& p = parts[i];
    p.age += dt / p.life;
    if (p.age > 1.0f || !(p.age == p.age)) {
      // The index is not advanced, because the particle moved into this slot has not been aged
      // yet. Particle order is not preserved.
      parts[i] = parts[particleCount - 1];
      --particleCount;
      continue;
    }
    // Force fields add to this value, so last step's forces must be cleared before the pass below.
    p.forceAccumulator = Vector3_float{0.0f, 0.0f, 0.0f};
    ++i;
  }

  Matrix_float inverse;
  M.getInverse(inverse);
  // Stopping suppresses births only; live particles still move, and phase and remainder still
  // advance.
  if (isStopped()) n = 0;

  const bool local = (flags & kLocalSpace) != 0;
  // Built after the dead are removed, so that the fields see only live particles.
  ParticleSpan live{parts, particleCount};
  for (ForceField* field : forceFields) {
    if (local)
      field->affect(M, inverse, live);
    else
      field->affect(live);
  }
  float worldScale = local ? 1.0f : rowLength(M, 0);

  const u32 mode = drawMode();
  const u32 fmode = frameMode();
  const ParticleParameter& ax = parameters[kAccelerationX];
  const ParticleParameter& ay = parameters[kAccelerationY];
  const ParticleParameter& az = parameters[kAccelerationZ];
  const ParticleParameter& speedOverLife = parameters[kSpeedOverLife];
  const ParticleParameter& alpha = parameters[kAlphaOverLife];
  const ParticleParameter& width = parameters[kWidthOverLife];
  const ParticleParameter& height = parameters[kHeightOverLife];
  for (s32 i = 0; i < particleCount; ++i) {
    Particle& p = parts[i];
    const float a = p.age;
    // Velocity is updated before position, so the move already uses the new velocity. The speed
    // curve scales the move alone and leaves the stored velocity unchanged.
    p.velocity += (p.forceAccumulator + Vector3_float{ax.evaluate(a), ay.evaluate(a), az.evaluate(a)}) * dt;
    p.position += p.velocity * (speedOverLife.evaluate(a) * dt);
    if (fmode == 1) {
      p.frame += framesPerSecond * dt;
      wrapFrame(p.frame);
    } else if (fmode == 2) {
      // Spreads all repeats over one life: 16 frames, 2 repeats, a life of 4 and dt of 0.5 advance
      // the frame by 4.
      p.frame += float(frameCount) * float(framesRepeatsPerLife) * dt / p.life;
      wrapFrame(p.frame);
    }
    if (mode != 2) {
      if (alpha.hasKeys()) alpha.advanceCursor(a, p.cursors[0]);
      if (width.hasKeys()) width.advanceCursor(a, p.cursors[1]);
      if (height.hasKeys()) height.advanceCursor(a, p.cursors[2]);
    }
  }

  // Births.
  FastRandom rng(randomState);
  const bool interpolate = (flags & kPoseInterpolation) != 0;
  Matrix_float P, Mu, Mk;
  Quaternion_float qP, qM;
  float rowScale[3] = {1.0f, 1.0f, 1.0f};
  // Splits both poses into rotation and scale, since blending matrices directly would distort the
  // axes. The scale is taken from the current pose alone.
  if (interpolate && n > 0) {
    unscaledPose(previousMatrix, P);
    unscaledPose(M, Mu);
    P.setRotationTo(qP);
    Mu.setRotationTo(qM);
    // unscaledPose removed any mirroring, so the sign puts it back through the row scales.
    const float sign = determinant3x3(M) < 0.0f ? -1.0f : 1.0f;
    for (int r = 0; r < 3; ++r) rowScale[r] = rowLength(M, r) * sign;
    worldScale = rowLength(M, 0);
  }
  for (s32 k = 1; k <= n; ++k) {
    // When the array is full, the remaining births of this step are dropped, but the random state
    // and phase are still stored.
    if (particleCount >= maxParticles) {
      randomState = rng.state();
      phase = t1;
      return;
    }
    const float r1 = rng.getFloat();
    // s is the birth moment within the cycle and elapsed the time lived by the end of the step.
    // With t = 0.9, du = 0.2, duration 5 and r1 = 0.75, s wraps to 0.05 and elapsed is 0.25. This
    // spreads births over the step instead of bunching them at its end.
    float s = t + r1 * du;
    if (s > 1.0f) s -= 1.0f;
    const float elapsed = (1.0f - r1) * du * duration;
    const float r2 = rng.getFloat();
    const float lifeMin = parameters[kLifeMin].evaluate(s);
    const float life = lifeMin + r2 * (parameters[kLifeMax].evaluate(s) - lifeMin);
    // Skips a particle that would already be dead, or whose life is zero, negative or NaN, before
    // a slot is taken. Later divisions by life rely on this.
    if (elapsed >= life || !(life > 0.0f)) continue;
    Particle& p = parts[particleCount++];
    const Matrix_float* E_ = &M;
    if (interpolate) {
      // Births are spread from the previous pose to the current one. With n = 4, the first weighs
      // the current pose 1 to 3 and the last uses it alone. The quaternion is normalised
      // afterwards, so its weights need no division by n.
      const float wk = float(k), wp = float(n - k);
      Quaternion_float q{qP.x * wp + qM.x * wk, qP.y * wp + qM.y * wk, qP.z * wp + qM.z * wk,
                         qP.w * wp + qM.w * wk};
      const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      if (len > 0.0f) {
        q.x /= len;
        q.y /= len;
        q.z /= len;
        q.w /= len;
      }
      Mk.loadIdentity();
      q.setRotationTo(Mk);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) Mk[4 * r + c] *= rowScale[r];
        Mk[4 * r + 3] = 0.0f;
      }
      for (int c = 0; c < 3; ++c) Mk[12 + c] = (M[12 + c] * wk + P[12 + c] * wp) / float(n);
      Mk[15] = 1.0f;
      E_ = &Mk;
    }
    // The shape supplies a start position and a velocity that is scaled by the random speed below.
    // Without a shape the velocity is zero, so only forces and accelerations set the particle
    // moving.
    if (m_shape) {
      if (local)
        m_shape->emit(rng, p.position, p.velocity);
      else
        m_shape->emit(rng, *E_, p.position, p.velocity);
    } else {
      p.position = local ? Point3_float{0.0f, 0.0f, 0.0f} : E_->getTranslation();
      p.velocity = Vector3_float{0.0f, 0.0f, 0.0f};
    }
    const float speedMin = parameters[kSpeedMin].evaluate(s);
    p.velocity *= speedMin + rng.getFloat() * (parameters[kSpeedMax].evaluate(s) - speedMin);
    p.age = elapsed / life;
    rng.next();
    const u32 bits = rng.state() >> 12;
    // A mirror bit is set only if the flags allow it and the random bit agrees. The same random
    // word decides the spin direction below, through a different bit.
    p.mirrorBits = s32(flags & bits & 6u);
    p.life = life;
    // A mirroring pose turns the stretched particle over, so bit 4 is flipped to match.
    if (mode == 1 && !local && determinant3x3(*E_) < 0.0f) p.mirrorBits ^= 4;
    const float sizeMin = parameters[kSizeMin].evaluate(s);
    p.size = (sizeMin + rng.getFloat() * (parameters[kSizeMax].evaluate(s) - sizeMin)) * worldScale;
    const float spinMin = parameters[kSpinMin].evaluate(s);
    p.spinSpeed = spinMin + rng.getFloat() * (parameters[kSpinMax].evaluate(s) - spinMin);
    if ((flags & kRandomSpin) && (bits & 0x40000u)) p.spinSpeed = -p.spinSpeed;
    p.initialAngle = initialAngleMin + rng.getFloat() * (initialAngleMax - initialAngleMin);
    if (mode == 2) {
      Vector3_float axis;
      axis.setToRandom_unit(rng);
      p.spinAxis[0] = axis.x;
      p.spinAxis[1] = axis.y;
      p.spinAxis[2] = axis.z;
    } else {
      p.spinAxis[0] = p.spinAxis[1] = p.spinAxis[2] = 0.0f;
      if (alpha.hasKeys()) alpha.advanceCursor(p.age, p.cursors[0]);
      if (width.hasKeys()) width.advanceCursor(p.age, p.cursors[1]);
      if (height.hasKeys()) height.advanceCursor(p.age, p.cursors[2]);
    }
    p.forceAccumulator = Vector3_float{0.0f, 0.0f, 0.0f};
    affectOne(p, M, inverse);
    // Newborns are moved on by their own elapsed time, not by dt, so that they line up with the
    // live particles at the end of the step.
    p.velocity += p.forceAccumulator * elapsed;
    p.position += p.velocity * (speedOverLife.evaluate(p.age) * elapsed);
    if (fmode == 1) {
      p.frame = framesPerSecond * elapsed;
      wrapFrame(p.frame);
    } else if (fmode == 2) {
      p.frame = float(frameCount) * float(framesRepeatsPerLife) * p.age;
      wrapFrame(p.frame);
    } else {
      p.frame = 0.0f;
    }
  }
  randomState = rng.state();
  // Kept as the starting pose for interpolating the births of the next step.
  previousMatrix = M;
  phase = t1;
}

}  // namespace Rv::Fp
