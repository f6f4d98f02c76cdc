#pragma once
// The weighted choice: picks an index of an array at random, each with a
// probability in proportion to its weight, and can keep its recent picks in
// a second array so that they are not picked again for a while (the next
// award or mode of a table, some rarer than others). The table's rules may
// change the weights at any time: every pick reads them anew.
//
//   WeightedChoice ("WeightedChoice")
//     properties  field (ArrayBase, the weights: item i weighs index i),
//                 memoryLength (Rv::s64, 0: the picks kept), memory
//                 (ArrayBase or none, the recent picks, newest first);
//                 all saved
//     slot        setDifferentRandom (void)
//     signals     option (Rv::s64, the index picked), noOtherOption (void)
//
// A pick, over the indices i below field's size in ascending order:
//   1. i is an option unless some item of memory (any position below its
//      size, read as an integer) equals i, or its weight (GetItemAsFloat)
//      is negative, infinite or not a number. An option adds its weight
//      (0.0 included) to the running total, in single precision; the
//      cumulative sum of each index is the total after it.
//   2. No option: "noOtherOption", and memory is left alone.
//   3. u := the float of bits 0x3F800000 | r >> 9, minus 1.0, r the next
//      getU32 of the global generator Rv::goodRandom (not the engine's);
//      t := total * u (0 when u is 0).
//   4. The pick is the first option whose cumulative sum is not below t:
//      a weight of 0.0 is picked only when t is 0 and it is the first
//      option; an index that is no option is never picked.
//   5. With memory: OnshiftUp, SetItemAsInt(0, pick), then
//      OndeleteItem(memoryLength) when 0 <= memoryLength < memory's size
//      (so memory keeps the last memoryLength picks, newest first, and
//      nothing with memoryLength 0). An item the skeleton put beyond
//      memoryLength excludes too, until it is shifted out and emptied. A
//      memory of size 0 is not written.
//   6. "option" with the pick.
// Without "field" the slot does nothing; Initialize says so once in the
// "selection" log.
#include "Routing/Array.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class WeightedChoice : public VTTarget {
  VT_TARGET(WeightedChoice, VTTarget)
  VT_FIELD(ArrayBase*, field, nullptr)
  VT_FIELD(s64, memoryLength, 0)
  VT_FIELD(ArrayBase*, memory, nullptr)
  VT_SIGNAL(s64, option)
  VT_SIGNAL(VTVoid, noOtherOption)

 public:
  void OnsetDifferentRandom();

  void Initialize() override;

 private:
  // Step 1 over the current weights and memory; the number of options.
  s32 BuildTable(ArrayBase& weights);
  bool Excluded(s32 index) const;
  // Step 4: the first option whose cumulative sum is not below t.
  s32 Pick(f32 t) const;

  // Scratch of the pick running now (their capacity stays).
  Rv::DynamicArray<f32> m_cumulative;
  Rv::DynamicArray<bool> m_isOption;
  f32 m_total = 0.0f;
};
