/*
 * Turns a list of triangles into the bytes of a collision mesh: each triangle as a corner and two
 * edges, then a uniform grid whose cells list the triangles near them. writeCollisionMesh works in
 * passes: it rounds the triangles to floats, sizes the grid around them, files each one in the
 * cells that triangleNearBox accepts, merges equal cell lists into shared runs and writes the
 * result last. Numbers go out big-endian, except the grid origin, which is little-endian.
 */
#include "lib/CollisionMeshWriter.h"

#include <bit>
#include <cmath>
#include <map>

namespace RvTools {

namespace {

void putU8(std::vector<u8>& out, u8 v) { out.push_back(v); }
void putBe16(std::vector<u8>& out, u16 v) {
  out.push_back(u8(v >> 8));
  out.push_back(u8(v));
}
void putBe32(std::vector<u8>& out, u32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(u8(v >> s));
}
void putLe32(std::vector<u8>& out, u32 v) {
  for (int s = 0; s <= 24; s += 8) out.push_back(u8(v >> s));
}
// The float's bit pattern is written unchanged: 1.0f is 3F 80 00 00 here and 00 00 80 3F in
// putLeFloat.
void putBeFloat(std::vector<u8>& out, float f) { putBe32(out, std::bit_cast<u32>(f)); }
void putLeFloat(std::vector<u8>& out, float f) { putLe32(out, std::bit_cast<u32>(f)); }

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The triangle as the game will see it: the float P, E1, E2 it stores.
struct StoredTriangle {
  // The edges are rounded separately from P, so P + E1 may differ slightly from the input's second
  // vertex.
  float p[3], e1[3], e2[3];
  u8 material;
  double vertices[3][3];  // P, P + E1, P + E2 in double
};

}  // namespace

// True unless some axis separates the two; touching counts as near. Growing the box by reach keeps
// its corners square, so the test errs towards yes: with reach 1, a point 0.9 beyond a corner on
// all three axes is about 1.56 away and still accepted.
bool triangleNearBox(const double (&v)[3][3], const double (&lo)[3], const double (&hi)[3], double reach) {
  // Separating-axis test of the triangle against the grown box: the box
  // normals, the triangle normal and the nine edge cross products.
  double centre[3], half[3], t[3][3];
  for (int a = 0; a < 3; ++a) {
    centre[a] = 0.5 * (lo[a] + hi[a]);
    half[a] = 0.5 * (hi[a] - lo[a]) + reach;
  }
  // With the box centre as origin, the box's projection on any axis is the symmetric interval from
  // -r to r.
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a) t[k][a] = v[k][a] - centre[a];
  auto separated = [&](const double* axis) {
    const double p0 = dot3(t[0], axis), p1 = dot3(t[1], axis), p2 = dot3(t[2], axis);
    const double lowest = std::fmin(p0, std::fmin(p1, p2));
    const double highest = std::fmax(p0, std::fmax(p1, p2));
    // The axis needs no unit length, since r and the triangle's projections scale with it alike.
    const double r = half[0] * std::fabs(axis[0]) + half[1] * std::fabs(axis[1]) + half[2] * std::fabs(axis[2]);
    return lowest > r || highest < -r;
  };
  const double units[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& u : units)
    if (separated(u)) return false;
  double edges[3][3];
  for (int a = 0; a < 3; ++a) {
    edges[0][a] = t[1][a] - t[0][a];
    edges[1][a] = t[2][a] - t[1][a];
    edges[2][a] = t[0][a] - t[2][a];
  }
  double normal[3];
  cross3(edges[0], edges[1], normal);
  if (separated(normal)) return false;
  for (const auto& e : edges) {
    // An edge parallel to a box axis gives a zero cross product; all projections and r are then 0,
    // and the strict comparisons never call that separated.
    for (const auto& u : units) {
      double axis[3];
      cross3(e, u, axis);
      if (separated(axis)) return false;
    }
  }
  return true;
}

