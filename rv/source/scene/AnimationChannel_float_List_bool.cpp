/*
 * Trims a list of on/off keys to a time range while keeping the value in force at its start.
 */
#include "rv/scene/AnimationChannel_float_List_bool.h"

namespace Rv {

void AnimationKind_List_bool::cut(DynamicArray<Key>& keys, float from, float to) {
  if (keys.isEmpty()) return;
  constexpr float kTolerance = 0.0001f;
  bool current = keys[0].value;
  DynamicArray<Key> kept;
  for (s32 i = 0; i < keys.count(); ++i) {
    const Key& key = keys[i];
    if (key.time < from) {
      current = key.value;
    } else if (key.time <= to + kTolerance) {
      // Cutting (0, true), (2, false) to 1..3 drops the first key, so (1, true) is added ahead of
      // (2, false).
      if (kept.isEmpty() && i != 0 && key.time > from + kTolerance && key.value != current) kept.add({from, current});
      kept.add(key);
    }
  }
  // With no key inside the range, one key still carries the value.
  if (kept.isEmpty()) kept.add({from, current});
  keys = kept;  // a copy has exactly the kept keys' length
}

}  // namespace Rv
