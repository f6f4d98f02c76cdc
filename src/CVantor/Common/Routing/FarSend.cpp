/*
 * Registers the broadcast classes and holds the warning that bare and typed receivers share. A
 * sender reaches only receivers that joined it during Initialize, so Sender has to be set before
 * that call.
 */
#include "Routing/FarSend.h"

#include "Routing/RoutingLog.h"

void FarReceiverBase::ReportNoSender() const {
  // Called from Initialize, either by a bare receiver or by a typed one whose Sender is empty.
  log_routing.write(Rv::logWarning, "%n %n: no sender (\"Sender\"); it receives nothing", GetDesc()->name, GetName());
}

VT_REGISTER(FarSendBase, "FarSendBase") {}

// FarSendVOID ... FarSendSTRING.
VT_REGISTER_FAMILY(FarSend, "FarSend", VTVoid, bool, s64, f32, VTUcs2) { r.Slot("Send", &Self::OnSend); }

VT_REGISTER(FarReceiverBase, "FarReceiverBase") {}

// FarReceiverVOID ... FarReceiverSTRING.
VT_REGISTER_FAMILY(FarReceiver, "FarReceiver", VTVoid, bool, s64, f32, VTUcs2) {
  // The flags depend on V: the f32 instantiation alone gets kVTSaved.
  VT_PROP_AS(Sender, VTObjectPVPFarSend<V>, Self::kSenderFlags);
  VT_SIG(Receive);
}

// Compiled here, with the registration, for every other file that names them.
template class FarSend<VTVoid>;
template class FarSend<bool>;
template class FarSend<s64>;
template class FarSend<f32>;
template class FarSend<VTUcs2>;
template class FarReceiver<VTVoid>;
template class FarReceiver<bool>;
template class FarReceiver<s64>;
template class FarReceiver<f32>;
template class FarReceiver<VTUcs2>;
