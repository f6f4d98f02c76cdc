/*
 * Flattens nested lists into one array of lamps on demand. GetLampNum and GetLamp make sure the
 * list is initialised, and Initialize calls the same methods on its slots, so nested lists fill
 * before the outer one copies them. m_collecting marks a list while this recursion is inside it.
 * The base class adds the lookup of controllers by priority.
 */
#include "Lamps/LampList.h"

#include "Lamps/LampFx.h"
#include "Lamps/VTLight.h"

VT_REGISTER(LampListBase, "LampListBase") {}

VT_REGISTER(LampList, "LampList") {
  VT_PROPS_NAMED(Lamp_, "Lamp_", 0, kVTNotSaved);
  r.SetMultiSizes(2, 4, 8, 16, 32, 64, 128, 160, 256);
}

Table::SimpleLightController* LampListBase::GetController(s32 priority) const {
  // The probe carries no controller because the comparison looks at the priority alone.
  const s32 i = m_priorityControllers.Find(VTLightControllerEntry{priority, nullptr});
  return i < 0 ? nullptr : m_priorityControllers[i].controller;
}

void LampListBase::AddController(s32 priority, Table::SimpleLightController* controller) {
  m_priorityControllers.Insert(VTLightControllerEntry{priority, controller});
}

void LampList::Initialize() {
  m_collecting = true;
  m_lamps.removeAll();
  // Nested lists first collect their own lamps (on demand), so that the
  // room for all of them is reserved at once.
  s32 total = 0;
  bool cut[kSlots] = {};
  for (s32 i = 0; i < kSlots; ++i) {
    LampListBase* slot = m_Lamp_[i];
    if (!slot) continue;
    auto* nested = dynamic_cast<LampList*>(slot);
    // If A holds B and B holds A, A asks B for its count, B finds A still collecting and cuts it;
    // B keeps its own lamps and A gets both.
    if (nested && nested->m_collecting) {
      log_lamps.write(Rv::logError, "%n: Lamp_%n leads back to %n; the list is cut there", m_name, i,
                      nested->GetName());
      cut[i] = true;
      continue;
    }
    total += slot->GetLampNum();
  }
  m_lamps.reserve(total);
  for (s32 i = 0; i < kSlots; ++i) {
    LampListBase* slot = m_Lamp_[i];
    // Cuts are remembered from the first pass, so a list still being collected is not read here.
    if (!slot || cut[i]) continue;
    const s32 n = slot->GetLampNum();
    for (s32 k = 0; k < n; ++k) {
      if (VTLight* lamp = slot->GetLamp(static_cast<unsigned>(k))) m_lamps.add(lamp);
    }
  }
  m_collecting = false;
}

s32 LampList::GetLampNum() {
  CheckInitialized();
  return m_lamps.count();
}

VTLight* LampList::GetLamp(unsigned index) {
  CheckInitialized();
  return index < static_cast<unsigned>(m_lamps.count()) ? m_lamps[static_cast<s32>(index)] : nullptr;
}
