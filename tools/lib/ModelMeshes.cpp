/*
 * Parses mesh statements and turns OBJ text into static-mesh records, which are then joined into
 * one collection. parseMeshSettings yields the settings that buildStaticMeshRecord works with, and
 * materialNames yields the name list in which it finds each surface's material index. That index
 * is a position in the list, so the list must keep the order of the model's materials. Numbers in
 * the records are put together here as little-endian words.
 */
#include "lib/ModelMeshes.h"

#include "lib/ModelWriter.h"
#include "lib/ObjMeshReader.h"

#include <charconv>

namespace RvTools {

namespace {

void putU32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

// The caller makes sure that four bytes exist from at on.
u32 getU32(const std::vector<u8>& in, size_t at) {
  return u32(in[at]) | (u32(in[at + 1]) << 8) | (u32(in[at + 2]) << 16) | (u32(in[at + 3]) << 24);
}

bool parseInt(const std::string& token, long& value) {
  const char* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && p == end;
}

}  // namespace

bool parseMeshSettings(const std::vector<std::string>& tokens, MeshSettings& settings, std::string& error) {
  // Starts from the defaults, so nothing of an earlier statement carries over into a reused
  // object.
  settings = MeshSettings();
  if (tokens.size() < 2) {
    error = "\"mesh\" takes an OBJ file";
    return false;
  }
  settings.file = tokens[1];
  for (size_t i = 2; i < tokens.size(); ++i) {
    const std::string& key = tokens[i];
    if (key == "half") {
      settings.options.halfPositions = true;
    } else if (key == "streams2") {
      settings.options.separateStreams = true;
    } else if (key == "fullelements") {
      settings.options.compactElements = false;
    } else if (key == "wide") {
      settings.options.wideIndices = true;
    } else if (key == "material" || key == "leaf" || key == "platform") {
      if (i + 1 >= tokens.size()) {
        error = "\"" + key + "\" takes a value";
        return false;
      }
      const std::string& value = tokens[++i];
      long n = 0;
      // A material's value is taken as text and never parsed. The upper bound for the numbers
      // matters where long has 64 bits, as leaf is narrowed to s32.
      if (key == "material") {
        settings.defaultMaterial = value;
        settings.hasDefaultMaterial = true;
      } else if (!parseInt(value, n) || n < 0 || (key == "platform" && n > 255) || n > 0x7FFFFFFF) {
        error = key + ": " + value;
        return false;
      } else if (key == "leaf") {
        settings.options.leafTriangles = s32(n);
      } else {
        settings.options.platform = u8(n);
      }
    } else {
      error = "unknown mesh setting \"" + key + "\"";
      return false;
    }
  }
  return true;
}

bool materialRecordName(const std::vector<u8>& record, std::string& name) {
  if (record.size() < 8) return false;
  const u32 length = getU32(record, 4);
  // A length of all ones counts as no name. The length is compared with the bytes left after the
  // header, so a 12-byte record can hold a name of 4 bytes but not 5. A length of 0 gives an empty
  // name and succeeds.
  if (length == 0xFFFFFFFFu || record.size() - 8 < length) return false;
  name.assign(record.begin() + 8, record.begin() + 8 + length);
  return true;
}

std::vector<std::string> materialNames(const std::vector<ModelMaterial>& materials) {
  std::vector<std::string> names;
  for (const ModelMaterial& material : materials) {
    std::string name;
    if (material.isEffect) {
      name = material.effect.name;
    } else {
      // The result is not needed: without a name the string stays empty and is still added, so
      // that later names keep their material's index.
      materialRecordName(material.record, name);
    }
    names.push_back(name);
  }
  return names;
}

bool buildStaticMeshRecord(std::string_view objText, const MeshSettings& settings,
                           const std::vector<std::string>& materialNames, std::vector<u8>& record,
                           std::string& error, std::vector<std::string>* warnings) {
  std::vector<ObjSurface> surfaces;
  std::vector<std::string> notes;
  const bool read = readObjMesh(objText, surfaces, error, &notes);
  // Notes are passed on before the read result is checked, so they also reach the caller when the
  // reading fails.
  if (warnings)
    for (const std::string& note : notes) warnings->push_back(settings.file + ": " + note);
  if (!read) {
    error = settings.file + ": " + error;
    return false;
  }
  std::vector<MeshSurface> meshes;
  for (ObjSurface& surface : surfaces) {
    std::string wanted = surface.material;
    if (wanted.empty()) {
      if (!settings.hasDefaultMaterial) {
        error = settings.file + ": faces without usemtl need the mesh's \"material\" setting";
        return false;
      }
      wanted = settings.defaultMaterial;
    }
    bool found = false;
    // The first material of a name wins when several share it.
    for (size_t m = 0; m < materialNames.size() && !found; ++m) {
      if (materialNames[m] == wanted) {
        surface.mesh.material = u32(m);
        found = true;
      }
    }
    if (!found) {
      error = settings.file + ": no material named \"" + wanted + "\" is declared before the mesh";
      return false;
    }
    meshes.push_back(std::move(surface.mesh));
  }
  // The type id goes in before the mesh writer gets the record, so the record starts with it.
  record.clear();
  putU32(record, 0xC041);
  if (!writeStaticMesh(meshes, settings.options, record, error)) {
    error = settings.file + ": " + error;
    return false;
  }
  return true;
}

std::vector<u8> meshCollectionRecord(const std::vector<std::vector<u8>>& meshes) {
  std::vector<u8> out;
  putU32(out, 0xB001);
  putU32(out, u32(meshes.size()));
  // The records follow one another without sizes or padding, so the end of each has to be known
  // from its own content.
  for (const std::vector<u8>& mesh : meshes) out.insert(out.end(), mesh.begin(), mesh.end());
  return out;
}

}  // namespace RvTools