// On failure error is set while out and statsOut keep their contents; statsOut may be null. Input
// without usable triangles is no failure: it gives a mesh with no triangles and a grid of 0 x 0 x
// 0.
bool writeCollisionMesh(const std::vector<CollisionTriangle>& input, const CollisionMeshOptions& options,
                        std::vector<u8>& out, std::string& error, CollisionMeshStats* statsOut) {
  CollisionMeshStats stats;
  // The comparisons are negated so that NaN fails them too. Ball radius and margin may be 0, the
  // cell size may not.
  if (!(options.cellSize > 0.0) || !std::isfinite(options.cellSize) || !(options.ballRadius >= 0.0) ||
      !(options.margin >= 0.0)) {
    error = "cell size, ball radius and margin must be positive numbers";
    return false;
  }

  // Triangles in their stored form; degenerate ones are left out.
  std::vector<StoredTriangle> triangles;
  for (const CollisionTriangle& in : input) {
    StoredTriangle s;
    for (int a = 0; a < 3; ++a) {
      if (!std::isfinite(in.v[0][a]) || !std::isfinite(in.v[1][a]) || !std::isfinite(in.v[2][a])) {
        error = "non-finite vertex coordinate";
        return false;
      }
      s.p[a] = float(in.v[0][a]);
      s.e1[a] = float(in.v[1][a] - in.v[0][a]);
      s.e2[a] = float(in.v[2][a] - in.v[0][a]);
    }
    s.material = in.material;
    // Rebuilt from the rounded floats, not copied from the input, so that the grid is laid around
    // the shape that the file really holds.
    for (int a = 0; a < 3; ++a) {
      s.vertices[0][a] = s.p[a];
      s.vertices[1][a] = double(s.p[a]) + s.e1[a];
      s.vertices[2][a] = double(s.p[a]) + s.e2[a];
    }
    const double e1[3] = {s.e1[0], s.e1[1], s.e1[2]};
    const double e2[3] = {s.e2[0], s.e2[1], s.e2[2]};
    double n[3];
    cross3(e1, e2, n);
    const double area2 = dot3(n, n);
    const double scale = dot3(e1, e1) * dot3(e2, e2);
    // The ratio of area2 to scale is the squared sine of the angle between the edges, so the limit
    // is a sine of 1e-6 whatever the triangle's size. Edges (1, 0, 0) and (1, 1e-7, 0) give about
    // 1e-14 and are dropped; the negation drops NaN as well.
    if (!(area2 > 1e-12 * scale) || area2 == 0.0) {
      ++stats.degenerateSkipped;
      continue;
    }
    triangles.push_back(s);
  }
  // Cells hold 1-based numbers in 16 bits, with 0 kept as the end mark of a run, which leaves 1 to
  // 65535.
  if (triangles.size() > 65535) {
    error = "more than 65535 triangles";
    return false;
  }
  stats.triangles = s32(triangles.size());

  // Grid: the vertices' bounds grown by the reach, in whole cells.
  const double reach = options.ballRadius + options.margin;
  const float cellSize = float(options.cellSize);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const StoredTriangle& s : triangles) {
    for (const auto& v : s.vertices) {
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::fmin(lo[a], v[a]);
        hi[a] = std::fmax(hi[a], v[a]);
      }
    }
  }
  // One spare cell below and at least one above the reach, so that rounding
  // never puts a point within reach outside the grid.
  float origin[3] = {0, 0, 0};
  s64 dims[3] = {0, 0, 0};
  s64 cellCount = 0;
  if (!triangles.empty()) {
    for (int a = 0; a < 3; ++a) {
      // With bounds 0 to 10, reach 1 and cell size 2, the origin is -3, cellsAcross is 7 and dims
      // is 9: the grid spans -3 to 15 around the needed -1 to 11.
      origin[a] = float(lo[a] - reach - cellSize);
      const double cellsAcross = (hi[a] + reach - double(origin[a])) / cellSize;
      // Checked per axis before the cast, as a huge, infinite or NaN value has no valid s64 form.
      if (!(cellsAcross < double(options.maxCells))) {
        error = "grid too large; use a larger cell size";
        return false;
      }
      dims[a] = s64(std::floor(cellsAcross)) + 2;
    }
    // The product is tried in double first because the s64 product could overflow; the other
    // branch only picks a count that triggers the error below.
    if (double(dims[0]) * double(dims[1]) * double(dims[2]) <= double(options.maxCells))
      cellCount = dims[0] * dims[1] * dims[2];
    else
      cellCount = options.maxCells + 1;
  }
  if (cellCount > options.maxCells) {
    error = "grid of " + std::to_string(dims[0]) + " x " + std::to_string(dims[1]) + " x " + std::to_string(dims[2]) +
            " cells is too large; use a larger cell size";
    return false;
  }
  const s32 nx = s32(dims[0]), ny = s32(dims[1]), nz = s32(dims[2]);

  // Per cell the 1-based triangle numbers, in triangle order.
  std::vector<std::vector<u16>> cells(static_cast<size_t>(cellCount));
  for (size_t i = 0; i < triangles.size(); ++i) {
    const StoredTriangle& s = triangles[i];
    s64 first[3], last[3];
    for (int a = 0; a < 3; ++a) {
      const double vmin = std::fmin(s.vertices[0][a], std::fmin(s.vertices[1][a], s.vertices[2][a]));
      const double vmax = std::fmax(s.vertices[0][a], std::fmax(s.vertices[1][a], s.vertices[2][a]));
      // One cell more on each side absorbs rounding, and the box test then decides. In a grid with
      // origin -3 and cell size 2, a triangle from 0 to 1 with reach 1 tries cells 0 to 3.
      first[a] = s64(std::floor((vmin - reach - origin[a]) / cellSize)) - 1;
      last[a] = s64(std::floor((vmax + reach - origin[a]) / cellSize)) + 1;
      if (first[a] < 0) first[a] = 0;
      if (last[a] > dims[a] - 1) last[a] = dims[a] - 1;
    }
    // Cells are numbered with x fastest, then y, then z: with nx 4 and ny 3, cell (1, 2, 1) is 1 +
    // 4 * (2 + 3 * 1) = 21. The starts table in the file keeps this order.
    for (s64 z = first[2]; z <= last[2]; ++z) {
      for (s64 y = first[1]; y <= last[1]; ++y) {
        for (s64 x = first[0]; x <= last[0]; ++x) {
          const double boxLo[3] = {double(origin[0]) + double(x) * cellSize, double(origin[1]) + double(y) * cellSize,
                                   double(origin[2]) + double(z) * cellSize};
          const double boxHi[3] = {boxLo[0] + cellSize, boxLo[1] + cellSize, boxLo[2] + cellSize};
          if (triangleNearBox(s.vertices, boxLo, boxHi, reach))
            cells[size_t(x + nx * (y + s64(ny) * z))].push_back(u16(i + 1));
        }
      }
    }
  }

  // Run table: equal lists share one run; empty cells point at the end.
  std::vector<u16> runs;
  // Cell lists {1, 2}, {}, {3}, {1, 2} give the runs 1 2 0 3 0 and the starts 0, 5, 3, 0; -1 marks
  // an empty cell until the table's length is known.
  std::vector<s32> starts(cells.size(), -1);
  // Sharing relies on the lists being in ascending triangle order, so that cells with the same
  // triangles have equal keys.
  std::map<std::vector<u16>, s32> shared;
  for (size_t c = 0; c < cells.size(); ++c) {
    const std::vector<u16>& list = cells[c];
    if (list.empty()) continue;
    if (s32(list.size()) > stats.longestRun) stats.longestRun = s32(list.size());
    // The offset offered is where the list would begin if appended now; a list seen before keeps
    // its first offset.
    auto [it, inserted] = shared.try_emplace(list, s32(runs.size()));
    if (inserted) {
      // Offsets are stored as s32, so the table must stay within that range, end mark included.
      if (runs.size() + list.size() + 1 > size_t(0x7FFFFFFF - 4)) {
        error = "run table too large";
        return false;
      }
      runs.insert(runs.end(), list.begin(), list.end());
      runs.push_back(0);
    }
    starts[c] = it->second;
  }
  const s32 runCount = s32(runs.size());
  // No real run can start at runCount, so this offset identifies an empty cell.
  for (s32& start : starts)
    if (start < 0) start = runCount;

  out.clear();
  putBe32(out, u32(triangles.size()));
  // A triangle takes 37 bytes, nine floats and the material byte, with no padding.
  for (const StoredTriangle& s : triangles) {
    for (float f : s.p) putBeFloat(out, f);
    for (float f : s.e1) putBeFloat(out, f);
    for (float f : s.e2) putBeFloat(out, f);
    putU8(out, s.material);
  }
  // The negative form carries an extra zero word, which moves all that follows by four bytes; the
  // sign tells the two layouts apart.
  if (options.negativeCellSize) {
    putBeFloat(out, -cellSize);
    putBe32(out, 0);
  } else {
    putBeFloat(out, cellSize);
  }
  putBe32(out, u32(nx));
  putBe32(out, u32(ny));
  putBe32(out, u32(nz));
  for (float f : origin) putLeFloat(out, f);
  putBe32(out, u32(runCount));
  for (u16 r : runs) putBe16(out, r);
  for (s32 start : starts) putBe32(out, u32(start));

  stats.nx = nx;
  stats.ny = ny;
  stats.nz = nz;
  for (int a = 0; a < 3; ++a) stats.origin[a] = origin[a];
  stats.cellSize = cellSize;
  // Counts the end marks too, as the table in the file does.
  stats.runEntries = runCount;
  stats.distinctRuns = s32(shared.size());
  if (statsOut) *statsOut = stats;
  return true;
}

}  // namespace RvTools
