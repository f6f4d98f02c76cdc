#include "lib/ObjReader.h"

#include "lib/ObjText.h"

#include <array>

namespace RvTools {

using obj::parseDouble;
using obj::parseLong;

bool readObj(std::string_view text, u8 defaultMaterial, std::vector<CollisionTriangle>& triangles,
             std::string& error) {
  std::vector<std::array<double, 3>> vertices;
  u8 material = defaultMaterial;
  size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  return obj::forEachLine(text, lineNumber, [&](const std::vector<std::string_view>& w) {
    if (w[0] == "v") {
      if (w.size() < 4 || w.size() > 5) return fail("a vertex needs three coordinates");
      std::array<double, 3> v;
      for (int a = 0; a < 3; ++a)
        if (!parseDouble(w[size_t(a) + 1], v[size_t(a)])) return fail("bad coordinate");
      vertices.push_back(v);
    } else if (w[0] == "f") {
      if (w.size() < 4) return fail("a face needs at least three vertices");
      std::vector<size_t> corners;
      for (size_t k = 1; k < w.size(); ++k) {
        std::string_view index = w[k].substr(0, w[k].find('/'));
        long i = 0;
        if (!parseLong(index, i) || i == 0) return fail("bad vertex index");
        const long count = long(vertices.size());
        const long resolved = i > 0 ? i - 1 : count + i;
        if (resolved < 0 || resolved >= count) return fail("vertex index out of range");
        corners.push_back(size_t(resolved));
      }
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        CollisionTriangle t;
        const size_t fan[3] = {corners[0], corners[k], corners[k + 1]};
        for (int c = 0; c < 3; ++c)
          for (int a = 0; a < 3; ++a) t.v[c][a] = vertices[fan[c]][size_t(a)];
        t.material = material;
        triangles.push_back(t);
      }
    } else if (w[0] == "usemtl") {
      long m = 0;
      if (w.size() != 2 || !parseLong(w[1], m) || m < 0 || m > 255)
        return fail("usemtl needs a material number from 0 to 255");
      material = u8(m);
    }
    return true;
  });
}

}  // namespace RvTools
