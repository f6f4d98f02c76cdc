/*
 * Binds a reference to a partner's signal by name or position and raises it; a failed look-up
 * leaves the reference cleared, and RaiseWith then does nothing.
 */
#include "Engine/VTSignalRef.h"

#include "rv/ErrorHandler.h"
#include "rv/EmbeddedString.h"
#include "rv/SysError.h"

bool VTSignalRefBase::Bind(VTTarget* partner, const Rv::PureString& name, const char* valueType) {
  Clear();
  if (!partner) return false;
  return BindAt(partner, partner->FindSignal(name), valueType);
}

bool VTSignalRefBase::BindAt(VTTarget* partner, s32 index, const char* valueType) {
  Clear();
  // A name that FindSignal does not know arrives as a negative index and must stop before the cast
  // to u32.
  if (!partner || index < 0) return false;
  const VTSignalDesc signal = partner->GetSignal(static_cast<u32>(index));
  // The type names must match because RaiseWith hands over an untyped pointer.
  if (signal.index < 0 || signal.valueType != Rv::PureString(valueType)) return false;
  m_partner = partner;
  m_index = static_cast<u32>(index);
  return true;
}

void VTSignalRefBase::BindOrRefuse(const VTTarget& owner, VTTarget* partner, const Rv::PureString& name,
                                   const char* valueType) {
  if (!partner || Bind(partner, name, valueType)) return;
  Rv::EmbeddedString<120> message;
  message.format("\"%n\" needs the signal \"%n\" (%n) of \"%n\", which has none", owner.GetName(), name,
                 Rv::PureString(valueType), partner->GetName());
  throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), message.view());
}

void VTSignalRefBase::RaiseWith(const void* value) const {
  if (m_partner) m_partner->RaiseSignal(m_index, value);
}
