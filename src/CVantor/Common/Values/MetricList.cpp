/*
 * Looks up a metric's label and its shared prototype by index; both arrays run in the same order,
 * so a new kind goes at the same place in each.
 */
#include "Values/MetricList.h"

namespace {

const char* const kLabels[MetricList::N] = {"Linear", "LinearElastic", "Circular", "CircularCW", "CircularCCW"};

// The prototypes, alive until the program ends.
struct Prototypes {
  Metric* items[MetricList::N];
  Prototypes()
      : items{new LinearMetric(), new LinearElasticMetric(), new CircularMetric(), new CWMetric(), new CCWMetric()} {
    for (Metric* prototype : items) prototype->AddRef();
  }
};

}  // namespace

VTStr MetricList::GetLabel(unsigned int i) { return i < N ? VTStr::Ref(kLabels[i]) : VTStr(); }

Metric* MetricList::GetValue(unsigned int i) {
  // Built on the first call, even when that index is beyond the list.
  static const Prototypes prototypes;
  return i < N ? prototypes.items[i] : nullptr;
}
