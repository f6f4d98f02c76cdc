/*
 * Reads a saved game from a byte buffer in one forward pass, checking the bytes left before each
 * field and stopping at the first failure with a reason. The version found at the start, corrected
 * for old saves by a float behind the table stream, decides which later fields exist. The result
 * keeps a pointer into the input for the table stream, so the buffer must outlive it.
 */
#include "Runtime/StoredState.h"

#include "BallManager/StoredSection.h"

#include <cmath>

namespace StoredState {

namespace {

bool SameHash(const u8 (&stored)[VTHash::kBytes], const VTHash& hash) {
  u8 bytes[VTHash::kBytes];
  hash.GetBytes(bytes);
  for (s32 i = 0; i < VTHash::kBytes; ++i) {
    if (bytes[i] != stored[i]) return false;
  }
  return true;
}

// Lets each check refuse in one statement; error may be null when the caller wants no reason.
bool Fail(const char** error, const char* why) {
  if (error) *error = why;
  return false;
}

// A string whose body lies whole in the input (every read before it does:
// the parse stops at the first that does not).
bool ReadString(DataBufferIOHandler& in, Rv::String& out) {
  out = in.Read_str();
  return !in.HasReadPastEnd();
}

}  // namespace

bool ParseStoredState(const u8* data, u32 length, bool hashed, const SchemaHash& hash, u32 gfxVersion, s32 players,
                      View& out, const char** error, u32 byteOrder) {
  // Clears what an earlier parse left. After a failure out may be partly filled, so it is
  // meaningful only when true is returned.
  out = View();
  // The handler takes a signed 32-bit length, so anything larger would turn negative in the cast
  // below.
  if (length > 0x7FFFFFFFu) return Fail(error, "stored state too large");
  // The handler only reads; it takes a writable pointer.
  DataBufferIOHandler in(const_cast<u8*>(data), static_cast<s32>(length));
  in.SetByteOrderMode(byteOrder);
  u8 digest[VTHash::kBytes] = {};
  if (hashed) {
    if (in.Left() < static_cast<u32>(VTHash::kBytes)) return Fail(error, "stored state ends inside its digest");
    in.ReadBytes(digest, VTHash::kBytes);
  }
  if (in.Left() < 4) return Fail(error, "stored state ends inside its version");
  u32 v = in.se_read<u32>();
  u32 graphics = 0;
  bool graphicsRead = false;
  // The version is tested first so that no digest is asked for a number above 16. In a save
  // without a version word, the word just read is really the table length, say 5000, so the
  // position goes back 4 bytes for it to be read again as such.
  if (hashed && (v > kVersion || !SameHash(digest, hash(v)))) {
    // No version word: the layouts of versions 2 and 3 began with the
    // graphics-less table stream.
    in.SetPosition(in.GetPosition() - 4);
    if (SameHash(digest, hash(3))) {
      v = 3;
    } else if (SameHash(digest, hash(2))) {
      v = 2;
    } else {
      return Fail(error, "stored state of an unknown schema");
    }
    graphicsRead = true;  // counts as 0
  }
  if (v > kVersion) return Fail(error, "stored state of a newer version");
  if (!graphicsRead && v >= 9) {
    if (in.Left() < 1) return Fail(error, "stored state ends inside its graphics version");
    graphics = in.Read_u8();
  }
  // Saves without a graphics byte compare as 0, so they pass only if the low 8 bits of gfxVersion
  // are 0, as with 0 or 256.
  if (graphics != (gfxVersion & 0xFFu)) return Fail(error, "stored state of another graphics version");
  if (in.Left() < 4) return Fail(error, "stored state ends inside the table length");
  const u32 tableLength = in.se_read<u32>();
  // Checked before the stream is skipped, so the new position cannot pass the end of the input.
  if (tableLength > in.Left()) return Fail(error, "table state longer than the stored state");
  // Set before the float below can change v, because the host's stream keeps the version from the
  // header.
  out.tableVersion = v;
  out.table = data + in.GetPosition();
  out.tableLength = tableLength;
  in.SetPosition(in.GetPosition() + tableLength);
  if (v <= 3) {
    if (in.Left() < 4) return Fail(error, "stored state ends inside its version float");
    const f32 f = in.Read_float();
    // For example 1.2 gives trunc(2.0 + 0.5) + 1 = 3. The negated range test also refuses NaN,
    // which must not reach the integer cast.
    const double real = std::trunc((static_cast<double>(f) - 1.0) * 10.0 + 0.5) + 1.0;
    if (!(real >= 0.0 && real <= static_cast<double>(kVersion))) return Fail(error, "stored state of an unknown version");
    v = static_cast<u32>(real);
  }
  out.version = v;
  if (v >= 5) {
    if (in.Left() < 4) return Fail(error, "stored state ends inside its game time");
    out.time = in.Read_float();
  }
  // Noted before the section is read, so that the caller can find its start again.
  out.ballManagerOffset = in.GetPosition();
  StoredSection section;
  if (!ReadStoredSection(in, v, players, section)) return Fail(error, "ball manager state refused");
  if (v == 3 || v == 4) {
    if (in.Left() < 4) return Fail(error, "stored state ends inside its game time");
    out.time = in.Read_float();
  }
  if (v >= 2) {
    if (in.Left() < 2) return Fail(error, "stored state ends inside its game mode");
    // The signed cast turns a stored 0xFF back into -1.
    out.gameMode = static_cast<s8>(in.Read_u8());
    out.players = in.Read_u8();
    out.hasGameMode = true;
  }
  // One reserved byte and three reserved 32-bit words, 1 + 3 x 4 = 13, are skipped unread.
  if (in.Left() < 13) return Fail(error, "stored state ends inside its reserved fields");
  in.SetPosition(in.GetPosition() + 13);
  for (Button& b : out.buttons) {
    // Older saves leave the buttons at their defaults: off, enabled, position 0.
    if (v < 6) continue;
    if (in.Left() < 1) return Fail(error, "stored state ends inside a button");
    const u8 bits = in.Read_u8();
    b.on = (bits & 0x80) != 0;
    // In version 6 the byte 0x85 means on at position 5, and enabled keeps its default. From 7 on
    // 0x40 is the enabled bit, so 0xC5 means on, enabled, position 5.
    if (v == 6) {
      b.position = bits & 0x7F;
      continue;
    }
    b.enabled = (bits & 0x40) != 0;
    b.position = bits & 0x3F;
    if (!ReadString(in, b.texture) || !ReadString(in, b.disabledTexture)) {
      return Fail(error, "stored state ends inside a button's texture");
    }
  }
  if (v == kVersion) {
    if (in.Left() < 6) return Fail(error, "stored state ends inside its meta fields");
    out.metaValue2 = in.Read_u8();
    out.metaFloat = in.Read_float();
    out.metaValue1 = in.Read_u8();
    out.hasMeta = true;
  }
  // Bytes behind the last field are not an error; consumed tells the caller where the save ended.
  if (in.HasReadPastEnd() || in.IsMalformed()) return Fail(error, "stored state malformed");
  out.consumed = in.GetPosition();
  return true;
}

}  // namespace StoredState
