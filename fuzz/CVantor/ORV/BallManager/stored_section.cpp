// The ball manager's stored-state section over arbitrary bytes (the first
// byte picks the version): the reader either refuses it or names slots
// that lie inside the input and a player of the game; a section it takes
// reads back the same once written again.
#include "BallManager/StoredSection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const u32 version = data[0];
  std::vector<u8> bytes(data + 1, data + size);
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  StoredSection section;
  const bool ok = ReadStoredSection(in, version, 2, section);
  check(ok == !in.IsMalformed());
  if (!ok) return 0;
  check(section.players >= 0 && section.players <= 4);
  check(section.player >= 0 && section.player < (section.players > 1 ? section.players : 1));
  for (s32 k = 0; k < StoredSection::kSlots; ++k) {
    check(section.sizes[k] >= 0);
    if (section.sizes[k] == 0) continue;
    check(section.data[k] >= bytes.data() && section.data[k] + section.sizes[k] <= bytes.data() + bytes.size());
  }
  // Written again in the same version, it reads back the same.
  std::vector<u8> again(bytes.size() + 8);
  DataBufferIOHandler out(again.data(), static_cast<int>(again.size()));
  if (version >= 2) out.Write_u8(static_cast<u8>(section.players));
  out.Write_u8(static_cast<u8>(section.player));
  if (version <= 14) out.Write_u8(0);
  for (s32 k = 0; k < StoredSection::kSlots; ++k) {
    if (version >= 2) out.se_write<u64>(section.scores[k]);
    out.se_write<u32>(static_cast<u32>(section.sizes[k]));
    out.WriteBytes(section.data[k], static_cast<u32>(section.sizes[k]));
  }
  check(!out.HasOverflowed());
  DataBufferIOHandler back(again.data(), static_cast<int>(out.GetPosition()));
  StoredSection reread;
  check(ReadStoredSection(back, version, 2, reread));
  check(back.Left() == 0);
  check(reread.players == section.players && reread.player == section.player);
  for (s32 k = 0; k < StoredSection::kSlots; ++k) {
    check(reread.scores[k] == section.scores[k] && reread.sizes[k] == section.sizes[k]);
    for (s32 i = 0; i < section.sizes[k]; ++i) check(reread.data[k][i] == section.data[k][i]);
  }
  return 0;
}
