// The saved state of one object: its record (mask and values) and its
// save-size statistics.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTMemStat.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTarget.h"

#include <algorithm>

namespace {

u32 MaskBytes(s32 n) { return static_cast<u32>(n + 7) / 8; }

bool InRange(u32 version, u32 from, u32 to) { return version >= from && version <= to; }

// The positions of the object's properties saved in the version, in
// property order, and their number: the class's own list where it holds
// in every version, else those of it that pass every test, written to
// scratch (room for kMaxSavedProperties).
const u16* SavedPositions(VTTarget& object, u32 version, u16* scratch, s32& n) {
  const VTTargetDesc* desc = object.GetDesc();
  n = 0;
  if (!desc || !InRange(version, desc->versionFrom, desc->versionTo)) return scratch;
  if (desc->savedInEveryVersion) {
    n = desc->savedProperties.count();
    return desc->savedProperties.items();
  }
  for (s32 k = 0; k < desc->savedProperties.count(); ++k) {
    const u16 i = desc->savedProperties[k];
    const VTPropertyDesc& p = desc->properties[i];
    if (!object.IsMemberInUse(p.groupIndex) || !InRange(version, p.versionFrom, p.versionTo)) continue;
    if (!object.IsPropertySerializable(p)) continue;
    scratch[n++] = i;
  }
  return scratch;
}

// Reads a record of the properties at those positions.
void LoadRecord(VTTarget& object, DataBufferIOHandler& in, u32 version, const u16* saved, s32 n) {
  if (n == 0) return;
  const u32 maskBytes = MaskBytes(n);
  u8 mask[VTTarget::kMaxSavedProperties / 8];
  if (in.Left() >= maskBytes) {
    const u8* at = in.GetData() + in.GetPosition();
    for (u32 k = 0; k < maskBytes; ++k) mask[k] = at[k];
    in.SetPosition(in.GetPosition() + maskBytes);
  } else {
    // Bytes missing at the end of the buffer read as zero.
    in.ReadBytes(mask, maskBytes);
  }
  const VTPropertyDesc* properties = object.GetDesc()->properties.items();
  for (s32 b = 0; b < n; ++b) {
    const VTPropertyDesc& p = properties[saved[b]];
    if (mask[b >> 3] & (1u << (b & 7))) {
      p.provider->LoadValue(object.GetEngine(), in, p.getter._Call(&object), version);
    } else {
      p.setter._Call(&object, p.defaultValue ? p.defaultValue : p.provider->GetDefaultValue());
    }
  }
}

}  // namespace

// The positions of the properties saved in the version, in property order;
// returns their number.
s32 VTTarget::CollectSerializable(u32 version, u16* positions) {
  s32 n = 0;
  const u16* saved = SavedPositions(*this, version, positions, n);
  if (saved != positions) std::copy(saved, saved + n, positions);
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
  u16 scratch[kMaxSavedProperties];
  s32 n = 0;
  const u16* saved = SavedPositions(*this, version, scratch, n);
  if (n == 0) return;
  const u32 maskBytes = MaskBytes(n);
  u8 mask[kMaxSavedProperties / 8] = {};
  // The values go behind the room for the mask, which is written last.
  const u32 start = out.GetPosition();
  out.SetPosition(start + maskBytes);
  for (s32 b = 0; b < n; ++b) {
    const VTPropertyDesc& p = m_desc->properties[saved[b]];
    const void* value = p.getter._Call(this);
    if (p.provider->Compare(value, p.defaultValue ? p.defaultValue : p.provider->GetDefaultValue()) != 0) {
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
  // Most classes save the same properties in every version: their list
  // needs no working out.
  if (m_desc && m_desc->savedInEveryVersion) {
    LoadRecord(*this, in, version, m_desc->savedProperties.items(), m_desc->savedProperties.count());
    return;
  }
  u16 scratch[kMaxSavedProperties];
  s32 n = 0;
  const u16* saved = SavedPositions(*this, version, scratch, n);
  LoadRecord(*this, in, version, saved, n);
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
