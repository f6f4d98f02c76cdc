/*
 * Turns parsed OBJ geometry into one indexed mesh per material. The text overload parses first and
 * hands over to the geometry overload, which walks the faces in file order, adds each to the build
 * of its material, and merges equal corners into shared vertices before copying the face's
 * triangles as indices. The surfaces are moved out only after the last face has passed, so a
 * failed call leaves `surfaces` as it was.
 */
#include "lib/ObjMeshReader.h"

#include "lib/ObjFile.h"

#include <array>
#include <map>
#include <tuple>

namespace RvTools {

namespace {

struct CornerKey {
  s32 position, texCoord, normal;
  bool operator<(const CornerKey& o) const {
    return std::tie(position, texCoord, normal) < std::tie(o.position, o.texCoord, o.normal);
  }
};

struct SurfaceBuild {
  ObjSurface surface;
  // Corner to its index in surface.mesh.vertices. Keys compare list indices, not coordinates: two
  // `v` lines with equal values stay two vertices.
  std::map<CornerKey, u32> vertices;
  bool formSet = false;
};

}  // namespace

bool readObjMesh(std::string_view text, std::vector<ObjSurface>& surfaces, std::string& error,
                 std::vector<std::string>* warnings) {
  ObjGeometry geometry;
  if (!parseObj(text, geometry, error)) return false;
  return readObjMesh(geometry, surfaces, error, warnings);
}

bool readObjMesh(const ObjGeometry& geometry, std::vector<ObjSurface>& surfaces, std::string& error,
                 std::vector<std::string>* warnings) {
  if (warnings) warnings->insert(warnings->end(), geometry.warnings.begin(), geometry.warnings.end());
  if (geometry.faces.empty()) {
    error = "the file has no faces";
    return false;
  }
  // Parallel to geometry.materials, so face.material indexes it directly.
  std::vector<SurfaceBuild> builds(geometry.materials.size());
  for (std::size_t m = 0; m < builds.size(); ++m) builds[m].surface.material = geometry.materials[m].name;

  std::vector<u32> vertexOf;
  for (const ObjFace& face : geometry.faces) {
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(face.line) + ": " + what;
      return false;
    };
    const ObjCorner* corners = &geometry.corners[face.firstCorner];
    const bool withTexCoords = corners[0].texCoord >= 0;
    const bool withNormals = corners[0].normal >= 0;
    for (u32 k = 0; k < face.cornerCount; ++k)
      if ((corners[k].texCoord >= 0) != withTexCoords || (corners[k].normal >= 0) != withNormals)
        return fail("a face mixes corners with and without normals or texture coordinates");
    SurfaceBuild& build = builds[face.material];
    MeshSurface& mesh = build.surface.mesh;
    if (!build.formSet) {
      mesh.hasNormals = withNormals;
      mesh.hasTexCoords = withTexCoords;
      build.formSet = true;
    } else if (mesh.hasNormals != withNormals || mesh.hasTexCoords != withTexCoords) {
      return fail("the faces of one material mix corners with and without normals or texture coordinates");
    }
    vertexOf.clear();
    for (u32 k = 0; k < face.cornerCount; ++k) {
      const ObjCorner& c = corners[k];
      // A known corner keeps its first index and adds nothing: after `f 1 2 3 4` fills vertices 0
      // to 3, `f 1 2 5` of the same material adds only vertex 4 and yields 0, 1, 4.
      auto [it, added] = build.vertices.emplace(CornerKey{c.position, c.texCoord, c.normal}, u32(mesh.vertices.size()));
      if (added) {
        MeshVertex v;
        for (int a = 0; a < 3; ++a) v.position[a] = float(geometry.positions[std::size_t(c.position)][std::size_t(a)]);
        if (c.normal >= 0)
          for (int a = 0; a < 3; ++a) v.normal[a] = float(geometry.normals[std::size_t(c.normal)][std::size_t(a)]);
        if (c.texCoord >= 0)
          for (int a = 0; a < 2; ++a)
            v.texCoord[a] = float(geometry.texCoords[std::size_t(c.texCoord)][std::size_t(a)]);
        mesh.vertices.push_back(v);
        build.surface.sourcePositions.push_back(u32(c.position));
      }
      vertexOf.push_back(it->second);
    }
    // Triangles hold corner positions within the face, which vertexOf turns into mesh indices; a
    // quad runs i = 0 and 1.
    for (u32 i = 0; i + 2 < face.cornerCount; ++i)
      for (u32 k : geometry.triangles[face.firstTriangle + i]) mesh.indices.push_back(vertexOf[k]);
  }
  surfaces.clear();
  for (SurfaceBuild& build : builds) surfaces.push_back(std::move(build.surface));
  return true;
}

}  // namespace RvTools
