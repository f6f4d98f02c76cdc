#include "support/PhysicsMeshes.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>

namespace rvtest {

std::unique_ptr<Physics::Mesh> makeMesh(const MeshTriangles& triangles, double cellSize) {
  auto mesh = std::make_unique<Physics::Mesh>();
  RvTools::CollisionMeshOptions options;
  options.cellSize = cellSize;
  std::vector<u8> bytes;
  std::string error;
  if (!RvTools::writeCollisionMesh(triangles, options, bytes, error)) {
    ADD_FAILURE() << "collision mesh writer: " << error;
    return mesh;
  }
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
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

MeshTriangles floorTriangles(double x0, double z0, double x1, double z1, double y, u8 material) {
  MeshTriangles out;
  // Seen from above (+y), x to the right and z towards the viewer: the
  // order a (x0, z0), b (x0, z1), c (x1, z1), d (x1, z0) turns the normal up.
  const double a[3] = {x0, y, z0}, b[3] = {x0, y, z1}, c[3] = {x1, y, z1}, d[3] = {x1, y, z0};
  addQuad(out, a, b, c, d, material);
  return out;
}

}  // namespace rvtest
