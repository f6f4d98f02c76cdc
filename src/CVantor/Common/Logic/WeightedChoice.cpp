#include "Logic/WeightedChoice.h"

#include "Logic/SelectionLog.h"

#include "Engine/VTBasicPVP.h"

#include "rv/Random.h"

#include <bit>
#include <cmath>

// It stands in VTCommonObjects3.cpp's order.
VT_REGISTER(WeightedChoice, "WeightedChoice") {
  VT_PROP(field, kVTSaved);
  VT_PROP(memoryLength, kVTSaved);
  VT_PROP(memory, kVTSaved);
  r.Slot("setDifferentRandom", &Self::OnsetDifferentRandom);
  VT_SIG(option);
  VT_SIG(noOtherOption);
}

void WeightedChoice::Initialize() {
  if (!m_field) {
    log_selection.write(Rv::logWarning, "%n %n: no weights (\"field\"); it picks nothing", GetDesc()->name,
                        GetName());
  }
}

bool WeightedChoice::Excluded(s32 index) const {
  if (!m_memory) return false;
  const s64 size = m_memory->GetSize();
  for (s64 j = 0; j < size; ++j) {
    if (m_memory->GetItemAsInt(static_cast<unsigned>(j)) == static_cast<s64>(index)) return true;
  }
  return false;
}

s32 WeightedChoice::BuildTable(ArrayBase& weights) {
  m_cumulative.resize(0);
  m_isOption.resize(0);
  m_total = 0.0f;
  s32 options = 0;
  const s32 size = static_cast<s32>(weights.GetSize());
  for (s32 i = 0; i < size; ++i) {
    f32 w = 0.0f;
    bool isOption = false;
    if (!Excluded(i)) {
      const f32 x = weights.GetItemAsFloat(static_cast<unsigned>(i));
      // Negative weights are no options; nor are infinite ones or NaN,
      // which would turn the sums into infinities or NaN.
      if (x >= 0.0f && std::isfinite(x)) {
        isOption = true;
        ++options;
        w = x;
      }
    }
    m_total += w;
    m_cumulative.add(m_total);
    m_isOption.add(isOption);
  }
  return options;
}

s32 WeightedChoice::Pick(f32 t) const {
  s32 last = -1;
  for (s32 i = 0; i < m_cumulative.count(); ++i) {
    if (!m_isOption[i]) continue;
    if (m_cumulative[i] >= t) return i;
    last = i;
  }
  // t is at most the total, which the last option's sum equals; only
  // weights that add up beyond the largest float come here.
  return last;
}

void WeightedChoice::OnsetDifferentRandom() {
  ArrayBase* const weights = m_field;
  if (!weights) return;
  if (BuildTable(*weights) == 0) return Raise(noOtherOption);

  const u32 r = Rv::goodRandom.getU32();
  const f32 u = std::bit_cast<f32>(0x3F800000u | (r >> 9)) - 1.0f;
  // 0 when u is 0 also for a total that overflowed to infinity.
  const f32 t = u == 0.0f ? 0.0f : m_total * u;
  const s32 pick = Pick(t);

  if (ArrayBase* const memory = m_memory; memory && memory->GetSize() > 0) {
    memory->OnshiftUp();
    memory->SetItemAsInt(0, pick);
    if (m_memoryLength >= 0 && m_memoryLength < memory->GetSize()) memory->OndeleteItem(m_memoryLength);
  }
  Raise(option, static_cast<s64>(pick));
}
