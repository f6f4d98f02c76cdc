/*
 * Turns a generalmesh statement into the binary mesh record of a model file. The tokens are first
 * parsed into settings; building then loads the base OBJ, the morph OBJs and the skin text through
 * the caller's readFile, checks them against each other, and only then starts the record. Morph
 * deltas and skin influences are matched by surface and vertex index, so those checks must come
 * before any writing. Failures return false with a message that usually starts with the file name.
 */
#include "lib/GeneralMeshWriter.h"

#include "lib/ObjMeshReader.h"
#include "lib/ObjText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <map>

namespace RvTools {

namespace {

// Appends the low byte first whatever the host's byte order: 0xC001 becomes 01 C0 00 00.
void putU32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

// Stores the float's bit pattern unchanged, so 1.0f is written as the word 0x3F800000.
void putFloat(std::vector<u8>& out, float f) { putU32(out, std::bit_cast<u32>(f)); }

bool parseNumber(const std::string& token, float& value) {
  double d = 0;
  if (!obj::parseDouble(token, d) || !std::isfinite(d)) return false;
  value = float(d);
  return true;
}

// The whole token must be digits: "3x" fails because parsing stops before the end, "-1" because
// the target is unsigned, and a number beyond 32 bits through the error code.
bool parseIndex(const std::string& token, u32& value) {
  const char* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && p == end;
}

struct Influence {
  float weight;
  u32 joint;
};

// The skin file: influences by OBJ position (0-based).
bool readInfluences(const std::string& name, const std::string& text, std::map<u32, std::vector<Influence>>& out,
                    std::string& error) {
  std::size_t line = 0;
  const bool read = obj::forEachLine(text, line, [&](const std::vector<std::string_view>& words) {
    // A valid line has an odd word count, the position plus joint and weight pairs, with at least
    // one pair. Positions count from 1 in the file and are stored from 0.
    long position = 0;
    if (words.size() < 3 || words.size() % 2 == 0 || !obj::parseLong(words[0], position) || position < 1 ||
        position > 0x7FFFFFFF) {
      error = "a line is POSITION JOINT WEIGHT [JOINT WEIGHT]...";
      return false;
    }
    // A position listed on several lines keeps one list, with later lines appended to it. Weights
    // are stored as given, neither sorted nor normalised.
    std::vector<Influence>& list = out[u32(position - 1)];
    for (std::size_t k = 1; k < words.size(); k += 2) {
      long joint = 0;
      double weight = 0;
      if (!obj::parseLong(words[k], joint) || joint < 0 || joint > 0x7FFFFFFF) {
        error = "a joint is a number from 0";
        return false;
      }
      if (!obj::parseDouble(words[k + 1], weight) || !std::isfinite(weight)) {
        error = "a weight is a finite number";
        return false;
      }
      list.push_back({float(weight), u32(joint)});
    }
    return true;
  });
  // The callback's message gets the file name and line number here, so messages inside it carry
  // neither.
  if (!read) error = name + ": line " + std::to_string(line) + ": " + error;
  return read;
}

bool readSurfaces(const std::string& name,
                  const std::function<bool(const std::string&, std::string&)>& readFile,
                  std::vector<ObjSurface>& surfaces, std::string& error, std::vector<std::string>* warnings) {
  std::string text;
  if (!readFile(name, text)) {
    error = "cannot read " + name;
    return false;
  }
  std::vector<std::string> notes;
  const bool read = readObjMesh(text, surfaces, error, &notes);
  // Notes are passed on before the result is looked at, so a file that fails to parse still
  // reports them. A null warnings pointer drops them.
  if (warnings)
    for (const std::string& note : notes) warnings->push_back(name + ": " + note);
  if (!read) error = name + ": " + error;
  return read;
}

}  // namespace

bool parseGeneralMeshSettings(const std::vector<std::string>& tokens, GeneralMeshSettings& settings,
                              std::string& error) {
  // Starting from defaults keeps morphs or a skin of an earlier statement out of a reused object.
  // After a false return the settings may be partly filled.
  settings = GeneralMeshSettings();
  if (tokens.size() < 2) {
    error = "\"generalmesh\" takes an OBJ file";
    return false;
  }
  settings.file = tokens[1];
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    const std::string& key = tokens[i];
    // The number of values the key takes; 0 doubles as the mark of an unknown key.
    const std::size_t values = key == "material" ? 1 : (key == "morph" || key == "skin") ? 2 : 0;
    if (values == 0) {
      error = "unknown generalmesh setting \"" + key + "\"";
      return false;
    }
    // The last value sits at i + values and must exist. For "generalmesh a.obj morph b.obj" i is 2
    // and 2 + 2 reaches the size 4, so the missing weight is refused before tokens[i + 2] is read.
    if (i + values >= tokens.size()) {
      error = "\"" + key + "\" takes " + (values == 1 ? "a value" : "a file and a number");
      return false;
    }
    // A repeated material setting replaces the earlier one, while morphs accumulate and a second
    // skin is an error.
    if (key == "material") {
      settings.defaultMaterial = tokens[++i];
      settings.hasDefaultMaterial = true;
    } else if (key == "morph") {
      GeneralMeshSettings::Morph morph;
      morph.file = tokens[i + 1];
      if (!parseNumber(tokens[i + 2], morph.weight)) {
        error = "morph weight: " + tokens[i + 2];
        return false;
      }
      settings.morphs.push_back(morph);
      i += 2;
    } else {
      if (settings.hasSkin) {
        error = "a general mesh has one skin";
        return false;
      }
      settings.hasSkin = true;
      settings.skinFile = tokens[i + 1];
      if (!parseIndex(tokens[i + 2], settings.skeleton)) {
        error = "skin skeleton: " + tokens[i + 2];
        return false;
      }
      i += 2;
    }
  }
  return true;
}

