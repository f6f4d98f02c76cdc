#include "Engine/VTConnector.h"

#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"

void VTConnector::_Call(VTTarget*, const void* value) const {
  VTTarget* const receiver = target;
  if (!receiver) return;
  const VTTargetDesc* desc = receiver->GetDesc();
  if (!desc || slot >= static_cast<u32>(desc->slots.count())) return;
  // The handler may make connections, which can move this connector; it is
  // not read again.
  const VTSetter setter = desc->slots[slot].setter;
  setter._Call(receiver, value);
}

const VTConnector& VTConnector::GetNullConnector() {
  static const VTConnector null;
  return null;
}
