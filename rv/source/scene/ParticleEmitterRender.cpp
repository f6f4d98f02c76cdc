// Drawing particle emitters: sprites through a per-context pair of dynamic
// vertex buffers and the context's shared quad indices, meshes once per
// particle under the particle's own matrix.
#include "rv/scene/ParticleEmitter.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/scene/PassAttributes.h"
#include "rv/scene/Space.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Rv::Fp {

// spriteAxes works this out once per fill, and both fill loops read it for each particle. Right
// and up are stored halved so that a particle's full width and height can multiply them directly;
// forward keeps its full length, so stretchedAxes halves for itself.
struct ParticleEmitter::SpriteAxes {
  // Half the camera's right and up axes (turned by the display), and its
  // forward axis, in the particles' coordinates.
  Vector3_float right, up, forward;
  // XORed into every particle's mirror bits.
  s32 mirrorToggle = 0;
};

namespace {

// 1024 / 2 pi: radians to sine-table steps.
constexpr float kAngleToIndex = 162.97466f;
// writeVertex stores nine floats, so kVertexBytes has to be 36 for the corners to follow one
// another without gaps.
constexpr s32 kFloatsPerVertex = ParticleEmitter::kVertexBytes / 4;
// Below this sine of the angle between velocity and view direction a
// stretched sprite has no width of its own.
constexpr float kParallel = 1e-6f;

// Texture coordinates of the corners 0 to 3 by mirror bits / 2 (bit 1
// horizontal, bit 2 vertical).
constexpr float kMirror[4][4][2] = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
    {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
    {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
};

// With a buffer bound, GL takes its pointer arguments as byte offsets into that buffer, so the
// number has to travel as a pointer.
const void* byteOffset(s64 offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }

// The sine-table step of an angle, truncated toward zero; an angle beyond
// any step (or not a number) counts as 0.
inline s32 angleIndex(float angle) {
  // Both comparisons fail for a NaN, which therefore ends as 0. The bound of 2.0e9 stays under the
  // s32 limit of about 2.147e9, so the conversion is defined and rotatedAxes can still add 256
  // without overflow.
  const float x = angle * kAngleToIndex;
  return (x > -2.0e9f && x < 2.0e9f) ? s32(x) : 0;
}

// The atlas frame of a particle's frame value; 0 for what is no frame.
inline s32 frameIndex(float frame) { return (frame >= 0.0f && frame < 1.0e9f) ? s32(frame) : 0; }

// Turns the sprite within the view plane by table lookup. At a quarter turn the sine is 1 and the
// cosine 0, so X becomes -U * width and Y becomes R * height. R and U come in halved, which makes
// X and Y the offsets from the centre to the edges.
inline void rotatedAxes(const float* sines, const Vector3_float& R, const Vector3_float& U, float angle, float width,
                        float height, Vector3_float& X, Vector3_float& Y) {
  // The table is indexed with a mask, so angles of more than one turn wrap round, and negative
  // ones do too: step -1 masked with 1023 is 1023. The mask needs the table size to be a power of
  // two.
  const s32 i = angleIndex(angle);
  const float s = sines[i & (kPsSinTableSize - 1)];
  // The cosine is the sine a quarter turn further on, which is 256 of the 1024 steps.
  const float c = sines[(i + 256) & (kPsSinTableSize - 1)];
  X = (R * c - U * s) * width;
  Y = (U * c + R * s) * height;
}

// Lays X along the velocity and Y across both the velocity and the view direction, so the streak
// turns its flat side to the camera. R and U serve just the fallback; the other path gets its
// directions from F and v alone.
inline void stretchedAxes(const Vector3_float& R, const Vector3_float& U, const Vector3_float& F, float forwardLength,
                          const Vector3_float& v, float stretchBase, float stretchBySpeed, float speedFactor,
                          float width, float height, Vector3_float& X, Vector3_float& Y) {
  const float speed = v.length();
  const Vector3_float across = cross(F, v);
  const float acrossLength = across.length();
  // The length of the cross product is speed times forwardLength times the sine of the angle
  // between them, so this compares the sine itself with kParallel whatever the speed. The negated
  // tests also send NaN velocities to the fallback, and they keep the divisions below from meeting
  // a zero.
  if (!(speed > 0.0f) || !(acrossLength > kParallel * speed * forwardLength)) {
    // At rest, or moving along the view: no streak to draw; the sprite
    // faces the camera unturned.
    X = R * width;
    Y = U * height;
    return;
  }
  // Multiplied by v, the base / speed part gives a length that does not depend on speed, while the
  // other part grows with it. With width 2, base 1, stretchBySpeed 0.5, factor 1 and speed 4, k is
  // 2 * (0.25 + 0.5) * 0.5 = 0.75, so X is 3 long: half of a streak of 6.
  const float k = width * (stretchBase / speed + stretchBySpeed * speedFactor) * 0.5f;
  X = v * k;
  Y = across / acrossLength * (height * 0.5f);
}

// The layout is position at byte 0, texture coordinates at 12 and colour at 20. The attribute
// pointers in renderSprite repeat these offsets, so the two must change together.
inline float* writeVertex(float* out, float x, float y, float z, const float (&uv)[2], const float (&colour)[4]) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = uv[0];
  out[4] = uv[1];
  out[5] = colour[0];
  out[6] = colour[1];
  out[7] = colour[2];
  out[8] = colour[3];
  return out + kFloatsPerVertex;
}

// Corners go out as left top, left bottom, right top, right bottom, taking X as right and Y as up.
// kMirror lists its texture coordinates in the same order, and the shared quad indices count on
// four vertices per sprite.
inline float* writeQuad(float* out, const Point3_float& p, const Vector3_float& X, const Vector3_float& Y,
                        const float (&uv)[4][2], const float (&colour)[4]) {
  out = writeVertex(out, p.x - X.x + Y.x, p.y - X.y + Y.y, p.z - X.z + Y.z, uv[0], colour);
  out = writeVertex(out, p.x - X.x - Y.x, p.y - X.y - Y.y, p.z - X.z - Y.z, uv[1], colour);
  out = writeVertex(out, p.x + X.x + Y.x, p.y + X.y + Y.y, p.z + X.z + Y.z, uv[2], colour);
  return writeVertex(out, p.x + X.x - Y.x, p.y + X.y - Y.y, p.z + X.z - Y.z, uv[3], colour);
}

// A curve without keys as start and slope: start + slope x, as
// ParticleParameter::evaluate computes it.
struct Line {
  // Takes the start and end values and leaves any keys aside, so it stands for the curve just when
  // the curve has none.
  explicit Line(const ParticleParameter& p) : start(p.startValue), slope(p.endValue - p.startValue) {}
  float operator()(float x) const { return start + slope * x; }
  float start, slope;
};

// A keyed curve followed from a particle's cursor (the cursor copied, the
// particle left as it is): ParticleParameter::evaluate(x, cursor) inline.
// A curve that lost its keys, or a cursor beyond them (a particle whose
// cursor bytes hold something else), is still read within the keys.
inline float followKeys(const ParticleParameter& p, float x, u8 cursor) {
  // The walk goes forward and never back, so a valid cursor must not already lie past the segment
  // that holds x. With key times 0, 0.3 and 1, x = 0.5 and cursor 0, it steps to cursor 1 and
  // blends keys 1 and 2 at (0.5 - 0.3) / 0.7, about 0.29.
  const ParticleParameter::Key* keys = p.keys.items();
  const s32 n = p.keys.count();
  if (n == 0) return p.startValue + (p.endValue - p.startValue) * x;
  // The segment read below uses cursor and cursor + 1, so n - 2 is the last cursor allowed. With a
  // single key any cursor falls back to 0 here, and the next test returns that key's value.
  if (s32(cursor) > n - 2) cursor = 0;
  while (s32(cursor) + 2 < n && keys[cursor + 1].time < x) ++cursor;
  if (n == 1 || x <= keys[0].time) return keys[0].value;
  if (x >= keys[n - 1].time) return keys[n - 1].value;
  const ParticleParameter::Key& a = keys[cursor];
  const ParticleParameter::Key& b = keys[cursor + 1];
  const float span = b.time - a.time;
  // Two keys at the same time form a step: the later value is taken and no division by zero
  // happens.
  if (span <= 0.0f) return b.value;
  return a.value + (x - a.time) / span * (b.value - a.value);
}

// The shortcuts of the sprite fill, by what cannot vary in their settings.
// All take their texture coordinates from the mirror table.
template <bool Stretched, bool AlphaKeyed, bool SizeKeyed, bool ColourConstant>
struct Shortcut {
  // fillShortcut tests these with if constexpr, so each combination becomes a loop of its own
  // without the branches inside it.
  static constexpr bool kStretched = Stretched;
  static constexpr bool kAlphaKeyed = AlphaKeyed;
  static constexpr bool kSizeKeyed = SizeKeyed;
  static constexpr bool kColourConstant = ColourConstant;
};
using Shortcut1 = Shortcut<false, false, false, true>;
using Shortcut2 = Shortcut<false, false, true, true>;
using Shortcut3 = Shortcut<false, true, false, true>;
using Shortcut4 = Shortcut<true, true, false, true>;
using Shortcut5 = Shortcut<false, true, false, false>;
using Shortcut6 = Shortcut<true, true, false, false>;

}  // namespace

