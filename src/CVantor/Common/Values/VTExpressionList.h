#pragma once
// VTExpressionList: the occurrence test of the counter objects (their
// property "expression"), an integer that is its label's index. Each label
// names how the limit compares with the counter:
//
//   0 "First Occurrence (=)"    counter = limit
//   1 "Every Occurrence (mod)"  counter >= 1 and counter mod limit = 0
//   2 ">= Occurrence"           limit >= counter
//   3 "> Occurrence"            limit > counter
//   4 "< Occurrence"            limit < counter
//   5 "<= Occurrence"           limit <= counter
//
// Its provider, VTExpressionPVP, is the enumeration provider: signature
// "int", default 0, invalid value 0x80000000 ("None"), one byte in
// skeletons and saves (255 for a value without a label; a byte above 5 reads
// as the invalid value).
#include "Engine/VTEnumPVP.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

class VTExpressionList {
 public:
  using ValueType = int;
  static constexpr u32 N = 6;
  static constexpr const char* kSignature = "int";

  enum : int {
    kFirstOccurrence = 0,
    kEveryOccurrence = 1,
    kLimitAtLeast = 2,
    kLimitAbove = 3,
    kLimitBelow = 4,
    kLimitAtMost = 5,
  };

  // Label i; the empty text for an index beyond the list.
  static VTStr GetLabel(unsigned int i);
  static int GetValue(unsigned int i) { return static_cast<int>(i); }

  // The counter test: whether the counter passes the expression with that
  // limit. Any other expression (the invalid value, a byte read past the
  // labels) fails, and so does "Every Occurrence (mod)" with limit 0.
  static bool Evaluate(int expression, s64 counter, s64 limit);
};

using VTExpressionPVP = VTEnumPVP<VTExpressionList, int>;
