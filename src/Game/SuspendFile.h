#pragma once
// The file of a suspended headless game (--suspend-at, --resume): the
// frame the run had reached, its players and the table's stored game state
// (with its schema digest). Little-endian:
//   "PBSUSPND"  8 bytes
//   version     u32, 3 (1: written before the table's stream held the
//               display's state; it still loads, the display starting
//               fresh; 2: before it held the friend competitions' record,
//               which then starts with nothing beaten)
//   frame       s64, 0 or more
//   players     s32, 1 to 4
//   length      u32, the bytes that follow, at most kMaxStateBytes
//   state       length bytes
// The reader checks every field against the bytes there are; a file of
// another length or with a field out of range is refused with the reason.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Game {

struct SuspendedGame {
  static constexpr u32 kVersion = 3;
  // The oldest version read, the first whose table stream holds the
  // display's state, and the first whose stream holds the competitions'.
  static constexpr u32 kOldestVersion = 1;
  static constexpr u32 kDisplayStateVersion = 2;
  static constexpr u32 kCompetitionStateVersion = 3;
  static constexpr u32 kHeaderBytes = 8 + 4 + 8 + 4 + 4;
  static constexpr u32 kMaxStateBytes = 1u << 20;
  u32 version = kVersion;
  s64 frame = 0;
  s32 players = 1;
  Rv::DynamicArray<u8> state;
};

// Parses bytes [0, length); false with the reason in error.
bool parseSuspendedGame(const u8* data, u32 length, SuspendedGame& out, Rv::String& error);
// Reads the file (at most the largest valid size); false with the reason.
bool readSuspendedGame(const Rv::PureString& path, SuspendedGame& out, Rv::String& error);
// Writes the file through a temporary file in its folder; false when it
// could not be written whole.
bool writeSuspendedGame(const Rv::PureString& path, const SuspendedGame& game);

}  // namespace Game
