#include "lib/ObjMeshReader.h"

#include "lib/ObjText.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace RvTools {

namespace {

bool parseFloat(std::string_view text, float& value) {
  double d = 0;
  if (!obj::parseDouble(text, d) || std::fabs(d) > 3.0e38) return false;
  value = float(d);
  return true;
}

// A 1-based or negative index into a list of `count` entries; -1 when bad.
long resolveIndex(std::string_view text, size_t count) {
  long i = 0;
  if (!obj::parseLong(text, i) || i == 0) return -1;
  const long resolved = i > 0 ? i - 1 : long(count) + i;
  return resolved >= 0 && resolved < long(count) ? resolved : -1;
}

struct Corner {
  long position = -1;
  long texCoord = -1;
  long normal = -1;
  bool operator<(const Corner& o) const {
    return std::tie(position, texCoord, normal) < std::tie(o.position, o.texCoord, o.normal);
  }
};

struct SurfaceBuild {
  ObjSurface surface;
  std::map<Corner, u32> vertices;
  bool formSet = false;
};

}  // namespace

bool readObjMesh(std::string_view text, std::vector<ObjSurface>& surfaces, std::string& error) {
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<float, 2>> texCoords;
  std::vector<SurfaceBuild> builds;
  std::map<std::string, size_t, std::less<>> byName;
  size_t current = size_t(-1);
  std::string currentName;
  size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  auto readValues = [&](const std::vector<std::string_view>& w, float* out, size_t n) {
    if (w.size() < n + 1) return false;
    for (size_t a = 0; a < n; ++a)
      if (!parseFloat(w[a + 1], out[a])) return false;
    return true;
  };
  const bool read = obj::forEachLine(text, lineNumber, [&](const std::vector<std::string_view>& w) {
    if (w[0] == "v") {
      std::array<float, 3> v;
      if (!readValues(w, v.data(), 3)) return fail("a position needs three numbers");
      positions.push_back(v);
    } else if (w[0] == "vn") {
      std::array<float, 3> v;
      if (!readValues(w, v.data(), 3)) return fail("a normal needs three numbers");
      normals.push_back(v);
    } else if (w[0] == "vt") {
      std::array<float, 2> v;
      if (!readValues(w, v.data(), 2)) return fail("texture coordinates need two numbers");
      texCoords.push_back(v);
    } else if (w[0] == "usemtl") {
      if (w.size() != 2) return fail("usemtl needs one name");
      currentName = std::string(w[1]);
      current = size_t(-1);
    } else if (w[0] == "f") {
      if (w.size() < 4) return fail("a face needs at least three corners");
      std::vector<Corner> corners;
      for (size_t k = 1; k < w.size(); ++k) {
        std::string_view part = w[k];
        std::string_view fields[3];
        int n = 0;
        for (;;) {
          const size_t slash = part.find('/');
          if (n == 2 || slash == std::string_view::npos) {
            fields[n++] = part;
            break;
          }
          fields[n++] = part.substr(0, slash);
          part = part.substr(slash + 1);
        }
        if (fields[0].empty()) return fail("a corner needs a position");
        Corner c;
        c.position = resolveIndex(fields[0], positions.size());
        if (c.position < 0) return fail("position index out of range");
        if (n > 1 && !fields[1].empty()) {
          c.texCoord = resolveIndex(fields[1], texCoords.size());
          if (c.texCoord < 0) return fail("texture coordinate index out of range");
        }
        if (n > 2 && !fields[2].empty()) {
          c.normal = resolveIndex(fields[2], normals.size());
          if (c.normal < 0) return fail("normal index out of range");
        }
        corners.push_back(c);
      }
      for (const Corner& c : corners)
        if ((c.texCoord < 0) != (corners[0].texCoord < 0) || (c.normal < 0) != (corners[0].normal < 0))
          return fail("a face mixes corners with and without normals or texture coordinates");
      if (current == size_t(-1)) {
        auto found = byName.find(currentName);
        if (found == byName.end()) {
          found = byName.emplace(currentName, builds.size()).first;
          builds.emplace_back();
          builds.back().surface.material = currentName;
        }
        current = found->second;
      }
      SurfaceBuild& build = builds[current];
      MeshSurface& mesh = build.surface.mesh;
      const bool withNormals = corners[0].normal >= 0;
      const bool withTexCoords = corners[0].texCoord >= 0;
      if (!build.formSet) {
        mesh.hasNormals = withNormals;
        mesh.hasTexCoords = withTexCoords;
        build.formSet = true;
      } else if (mesh.hasNormals != withNormals || mesh.hasTexCoords != withTexCoords) {
        return fail("the faces of one material mix corners with and without normals or texture coordinates");
      }
      std::vector<u32> vertexOf;
      for (const Corner& c : corners) {
        auto [it, added] = build.vertices.emplace(c, u32(mesh.vertices.size()));
        if (added) {
          MeshVertex v;
          for (int a = 0; a < 3; ++a) v.position[a] = positions[size_t(c.position)][size_t(a)];
          if (c.normal >= 0)
            for (int a = 0; a < 3; ++a) v.normal[a] = normals[size_t(c.normal)][size_t(a)];
          if (c.texCoord >= 0)
            for (int a = 0; a < 2; ++a) v.texCoord[a] = texCoords[size_t(c.texCoord)][size_t(a)];
          mesh.vertices.push_back(v);
        }
        vertexOf.push_back(it->second);
      }
      for (size_t k = 1; k + 1 < vertexOf.size(); ++k) {
        mesh.indices.push_back(vertexOf[0]);
        mesh.indices.push_back(vertexOf[k]);
        mesh.indices.push_back(vertexOf[k + 1]);
      }
    }
    return true;
  });
  if (!read) return false;
  surfaces.clear();
  for (SurfaceBuild& build : builds) surfaces.push_back(std::move(build.surface));
  return true;
}

}  // namespace RvTools
