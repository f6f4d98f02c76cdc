/*
 * Makes collision triangles from OBJ geometry and reads the text that maps material names to
 * numbers. The readObj overloads funnel into the one over parsed geometry, which first resolves
 * one number per material and then lets each triangle look its number up through its face.
 * Triangles are appended to the caller's list, which is not cleared.
 */
#include "lib/ObjReader.h"

#include "lib/ObjFile.h"
#include "lib/ObjText.h"

#include <array>

namespace RvTools {

namespace {

// A material name that is a number from 0 to 255 in plain digits.
bool bareNumber(const std::string& name, u8& number) {
  // The length limit keeps stoi from overflowing: "007" gives 7, "256" fails the range test below,
  // and "0255" is refused for its length.
  if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(name);
  if (n > 255) return false;
  number = u8(n);
  return true;
}

}  // namespace

bool parseMaterialMap(std::string_view text, ObjMaterialMap& map, std::string& error) {
  map.clear();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  return obj::forEachLine(text, lineNumber, [&](const std::vector<std::string_view>& w) {
    // The words up to the last "=" are the name, the one after it the number.
    std::size_t equals = w.size();
    // The "=" must stand as its own word. "a = b = 3" has its last one at 3 of 5 words, so the
    // name is "a = b"; without one, equals stays w.size() and the check below fails.
    for (std::size_t k = 0; k < w.size(); ++k)
      if (w[k] == "=") equals = k;
    if (equals == 0 || equals + 2 != w.size()) return fail("a material takes a line \"name = number\"");
    std::string name;
    // Joined with single spaces just as parseObj joins `usemtl` names, so both spellings match
    // whatever blanks the files use.
    for (std::size_t k = 0; k < equals; ++k) {
      if (k > 0) name += ' ';
      name += w[k];
    }
    long number = 0;
    if (!obj::parseLong(w[equals + 1], number) || number < 0 || number > 255)
      return fail("the material number of \"" + name + "\" is not one from 0 to 255");
    if (!map.emplace(name, u8(number)).second) return fail("\"" + name + "\" is given twice");
    return true;
  });
}

bool readObj(std::string_view text, const ObjReadOptions& options, std::vector<CollisionTriangle>& triangles,
             std::string& error, ObjReadReport* report) {
  ObjGeometry geometry;
  if (!parseObj(text, geometry, error)) return false;
  return readObj(geometry, options, triangles, error, report);
}

bool readObj(const ObjGeometry& geometry, const ObjReadOptions& options, std::vector<CollisionTriangle>& triangles,
             std::string& error, ObjReadReport* report) {
  if (report) report->warnings = geometry.warnings;

  std::vector<u8> numbers;
  for (const ObjMaterialUse& use : geometry.materials) {
    u8 number = options.defaultMaterial;
    // A pointer rather than a number, since 0 is a valid mapped value. The map is asked before the
    // name is read as digits, so an entry "5 = 9" gives `usemtl 5` the number 9.
    const u8* mapped = nullptr;
    if (options.materials) {
      const auto found = options.materials->find(use.name);
      if (found != options.materials->end()) mapped = &found->second;
    }
    u8 bare = 0;
    if (mapped) {
      number = *mapped;
    } else if (bareNumber(use.name, bare)) {
      number = bare;
    } else if (!use.name.empty() && report) {
      // (Faces before any usemtl take the default without a note.)
      report->unmappedMaterials.push_back("line " + std::to_string(use.line) + ": material \"" + use.name +
                                          "\" has no physics material number; its faces take material " +
                                          std::to_string(options.defaultMaterial));
    }
    numbers.push_back(number);
  }

  for (const ObjFace& face : geometry.faces) {
    for (u32 i = 0; i + 2 < face.cornerCount; ++i) {
      // Positions within the face, hence the firstCorner offset: with firstCorner 4, the triangle
      // {0, 2, 3} reads corners 4, 6 and 7.
      const std::array<u32, 3>& corners = geometry.triangles[face.firstTriangle + i];
      CollisionTriangle t;
      for (int c = 0; c < 3; ++c) {
        const auto& p =
            geometry.positions[std::size_t(geometry.corners[face.firstCorner + corners[std::size_t(c)]].position)];
        for (int a = 0; a < 3; ++a) t.v[c][a] = p[std::size_t(a)];
      }
      t.material = numbers[face.material];
      triangles.push_back(t);
    }
  }
  // Tested last, so the report already holds the skipped statements when this fails.
  if (geometry.faces.empty()) {
    error = "the file has no faces, so no triangle for a collision mesh (points and lines are not read)";
    return false;
  }
  return true;
}

bool readObj(std::string_view text, u8 defaultMaterial, std::vector<CollisionTriangle>& triangles, std::string& error) {
  ObjReadOptions options;
  options.defaultMaterial = defaultMaterial;
  return readObj(text, options, triangles, error);
}

}  // namespace RvTools