// --- Axes and the general procedure.

ParticleEmitter::SpriteAxes ParticleEmitter::spriteAxes(const Matrix_float& model, const Matrix_float& cameraWorld,
                                                        DisplayOrientation orientation) const {
  // The first three columns of the camera's world matrix are taken as its right, up and forward
  // axes in world space.
  const Vector3_float c0 = cameraWorld.getColumn(0);
  const Vector3_float c1 = cameraWorld.getColumn(1);
  const Vector3_float c2 = cameraWorld.getColumn(2);
  SpriteAxes axes;
  Vector3_float R, U;
  if (flags & kLocalSpace) {
    // The camera's axes in the emitter's own (unscaled) coordinates.
    Matrix_float S = model;
    // Without scale the columns are plain directions, and the dot products with them express a
    // world axis in the emitter's coordinates. If the scale stayed in, it would enter the sprite's
    // size here and again when the model matrix is applied.
    S.removeScale();
    const Vector3_float s0 = S.getColumn(0), s1 = S.getColumn(1), s2 = S.getColumn(2);
    R = 0.5f * Vector3_float{dot(s0, c0), dot(s1, c0), dot(s2, c0)};
    U = 0.5f * Vector3_float{dot(s0, c1), dot(s1, c1), dot(s2, c1)};
    axes.forward = Vector3_float{dot(s0, c2), dot(s1, c2), dot(s2, c2)};
    // A mirroring model matrix reverses the winding of the quads. Negating forward reverses the
    // cross product in stretchedAxes and with it Y, which turns the winding back; toggling bit 4
    // flips the texture vertically, so a stretched picture still looks the same.
    if (drawMode() == 1 && determinant3x3(S) < 0.0f) {
      axes.forward = -axes.forward;
      axes.mirrorToggle = 4;
    }
  } else {
    R = 0.5f * c0;
    U = 0.5f * c1;
    axes.forward = c2;
  }
  // Each case turns right and up together within the view plane, so their handedness is kept and
  // forward needs no change.
  switch (orientation) {
    case DisplayOrientation::Rotation90:
      axes.right = U;
      axes.up = -R;
      break;
    case DisplayOrientation::Rotation180:
      axes.right = -R;
      axes.up = -U;
      break;
    case DisplayOrientation::Rotation270:
      axes.right = -U;
      axes.up = R;
      break;
    default:
      axes.right = R;
      axes.up = U;
      break;
  }
  return axes;
}

