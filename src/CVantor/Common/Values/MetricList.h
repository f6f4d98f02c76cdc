#pragma once
// MetricList: the kinds of metric a table names in an interpolator's
// "Metric" property. Its values are five shared prototypes, made together
// on the first request and never freed:
//
//   0 "Linear"         LinearMetric
//   1 "LinearElastic"  LinearElasticMetric
//   2 "Circular"       CircularMetric
//   3 "CircularCW"     CWMetric
//   4 "CircularCCW"    CCWMetric
//
// A prototype is never initialized (its numbers stay 0); an interpolator
// makes its own instance from it (Metric::CreateInstance). The list keeps
// one reference to each prototype, so a prototype that a VTPtr<Metric>
// takes and lets go again is not destroyed.
//
// Its provider, VTMetricPVP, is the enumeration provider over Metric
// pointers (not counted): signature "Metric", default the "Linear"
// prototype, invalid value null ("None"), one byte in skeletons and saves
// (255 for null or a pointer that is no prototype; a byte above 4 reads as
// null).
#include "Values/Metric.h"

#include "Engine/VTEnumPVP.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

class MetricList {
 public:
  using ValueType = Metric*;
  static constexpr u32 N = 5;
  static constexpr const char* kSignature = "Metric";

  // Label i; the empty text for an index beyond the list.
  static VTStr GetLabel(unsigned int i);
  // Prototype i; null for an index beyond the list.
  static Metric* GetValue(unsigned int i);
  static Metric* GetDefault() { return GetValue(0); }
};

using VTMetricPVP = VTEnumPVP<MetricList, Metric*>;
