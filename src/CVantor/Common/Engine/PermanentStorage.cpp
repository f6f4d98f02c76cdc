/*
 * Writes all settings groups into one block and reads them back. Because the block carries no
 * names or counts, the schema digest and the sorted group order are all that ties a stored value
 * to its place. Save and Load both call GetHash before they walk the groups, as that call does the
 * sorting.
 */
#include "Engine/PermanentStorage.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBookingValuePVP.h"

namespace {

VTBookingValuePVP& Provider() {
  static VTBookingValuePVP provider;
  return provider;
}

}  // namespace

// --- PermanentStorageGroup.

PermanentStorageGroup::PermanentStorageGroup(const Rv::PureString& name) { m_name.Set(name); }

void PermanentStorageGroup::Grow(int n) {
  if (n > m_values.count()) m_values.expand(n);
}

void PermanentStorageGroup::Save(DataBufferIOHandler& out, unsigned int version) {
  for (s32 i = 0; i < m_values.count(); ++i) Provider().SaveValue(out, m_values[i], version);
}

// Loads straight into the live values, so a stop midway leaves the earlier ones replaced;
// PermanentStorage::Load works on copies instead.
void PermanentStorageGroup::Load(DataBufferIOHandler& in, unsigned int version) {
  for (s32 i = 0; i < m_values.count() && !in.IsMalformed(); ++i) Provider().LoadValue(nullptr, in, m_values[i], version);
}

// --- PermanentStorage.

PermanentStorage::~PermanentStorage() {
  for (s32 i = 0; i < m_groups.GetCount(); ++i) delete m_groups.GetValue(i);
}

PermanentStorageGroup* PermanentStorage::GetSettings(const Rv::PureString& name) {
  PermanentStorageGroup* group = m_groups.FindValue(VTStr::Ref(name), nullptr);
  if (group) return group;
  group = new PermanentStorageGroup(name);
  m_groups.Add(group->GetName(), group);
  return group;
}

VTHash PermanentStorage::GetHash() {
  // Sorting changes the map itself, and the loops in Save and Load depend on it: a group added
  // since the last sort could otherwise be written out of order.
  m_groups.Sort();
  VTHash hash;
  for (s32 i = 0; i < m_groups.GetCount(); ++i) {
    u8 digest[VTHash::kBytes];
    m_groups.GetValue(i)->GetSchema().GetBytes(digest);
    hash.Add(reinterpret_cast<const char*>(digest), VTHash::kBytes);
  }
  return hash;
}

bool PermanentStorage::Save(int version, RCOReference<DataBuffer>& buffer) {
  if (!buffer) buffer = DataBuffer::Create(kBlockSize);
  DataBufferIOHandler out(buffer);
  out.se_write<u16>(static_cast<u16>(version));
  GetHash().Write(out);
  for (s32 i = 0; i < m_groups.GetCount(); ++i) m_groups.GetValue(i)->Save(out, static_cast<unsigned int>(version));
  // Checked once, after all groups; the size is reset so that a partly written block is not taken
  // for a stored one.
  if (out.HasOverflowed()) {
    buffer->SetSize(0);
    buffer->SetFilled(false);
    return false;
  }
  buffer->SetSize(out.GetPosition());
  buffer->SetFilled(true);
  return true;
}

bool PermanentStorage::Load(const RCOReference<DataBuffer>& buffer) {
  if (!buffer) return false;
  DataBufferIOHandler in(buffer);
  in.se_read<u16>();
  const VTHash current = GetHash();
  VTHash stored;
  stored.Read(in);
  bool match = !in.HasReadError() && VTHash::Compare(stored, current) == 0;
  if (!match) {
    // The first try may have run past the end, and its error flag would fail this one too. After a
    // match here the values start at offset 32 instead of 34.
    in.SetPosition(0);
    in.ClearFlags();
    VTHash atStart;
    atStart.Read(in);
    match = !in.HasReadError() && VTHash::Compare(atStart, current) == 0;
  }
  if (!match) return false;
  // Read into copies first, so that a damaged block changes nothing.
  Rv::DynamicArray<Rv::DynamicArray<BookingValue>> loaded;
  loaded.reserve(m_groups.GetCount());
  for (s32 i = 0; i < m_groups.GetCount(); ++i) {
    // The copy has the group's present size, which is what tells how many values to read.
    Rv::DynamicArray<BookingValue>& values = loaded.add(m_groups.GetValue(i)->GetValues());
    for (s32 k = 0; k < values.count() && !in.HasReadError(); ++k) Provider().LoadValue(nullptr, in, values[k], 0);
    if (in.HasReadError()) return false;
  }
  for (s32 i = 0; i < m_groups.GetCount(); ++i) m_groups.GetValue(i)->GetValues() = static_cast<Rv::DynamicArray<BookingValue>&&>(loaded[i]);
  return true;
}
