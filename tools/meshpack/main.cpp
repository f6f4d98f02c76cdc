// meshpack: writes a collision mesh for the game from a Wavefront OBJ file.
//
//   meshpack [options] input.obj output
//     --cell SIZE       grid cell edge in metres (default 0.05)
//     --radius R        largest ball radius the grid serves (default 0.0135)
//     --margin M        added to the radius (default 0.001)
//     --material N      material of faces before the first usemtl (default 2)
//     --negative-cell   write the cell size in its negative form
//
// Faces take their material from `usemtl <number>` lines (0 no physics,
// 1 sensor, 2-31 a physics material).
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
  std::cerr << "usage: meshpack [--cell SIZE] [--radius R] [--margin M] [--material N] [--negative-cell] "
               "input.obj output\n";
  return 2;
}

bool number(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end;
}

}  // namespace

int main(int argc, char** argv) {
  RvTools::CollisionMeshOptions options;
  double material = 2;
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
    } else if (arg == "--negative-cell") {
      options.negativeCellSize = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage();
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) return usage();

  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::cerr << "meshpack: cannot open " << files[0] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  std::vector<RvTools::CollisionTriangle> triangles;
  std::string error;
  if (!RvTools::readObj(text.str(), u8(material), triangles, error)) {
    std::cerr << "meshpack: " << files[0] << ": " << error << "\n";
    return 1;
  }
  std::vector<u8> bytes;
  RvTools::CollisionMeshStats stats;
  if (!RvTools::writeCollisionMesh(triangles, options, bytes, error, &stats)) {
    std::cerr << "meshpack: " << error << "\n";
    return 1;
  }
  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "meshpack: cannot write " << files[1] << "\n";
    return 1;
  }
  if (stats.degenerateSkipped > 0)
    std::cerr << "meshpack: left out " << stats.degenerateSkipped << " triangles without area\n";
  std::cout << stats.triangles << " triangles, grid " << stats.nx << " x " << stats.ny << " x " << stats.nz
            << ", " << stats.runEntries << " run entries, at most " << stats.longestRun << " per cell\n";
  return 0;
}
