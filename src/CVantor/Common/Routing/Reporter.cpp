#include "Routing/Reporter.h"

// ReportBoxVOID ... ReportBoxSTRING and ReporterVOID ... ReporterSTRING
// (each instantiation registers its member; they stand in
// VTCommonObjects3.cpp's order).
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
