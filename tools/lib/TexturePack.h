#pragma once
// Reading source images for the texture packer and writing .rvt files.
//
// Sources: TGA (the game's reader: true-colour, grey and colour-mapped,
// uncompressed or run-length encoded, any orientation), binary PPM, PNG
// (any, through libpng), and raw RGBA: the bytes "RGBA", width and height
// as little-endian u32, then width x height x 4 bytes, top row first. An
// image of more than kMaxPackedExtent pixels a side is refused, PNG and
// PPM files from their headers, before their pixels take memory.
#include "rv/graphics/PlaneTexture.h"

#include <memory>
#include <string>

namespace rvtools {

// The largest side of a packed texture: what the GL ES 2 drivers of the
// desktops the game runs on take (their GL_MAX_TEXTURE_SIZE is 8192 or
// more), and a level of 256 MiB at most. The game's reader takes up to
// kMaxTextureExtent, which would let a 32 KB PNG become a 1 GiB texture.
inline constexpr s32 kMaxPackedExtent = 8192;

struct PackOptions {
  bool mipmaps = false;  // build the missing levels
  bool dxt = false;      // compress with the DXT encoder
};

// Reads one image into a single-level R8G8B8 or R8G8B8A8 texture; null
// with error set when the file cannot be read or is of no known kind.
std::unique_ptr<Rv::PlaneTexture> readSourceImage(const std::string& path, std::string& error);
std::unique_ptr<Rv::PlaneTexture> decodeSourceImage(const std::string& bytes, std::string& error);

// Applies the options in order: mipmaps, then DXT.
bool prepareTexture(Rv::PlaneTexture& texture, const PackOptions& options, std::string& error);

// Writes the texture as .rvt: to a temporary file beside the target,
// renamed over it when complete.
bool writeRvt(const Rv::PlaneTexture& texture, const std::string& path, std::string& error);

}  // namespace rvtools
