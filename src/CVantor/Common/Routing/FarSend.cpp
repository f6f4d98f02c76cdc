#include "Routing/FarSend.h"

#include "Routing/RoutingLog.h"

#include "Engine/VTObjectPVP.h"

void FarSendBase::Broadcast(const void* value) {
  for (s32 i = 0; i < m_receivers.count(); ++i) m_receivers[i]->Receive(value);
}

void FarReceiverBase::Initialize() {
  const s32 property = FindProperty(Rv::PureString("Sender"));
  FarSendBase* sender = nullptr;
  if (property >= 0) {
    const VTPropertyDesc& desc = GetProperty(static_cast<u32>(property));
    if (desc.provider && desc.provider->IsObject()) {
      sender = VTObjectPVP<FarSendBase>::Resolve(
          desc.provider->GetObjectValue(GetPropertyPointer(static_cast<u32>(property))));
    }
  }
  if (!sender) {
    log_routing.write(Rv::logWarning, "%n %n: no sender (\"Sender\"); it receives nothing", GetDesc()->name,
                      GetName());
    return;
  }
  // "Receive" must carry what the sender's "Send" takes.
  const s32 signal = FindSignal(Rv::PureString("Receive"));
  const s32 slot = sender->FindSlot(Rv::PureString("Send"));
  if (signal < 0 || slot < 0 ||
      !(GetDesc()->signals[signal].valueType == sender->GetDesc()->slots[slot].valueType)) {
    log_routing.write(Rv::logWarning, "%n %n: sender %n (%n) sends another type; it receives nothing",
                      GetDesc()->name, GetName(), sender->GetName(), sender->GetDesc()->name);
    return;
  }
  m_receiveSignal = static_cast<u32>(signal);
  m_joined = sender;
  sender->AddReceiver(this);
}

VT_REGISTER(FarSendBase, "FarSendBase") {}

// FarSendVOID ... FarSendSTRING.
VT_REGISTER_FAMILY(FarSend, "FarSend", VTVoid, bool, s64, f32, VTUcs2) { r.Slot("Send", &Self::OnSend); }

VT_REGISTER(FarReceiverBase, "FarReceiverBase") {}

// FarReceiverVOID ... FarReceiverSTRING.
VT_REGISTER_FAMILY(FarReceiver, "FarReceiver", VTVoid, bool, s64, f32, VTUcs2) {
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
