#pragma once
// Report boxes and reporters: any number of reporters funnel their values
// into one signal, their box's "Report", through a property instead of a
// connection of their own.
//
//   ReportBox<V>  "ReportBoxVOID", "ReportBoxBOOL", "ReportBoxINT",
//                 "ReportBoxFLOAT", "ReportBoxSTRING": signal "Report" (V,
//                 signal index 0); no property, no slot
//   Reporter<V>   "ReporterVOID" ... "ReporterSTRING": property
//                 "ReportBox" (a reference to a ReportBox<V>, type string
//                 "ReportBoxVOID" ... "ReportBoxSTRING", not saved), slot
//                 "report" (V)
//
// A report raises the box's "Report" at once with the very value that
// arrived (VOID: a 32-bit zero, as every signal without a value); the slot
// wired to it runs to its end before "report" returns. A box whose
// "Report" is not connected drops it. A reporter without a box (never set,
// "None", an unknown id, or an object of another class or variant, which
// the reference reads as empty) drops its reports; the first one it drops
// logs one line. Neither class keeps state, saves or resets anything.
//
// Boxes and reporters of other subsystems' value types (the display's
// records) are these templates: the registrations below are in this header
// for them, and their source file instantiates ReportBox<T> and
// Reporter<T>, which registers them.
#include "Routing/FamilyObjectPVP.h"
#include "Routing/RoutingLog.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

template <class V>
class ReportBox : public VTTarget {
  VT_TARGET(ReportBox, VTTarget)
  VT_SIGNAL(V, Report)

  static constexpr const char* kFamilyPrefix = "ReportBox";
  using ValueType = V;

  // The position of "Report" among the box's signals (0).
  static u32 SignalReportIndex() { return Report.index; }
  // Raises "Report" (a reporter's report arrived).
  void Forward(const V& value) {
    if constexpr (std::is_same_v<V, VTVoid>) {
      Raise(Report);
    } else {
      Raise(Report, value);
    }
  }
};

// The provider of a reporter's "ReportBox".
template <class V>
using VTObjectPVPReportBox = VTFamilyObjectPVP<ReportBox<V>>;

template <class V>
class Reporter : public VTTarget {
  VT_TARGET(Reporter, VTTarget)
  VT_FIELD(ReportBox<V>*, ReportBox)

  // Nothing to prepare: a reporter reads its box at each report.
  void Initialize() override {}

  void Onreport(const V& value);

 private:
  bool m_droppedReport = false;
};

template <class V>
void Reporter<V>::Onreport(const V& value) {
  if (!m_ReportBox) {
    if (!m_droppedReport) {
      m_droppedReport = true;
      log_routing.write(Rv::logWarning, "%n %n: no report box (\"ReportBox\"); its reports are dropped",
                        GetDesc()->name, GetName());
    }
    return;
  }
  m_ReportBox->Forward(value);
}

VT_REGISTER_FAMILY_TEMPLATE(ReportBox, "ReportBox") { VT_SIG(Report); }

VT_REGISTER_FAMILY_TEMPLATE(Reporter, "Reporter") {
  VT_PROP_AS(ReportBox, VTObjectPVPReportBox<V>, kVTNotSaved);
  r.Slot("report", &Self::Onreport);
}

using ReportBoxVOID = ReportBox<VTVoid>;
using ReportBoxBOOL = ReportBox<bool>;
using ReportBoxINT = ReportBox<s64>;
using ReportBoxFLOAT = ReportBox<f32>;
using ReportBoxSTRING = ReportBox<VTUcs2>;

using ReporterVOID = Reporter<VTVoid>;
using ReporterBOOL = Reporter<bool>;
using ReporterINT = Reporter<s64>;
using ReporterFLOAT = Reporter<f32>;
using ReporterSTRING = Reporter<VTUcs2>;