// Modes 1 and 3 stretch along the velocity; the others spin by the initial angle plus spin speed
// times the spin curve at the particle's age. The index is not checked here. fillShortcut makes
// the same choice at compile time, so a change to one formula belongs in both.
void ParticleEmitter::calculateXY(const Vector3_float& right, const Vector3_float& up, const Vector3_float& forward,
                                  int index, Vector3_float& X, Vector3_float& Y, float width, float height) const {
  const Particle& p = m_particles[index];
  const u32 mode = drawMode();
  if (mode == 1 || mode == 3) {
    stretchedAxes(right, up, forward, forward.length(), p.velocity, stretchBase, stretchBySpeed,
                  parameters[kSpeedOverLife].evaluate(p.age), width, height, X, Y);
  } else {
    rotatedAxes(psSinTable(), right, up, p.initialAngle + p.spinSpeed * parameters[kSpinOverLife].evaluate(p.age),
                width, height, X, Y);
  }
}

// Handles any combination of keyed curves and atlas frames by evaluating every curve at the
// particle's age, without the cursors. It returns the number of indices to draw, six per sprite
// for two triangles.
s32 ParticleEmitter::fillGeneral(float* out, s32 first, s32 count, const SpriteAxes& axes) const {
  const u32 frames = frameMode();
  // A count of zero or less is treated as one, which keeps the cell size from dividing by zero.
  const s32 columns = atlasColumns > 0 ? atlasColumns : 1;
  const s32 rows = atlasRows > 0 ? atlasRows : 1;
  // The shift is the base-two logarithm of the columns, and together with the mask below it takes
  // the column count to be a power of two: 4 columns have bit width 3 and give shift 2.
  const s32 columnShift = s32(std::bit_width(u32(columns))) - 1;
  const float cellWidth = 1.0f / float(columns);
  const float cellHeight = 1.0f / float(rows);
  const Particle* parts = m_particles.items();
  for (s32 i = first; i < first + count; ++i) {
    const Particle& p = parts[i];
    const float a = p.age;
    const float w = p.size * parameters[kWidthOverLife].evaluate(a);
    const float h = p.size * parameters[kHeightOverLife].evaluate(a);
    const float colour[4] = {parameters[kRedOverLife].evaluate(a), parameters[kGreenOverLife].evaluate(a),
                             parameters[kBlueOverLife].evaluate(a), parameters[kAlphaOverLife].evaluate(a)};
    Vector3_float X, Y;
    calculateXY(axes.right, axes.up, axes.forward, i, X, Y, w, h);
    // Bits 1 and 2 select one of the four rows. Mirror bits 6 with a toggle of 4 leave 2, which is
    // row 1, mirrored horizontally.
    const float(&mirror)[4][2] = kMirror[((p.mirrorBits ^ axes.mirrorToggle) & 6) >> 1];
    if (frames == 0) {
      out = writeQuad(out, p.position, X, Y, mirror, colour);
      continue;
    }
    // Frames run along the rows. In an atlas of 4 columns and 2 rows, frame 6 is column 6 & 3 = 2
    // and row 6 >> 2 = 1, so its cell starts at (0.5, 0.5).
    const s32 f = frameIndex(p.frame);
    const float u0 = float(f & (columns - 1)) / float(columns);
    const float v0 = float(f >> columnShift) / float(rows);
    float cell[4][2];
    // The mirror entries are 0 or 1 and pick one edge of the cell or the other, so a sprite is
    // mirrored within its own frame and not across the atlas.
    for (int k = 0; k < 4; ++k) {
      cell[k][0] = u0 + mirror[k][0] * cellWidth;
      cell[k][1] = v0 + mirror[k][1] * cellHeight;
    }
    out = writeQuad(out, p.position, X, Y, cell, colour);
  }
  return 6 * count;
}

