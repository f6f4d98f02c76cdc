// The table's stored game state over arbitrary bytes (the first byte says
// whether a digest leads): the parser either refuses it or hands back a
// table stream and a ball manager section that lie inside the input, a
// version up to the newest and buttons of the layout's range; what it took
// ends inside the input.
#include "Runtime/StoredState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A fixed schema per version, as the engine's digests are.
VTHash schema(u32 version) {
  VTHash h;
  const char tag = static_cast<char>('a' + (version & 31));
  h.Add(&tag, 1);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool hashed = (data[0] & 1) != 0;
  std::vector<u8> bytes(data + 1, data + size);
  const u32 length = static_cast<u32>(bytes.size());
  StoredState::View view;
  const char* why = nullptr;
  if (!StoredState::ParseStoredState(bytes.data(), length, hashed, schema, 3, 1, view, &why)) {
    check(why != nullptr);
    return 0;
  }
  check(view.version <= StoredState::kVersion && view.tableVersion <= StoredState::kVersion);
  check(view.consumed <= length && view.ballManagerOffset <= view.consumed);
  check(view.table >= bytes.data() && view.table + view.tableLength <= bytes.data() + view.ballManagerOffset);
  for (const StoredState::Button& b : view.buttons) {
    check(b.position >= 0 && b.position < 128);
    // Texts of any length are stored whole (a long one after a marker), so
    // a texture's name is bounded by the input only.
    check(b.texture.length() <= length && b.disabledTexture.length() <= length);
  }
  check(view.hasMeta == (view.version == StoredState::kVersion));
  return 0;
}
