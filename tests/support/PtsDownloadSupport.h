#pragma once
// Replies of the data-package server built in a test, for the download's
// receive path (the stand-in server, support/PtsServer.h, builds its own).
#include <filesystem>
#include <string>

#include "rv/Crc32.h"
#include "rv/Types.h"
#include "support/PTSPackage.h"

namespace rvtest::pts {

using rvtest::PTSMembers;
using rvtest::ptsMembers;
using rvtest::ptsPackage;

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// size bytes that depend on the seed.
inline std::string makePackage(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  u32 x = 0x9E3779B9u * (seed + 1);
  for (char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = char(x & 0xFF);
  }
  return bytes;
}

// A data package of that version, more than 1,000 bytes long, its bytes
// after the first 1,000 different for each version.
inline std::string versionPackage(int version) {
  PTSMembers members = ptsMembers(std::to_string(version));
  members["Filler.bin"] = makePackage(4000, unsigned(version));
  const std::vector<u8> bytes = ptsPackage(members);
  return std::string(bytes.begin(), bytes.end());
}

// The configuration text announcing package (crc < 0: its own CRC).
inline std::string replyText(const std::string& status, const std::string& version, const std::string& package,
                             long long crc = -1) {
  if (crc < 0) crc = Rv::crc32(package.data(), int(package.size()));
  return "status = \"" + status + "\"\nversion = " + version + "\nsize = " + std::to_string(package.size()) +
         "\ncrc = " + std::to_string(crc) + "\n";
}
inline std::string replyText(const std::string& status, int version, const std::string& package, long long crc = -1) {
  return replyText(status, std::to_string(version), package, crc);
}

// Marker, N (the text's length unless given), the text, then the bytes.
inline std::string makeReply(const std::string& text, const std::string& bytes, u32 marker = 0xAF173990u,
                             long long n = -1) {
  const u32 length = n < 0 ? u32(text.size()) : u32(n);
  std::string reply;
  for (int i = 0; i < 4; ++i) reply += char((marker >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) reply += char((length >> (8 * i)) & 0xFF);
  return reply + text + bytes;
}

}  // namespace rvtest::pts