// The same result as fillGeneral for settings that fit S, with the curves read once before the
// loop. A curve S does not call keyed is read as a Line and would lose its keys, and atlas frames
// are not looked at, so the type must match the emitter's settings.
template <class S>
s32 ParticleEmitter::fillShortcut(float* out, s32 first, s32 count, const SpriteAxes& axes) const {
  const ParticleParameter& alpha = parameters[kAlphaOverLife];
  const ParticleParameter& width = parameters[kWidthOverLife];
  const ParticleParameter& height = parameters[kHeightOverLife];
  const Line alphaLine(alpha), widthLine(width), heightLine(height);
  const Line red(parameters[kRedOverLife]), green(parameters[kGreenOverLife]), blue(parameters[kBlueOverLife]);
  const Line spin(parameters[kSpinOverLife]), speed(parameters[kSpeedOverLife]);
  const float* sines = psSinTable();
  const Vector3_float R = axes.right, U = axes.up, F = axes.forward;
  const float forwardLength = F.length();
  const float base = stretchBase, bySpeed = stretchBySpeed;
  const s32 toggle = axes.mirrorToggle;
  const Particle* parts = m_particles.items();
  for (s32 i = first; i < first + count; ++i) {
    const Particle& p = parts[i];
    const float a = p.age;
    float w, h;
    if constexpr (S::kSizeKeyed) {
      // The cursor bytes are fixed by place: 0 belongs to alpha, 1 to width and 2 to height.
      w = p.size * followKeys(width, a, p.cursors[1]);
      h = p.size * followKeys(height, a, p.cursors[2]);
    } else {
      w = p.size * widthLine(a);
      h = p.size * heightLine(a);
    }
    float colour[4];
    if constexpr (S::kColourConstant) {
      // A constant curve has slope zero, so its start value is its value at any age.
      colour[0] = red.start;
      colour[1] = green.start;
      colour[2] = blue.start;
    } else {
      colour[0] = red(a);
      colour[1] = green(a);
      colour[2] = blue(a);
    }
    if constexpr (S::kAlphaKeyed) {
      colour[3] = followKeys(alpha, a, p.cursors[0]);
    } else {
      colour[3] = alphaLine(a);
    }
    Vector3_float X, Y;
    if constexpr (S::kStretched) {
      stretchedAxes(R, U, F, forwardLength, p.velocity, base, bySpeed, speed(a), w, h, X, Y);
    } else {
      rotatedAxes(sines, R, U, p.initialAngle + p.spinSpeed * spin(a), w, h, X, Y);
    }
    out = writeQuad(out, p.position, X, Y, kMirror[((p.mirrorBits ^ toggle) & 6) >> 1], colour);
  }
  return 6 * count;
}

