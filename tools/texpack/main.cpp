// texpack: converts a TGA, PPM, PNG or raw RGBA image into the game's own
// texture file (.rvt), optionally with generated mipmaps and DXT
// compression.
#include "lib/TexturePack.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Converts one image by loading, preparing and writing a single texture object, which the steps
// share along with one error string. main first sorts the arguments into options and two paths,
// and returns the 2 from usage() when they don't fit.
int usage() {
  std::fprintf(stderr,
               "usage: texpack [--mipmaps] [--dxt] INPUT OUTPUT.rvt\n"
               "  INPUT: .tga, binary .ppm, .png or raw RGBA\n"
               "         (\"RGBA\", u32 width, u32 height, then the pixels)\n"
               "  --mipmaps  build the full mipmap chain\n"
               "  --dxt      compress: DXT1 without alpha, DXT5 with alpha\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rvtools::PackOptions options;
  const char* paths[2] = {nullptr, nullptr};
  int nPaths = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mipmaps") == 0) {
      options.mipmaps = true;
    } else if (std::strcmp(argv[i], "--dxt") == 0) {
      options.dxt = true;
    } else if (argv[i][0] == '-' || nPaths == 2) {
      // Also reached by a third path, which would overrun paths, and by file names starting with
      // '-'.
      return usage();
    } else {
      paths[nPaths++] = argv[i];
    }
  }
  if (nPaths != 2) return usage();
  std::string error;
  auto texture = rvtools::readSourceImage(paths[0], error);
  // The null test must come first, since the later steps dereference texture; || stops at the
  // first failure, keeping its message.
  if (!texture || !rvtools::prepareTexture(*texture, options, error) || !rvtools::writeRvt(*texture, paths[1], error)) {
    std::fprintf(stderr, "texpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
