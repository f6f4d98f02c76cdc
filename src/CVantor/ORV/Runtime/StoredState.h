#pragma once
// The stored game state of a table: what a game in progress leaves in a
// byte buffer so that it can be restored later. Newest layout (version 16),
// little-endian, the version and length words through the handler's u32
// writer:
//   [hash 32 bytes]  VTEngine::GetSaveGameHash(16), when asked for
//   version u32, graphics version u8 (low 8 bits of "gfxVersion=")
//   table length u32, the table host's state stream of that length
//   game time f32, the ball manager's section (StoredSection.h)
//   game mode u8 (-1 as 0xFF), players u8, reserved u8, reserved 3 x u32
//   5 on-screen buttons: u8 position (bits 0-5) + 0x40 enabled + 0x80 on,
//     texture and disabled texture (u8 length strings)
//   meta value 2 u8, meta float f32, meta value 1 u8
// Older layouts are read as well: below 2 no game mode and players; a
// hashed save of the schema of version 2 or 3 carries no version word; up
// to 3 a float behind the table stream gives the real version
// (trunc((f - 1) x 10 + 0.5) + 1); 3 and 4 keep the time behind the ball
// manager, below 5 there is none in front of it; below 6 no buttons; 6 a
// button is one byte (on in bit 7, position in bits 0-6); below 9 no
// graphics byte; below 16 no meta fields.
//
// ParseStoredState checks all of it (every length against what is left,
// the ball manager's section included) before anything is applied, so
// that a table refuses a bad save without being touched.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTHash.h"

#include "rv/String.h"
#include "rv/Types.h"

#include <functional>

namespace StoredState {

inline constexpr u32 kVersion = 16;
inline constexpr s32 kButtons = 5;
// The table host's stream may take at most this many bytes.
inline constexpr u32 kTableStateCapacity = 400048;

struct Button {
  bool on = false;
  bool enabled = true;
  s32 position = 0;
  Rv::String texture;
  Rv::String disabledTexture;
};

// A parsed save; the table stream and the ball manager's section point into
// the parsed bytes.
struct View {
  u32 version = kVersion;       // after the old-float rule
  u32 tableVersion = kVersion;  // the version the host's stream is read with
  const u8* table = nullptr;
  u32 tableLength = 0;
  f32 time = 0.0f;
  u32 ballManagerOffset = 0;  // from the start of the parsed bytes
  s32 gameMode = 0;
  s32 players = 1;
  bool hasGameMode = false;
  Button buttons[kButtons];
  bool hasMeta = false;
  u8 metaValue2 = 0;
  f32 metaFloat = 1.0f;
  u8 metaValue1 = 0;
  u32 consumed = 0;  // bytes the save took
};

// The save-game digest of a version (the engine's).
using SchemaHash = std::function<VTHash(u32 version)>;

// Parses bytes [0, length). hashed: the data begins with the digest.
// gfxVersion: the table's graphics version (its low 8 bits are compared).
// players: the ball manager's player count (for its section). False, with
// why in error, on a digest no schema has, a graphics byte of another
// table, a version above 16, a length beyond the input, or any field that
// ends past the input.
// byteOrder: the reading handler's byte-order mode.
bool ParseStoredState(const u8* data, u32 length, bool hashed, const SchemaHash& hash, u32 gfxVersion, s32 players,
                      View& out, const char** error = nullptr, u32 byteOrder = 0);

// The on-screen button byte of the newest layout.
inline u8 ButtonByte(const Button& b) {
  return static_cast<u8>((b.position & 0x3F) | (b.enabled ? 0x40 : 0) | (b.on ? 0x80 : 0));
}

}  // namespace StoredState