// Fills all live particles by the emitter's own optimizeType; the destination needs room for
// particleCount * kSpriteBytes.
s32 ParticleEmitter::fillSpriteVertexBuffer(void* destination, const Matrix_float& model,
                                            const Matrix_float& cameraWorld, DisplayOrientation orientation) const {
  return fillSpriteVertexBuffer(destination, model, cameraWorld, orientation, optimizeType, 0, particleCount);
}

// Writes particle first at the very start of the destination, not at its place among all
// particles. That is what lets renderSprite reuse one scratch block for successive ranges. The
// destination needs kSpriteBytes for each sprite left after the clamping.
s32 ParticleEmitter::fillSpriteVertexBuffer(void* destination, const Matrix_float& model,
                                            const Matrix_float& cameraWorld, DisplayOrientation orientation, s32 type,
                                            s32 first, s32 count) const {
  // A range starting before 0 loses its front part: first -2 with count 5 becomes first 0 with
  // count 3.
  if (first < 0) {
    count += first;
    first = 0;
  }
  // Comparing with what is left after first avoids the sum first + count, which could overflow. A
  // first beyond the last particle makes the count negative, and the next line returns 0.
  if (count > particleCount - first) count = particleCount - first;
  if (count <= 0) return 0;
  const SpriteAxes axes = spriteAxes(model, cameraWorld, orientation);
  float* out = static_cast<float*>(destination);
  switch (type) {
    case 1:
      return fillShortcut<Shortcut1>(out, first, count, axes);
    case 2:
      return fillShortcut<Shortcut2>(out, first, count, axes);
    case 3:
      return fillShortcut<Shortcut3>(out, first, count, axes);
    case 4:
      return fillShortcut<Shortcut4>(out, first, count, axes);
    case 5:
      return fillShortcut<Shortcut5>(out, first, count, axes);
    case 6:
      return fillShortcut<Shortcut6>(out, first, count, axes);
    default:
      return fillGeneral(out, first, count, axes);
  }
}

