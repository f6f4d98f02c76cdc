// rvzpack: packs a file into the chunk stream of a compressed package
// member (rv/RvzFormat.h).
//
//   rvzpack [-m METHOD] [-c] [-a COMPANION] [--fuzz-input SEED] INPUT OUTPUT
//
// -m: packing method 1-4 (1 LZSS, 2 T1, 3 LZ and Huffman, 4 T2; default 4);
// -c: checked chunks; -a: store the file as differences against COMPANION.
// --fuzz-input writes an input for the rvz_stream fuzz target instead: a
// header (flags, u24 unpacked size, the read-size seed, u24 companion
// length), the companion's bytes, then the chunk stream.
#include "lib/RvzWriter.h"
#include "rv/RvzFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readAll(const char* path, std::vector<u8>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int usage() {
  std::fprintf(stderr, "usage: rvzpack [-m METHOD] [-c] [-a COMPANION] [--fuzz-input SEED] INPUT OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  s32 method = 4;
  bool checked = false;
  const char* companionPath = nullptr;
  int fuzzSeed = -1;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-m" && i + 1 < argc) {
      method = std::atoi(argv[++i]);
      if (method < 1 || method > 4) return usage();
    } else if (arg == "-c") {
      checked = true;
    } else if (arg == "-a" && i + 1 < argc) {
      companionPath = argv[++i];
    } else if (arg == "--fuzz-input" && i + 1 < argc) {
      fuzzSeed = std::atoi(argv[++i]) & 0xFF;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) return usage();

  std::vector<u8> data;
  std::vector<u8> companion;
  if (!readAll(files[0], data) || (companionPath && !readAll(companionPath, companion))) {
    std::fprintf(stderr, "rvzpack: cannot read the input\n");
    return 1;
  }
  if (data.size() > 0x7FFFFFFF || (fuzzSeed >= 0 && (data.size() > 0xFFFFFF || companion.size() > 0xFFFFFF))) {
    std::fprintf(stderr, "rvzpack: input too large\n");
    return 1;
  }
  const s32 flags = method | (checked ? Rv::Rvz::kCheckedFlag : 0) | (companionPath ? Rv::Rvz::kCompanionFlag : 0);
  RvTools::RvzWriter writer(flags);
  if (companionPath) {
    writer.packAgainst(data.data(), s64(data.size()), companion.data(), s64(companion.size()));
  } else {
    writer.pack(data.data(), s64(data.size()));
  }

  std::vector<u8> out;
  if (fuzzSeed >= 0) {
    const u32 n = u32(data.size());
    const u32 c = u32(companion.size());
    out = {u8(flags), u8(n), u8(n >> 8), u8(n >> 16), u8(fuzzSeed), u8(c), u8(c >> 8), u8(c >> 16)};
    out.insert(out.end(), companion.begin(), companion.end());
  }
  out.insert(out.end(), writer.bytes().begin(), writer.bytes().end());
  std::ofstream file(files[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!file) {
    std::fprintf(stderr, "rvzpack: cannot write %s\n", files[1]);
    return 1;
  }
  return 0;
}
