/*
 * Builds triangle lists for floors, boxes and prisms, and turns such a list into a collision mesh
 * by writing it to bytes in memory and loading those bytes back. The order of a triangle's
 * vertices decides which way its normal points. Quads and floors keep the corner order they are
 * given, while boxes and prisms get theirs from a helper that compares the normal with the shape's
 * centre, which works because both are convex.
 */
#include "support/PhysicsMeshes.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rvtest {

std::unique_ptr<Physics::Mesh> makeMesh(const MeshTriangles& triangles, double cellSize) {
  auto mesh = std::make_unique<Physics::Mesh>();
  RvTools::CollisionMeshOptions options;
  options.cellSize = cellSize;
  std::vector<u8> bytes;
  std::string error;
  if (!RvTools::writeCollisionMesh(triangles, options, bytes, error)) {
    // ADD_FAILURE records the failure without leaving the function, so the caller gets a non-null
    // mesh on this path too and the test runs on.
    ADD_FAILURE() << "collision mesh writer: " << error;
    return mesh;
  }
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // Load errors have to arrive as exceptions for the catch below to turn them into a test failure.
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    mesh->load(stream);
  } catch (const Rv::LoadError&) {
    ADD_FAILURE() << "collision mesh does not load";
  }
  return mesh;
}

void addQuad(MeshTriangles& out, const double (&a)[3], const double (&b)[3], const double (&c)[3],
             const double (&d)[3], u8 material) {
  auto add = [&](const double (&p)[3], const double (&q)[3], const double (&r)[3]) {
    RvTools::CollisionTriangle t;
    for (int i = 0; i < 3; ++i) {
      t.v[0][i] = p[i];
      t.v[1][i] = q[i];
      t.v[2][i] = r[i];
    }
    t.material = material;
    out.push_back(t);
  };
  add(a, b, c);
  add(a, c, d);
}

// Needs x0 < x1 and z0 < z1: swapping the ends of one axis reverses the winding and turns the
// floor face down.
MeshTriangles floorTriangles(double x0, double z0, double x1, double z1, double y, u8 material) {
  MeshTriangles out;
  // Seen from above (+y), x to the right and z towards the viewer: the
  // order a (x0, z0), b (x0, z1), c (x1, z1), d (x1, z0) turns the normal up.
  const double a[3] = {x0, y, z0}, b[3] = {x0, y, z1}, c[3] = {x1, y, z1}, d[3] = {x1, y, z0};
  addQuad(out, a, b, c, d, material);
  return out;
}

namespace {

// Appends the triangle, its vertices ordered so that its normal points away
// from the centre.
void addOutward(MeshTriangles& out, const double (&a)[3], const double (&b)[3], const double (&c)[3],
                const double (&centre)[3], u8 material) {
  double e1[3], e2[3], n[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = b[i] - a[i];
    e2[i] = c[i] - a[i];
  }
  n[0] = e1[1] * e2[2] - e1[2] * e2[1];
  n[1] = e1[2] * e2[0] - e1[0] * e2[2];
  n[2] = e1[0] * e2[1] - e1[1] * e2[0];
  // Only the sign of this dot product counts, so the normal is not normalised. When it is
  // negative, swapping b and c reverses the normal.
  double outward = 0.0;
  for (int i = 0; i < 3; ++i) outward += n[i] * (a[i] - centre[i]);
  RvTools::CollisionTriangle t;
  const double* v[3] = {a, outward >= 0.0 ? b : c, outward >= 0.0 ? c : b};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) t.v[k][i] = v[k][i];
  t.material = material;
  out.push_back(t);
}

}  // namespace

MeshTriangles boxTriangles(const double (&lo)[3], const double (&hi)[3], u8 material) {
  MeshTriangles out;
  const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  auto corner = [&](int bits, double (&p)[3]) {
    // Bit i picks the high end on axis i: 5 (binary 101) is high x, low y, high z.
    for (int i = 0; i < 3; ++i) p[i] = (bits >> i) & 1 ? hi[i] : lo[i];
  };
  // Each face: the axis it is across, and its side.
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      // The corners go round the face's edge, so p[0] to p[2] is its diagonal. For axis 0, side 1
      // they are 1, 3, 7, 5.
      const int base = side << axis;
      double p[4][3];
      corner(base, p[0]);
      corner(base | (1 << u), p[1]);
      corner(base | (1 << u) | (1 << v), p[2]);
      corner(base | (1 << v), p[3]);
      addOutward(out, p[0], p[1], p[2], centre, material);
      addOutward(out, p[0], p[2], p[3], centre, material);
    }
  }
  return out;
}

MeshTriangles prismTriangles(double radius, double y0, double y1, int sides, u8 material) {
  MeshTriangles out;
  const double centre[3] = {0, (y0 + y1) / 2, 0};
  const double bottom[3] = {0, y0, 0}, top[3] = {0, y1, 0};
  const double pi = 3.14159265358979323846;
  // Each side adds two wall triangles and one in each cap, so 12 sides give 48.
  for (int i = 0; i < sides; ++i) {
    const double a0 = 2 * pi * i / sides, a1 = 2 * pi * (i + 1) / sides;
    const double p0[3] = {radius * std::cos(a0), y0, radius * std::sin(a0)};
    const double p1[3] = {radius * std::cos(a1), y0, radius * std::sin(a1)};
    const double q0[3] = {p0[0], y1, p0[2]}, q1[3] = {p1[0], y1, p1[2]};
    addOutward(out, p0, p1, q1, centre, material);
    addOutward(out, p0, q1, q0, centre, material);
    addOutward(out, bottom, p0, p1, centre, material);
    addOutward(out, top, q0, q1, centre, material);
  }
  return out;
}

}  // namespace rvtest
