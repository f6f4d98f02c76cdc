// The saved state of one object: its record (mask and values) and its
// save-size statistics.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTMemStat.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTarget.h"

namespace {

u32 MaskBytes(s32 n) { return static_cast<u32>(n + 7) / 8; }

bool InRange(u32 version, u32 from, u32 to) { return version >= from && version <= to; }

}  // namespace

// The positions of the properties saved in the version, in property order;
// returns their number.
s32 VTTarget::CollectSerializable(u32 version, u16* positions) {
  if (!m_desc || !InRange(version, m_desc->versionFrom, m_desc->versionTo)) return 0;
  s32 n = 0;
  const s32 count = m_desc->properties.count();
  for (s32 i = 0; i < count; ++i) {
    const VTPropertyDesc& p = m_desc->properties[i];
    if (!p.provider || !p.IsSaved() || !IsMemberInUse(p.groupIndex) || !InRange(version, p.versionFrom, p.versionTo))
      continue;
    if (!IsPropertySerializable(p)) continue;
    positions[n++] = static_cast<u16>(i);
  }
  return n;
}

bool VTTarget::IsPropertySerializableStatic(const VTTargetDesc* desc, const VTPropertyDesc& p, u32 version) {
  return desc && p.IsSaved() && InRange(version, desc->versionFrom, desc->versionTo) &&
         InRange(version, p.versionFrom, p.versionTo);
}

bool VTTarget::IsPropertySerializable(const VTPropertyDesc& p, u32 version) {
  return p.provider && IsPropertySerializable(p) && IsMemberInUse(p.groupIndex) &&
         IsPropertySerializableStatic(m_desc, p, version);
}

s32 VTTarget::GetSerializableProprtyNum(u32 version) {
  u16 saved[kMaxSavedProperties];
  return CollectSerializable(version, saved);
}

void VTTarget::Save(DataBufferIOHandler& out, u32 version) {
  u16 saved[kMaxSavedProperties];
  const s32 n = CollectSerializable(version, saved);
  if (n == 0) return;
  const u32 maskBytes = MaskBytes(n);
  u8 mask[kMaxSavedProperties / 8] = {};
  // The values go behind the room for the mask, which is written last.
  const u32 start = out.GetPosition();
  out.SetPosition(start + maskBytes);
  for (s32 b = 0; b < n; ++b) {
    const VTPropertyDesc& p = m_desc->properties[saved[b]];
    const void* value = p.getter._Call(this);
    if (p.provider->Compare(value, p.provider->GetDefaultValue()) != 0) {
      mask[b >> 3] = static_cast<u8>(mask[b >> 3] | (1u << (b & 7)));
      p.provider->SaveValue(out, value, version);
    }
  }
  const u32 end = out.GetPosition();
  out.SetPosition(start);
  // A mask that does not fit is not written (and the handler records it).
  out.WriteBytes(mask, maskBytes);
  out.SetPosition(end);
}

void VTTarget::Load(DataBufferIOHandler& in, u32 version) {
  u16 saved[kMaxSavedProperties];
  const s32 n = CollectSerializable(version, saved);
  if (n == 0) return;
  u8 mask[kMaxSavedProperties / 8];
  // Bytes missing at the end of the buffer read as zero.
  in.ReadBytes(mask, MaskBytes(n));
  for (s32 b = 0; b < n; ++b) {
    const VTPropertyDesc& p = m_desc->properties[saved[b]];
    if (mask[b >> 3] & (1u << (b & 7))) {
      p.provider->LoadValue(m_engine, in, p.getter._Call(this), version);
    } else {
      p.setter._Call(this, p.provider->GetDefaultValue());
    }
  }
}

void VTTarget::GetMemStats(VTMemStat& stat, u32 version) {
  if (!m_desc) return;
  VTMemStat* node = stat.GetOrAddChild(m_desc->name);
  u16 saved[kMaxSavedProperties];
  const s32 n = CollectSerializable(version, saved);
  node->Count(static_cast<s32>(MaskBytes(n)));
  static u8 scratch[65536];
  for (s32 b = 0; b < n; ++b) {
    const VTPropertyDesc& p = m_desc->properties[saved[b]];
    const void* value = p.getter._Call(this);
    if (p.provider->Compare(value, p.provider->GetDefaultValue()) == 0) continue;
    DataBufferIOHandler h(scratch, static_cast<int>(sizeof(scratch)));
    p.provider->SaveValue(h, value, version);
    node->GetOrAddChild(p.name)->Count(static_cast<s32>(h.GetPosition()));
  }
}
