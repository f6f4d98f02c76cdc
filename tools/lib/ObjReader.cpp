#include "ObjReader.h"

#include <array>
#include <charconv>
#include <cmath>

namespace RvTools {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words separated by blanks.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !isSpace(line[j])) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool parseDouble(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && std::isfinite(value);
}

bool parseLong(std::string_view text, long& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end;
}

}  // namespace

bool readObj(std::string_view text, u8 defaultMaterial, std::vector<CollisionTriangle>& triangles,
             std::string& error) {
  std::vector<std::array<double, 3>> vertices;
  u8 material = defaultMaterial;
  size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = words(line);
    if (w.empty()) continue;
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
  }
  return true;
}

}  // namespace RvTools
