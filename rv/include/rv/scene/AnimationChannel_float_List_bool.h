#pragma once
// Rv::AnimationChannel_float_List_bool (0x3061): a flag that holds each
// key's value until the next key.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, u8 value (non-zero is true)}, sorted by time. Before the first
// key the first key's value. Sets the bool setter. State: one 32-bit word,
// 1 or 0; a blend of two states takes the second's (a flag does not
// blend). No cache; blends into a float node as 1 or 0; no copies.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

struct AnimationKind_List_bool {
  using Base = AnimationChannel_float_bool;
  using BaseCreator = AnimationChannel_float_bool_creator;
  using Value = bool;
  struct Key {
    f32 time;
    bool value;
  };
  static constexpr u32 kId = 0x3061;
  static constexpr char kTypeName[] = "AnimationChannel_float_List_bool";
  static constexpr unsigned kOps = AnimationOps::kState | AnimationOps::kBlend;

  static void read(InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    key.value = s.fread_u8() != 0;
  }
  static bool at(const Key* k, s32, s32 i, float) { return k[i < 0 ? 0 : i].value; }
  // Keeps the keys from `from` to `to` (and 0.0001 beyond), with a key at
  // `from` holding the value in force there when the first kept key comes
  // later; one such key when none is kept.
  static void cut(DynamicArray<Key>& keys, float from, float to);
};

using AnimationChannel_float_List_bool = AnimationChannel_Keyed<AnimationKind_List_bool>;
using AnimationChannel_float_List_bool_creator = AnimationChannel_float_List_bool::Creator;

}  // namespace Rv
