/*
 * Reads a triangle mesh and its cell grid from a stream and finds the point of a triangle closest
 * to a ball. Loading precomputes per-triangle planes, bounding spheres and edge projections, so
 * that contact tests can reject most work cheaply. A cell holds a position in the shared run
 * table, where a count is followed by triangle indices. Bodies read all this through the
 * raw-pointer view that grid() hands out, so loading must come first.
 */
#include "Physics/PhysicsMesh.h"

#include "rv/BoundingSphere.h"
#include "rv/FloatRead.h"

#include <cmath>
#include <utility>

namespace Physics {

using Rv::Point3_float;
using Rv::Vector3_float;

namespace {

// Never returns, so the checks in load need no exit path of their own after calling it.
[[noreturn]] void corrupt(Rv::InputStream& stream, const char* what) {
  stream.setLastError(Rv::SysError(Rv::SysError::CorruptData, 0));
  stream.failRead(what);
}

// Elements are appended as they arrive, so that a corrupt count runs into
// the end of the data instead of allocating its size first.
constexpr s32 kFirstReserve = 4096;
s32 firstReserve(s32 count) { return count < kFirstReserve ? count : kFirstReserve; }

}  // namespace

// --- Triangle.

void Mesh::Triangle::calculate(const Point3_float& p, const Vector3_float& e1, const Vector3_float& e2) {
  P = p;
  E1 = e1;
  E2 = e2;
  const float e1e1 = e1.lengthSquared();
  const float e2e2 = e2.lengthSquared();
  const float e1e2 = dot(e1, e2);
  const float D = e1e1 * e2e2 - e1e2 * e1e2;
  // U and V are dual to the edges: U . E1 = 1 and U . E2 = 0, and the reverse for V. Their dot
  // products with an offset from P give its weights along E1 and E2. With e1 = (2, 0, 0) and e2 =
  // (0, 4, 0), D = 64 and U = (0.5, 0, 0).
  U = (e1 * e2e2 - e2 * e1e2) / D;
  V = (e2 * e1e1 - e1 * e1e2) / D;
  // Divided by its own squared length, an edge yields the 0 to 1 parameter along itself from a
  // single dot product.
  E1p = e1 / e1e1;
  E2p = e2 / e2e2;
  const Vector3_float e12 = e1 - e2;
  E12p = e12 / e12.lengthSquared();
  N = cross(e1, e2).getNormalized();
  d = dot(p, N);
  Rv::BoundingSphere_float sphere;
  sphere.calculate(p, p + e1, p + e2, 0.03f);
  C = sphere.centre;
  const float reach = sphere.radius + kBallRadius;
  reachSquared = reach * reach;
}

// Expects w = X - P, with s and t the weights of w along E1 and E2. Near a corner two of the side
// tests can pass at once, hence the comparison of candidates.
Point3_float Mesh::Triangle::nearestEdgePoint(const Point3_float& X, const Vector3_float& w, float s,
                                             float t) const {
  // Outside: the closest point lies on an edge whose line has X on its outer
  // side; try those edges and keep the closest clamped point.
  auto clamp01 = [](float u) { return u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u; };
  Point3_float best;
  float bestDistance = 0.0f;
  bool found = false;
  auto consider = [&](const Point3_float& q) {
    const float distance = distanceSquared(q, X);
    if (!found || distance < bestDistance) {
      best = q;
      bestDistance = distance;
      found = true;
    }
  };
  // Each test pairs with the edge where its quantity is constant: t = 0 along E1, s = 0 along E2,
  // and s + t = 1 between their far ends.
  if (t < 0.0f) consider(P + E1 * clamp01(dot(w, E1p)));
  if (s < 0.0f) consider(P + E2 * clamp01(dot(w, E2p)));
  if (s + t > 1.0f) consider(P + E2 + (E1 - E2) * clamp01(dot(w - E2, E12p)));
  // A degenerate triangle gives NaN coordinates: fall back to the edges.
  if (!found) {
    consider(P + E1 * clamp01(dot(w, E1p)));
    consider(P + E2 * clamp01(dot(w, E2p)));
    consider(P + E2 + (E1 - E2) * clamp01(dot(w - E2, E12p)));
  }
  return best;
}

// Both faces count, since delta may have either sign. The plane and sphere tests come first to
// spare the closest-point search; reachSquared includes kBallRadius, so r must not exceed it.
bool Mesh::Triangle::hasContact(const Point3_float& X, float r) const {
  const float delta = d - dot(N, X);
  if (delta > r || delta < -r) return false;
  if (distanceSquared(X, C) > reachSquared) return false;
  return distanceSquared(nearestPoint(X), X) <= r * r;
}

// --- Mesh.

Mesh::~Mesh() = default;

// The pointers refer to this mesh's own arrays: a copy of the view must not outlive the mesh and
// has to be taken again after another load.
Mesh::Grid Mesh::grid() const {
  Grid g;
  g.triangles = m_triangles.items();
  g.bounds = m_bounds.items();
  g.inverseCellSize = m_inverseCellSize;
  g.nx = m_nx;
  g.ny = m_ny;
  g.nz = m_nz;
  g.origin = m_origin;
  g.runs = m_runs.items();
  g.cells = m_cells.items();
  return g;
}

// Everything is read into locals and moved into the members only at the end, so a refused stream
// leaves the mesh as it was.
void Mesh::load(Rv::InputStream& stream) {
  // 1. Triangles.
  const s32 triangleCount = stream.fread_be_s32();
  if (triangleCount < 0) corrupt(stream, "negative triangle count");
  Rv::DynamicArray<Triangle> triangles;
  triangles.reserve(firstReserve(triangleCount));
  float farthest = 0.0f;
  bool hasNoPhysicsOrSensor = false;
  bool hasSolid = false;
  for (s32 i = 0; i < triangleCount; ++i) {
    float f[9];
    Rv::readFloats_be(stream, f);
    const s32 material = stream.fread_u8();
    const Point3_float p(f[0], f[1], f[2]);
    const Vector3_float e1(f[3], f[4], f[5]);
    const Vector3_float e2(f[6], f[7], f[8]);
    Triangle& triangle = triangles.add();
    triangle.calculate(p, e1, e2);
    triangle.material = material;
    const Point3_float vertices[3] = {p, p + e1, p + e2};
    for (const Point3_float& v : vertices) {
      const float distance = Vector3_float(v).lengthSquared();
      if (distance > farthest) farthest = distance;
    }
    if (material <= 1) {
      hasNoPhysicsOrSensor = true;
    } else {
      hasSolid = true;
    }
  }

  // 2. Grid geometry.
  float cellSize = stream.fread_be_float();
  // The sign is a marker and the magnitude is the size: -0.5 means 0.5 with a flags word
  // following. The values announced by bit 0 are read and dropped to keep the stream aligned for
  // the dimensions.
  if (cellSize < 0.0f) {
    cellSize = -cellSize;
    const u32 flags = stream.fread_be_u32();
    if (flags & 1) {
      stream.fread_be_float();
      stream.fread_be_u32();
    }
  }
  const float inverseCellSize = 1.0f / cellSize;
  // The negated comparison also catches NaN, and the inverse is checked because a tiny size can
  // overflow it to infinity.
  if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !std::isfinite(inverseCellSize))
    corrupt(stream, "cell size is not a positive number");
  const s32 nx = stream.fread_be_s32();
  const s32 ny = stream.fread_be_s32();
  const s32 nz = stream.fread_be_s32();
  if (nx < 0 || ny < 0 || nz < 0) corrupt(stream, "negative grid dimension");
  const s64 layer = s64(nx) * s64(ny);
  // Dividing the limit by nz avoids overflowing the product, and the bound keeps cellCount within
  // s32 for the cast below.
  if (layer > 0x7FFFFFFF || (nz > 0 && layer > 0x7FFFFFFF / nz)) corrupt(stream, "grid too large");
  const s64 cellCount = layer * nz;
  float o[3];
  // The origin is little-endian, unlike the big-endian fields around it.
  Rv::readFloats_le(stream, o);
  const Point3_float origin(o[0], o[1], o[2]);

