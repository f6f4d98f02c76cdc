/*
 * Labels the occurrence tests and evaluates them; both go by the same number, so the label array
 * and the enum must keep the same order.
 */
#include "Values/VTExpressionList.h"

VTStr VTExpressionList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {
      VTStr::Ref("First Occurrence (=)"), VTStr::Ref("Every Occurrence (mod)"), VTStr::Ref(">= Occurrence"),
      VTStr::Ref("> Occurrence"),         VTStr::Ref("< Occurrence"),           VTStr::Ref("<= Occurrence"),
  };
  return i < N ? labels[i] : VTStr();
}

bool VTExpressionList::Evaluate(int expression, s64 counter, s64 limit) {
  switch (expression) {
    case kFirstOccurrence:
      return counter == limit;
    case kEveryOccurrence:
      // counter >= 1, so counter % -1 cannot overflow.
      return counter >= 1 && limit != 0 && counter % limit == 0;
    // The limit stands on the left, as in the labels: counter 3 with limit 5 passes kLimitAtLeast
    // and fails kLimitAtMost.
    case kLimitAtLeast:
      return limit >= counter;
    case kLimitAbove:
      return limit > counter;
    case kLimitBelow:
      return limit < counter;
    case kLimitAtMost:
      return limit <= counter;
    default:
      return false;
  }
}