bool buildGeneralMeshRecord(const GeneralMeshSettings& settings,
                            const std::function<bool(const std::string& name, std::string& bytes)>& readFile,
                            const std::vector<std::string>& materialNames, std::vector<u8>& record,
                            std::string& error, std::vector<std::string>* warnings) {
  std::vector<ObjSurface> surfaces;
  if (!readSurfaces(settings.file, readFile, surfaces, error, warnings)) return false;
  std::vector<std::vector<ObjSurface>> targets;
  for (const GeneralMeshSettings::Morph& morph : settings.morphs) {
    std::vector<ObjSurface> target;
    if (!readSurfaces(morph.file, readFile, target, error, warnings)) return false;
    // The deltas below subtract vertex v of one file from vertex v of the other, which needs equal
    // surface counts, index lists and source positions. Testing same first in the loop keeps
    // target[s] in range when the counts differ. Material names are not compared.
    bool same = target.size() == surfaces.size();
    for (std::size_t s = 0; same && s < surfaces.size(); ++s)
      same = target[s].mesh.indices == surfaces[s].mesh.indices && target[s].sourcePositions == surfaces[s].sourcePositions &&
             target[s].mesh.hasNormals == surfaces[s].mesh.hasNormals;
    if (!same) {
      error = morph.file + ": the morph target's faces differ from " + settings.file + "'s";
      return false;
    }
    targets.push_back(std::move(target));
  }
  std::map<u32, std::vector<Influence>> influences;
  if (settings.hasSkin) {
    std::string text;
    if (!readFile(settings.skinFile, text)) {
      error = "cannot read " + settings.skinFile;
      return false;
    }
    if (!readInfluences(settings.skinFile, text, influences, error)) return false;
    // One more than the highest position a face uses. The map is ordered, so its last key is the
    // largest: with positions 0 to 7 in use this is 8, and a skin line for position 9, stored as
    // key 8, is refused.
    u32 positions = 0;
    for (const ObjSurface& s : surfaces)
      for (u32 p : s.sourcePositions) positions = p + 1 > positions ? p + 1 : positions;
    if (!influences.empty() && influences.rbegin()->first >= positions) {
      error = settings.skinFile + ": position " + std::to_string(influences.rbegin()->first + 1) +
              " is not used by a face of " + settings.file;
      return false;
    }
  }

  // The caller's record is untouched by the failures above, but a material error further down
  // leaves it partly written.
  record.clear();
  putU32(record, 0xC001);
  // The sphere around every position: the box's centre, the largest
  // distance from it.
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  // The first vertex seeds the box, since starting from zero would pull the origin into it: x
  // values 5 and 7 must give 5 to 7, not 0 to 7. Without vertices the centre and radius stay 0.
  bool any = false;
  for (const ObjSurface& s : surfaces)
    for (const MeshVertex& v : s.mesh.vertices) {
      for (int a = 0; a < 3; ++a) {
        lo[a] = any ? std::fmin(lo[a], v.position[a]) : v.position[a];
        hi[a] = any ? std::fmax(hi[a], v.position[a]) : v.position[a];
      }
      any = true;
    }
  float centre[3], radius = 0;
  for (int a = 0; a < 3; ++a) centre[a] = 0.5f * (lo[a] + hi[a]);
  for (const ObjSurface& s : surfaces)
    for (const MeshVertex& v : s.mesh.vertices) {
      float d = 0;
      for (int a = 0; a < 3; ++a) d += (v.position[a] - centre[a]) * (v.position[a] - centre[a]);
      radius = std::sqrt(d) > radius ? std::sqrt(d) : radius;
    }
  for (float f : centre) putFloat(record, f);
  putFloat(record, radius);

  putU32(record, u32(surfaces.size()));
  for (std::size_t si = 0; si < surfaces.size(); ++si) {
    const ObjSurface& surface = surfaces[si];
    const MeshSurface& mesh = surface.mesh;
    std::string wanted = surface.material;
    // The default applies only to surfaces without a material name; a name that is not in the list
    // is an error and does not fall back to it.
    if (wanted.empty()) {
      if (!settings.hasDefaultMaterial) {
        error = settings.file + ": faces without usemtl need the generalmesh's \"material\" setting";
        return false;
      }
      wanted = settings.defaultMaterial;
    }
    u32 material = 0;
    bool found = false;
    // The search stops at the first match, so among equal names the earliest index is stored.
    for (std::size_t m = 0; m < materialNames.size() && !found; ++m)
      if (materialNames[m] == wanted) {
        material = u32(m);
        found = true;
      }
    if (!found) {
      error = settings.file + ": no material named \"" + wanted + "\" is declared before the mesh";
      return false;
    }
    const u32 n = u32(mesh.vertices.size());
    putU32(record, material);
    record.push_back(1);  // indexed
    putU32(record, n);
    for (const MeshVertex& v : mesh.vertices)
      for (float f : v.position) putFloat(record, f);
    // The normal count is either the vertex count or 0, and no normals follow a 0.
    putU32(record, mesh.hasNormals ? n : 0);
    if (mesh.hasNormals)
      for (const MeshVertex& v : mesh.vertices)
        for (float f : v.normal) putFloat(record, f);
    putU32(record, mesh.hasTexCoords ? 1 : 0);
    if (mesh.hasTexCoords) {
      record.push_back(0);
      putU32(record, n);
      for (const MeshVertex& v : mesh.vertices)
        for (float f : v.texCoord) putFloat(record, f);
    }
    putU32(record, 0);  // colours
    putU32(record, u32(mesh.indices.size() / 3));
    for (u32 i : mesh.indices) putU32(record, i);

    // The modifier count, 0 to 2, must agree with the blocks written below, morph before skin. It
    // is the same for each surface because both conditions hold for the whole statement.
    putU32(record, u32((targets.empty() ? 0 : 1) + (settings.hasSkin ? 1 : 0)));
    if (!targets.empty()) {
      putU32(record, 0x9001);
      putU32(record, u32(targets.size()));
      for (std::size_t t = 0; t < targets.size(); ++t) {
        // Targets were loaded in the order of settings.morphs, so index t picks both the mesh and
        // its weight.
        const MeshSurface& to = targets[t][si].mesh;
        putFloat(record, settings.morphs[t].weight);
        putU32(record, n);
        // All position deltas come first, then all normal deltas. A vertex at y 1.0 whose target
        // is at 1.5 stores 0.5.
        for (u32 v = 0; v < n; ++v)
          for (int a = 0; a < 3; ++a) putFloat(record, to.vertices[v].position[a] - mesh.vertices[v].position[a]);
        for (u32 v = 0; v < n; ++v)
          for (int a = 0; a < 3; ++a) putFloat(record, to.vertices[v].normal[a] - mesh.vertices[v].normal[a]);
      }
    }
    if (settings.hasSkin) {
      // Flattens the influences into one list, with starts[v] the index of vertex v's first entry.
      // Vertices holding 2, 0 and 3 influences give starts 0, 2, 2 and a list of 5; an empty
      // vertex shares its start with the next one.
      std::vector<u32> starts;
      std::vector<Influence> all;
      for (u32 v = 0; v < n; ++v) {
        starts.push_back(u32(all.size()));
        // Looked up by source position, not vertex number, so vertices split from one OBJ position
        // get the same influences.
        auto listed = influences.find(surface.sourcePositions[v]);
        if (listed != influences.end()) all.insert(all.end(), listed->second.begin(), listed->second.end());
      }
      putU32(record, 0x9002);
      putU32(record, settings.skeleton);
      putU32(record, u32(all.size()));
      for (const Influence& i : all) {
        putFloat(record, i.weight);
        putU32(record, i.joint);
      }
      putU32(record, n);
      // The first start is always 0 and is left out, so n vertices store n - 1 starts: 2, 2 in the
      // example above. With no influences at all no starts follow the vertex count.
      if (!all.empty())
        for (u32 v = 1; v < n; ++v) putU32(record, starts[v]);
    }
  }
  return true;
}

}  // namespace RvTools
