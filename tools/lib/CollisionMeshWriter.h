#pragma once
// Writes collision meshes in the game's format (see src/PhysicsMesh.h) from
// a list of triangles, with a conservative grid: every cell lists each
// triangle that a ball of the given radius (plus a margin) centred anywhere
// in the cell can touch, because the game looks in one cell only.
#include "rv/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RvTools {

struct CollisionTriangle {
  double v[3][3];     // three vertices
  u8 material = 2;   // 0 no physics, 1 sensor, 2-31 a physics material
};

struct CollisionMeshOptions {
  double cellSize = 0.05;      // grid cell edge (m)
  double ballRadius = 0.0135;  // the largest ball the grid serves
  // Added to the ball radius; covers the float rounding of the stored
  // geometry and of the game's cell arithmetic.
  double margin = 0.001;
  // Write the cell size in its negative form with a flags word of 0.
  bool negativeCellSize = false;
  s64 maxCells = s64(1) << 24;
};

struct CollisionMeshStats {
  s32 triangles = 0;           // written
  s32 degenerateSkipped = 0;   // triangles without area, left out
  s32 nx = 0, ny = 0, nz = 0;  // grid dimensions
  float origin[3] = {0, 0, 0};
  float cellSize = 0;
  s32 runEntries = 0;      // u16 entries of the run table
  s32 longestRun = 0;      // most triangles in one cell
  s32 distinctRuns = 0;    // non-empty runs after sharing
};

// Builds the file bytes. False with a message when the input cannot be
// written (more than 65535 triangles, a bad cell size, a grid beyond
// maxCells, a non-finite coordinate).
bool writeCollisionMesh(const std::vector<CollisionTriangle>& triangles, const CollisionMeshOptions& options,
                        std::vector<u8>& out, std::string& error, CollisionMeshStats* stats = nullptr);

// Whether a triangle (in the stored float form: P, E1 = B - P, E2 = C - P)
// comes within `reach` of any point of the box [lo, hi]. Conservative: it
// tests the triangle against the box grown by reach on every side.
bool triangleNearBox(const double (&p)[3][3], const double (&lo)[3], const double (&hi)[3], double reach);

}  // namespace RvTools