// --- Graphics resources.

void ParticleEmitter::upload(GraphicsContext& context, bool freeMainMemory) {
  // The base class and the particle meshes are uploaded on each call, outside the use count below,
  // which covers just the vertex buffers.
  RenderableSurfaceBase::upload(context, freeMainMemory);
  for (const SharedPointer<Mesh>& mesh : meshes) {
    if (!mesh) continue;
    for (s32 s = 0; s < mesh->nSurfaces(); ++s) {
      if (RenderableSurface* surface = mesh->surface(s)) surface->upload(context, freeMainMemory);
    }
  }
  currentBuffer = 0;
  SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(surfaceSlot);
  // The node belongs to the surface slot in this context. The first upload creates the buffers,
  // and later ones merely add a use that removeFrom has to give back.
  if (node.useCount++ != 0) return;
  const GlFunctions& gl = context.gl();
  // At most a million particles (the reader's bound): 144 MB per buffer.
  const s64 bytes = s64(maxParticles) * kSpriteBytes;
  // A size that does not fit in s32 becomes 0; renderSprite then limits its count to 0 and draws
  // nothing.
  const s32 size = bytes > 0 && bytes <= 0x7FFFFFFF ? s32(bytes) : 0;
  GLuint names[2] = {0, 0};
  gl.genBuffers(2, names);
  for (int b = 0; b < 2; ++b) {
    gl.bindBuffer(GL_ARRAY_BUFFER, names[b]);
    // Reserves storage without contents. renderSprite fills it before each draw.
    gl.bufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    node.vertexBuffers[b] = names[b];
    node.vertexBufferSizes[b] = size;
  }
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
}

// Undoes one upload: the meshes are removed each time, the vertex buffers once the last use has
// gone. The context has to be usable for GL calls at that point.
void ParticleEmitter::removeFrom(GraphicsContext& context) {
  RenderableSurfaceBase::removeFrom(context);
  for (const SharedPointer<Mesh>& mesh : meshes) {
    if (!mesh) continue;
    for (s32 s = 0; s < mesh->nSurfaces(); ++s) {
      if (RenderableSurface* surface = mesh->surface(s)) surface->removeFrom(context);
    }
  }
  if (!context.findSimpleMeshSurfaceNode(surfaceSlot)) return;
  SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(surfaceSlot);
  // A removal without a matching upload stops here, so the count cannot pass below zero.
  if (node.useCount == 0) return;
  if (--node.useCount > 0) return;
  const GlFunctions& gl = context.gl();
  for (u32& name : node.vertexBuffers) {
    if (name == 0) continue;
    GLuint n = name;
    gl.deleteBuffers(1, &n);
    name = 0;
  }
  // Clears the sizes along with the names and the count, so renderSprite sees the slot as not
  // uploaded and the next upload starts afresh.
  node = SimpleMeshSurfaceManagerNode();
}