  // 3. Runs, rewritten in place to a count and 0-based indices.
  const s32 runCount = stream.fread_be_s32();
  if (runCount < 0 || runCount > 0x7FFFFFFF - 4) corrupt(stream, "bad run table size");
  Rv::DynamicArray<u16> runs;
  runs.reserve(firstReserve(runCount) + 4);
  for (s32 i = 0; i < runCount; ++i) runs.add(stream.fread_be_u16());
  for (int i = 0; i < 4; ++i) runs.add(0);
  // Which positions begin a run; the position runCount is the empty run of
  // the trailing zeros.
  Rv::DynamicArray<bool> runStart;
  runStart.expand_tight(runCount + 1);
  runStart[runCount] = true;
  // The stream's runs are 1-based triangle numbers ended by 0. The terminator's slot makes room
  // for the count, so positions stay valid: 5, 9, 0 becomes 2, 4, 8, and a lone 0 is already an
  // empty run. The shift goes backwards so that no number is overwritten before it is moved.
  for (s32 start = 0; start < runCount;) {
    s32 end = start;
    while (end < runCount && runs[end] != 0) {
      if (runs[end] > triangleCount) corrupt(stream, "triangle number out of range");
      ++end;
    }
    if (end == runCount) corrupt(stream, "unterminated run");
    for (s32 j = end; j > start; --j) runs[j] = static_cast<u16>(runs[j - 1] - 1);
    runs[start] = static_cast<u16>(end - start);
    runStart[start] = true;
    start = end + 1;
  }

  // 4. Cells.
  Rv::DynamicArray<s32> cells;
  cells.reserve(firstReserve(static_cast<s32>(cellCount)));
  for (s64 i = 0; i < cellCount; ++i) {
    const s32 position = stream.fread_be_s32();
    // Only a run's first slot holds a count; a position inside a run would make a triangle index
    // pass for one.
    if (position < 0 || position > runCount || !runStart[position]) corrupt(stream, "bad cell start");
    cells.add(position);
  }

  // Everything read: take it over.
  Rv::DynamicArray<TriangleBounds> bounds;
  // Bounds keep the order of the triangles, because one run index addresses both arrays.
  bounds.reserve(triangles.count());
  for (const Triangle& t : triangles) {
    TriangleBounds& b = bounds.add();
    b.N = t.N;
    b.d = t.d;
    b.C = t.C;
    b.reachSquared = t.reachSquared;
  }
  m_triangles = std::move(triangles);
  m_bounds = std::move(bounds);
  m_cellSize = cellSize;
  m_inverseCellSize = inverseCellSize;
  m_nx = nx;
  m_ny = ny;
  m_nz = nz;
  m_origin = origin;
  m_maximum = Point3_float(origin.x + static_cast<float>(nx) * cellSize, origin.y + static_cast<float>(ny) * cellSize,
                           origin.z + static_cast<float>(nz) * cellSize);
  m_runs = std::move(runs);
  m_cells = std::move(cells);
  m_hasNoPhysicsOrSensor = hasNoPhysicsOrSensor;
  m_hasSolid = hasSolid;
  setBoundingRadius(std::sqrt(farthest));
}

}  // namespace Physics
