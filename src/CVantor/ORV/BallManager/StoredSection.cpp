/*
 * Parses the versioned section with a size check ahead of each read. The first failure sticks in
 * ok, so nothing more is read after it, but the output may then be partly filled.
 */
#include "BallManager/StoredSection.h"

bool ReadStoredSection(DataBufferIOHandler& in, u32 version, s32 players, StoredSection& out) {
  out = StoredSection();
  bool ok = true;
  auto need = [&](u32 n) {
    if (in.Left() < n) ok = false;
    return ok;
  };
  out.players = players;
  if (version >= 2 && need(1)) out.players = in.Read_u8();
  if (need(1)) out.player = static_cast<s8>(in.Read_u8());
  if (version <= 14 && need(1)) in.Read_u8();
  out.hasScores = version >= 2;
  for (s32 k = 0; k < StoredSection::kSlots && ok; ++k) {
    if (out.hasScores && need(8)) out.scores[k] = in.se_read<u64>();
    if (!need(4)) break;
    out.sizes[k] = static_cast<s32>(in.se_read<u32>());
    // A stored size of 0x80000000 or more becomes negative in the s32, so the sign is tested
    // before the unsigned comparison.
    if (out.sizes[k] < 0 || static_cast<u32>(out.sizes[k]) > in.Left()) {
      ok = false;
      break;
    }
    out.data[k] = in.GetData() + in.GetPosition();
    in.SetPosition(in.GetPosition() + static_cast<u32>(out.sizes[k]));
  }
  const s32 playerSlots = out.players > 1 ? out.players : 1;
  if (out.players < 0 || out.players > StoredSection::kSlots || out.player < 0 || out.player >= playerSlots) ok = false;
  if (!ok) in.MarkMalformed();
  return ok;
}