// Particles outside local space already hold world positions, so they get the identity. spriteAxes
// tests the same flag, which keeps the sprite axes in the same coordinates as the positions.
int ParticleEmitter::getModelMatrix(const Space& node, Matrix_float& out) const {
  out = (flags & kLocalSpace) ? node.getWorldMatrix() : Matrix_float::identity;
  return 0;
}

// --- Drawing.

void ParticleEmitter::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                             unsigned passWord) const {
  if (particleCount <= 0) return;
  if (drawMode() == 2)
    renderMesh(graphics, pass, matrices, passWord);
  else
    renderSprite(graphics, pass, matrices, passWord);
}

// Fills one of the two buffers, draws from it and then switches to the other, so the next call
// does not overwrite data the GPU may still be reading.
void ParticleEmitter::renderSprite(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                   unsigned passWord) const {
  GraphicsContext& context = *graphics.m_context;
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(surfaceSlot);
  if (!node || node->useCount == 0) return;  // not uploaded to this context
  const s32 b = currentBuffer & 1;
  const u32 buffer = node->vertexBuffers[b];
  s32 count = particleCount;
  // The buffers were sized at upload. Should there be more particles than fit, the surplus is left
  // out instead of written past the end.
  if (count > node->vertexBufferSizes[b] / kSpriteBytes) count = node->vertexBufferSizes[b] / kSpriteBytes;
  if (buffer == 0 || count <= 0) return;

  Matrix_float model;
  // The matrix array has to begin with the model matrix, which is copied out for spriteAxes.
  std::memcpy(model.m, matrices, sizeof model.m);
  const Matrix_float& camera = graphics.m_cameraWorld;
  const DisplayOrientation orientation = context.displayOrientation();
  const GlFunctions& gl = context.gl();
  gl.bindBuffer(GL_ARRAY_BUFFER, buffer);
  bool filled = false;
  if (context.hasMapBuffer() && gl.mapBufferOES && gl.unmapBufferOES) {
    // If mapping fails, filled stays false and this draw is skipped; the scratch path is for
    // contexts without mapping.
    if (void* mapped = gl.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
      fillSpriteVertexBuffer(mapped, model, camera, orientation, optimizeType, 0, count);
      // Unmapping returns GL_FALSE when the buffer's contents were lost meanwhile, and such a
      // buffer must not be drawn.
      filled = gl.unmapBufferOES(GL_ARRAY_BUFFER) != GL_FALSE;
    }
  } else if (context.scratchBufferSize() >= kSpriteBytes) {
    // No mapping: the context's scratch block, uploaded a block at a time.
    const s32 perBlock = context.scratchBufferSize() / kSpriteBytes;
    // The size test above makes perBlock at least 1, without which this loop would not advance. A
    // scratch block of 65,536 bytes holds 455 sprites of 144 bytes, so 1000 particles go up as
    // 455, 455 and 90.
    for (s32 first = 0; first < count; first += perBlock) {
      const s32 n = count - first < perBlock ? count - first : perBlock;
      fillSpriteVertexBuffer(context.scratchBuffer(), model, camera, orientation, optimizeType, first, n);
      gl.bufferSubData(GL_ARRAY_BUFFER, GLintptr(s64(first) * kSpriteBytes), GLsizeiptr(s64(n) * kSpriteBytes),
                       context.scratchBuffer());
    }
    filled = true;
  }
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  if (!filled) return;

  // vertexAttribPointer records whichever array buffer is bound when it is called, so the buffer
  // must be bound before pointAttributes runs and stay bound for the later runs.
  gl.bindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, context.quadIndexBuffer());
  const s32 position = passAttributeLocation(pass, kPassPosition);
  const s32 texCoord = passAttributeLocation(pass, kPassTex0);
  const s32 colour = passAttributeLocation(pass, kPassColor);
  // The shared indices reach 16,384 quads: more particles are drawn in
  // runs of that many, each with the attributes moved on to its quads.
  auto pointAttributes = [&](s64 base) {
    // A negative location means the pass does not use that attribute, so it gets no pointer and no
    // bit in the mask.
    if (position >= 0) gl.vertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, kVertexBytes, byteOffset(base));
    if (texCoord >= 0)
      gl.vertexAttribPointer(GLuint(texCoord), 2, GL_FLOAT, GL_FALSE, kVertexBytes, byteOffset(base + 12));
    if (colour >= 0) gl.vertexAttribPointer(GLuint(colour), 4, GL_FLOAT, GL_FALSE, kVertexBytes, byteOffset(base + 20));
  };
  pointAttributes(0);
  u32 mask = 0;
  for (s32 location : {position, texCoord, colour})
    if (location >= 0 && location < 32) mask |= 1u << location;
  graphics.setVertexAttribArrayEnable(mask);
  if (m_material) m_material->setPass(graphics, pass, matrices, passWord);
  // Four vertices for each of 16,384 quads make 65,536, as many as 16-bit indices can address.
  // With 20,000 particles the runs are 16,384 and 3,616 quads, and the second one starts at byte
  // 16,384 * 144 = 2,359,296.
  for (s32 first = 0; first < count; first += GraphicsContext::kQuadCount) {
    const s32 quads = count - first < GraphicsContext::kQuadCount ? count - first : GraphicsContext::kQuadCount;
    if (first > 0) pointAttributes(s64(first) * kSpriteBytes);
    gl.drawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, byteOffset(0));
  }
  // Reached just after drawing: an earlier return keeps the same buffer for the next try.
  currentBuffer = 1 - b;
}

