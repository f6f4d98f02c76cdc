#include "Logic/CircularRandomSwitch.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTConnector.h"
#include "Engine/VTEngine.h"

// These stand in VTCommonObjects3.cpp's order.
VT_REGISTER(CircularRandomSwitchBase, "CircularRandomSwitchBase") {
  VT_PROP(Cases, kVTSavedState);
  VT_PROP(LastCases, kVTSavedState);
  VT_PROP(minDistance, kVTSaved);
  r.Slot("reset", &Self::Onreset);
}

// CircularRandomSwitchVOID, CircularRandomSwitchINT (each instantiation
// registers its member).
template class CircularRandomSwitch<VTVoid>;
template class CircularRandomSwitch<s64>;

void CircularRandomSwitchBase::Initialize() {
  m_connected.resize(0);
  const s32 size = GetVariantSize() < kOutputs ? GetVariantSize() : kOutputs;
  for (s32 i = 0; i < size; ++i) {
    if (&GetConnection(static_cast<u32>(i)) != &VTConnector::GetNullConnector()) m_connected.add(i);
  }
  Reset();
}

void CircularRandomSwitchBase::Reset() {
  m_Cases.resize(0);
  for (s64 output : m_connected) m_Cases.add(output);
}

void CircularRandomSwitchBase::DropStrangers() {
  s32 kept = 0;
  for (s32 i = 0; i < m_Cases.count(); ++i) {
    if (IsConnectedOutput(m_Cases[i])) m_Cases[kept++] = m_Cases[i];
  }
  m_Cases.resize(kept);
}

s64 CircularRandomSwitchBase::Draw() {
  DropStrangers();
  if (m_Cases.count() == 0) Reset();
  if (m_Cases.count() == 0) return -1;

  // Every entry is now an output below kOutputs: the window as a bit set
  // keeps a draw linear in the lengths of the bag and the window, however
  // long a stored window is.
  // A minDistance of m connected outputs or more counts as m - 1: only the
  // last m - 1 draws are excluded, so a refilled bag always holds one that
  // is not.
  const s32 connected = m_connected.count();
  s32 from = 0;
  if (m_minDistance >= static_cast<s64>(connected) && m_LastCases.count() > connected - 1) {
    from = m_LastCases.count() - (connected - 1);
  }
  u32 window = 0;
  for (s32 i = from; i < m_LastCases.count(); ++i) {
    const s64 c = m_LastCases[i];
    if (c >= 0 && c < kOutputs) window |= 1u << c;
  }
  const auto inWindow = [window](s64 c) { return ((window >> c) & 1u) != 0; };
  bool outsideWindow = false;
  for (s64 c : m_Cases) outsideWindow = outsideWindow || !inWindow(c);

  const u32 last = static_cast<u32>(m_Cases.count() - 1);
  Rv::GoodRandom& random = m_engine->GetRandom();
  s32 k = static_cast<s32>(random.getU32(last));
  // Each try draws uniformly over the bag, so the first entry outside the
  // window that comes up is a uniform choice among those entries.
  while (outsideWindow && inWindow(m_Cases[k])) k = static_cast<s32>(random.getU32(last));

  const s64 c = m_Cases[k];
  m_LastCases.add(c);
  if (static_cast<s64>(m_LastCases.count()) > m_minDistance) m_LastCases.removeAt(0);
  m_Cases.removeAt(k);
  return c;
}
