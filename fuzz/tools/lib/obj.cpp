// The OBJ reader over arbitrary bytes: a file is either refused with a
// message or read into faces whose corners index the lists read; every face
// splits into cornerCount - 2 triangles of its own corners (once, by the
// parse), and the collision and render readers over the parsed file agree
// on the triangles. The material-map reader runs over the same bytes.
#include "lib/ObjFile.h"
#include "lib/ObjMeshReader.h"
#include "lib/ObjReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RvTools::ObjGeometry geometry;
  std::string error;
  if (!RvTools::parseObj(text, geometry, error)) {
    if (error.empty() || !geometry.faces.empty()) std::abort();
  } else {
    std::size_t triangles = 0;
    for (const RvTools::ObjFace& face : geometry.faces) {
      if (face.cornerCount < 3 || face.firstCorner + u64(face.cornerCount) > geometry.corners.size() ||
          face.material >= geometry.materials.size())
        std::abort();
      for (u32 k = 0; k < face.cornerCount; ++k) {
        const RvTools::ObjCorner& c = geometry.corners[face.firstCorner + k];
        if (c.position < 0 || std::size_t(c.position) >= geometry.positions.size() ||
            (c.texCoord >= 0 && std::size_t(c.texCoord) >= geometry.texCoords.size()) ||
            (c.normal >= 0 && std::size_t(c.normal) >= geometry.normals.size()))
          std::abort();
      }
      if (face.cornerCount > RvTools::kMaxFaceCorners || face.firstTriangle != triangles) std::abort();
      for (u32 i = 0; i + 2 < face.cornerCount; ++i)
        for (u32 k : geometry.triangles[face.firstTriangle + i])
          if (k >= face.cornerCount) std::abort();
      triangles += face.cornerCount - 2;
    }
    if (geometry.triangles.size() != triangles) std::abort();
    std::vector<RvTools::CollisionTriangle> collision;
    const bool collisionRead = RvTools::readObj(geometry, RvTools::ObjReadOptions(), collision, error);
    if (collisionRead != !geometry.faces.empty() || collision.size() != triangles) std::abort();
    std::vector<RvTools::ObjSurface> surfaces;
    if (RvTools::readObjMesh(geometry, surfaces, error)) {
      std::size_t indices = 0;
      for (const RvTools::ObjSurface& s : surfaces) indices += s.mesh.indices.size();
      if (indices != 3 * triangles) std::abort();
    }
  }
  RvTools::ObjMaterialMap map;
  if (!RvTools::parseMaterialMap(text, map, error) && error.empty()) std::abort();
  return 0;
}
