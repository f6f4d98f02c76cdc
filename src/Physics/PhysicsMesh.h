#pragma once
// Physics::Mesh: a triangle mesh with a uniform grid that maps a point of
// the mesh's local frame to the short list of triangles that a ball centred
// there may touch. Only the one cell holding the point is ever examined, so
// every cell lists each triangle within a ball's reach of any point in it.
//
// File form (big-endian except the grid origin):
//   s32 T; T records of 9 f32 (P, E1, E2) and a u8 material;
//   f32 cell size (negative: its magnitude, then a u32 flags word; flag bit
//   0 adds one f32 and one u32, which are skipped);
//   s32 nx, ny, nz; 3 x f32 little-endian grid origin (minimum corner);
//   s32 N; N x u16 runs, each run 1-based triangle numbers ended by a 0;
//   nx*ny*nz x s32 cell starts (x fastest, then y, then z), positions in the
//   run table, N standing for an empty run.
// After loading, a run reads as a count followed by that many 0-based
// triangle indices.
#include "Physics/PhysicsCollidable.h"

#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

class Mesh : public Collidable {
 public:
  // One triangle with everything the contact queries need, computed at load.
  struct Triangle {
    Rv::Point3_float P;   // first vertex
    Rv::Vector3_float E1;  // vertices are P, P + E1, P + E2
    Rv::Vector3_float E2;
    // Duals of E1 and E2: for a point X, (X - P).U and (X - P).V are its
    // coordinates along E1 and E2.
    Rv::Vector3_float U;
    Rv::Vector3_float V;
    // Edge projections: E1 / |E1|^2, E2 / |E2|^2, (E1 - E2) / |E1 - E2|^2.
    Rv::Vector3_float E1p;
    Rv::Vector3_float E2p;
    Rv::Vector3_float E12p;
    s32 material = 0;  // 0 no physics, 1 sensor, 2-31 a physics material
    Rv::Vector3_float N;  // unit normal, normalise(E1 x E2)
    float d = 0.0f;        // plane offset P.N
    Rv::Point3_float C;   // bounding sphere centre
    float reachSquared = 0.0f;  // (bounding sphere radius + one ball radius)^2

    void calculate(const Rv::Point3_float& p, const Rv::Vector3_float& e1, const Rv::Vector3_float& e2);
    // The exact closest point of the triangle to X. Inside the triangle's
    // prism it is the projection (inline: the narrow phase's common case);
    // else an edge's closest point.
    Rv::Point3_float nearestPoint(const Rv::Point3_float& X) const {
      const Rv::Vector3_float w = X - P;
      const float s = dot(w, U);
      const float t = dot(w, V);
      if (s >= 0.0f && t >= 0.0f && s + t <= 1.0f) return P + E1 * s + E2 * t;
      return nearestEdgePoint(X, w, s, t);
    }
    // The closest point on the edges, for X outside the prism; w = X - P and
    // s, t the triangle coordinates of X's projection.
    Rv::Point3_float nearestEdgePoint(const Rv::Point3_float& X, const Rv::Vector3_float& w, float s, float t) const;
    // Whether a sphere of radius r at X touches the triangle.
    bool hasContact(const Rv::Point3_float& X, float r) const;
  };

  // The values of a triangle that the contact search rejects most
  // triangles by, packed apart from the rest so that a cell's candidates
  // are scanned over few cache lines: normal, plane offset, bounding
  // sphere centre and reach, as in the triangle.
  struct TriangleBounds {
    Rv::Vector3_float N;
    float d = 0.0f;
    Rv::Point3_float C;
    float reachSquared = 0.0f;
  };

  // The lookup data of a loaded mesh as plain values; bodies keep a copy.
  // The pointers stay valid while the mesh lives and is not loaded again.
  struct Grid {
    const Triangle* triangles = nullptr;
    const TriangleBounds* bounds = nullptr;  // one per triangle
    float inverseCellSize = 0.0f;
    s32 nx = 0;
    s32 ny = 0;
    s32 nz = 0;
    Rv::Point3_float origin;
    const u16* runs = nullptr;
    const s32* cells = nullptr;  // per cell the position of its run in runs

    // The index of the cell holding the local point (x + nx (y + ny z)), or
    // -1 when the point lies outside the grid.
    s32 cellIndex(const Rv::Point3_float& local) const {
      const float a[3] = {local.x - origin.x, local.y - origin.y, local.z - origin.z};
      const s32 n[3] = {nx, ny, nz};
      s32 c[3];
      for (int i = 0; i < 3; ++i) {
        // Written so that a NaN is outside and no float beyond the grid is
        // converted to an integer.
        if (!(a[i] >= 0.0f)) return -1;
        const float f = a[i] * inverseCellSize;
        if (!(f < static_cast<float>(n[i]))) return -1;
        c[i] = static_cast<s32>(f);
        if (c[i] >= n[i]) return -1;
      }
      return c[0] + nx * (c[1] + ny * c[2]);
    }
    // The run of the cell holding the local point: the count, then the
    // triangle indices; null when the point lies outside the grid.
    const u16* findCell(const Rv::Point3_float& local) const {
      const s32 cell = cellIndex(local);
      return cell < 0 ? nullptr : runs + cells[cell];
    }
  };

  Mesh() = default;
  ~Mesh() override;

  // Reads the file form and builds the derived data. Short data and
  // malformed content (negative counts, a cell size that is not a positive
  // finite number, a grid too large to index, a run position outside the
  // table or not at a run's start, an unterminated run, a triangle number
  // outside 1..T) go to the stream's error handler (corrupt data), which
  // does not return; the mesh then stays as it was.
  void load(Rv::InputStream& stream);

  bool isSphere() const override { return false; }
  bool hasNoPhysicsOrSensorMaterial() const override { return m_hasNoPhysicsOrSensor; }
  bool hasSolidMaterial() const override { return m_hasSolid; }

  s32 triangleCount() const { return m_triangles.count(); }
  const Triangle& triangle(s32 i) const { return m_triangles[i]; }
  const TriangleBounds& bounds(s32 i) const { return m_bounds[i]; }
  float cellSize() const { return m_cellSize; }
  float inverseCellSize() const { return m_inverseCellSize; }
  s32 nx() const { return m_nx; }
  s32 ny() const { return m_ny; }
  s32 nz() const { return m_nz; }
  s32 cellCount() const { return m_cells.count(); }
  const Rv::Point3_float& gridOrigin() const { return m_origin; }
  const Rv::Point3_float& gridMaximum() const { return m_maximum; }
  // The run table after loading, with its 4 trailing zero entries.
  const Rv::DynamicArray<u16>& runs() const { return m_runs; }
  // The run of cell i (count, then indices).
  const u16* cellRun(s32 i) const { return m_runs.items() + m_cells[i]; }
  Grid grid() const;

 private:
  Rv::DynamicArray<Triangle> m_triangles;
  Rv::DynamicArray<TriangleBounds> m_bounds;
  float m_cellSize = 0.0f;
  float m_inverseCellSize = 0.0f;
  s32 m_nx = 0;
  s32 m_ny = 0;
  s32 m_nz = 0;
  Rv::Point3_float m_origin;
  Rv::Point3_float m_maximum;
  Rv::DynamicArray<u16> m_runs;
  Rv::DynamicArray<s32> m_cells;
  bool m_hasNoPhysicsOrSensor = false;
  bool m_hasSolid = false;
};

}  // namespace Physics
