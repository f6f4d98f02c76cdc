/*
 * Keeps one launched-ball number per engine: setLast writes it and get raises it, both keyed by
 * the object's own m_engine.
 */
#include "Ball/DebugLastLaunched.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"

VT_REGISTER(DebugLastLaunched, "DebugLastLaunched") {
  r.Slot("get", &Self::Onget);
  r.Slot("setLast", &Self::OnsetLast);
  VT_SIG(ball);
}

VTMap<VTEngine*, s32>& DebugLastLaunched::GetMap() {
  static VTMap<VTEngine*, s32> map;
  return map;
}

void DebugLastLaunched::SetEntry(s32 value) {
  VTMap<VTEngine*, s32>& map = GetMap();
  const s32 i = map.Find(m_engine);
  if (i >= 0) {
    map.GetValue(i) = value;
  } else {
    map.Add(m_engine, value);
  }
}

// An object that initializes also clears the number that the engine's other objects read, since
// they share the entry.
void DebugLastLaunched::Initialize() { SetEntry(0); }

void DebugLastLaunched::OnsetLast(const s64& number) { SetEntry(BallNumber(number)); }

void DebugLastLaunched::Onget() { Raise(ball, GetMap().FindValue(m_engine, 0)); }
