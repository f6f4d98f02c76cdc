#include "lib/ObjFile.h"

#include "lib/ObjText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace RvTools {

namespace {

constexpr std::size_t kMaxEntries = 0x7FFFFFFE;

// Statements that carry nothing the tools use.
bool isIgnored(std::string_view keyword) {
  return keyword == "o" || keyword == "g" || keyword == "s" || keyword == "mtllib" || keyword == "l" || keyword == "p";
}

// Whether the bytes cannot be OBJ text: a UTF-16 byte-order mark or text
// with NUL bytes between its characters, or control bytes no text editor
// writes. Sets the reason and its line.
bool looksBinary(std::string_view text, std::string& error) {
  if (text.size() >= 2 &&
      ((u8(text[0]) == 0xFF && u8(text[1]) == 0xFE) || (u8(text[0]) == 0xFE && u8(text[1]) == 0xFF))) {
    error = "line 1: the file is UTF-16 text; save it as UTF-8 or ASCII";
    return true;
  }
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const u8 c = u8(text[i]);
    if (c == '\n') {
      ++line;
    } else if (c == 0) {
      error =
          "line " + std::to_string(line) + ": the file holds NUL bytes: it is UTF-16 text or binary data, not OBJ text";
      return true;
    } else if ((c < 0x20 && c != '\t' && c != '\r' && c != '\v' && c != '\f') || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      error = "line " + std::to_string(line) + ": the file holds the control byte " + hex +
              ": it is binary data, not OBJ text";
      return true;
    }
  }
  return false;
}

}  // namespace

