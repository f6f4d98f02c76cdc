#include "Routing/Reporter.h"

#include "Routing/RoutingLog.h"

#include <type_traits>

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
  if constexpr (std::is_same_v<V, VTVoid>) {
    static constexpr u32 kNone = 0;
    m_ReportBox->RaiseSignal(ReportBox<V>::SignalReportIndex(), &kNone);
  } else {
    m_ReportBox->RaiseSignal(ReportBox<V>::SignalReportIndex(), &value);
  }
}

// ReportBoxVOID ... ReportBoxSTRING.
VT_REGISTER_FAMILY(ReportBox, "ReportBox", VTVoid, bool, s64, f32, VTUcs2) { VT_SIG(Report); }

// ReporterVOID ... ReporterSTRING.
VT_REGISTER_FAMILY(Reporter, "Reporter", VTVoid, bool, s64, f32, VTUcs2) {
  VT_PROP_AS(ReportBox, VTObjectPVPReportBox<V>, kVTNotSaved);
  r.Slot("report", &Self::Onreport);
}

// Compiled here, with the registration, for every other file that names them.
template class ReportBox<VTVoid>;
template class ReportBox<bool>;
template class ReportBox<s64>;
template class ReportBox<f32>;
template class ReportBox<VTUcs2>;
template class Reporter<VTVoid>;
template class Reporter<bool>;
template class Reporter<s64>;
template class Reporter<f32>;
template class Reporter<VTUcs2>;
