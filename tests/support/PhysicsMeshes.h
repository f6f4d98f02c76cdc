#pragma once
// Collision meshes for physics tests, written with the project's collision
// mesh writer and read back through Physics::Mesh::load.
#include "Physics/PhysicsMesh.h"

#include "lib/CollisionMeshWriter.h"

#include <memory>
#include <vector>

namespace rvtest {

using MeshTriangles = std::vector<RvTools::CollisionTriangle>;

// The mesh of the triangles, with a conservative grid of the given cell
// size; the test fails (and the mesh is empty) when the writer refuses.
std::unique_ptr<Physics::Mesh> makeMesh(const MeshTriangles& triangles, double cellSize = 0.05);

// Appends the quad a, b, c, d (counter-clockwise seen from where its normal
// points) as the triangles (a, b, c) and (a, c, d).
void addQuad(MeshTriangles& out, const double (&a)[3], const double (&b)[3], const double (&c)[3],
             const double (&d)[3], u8 material = 2);

// A horizontal floor at height y over [x0, x1] x [z0, z1], facing up.
MeshTriangles floorTriangles(double x0, double z0, double x1, double z1, double y = 0.0, u8 material = 2);

// The closed box [lo, hi], faces outward.
MeshTriangles boxTriangles(const double (&lo)[3], const double (&hi)[3], u8 material = 2);

// An upright prism of the given number of sides around the y axis (corners
// at the radius) from y0 to y1, with its caps, faces outward.
MeshTriangles prismTriangles(double radius, double y0, double y1, int sides = 12, u8 material = 2);

}  // namespace rvtest