bool parseObj(std::string_view text, ObjGeometry& out, std::string& error) {
  out = ObjGeometry();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (looksBinary(text, error)) return false;

  std::size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  // A coordinate: any number strtod reads, finite once stored as a float.
  auto coordinate = [&](std::string_view word, double& value) {
    if (!obj::parseDouble(word, value)) return fail("\"" + std::string(word) + "\" is not a number");
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
      return fail("the coordinate " + std::string(word) + " is not a finite number");
    return true;
  };
  auto values = [&](const std::vector<std::string_view>& w, double* v, std::size_t n) {
    for (std::size_t a = 0; a < n; ++a)
      if (!coordinate(w[a + 1], v[a])) return false;
    return true;
  };
  // A 1-based or negative index into a list of `count` entries.
  auto index = [&](std::string_view word, std::size_t count, const char* what, const char* plural, s32& resolved) {
    long i = 0;
    if (!obj::parseLong(word, i)) return fail("\"" + std::string(word) + "\" is not a " + what + " index");
    if (i == 0) return fail(std::string(what) + " index 0: indices start at 1");
    const long r = i > 0 ? i - 1 : long(count) + i;
    if (r < 0 || r >= long(count))
      return fail(std::string(what) + " index " + std::string(word) + " is outside the " + std::to_string(count) + " " +
                  (count == 1 ? what : plural) + " read so far");
    resolved = s32(r);
    return true;
  };

  std::string material;
  std::size_t materialLine = 0;
  s64 current = -1;  // the position of `material` in out.materials, once a face used it
  std::map<std::string, u32, std::less<>> materialIndex;
  std::set<std::string, std::less<>> warned;

  const bool read = obj::forEachLine(text, lineNumber, [&](const std::vector<std::string_view>& w) {
    const std::string_view keyword = w[0];
    if (keyword == "v") {
      // x y z, x y z w, or x y z r g b (some programs add an alpha).
      const std::size_t n = w.size() - 1;
      if (n != 3 && n != 4 && n != 6 && n != 7) return fail("a vertex takes x y z (then w, or r g b)");
      double v[7];
      if (!values(w, v, n)) return false;
      if (out.positions.size() >= kMaxEntries) return fail("too many vertices");
      out.positions.push_back({v[0], v[1], v[2]});
    } else if (keyword == "vt") {
      const std::size_t n = w.size() - 1;
      if (n < 1 || n > 3) return fail("texture coordinates take u [v [w]]");
      double v[3] = {0, 0, 0};
      if (!values(w, v, n)) return false;
      if (out.texCoords.size() >= kMaxEntries) return fail("too many texture coordinates");
      out.texCoords.push_back({v[0], v[1]});
    } else if (keyword == "vn") {
      if (w.size() != 4) return fail("a normal takes x y z");
      double v[3];
      if (!values(w, v, 3)) return false;
      if (out.normals.size() >= kMaxEntries) return fail("too many normals");
      out.normals.push_back({v[0], v[1], v[2]});
    } else if (keyword == "f") {
      if (w.size() < 4) return fail("a face needs at least three corners");
      if (w.size() - 1 > kMaxFaceCorners)
        return fail("a face of " + std::to_string(w.size() - 1) + " corners; a face has at most " +
                    std::to_string(kMaxFaceCorners));
      if (out.corners.size() + w.size() > kMaxEntries) return fail("too many face corners");
      ObjFace face;
      face.firstCorner = u32(out.corners.size());
      face.cornerCount = u32(w.size() - 1);
      face.line = u32(lineNumber);
      for (std::size_t k = 1; k < w.size(); ++k) {
        // v, v/vt, v//vn or v/vt/vn.
        std::string_view fields[3];
        std::size_t n = 0;
        std::string_view rest = w[k];
        for (;;) {
          const std::size_t slash = rest.find('/');
          if (n == 3) return fail("the corner \"" + std::string(w[k]) + "\" has more than three parts");
          fields[n++] = rest.substr(0, slash);
          if (slash == std::string_view::npos) break;
          rest = rest.substr(slash + 1);
        }
        ObjCorner c;
        if (!index(fields[0], out.positions.size(), "vertex", "vertices", c.position)) return false;
        if (n > 1 && !fields[1].empty() &&
            !index(fields[1], out.texCoords.size(), "texture coordinate", "texture coordinates", c.texCoord))
          return false;
        if (n > 2 && !fields[2].empty() && !index(fields[2], out.normals.size(), "normal", "normals", c.normal))
          return false;
        if (n == 3 && fields[2].empty()) return fail("the corner \"" + std::string(w[k]) + "\" ends in a slash");
        out.corners.push_back(c);
      }
      if (current < 0) {
        auto found = materialIndex.find(material);
        if (found == materialIndex.end()) {
          found = materialIndex.emplace(material, u32(out.materials.size())).first;
          out.materials.push_back({material, u32(materialLine)});
        }
        current = found->second;
      }
      face.material = u32(current);
      out.faces.push_back(face);
    } else if (keyword == "usemtl") {
      // The name is the rest of the line: some programs allow blanks in it.
      material.clear();
      for (std::size_t k = 1; k < w.size(); ++k) {
        if (k > 1) material += ' ';
        material += w[k];
      }
      materialLine = lineNumber;
      current = -1;
    } else if (!isIgnored(keyword)) {
      if (warned.insert(std::string(keyword)).second)
        out.warnings.push_back("line " + std::to_string(lineNumber) + ": \"" + std::string(keyword) +
                               "\" statements are skipped (only polygon faces are read)");
    }
    return true;
  });
  if (!read) {
    out = ObjGeometry();
    return false;
  }
  for (ObjFace& face : out.faces) {
    face.firstTriangle = u32(out.triangles.size());
    triangulateFace(out, face, out.triangles);
  }
  return true;
}

