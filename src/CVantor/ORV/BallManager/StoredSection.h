#pragma once
// The ball manager's section of the table's stored game state, as read
// back. Little-endian through the handler's readers:
//   players  u8   from version 2
//   player   s8
//   (a byte)      versions 1 to 14, ignored
//   4 x { score u64 (from version 2), size u32, size bytes of data }
// The writer (BallManager::GetStoredState) writes version 16.
#include "Engine/DataBufferIOHandler.h"

#include "rv/Types.h"

struct StoredSection {
  static constexpr s32 kSlots = 4;

  s32 players = 0;
  s32 player = 0;
  bool hasScores = false;
  u64 scores[kSlots] = {};
  s32 sizes[kSlots] = {};
  // Into the handler's bytes; valid while they are.
  const u8* data[kSlots] = {};
};

// Reads the section of that version; players is the table's number of
// players, which a version without the byte keeps. False, and the handler
// marked malformed, when the input ends inside the section, a size is
// negative or beyond the input, there are more than 4 players or the
// player is not one of them (0 to players - 1, and 0 without players).
bool ReadStoredSection(DataBufferIOHandler& in, u32 version, s32 players, StoredSection& out);
