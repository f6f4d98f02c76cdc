// meshpack: writes a collision mesh for the game from a Wavefront OBJ file.
//
//   meshpack [options] input.obj output
//     --cell SIZE       grid cell edge in metres (default 0.05)
//     --radius R        largest ball radius the grid serves (default 0.0135)
//     --margin M        added to the radius (default 0.001)
//     --materials FILE  physics material numbers of usemtl names
//                       ("name = N" lines, "#" comments)
//     --material N      material of faces whose usemtl name FILE does not
//                       list, and of faces before the first usemtl
//                       (default 2)
//     --negative-cell   write the cell size in its negative form
//
// Faces take their material from their `usemtl` name: a name the map lists
// takes its number, a bare number means that number (0 no physics, 1
// sensor, 2-31 a physics material), other names take --material and are
// listed once on standard error. A file the reader refuses (no triangle,
// not OBJ text, an index outside the vertices, a coordinate that is not
// finite) gives a message naming the file and line, exit status 1 and no
// output file.
#include "lib/CollisionMeshWriter.h"
#include "lib/ObjReader.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int usage() {
  std::cerr << "usage: meshpack [--cell SIZE] [--radius R] [--margin M] [--materials FILE] [--material N] "
               "[--negative-cell] input.obj output\n";
  return 2;
}

bool number(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end;
}

bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return !in.bad();
}

// Writes to a temporary file beside the target, renamed over it once
// complete, so that a failed run leaves no partial output.
bool writeWhole(const std::string& path, const std::vector<u8>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RvTools::CollisionMeshOptions options;
  double material = 2;
  std::string materialsFile;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](double& out) {
      if (i + 1 >= argc || !number(argv[i + 1], out)) return false;
      ++i;
      return true;
    };
    if (arg == "--cell") {
      if (!value(options.cellSize)) return usage();
    } else if (arg == "--radius") {
      if (!value(options.ballRadius)) return usage();
    } else if (arg == "--margin") {
      if (!value(options.margin)) return usage();
    } else if (arg == "--material") {
      if (!value(material) || material < 0 || material > 255 || material != double(int(material))) return usage();
    } else if (arg == "--materials") {
      if (i + 1 >= argc) return usage();
      materialsFile = argv[++i];
    } else if (arg == "--negative-cell") {
      options.negativeCellSize = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) return usage();

  RvTools::ObjMaterialMap materials;
  std::string error;
  if (!materialsFile.empty()) {
    std::string text;
    if (!readWhole(materialsFile, text)) {
      std::cerr << "meshpack: cannot open " << materialsFile << "\n";
      return 1;
    }
    if (!RvTools::parseMaterialMap(text, materials, error)) {
      std::cerr << "meshpack: " << materialsFile << ": " << error << "\n";
      return 1;
    }
  }
  std::string text;
  if (!readWhole(files[0], text)) {
    std::cerr << "meshpack: cannot open " << files[0] << "\n";
    return 1;
  }

  RvTools::ObjReadOptions readOptions;
  readOptions.defaultMaterial = u8(material);
  readOptions.materials = materialsFile.empty() ? nullptr : &materials;
  RvTools::ObjReadReport report;
  std::vector<RvTools::CollisionTriangle> triangles;
  const bool read = RvTools::readObj(text, readOptions, triangles, error, &report);
  for (const std::string& note : report.warnings) std::cerr << "meshpack: " << files[0] << ": " << note << "\n";
  if (!read) {
    std::cerr << "meshpack: " << files[0] << ": " << error << "\n";
    return 1;
  }
  for (const std::string& note : report.unmappedMaterials)
    std::cerr << "meshpack: " << files[0] << ": " << note << "\n";
  std::vector<u8> bytes;
  RvTools::CollisionMeshStats stats;
  if (!RvTools::writeCollisionMesh(triangles, options, bytes, error, &stats)) {
    std::cerr << "meshpack: " << files[0] << ": " << error << "\n";
    return 1;
  }
  if (stats.triangles == 0) {
    std::cerr << "meshpack: " << files[0] << ": every triangle is without area; no collision mesh written\n";
    return 1;
  }
  if (!writeWhole(files[1], bytes)) {
    std::cerr << "meshpack: cannot write " << files[1] << "\n";
    return 1;
  }
  if (stats.degenerateSkipped > 0)
    std::cerr << "meshpack: left out " << stats.degenerateSkipped << " triangles without area\n";
  std::cout << stats.triangles << " triangles, grid " << stats.nx << " x " << stats.ny << " x " << stats.nz
            << ", " << stats.runEntries << " run entries, at most " << stats.longestRun << " per cell\n";
  return 0;
}