namespace {

using Point2 = std::array<double, 2>;

double cross2(const Point2& a, const Point2& b, const Point2& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

void fan(u32 n, std::vector<std::array<u32, 3>>& out) {
  for (u32 k = 1; k + 1 < n; ++k) out.push_back({0, k, k + 1});
}

}  // namespace

void triangulateFace(const ObjGeometry& geometry, const ObjFace& face, std::vector<std::array<u32, 3>>& out) {
  const u32 n = face.cornerCount;
  if (n < 3) return;
  if (n == 3) {
    fan(n, out);
    return;
  }
  auto position = [&](u32 k) -> const std::array<double, 3>& {
    return geometry.positions[std::size_t(geometry.corners[face.firstCorner + k].position)];
  };
  // Newell's normal of the polygon; the polygon is projected onto the
  // plane of the two axes the normal points along least.
  double normal[3] = {0, 0, 0};
  for (u32 k = 0; k < n; ++k) {
    const auto& a = position(k);
    const auto& b = position((k + 1) % n);
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (std::fabs(normal[a]) > std::fabs(normal[axis])) axis = a;
  if (!(std::fabs(normal[axis]) > 0)) {
    fan(n, out);
    return;
  }
  // Axes u, v such that (u, v, axis) is right-handed, flipped when the
  // normal points down the axis: the polygon then winds counter-clockwise.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  const double flip = normal[axis] > 0 ? 1.0 : -1.0;
  std::vector<Point2> points(n);
  for (u32 k = 0; k < n; ++k) points[k] = {position(k)[std::size_t(u)], flip * position(k)[std::size_t(v)]};
  std::vector<u32> prev(n), next(n);
  for (u32 k = 0; k < n; ++k) {
    prev[k] = (k + n - 1) % n;
    next[k] = (k + 1) % n;
  }
  auto pt = [&](u32 k) -> const Point2& { return points[k]; };
  std::vector<char> clipped(n, 0);
  // The corners that do not turn left (the only ones an ear's triangle can
  // hold). A corner's turn changes only when a neighbour is clipped; the
  // list keeps corners that no longer belong until it is compacted.
  std::vector<char> listed(n, 0);
  std::vector<u32> reflex;
  auto turnsLeft = [&](u32 k) { return cross2(pt(prev[k]), pt(k), pt(next[k])) > 0; };
  auto note = [&](u32 k) {
    if (!listed[k] && !turnsLeft(k)) {
      listed[k] = 1;
      reflex.push_back(k);
    }
  };
  for (u32 k = 0; k < n; ++k) note(k);
  // An ear: a corner that turns left (or goes straight on) whose triangle
  // holds no other remaining corner; corners at the same place as one of
  // the triangle's do not count.
  auto isEar = [&](u32 k) {
    const u32 a = prev[k], c = next[k];
    if (cross2(pt(a), pt(k), pt(c)) < 0) return false;
    for (u32 m : reflex) {
      if (clipped[m] || m == a || m == k || m == c) continue;
      const Point2& p = pt(m);
      if (p == pt(a) || p == pt(k) || p == pt(c)) continue;
      if (cross2(pt(a), pt(k), p) >= 0 && cross2(pt(k), pt(c), p) >= 0 && cross2(pt(c), pt(a), p) >= 0) return false;
    }
    return true;
  };
  std::vector<char> ear(n);
  for (u32 k = 0; k < n; ++k) ear[k] = isEar(k);
  u32 remaining = n;
  u32 k = 1;
  while (remaining > 3) {
    // The next ear from k on; when none is left (a self-intersecting
    // polygon), k is clipped anyway so that the loop ends.
    u32 candidate = k;
    for (u32 steps = 0; steps < remaining && !ear[candidate]; ++steps) candidate = next[candidate];
    if (ear[candidate]) k = candidate;
    const u32 a = prev[k], c = next[k];
    out.push_back({a, k, c});
    next[a] = c;
    prev[c] = a;
    clipped[k] = 1;
    --remaining;
    // Corners that turn left now are skipped by the ear test; the list is
    // compacted when it holds more of them than corners that belong.
    note(a);
    note(c);
    std::size_t live = 0;
    for (u32 m : reflex) live += !clipped[m] && !turnsLeft(m);
    if (2 * live < reflex.size()) {
      std::vector<u32> kept;
      for (u32 m : reflex) {
        if (!clipped[m] && !turnsLeft(m)) kept.push_back(m);
        else listed[m] = 0;
      }
      reflex.swap(kept);
    }
    ear[a] = isEar(a);
    ear[c] = isEar(c);
    k = c;
  }
  out.push_back({prev[k], k, next[k]});
}

}  // namespace RvTools
