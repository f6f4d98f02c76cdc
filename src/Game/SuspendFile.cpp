/*
 * Turns a suspended game into a small fixed header followed by the raw state bytes, and back.
 * Reading loads the whole file after a size check, then parses it from memory; writing builds the
 * header byte by byte, so that the layout does not depend on the machine. The offsets 8, 12, 20
 * and 24 appear in both directions and must be changed together.
 */
#include "Game/SuspendFile.h"

#include "rv/ByteOrder.h"
#include "rv/FileInputStream.h"
#include "rv/FileOutputStream.h"

#include <cstring>

namespace Game {

namespace {

constexpr char kMagic[8] = {'P', 'B', 'S', 'U', 'S', 'P', 'N', 'D'};

// Lowest byte first: 3 in four bytes is 03 00 00 00.
void writeLe(u8* p, u64 value, s32 bytes) {
  for (s32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace

// out is written after the last check, so a refused file leaves it untouched.
bool parseSuspendedGame(const u8* data, u32 length, SuspendedGame& out, Rv::String& error) {
  if (!data || length < SuspendedGame::kHeaderBytes) {
    error = "not a suspended game (too short)";
    return false;
  }
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    error = "not a suspended game";
    return false;
  }
  const u32 version = Rv::le32(data + 8);
  if (version < SuspendedGame::kOldestVersion || version > SuspendedGame::kVersion) {
    error.format("a suspended game of version %n, not %n to %n", s64(version), s64(SuspendedGame::kOldestVersion),
                 s64(SuspendedGame::kVersion));
    return false;
  }
  const s64 frame = static_cast<s64>(Rv::le64(data + 12));
  const s32 players = static_cast<s32>(Rv::le32(data + 20));
  const u32 stateBytes = Rv::le32(data + 24);
  if (frame < 0) {
    error = "the suspended game's frame is negative";
    return false;
  }
  if (players < 1 || players > 4) {
    error = "the suspended game's player count is not 1 to 4";
    return false;
  }
  // The subtraction cannot wrap, as length was held to at least the 28 header bytes above. A file
  // of 128 bytes must state 100.
  if (stateBytes == 0 || stateBytes > SuspendedGame::kMaxStateBytes ||
      stateBytes != length - SuspendedGame::kHeaderBytes) {
    error = "the suspended game's state length does not match the file";
    return false;
  }
  out.version = version;
  out.frame = frame;
  out.players = players;
  out.state.resize(static_cast<s32>(stateBytes));
  std::memcpy(out.state.items(), data + SuspendedGame::kHeaderBytes, stateBytes);
  return true;
}

bool readSuspendedGame(const Rv::PureString& path, SuspendedGame& out, Rv::String& error) {
  constexpr s64 kLargest = s64(SuspendedGame::kHeaderBytes) + SuspendedGame::kMaxStateBytes;
  Rv::FileInputStream file;
  s64 size = 0;
  if (!file.open(path) || !file.getSize(size)) {
    error = "cannot be read";
    return false;
  }
  // Bounds the size before it is narrowed to s32 and memory is taken for it.
  if (size <= 0 || size > kLargest) {
    error = "not a suspended game (its size)";
    return false;
  }
  Rv::DynamicArray<u8> bytes;
  bytes.resize(static_cast<s32>(size));
  s32 got = 0;
  // A read may return fewer bytes than asked; zero or less ends the loop.
  while (got < size) {
    const s32 n = file.read(bytes.items() + got, static_cast<s32>(size) - got);
    if (n <= 0) break;
    got += n;
  }
  file.close();
  if (got != size) {
    error = "cannot be read whole";
    return false;
  }
  return parseSuspendedGame(bytes.items(), static_cast<u32>(size), out, error);
}

bool writeSuspendedGame(const Rv::PureString& path, const SuspendedGame& game) {
  u8 header[SuspendedGame::kHeaderBytes];
  std::memcpy(header, kMagic, sizeof kMagic);
  // The current version is written, whatever game.version was read as.
  writeLe(header + 8, SuspendedGame::kVersion, 4);
  writeLe(header + 12, static_cast<u64>(game.frame), 8);
  writeLe(header + 20, static_cast<u32>(game.players), 4);
  writeLe(header + 24, static_cast<u32>(game.state.count()), 4);
  Rv::FileOutputStream file;
  if (!file.createReplacing(path)) return false;
  file.writeSafe(header, static_cast<s32>(sizeof header));
  file.writeSafe(game.state.items(), game.state.count());
  // The result of finish alone decides success here.
  return file.finish();
}

}  // namespace Game