// Builds a matrix for each particle from its spin, size and position, and draws all surfaces of
// the mesh with it. The width curve scales all three directions; the height curve plays no part
// here.
void ParticleEmitter::renderMesh(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                 unsigned passWord) const {
  // Only the first mesh is drawn; with none there is nothing to draw.
  if (meshes.isEmpty() || !meshes[0]) return;
  const Mesh& mesh = *meshes[0];
  const s32 surfaces = mesh.nSurfaces();
  if (surfaces == 0) return;
  Matrix_float model;
  std::memcpy(model.m, matrices, sizeof model.m);
  const ParticleParameter& spin = parameters[kSpinOverLife];
  const ParticleParameter& width = parameters[kWidthOverLife];
  float scratch[48];
  const Particle* parts = m_particles.items();
  for (s32 i = 0; i < particleCount; ++i) {
    const Particle& p = parts[i];
    Quaternion_float q;
    q.setRotation(Vector3_float{p.spinAxis[0], p.spinAxis[1], p.spinAxis[2]},
                  p.initialAngle + p.spinSpeed * spin.evaluate(p.age));
    Matrix_float placement;
    q.setRotationTo(placement);
    const float scale = p.size * width.evaluate(p.age);
    // Scales the three axis columns. The fourth column is replaced by the position afterwards, so
    // the size does not move the particle.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 4; ++r) placement.m[4 * c + r] *= scale;
    placement.m[12] = p.position.x;
    placement.m[13] = p.position.y;
    placement.m[14] = p.position.z;
    placement.m[15] = 1.0f;
    s32 matrixCount = 0;
    const float* data = mesh.calculateRenderMatrices(graphics, pass, placement, model, scratch, matrixCount);
    // Without matrices for this particle there is nothing to draw it with; the others still get
    // their turn.
    if (!data) continue;
    // The low 16 bits of the pass word are kept and the high 16 replaced by the matrix count:
    // 0x00050003 with 2 matrices becomes 0x00020003.
    const unsigned word = (passWord & 0xFFFFu) | (unsigned(matrixCount) << 16);
    for (s32 s = 0; s < surfaces; ++s) {
      if (const RenderableSurface* surface = static_cast<const Renderable&>(mesh).surface(s))
        surface->render(graphics, pass, data, word);
    }
  }
}

}  // namespace Rv::Fp
