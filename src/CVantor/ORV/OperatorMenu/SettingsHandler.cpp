/*
 * Numbers the table's audits and adjustments and uses those numbers to reach their entries in the
 * storage groups. Initialize fetches the groups, binds the objects and builds the lists that the
 * other methods walk, so it has to run before them; PostLoad then raises the settings again. Audit
 * changes pass through Write, which updates the since-reset and all-time entries together, while
 * defaults and the reset go to the groups directly. Commit is the step that hands the result to
 * the table. The provider at the end turns a group reference into text or saved bytes and back.
 */
#include "OperatorMenu/SettingsHandler.h"

#include "OperatorMenu/Booking.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBookingValuePVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHash.h"
#include "Engine/VTInterface.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

#include <bit>
#include <cstring>

VT_REGISTER(SettingsHandler, "SettingsHandler") {
  VT_PROP_AS(Settings, VTPermanentStorageGroupPVP, kVTSaved);
  r.Slot("resetBookings", &Self::OnresetBookings);
}

namespace {

// An engine that is no settings table: a storage of its own for the
// process, no commit, kind 0.
class NeutralSettingsTable : public SettingsTable {
 public:
  PermanentStorage& SettingsStorage() override { return m_storage; }

 private:
  PermanentStorage m_storage;
};

VTUcs2 FromView(const Rv::PureUcs2& view) {
  VTUcs2 text;
  text.Set(view);
  return text;
}

// Whether the object may take part in an adjustment operation: not a free
// adjustment.
bool Counted(SettingsAdjustment* adjustment) { return adjustment && !adjustment->IsFree(); }

// One value of a group's list: a decimal integer, else a number, else
// the text itself.
BookingValue ParseValue(const Rv::PureString& token) {
  // For "-42" the scan starts at 1, reads 42 and negates it. A lone "-" leaves no character to
  // scan, so digits is false and the token goes on to the number test, as "12.5" does because of
  // its point.
  s32 i = (token.length() > 0 && (token[0] == '-' || token[0] == '+')) ? 1 : 0;
  bool digits = i < token.length();
  for (s32 j = i; j < token.length(); ++j) digits = digits && token[j] >= '0' && token[j] <= '9';
  if (digits && token.length() <= 19) {
    s64 value = 0;
    for (s32 j = i; j < token.length(); ++j) value = value * 10 + (token[j] - '0');
    return BookingValue(token[0] == '-' ? -value : value);
  }
  if (token.isFloat()) return BookingValue(token.asFloat());
  Rv::DynamicArray<u16> units;
  for (s32 j = 0; j < token.length(); ++j) units.add(static_cast<u8>(token[j]));
  return BookingValue(Rv::PureUcs2(units.items(), units.count()));
}

// "{a, b, ...}": the values between the braces, split at the commas, each
// without the blanks around it.
Rv::DynamicArray<BookingValue> ParseValues(const Rv::PureString& text) {
  Rv::DynamicArray<BookingValue> values;
  s32 at = 0;
  s32 end = text.length();
  while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < end && text[at] == '{') ++at;
  while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (end > at && text[end - 1] == '}') --end;
  while (at < end) {
    s32 stop = at;
    while (stop < end && text[stop] != ',') ++stop;
    s32 first = at;
    s32 last = stop;
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    // An empty place before a comma still adds an entry, since the position is the storage index:
    // "{1,,3}" gives three values with 3 at index 2. Blanks after the last comma add nothing, so
    // "{1, }" gives one.
    if (last > first || stop < end) values.add(ParseValue(Rv::PureString(text.data() + first, last - first)));
    at = stop + 1;
  }
  return values;
}

}  // namespace

SettingsTable& SettingsTableOf(VTEngine* engine) {
  static NeutralSettingsTable neutral;
  // The cast also gives null for a null engine. Engines that are no table share the one neutral
  // storage, and with it its groups.
  SettingsTable* table = dynamic_cast<SettingsTable*>(engine);
  return table ? *table : neutral;
}

// The order of the names is the preset numbering: Setting finds a name by its position here and
// feeds that position to its own switch, so both have to change together.
const char* SettingsAdjustment::PresetName(s32 preset) {
  static const char* const kNames[kPresetCount] = {"ExtraEasy", "Easy", "NormalFactory", "Hard", "ExtraHard"};
  return preset >= 0 && preset < kPresetCount ? kNames[preset] : "";
}

s32 BookingCompare::Compare(Booking* const& a, Booking* const& b) {
  const s32 ra = static_cast<s32>(static_cast<u32>(static_cast<u64>(a->Rank())));
  const s32 rb = static_cast<s32>(static_cast<u32>(static_cast<u64>(b->Rank())));
  // After the cut to 32 bits a rank of 4294967297 counts as 1 and 4294967295 as -1. Comparing
  // instead of subtracting avoids overflow when the ranks lie far apart.
  if (ra != rb) return ra < rb ? -1 : 1;
  const s32 ia = a->GetObjectIndex();
  const s32 ib = b->GetObjectIndex();
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// --- The handler.

void SettingsHandler::Initialize() {
  VTEngine* engine = GetEngine();
  PermanentStorage& storage = SettingsTableOf(engine).SettingsStorage();
  m_Settings = storage.GetSettings(Rv::PureString("settings"));
  m_booking = storage.GetSettings(Rv::PureString("booking"));
  m_permBooking = storage.GetSettings(Rv::PureString("perm_booking"));
  m_bookings.removeAll();
  m_adjustments.removeAll();
  m_rankedBookings.RemoveAll();
  m_settingCount = 0;

  VTHash auditDigest;
  VTHash adjustmentDigest;
  VTTypeManager::Iterator audits = engine->GetTypeManager().GetIterator(Rv::PureString("Booking"));
  VTTarget* object = nullptr;
  while (audits.GetNext(object)) {
    Booking* audit = static_cast<Booking*>(object);
    // The count before the add is both the audit's position in m_bookings and its storage index.
    // Bind comes before InitBooking, which writes nothing while the index is negative.
    audit->Bind(this, m_bookings.count());
    audit->CheckInitialized();
    InitBooking(audit);
    m_bookings.add(audit);
    auditDigest.Add(audit->GetName());
  }
  m_booking->SetSchema(auditDigest);
  m_permBooking->SetSchema(auditDigest);

  // Adjustments are the objects that implement SettingsAdjustment, in
  // creation order.
  for (s32 i = 0; i < engine->GetObjectCount(); ++i) {
    object = engine->GetObject(static_cast<u32>(i));
    SettingsAdjustment* adjustment = dynamic_cast<SettingsAdjustment*>(object);
    if (!adjustment) continue;
    adjustment->BindSettings(this, m_settingCount);
    const s32 index = m_settingCount++;
    // A Setting holds the smallest s32 until its Initialize has run, so the object is initialized
    // before GetAct is read for the entry.
    object->CheckInitialized();
    m_Settings->Grow(index + 1);
    (*m_Settings)[index] = BookingValue(static_cast<s64>(adjustment->GetAct()));
    m_adjustments.add(adjustment);
    adjustmentDigest.Add(object->GetName());
  }
  m_Settings->SetSchema(adjustmentDigest);

  for (Booking* audit : m_bookings) {
    if (audit->Rank() > 0) m_rankedBookings.Insert(audit);
  }
}

bool SettingsHandler::PostLoad() {
  ApplyAllSettings();
  return false;
}

void SettingsHandler::ApplyAllSettings() {
  for (SettingsAdjustment* adjustment : m_adjustments) adjustment->Apply();
}

void SettingsHandler::PresetSetting(const Rv::PureString& name) {
  // The adjustments change their entries in the group, and one Commit after the loop covers them
  // all. Free adjustments are called too, since Counted is not asked here.
  for (SettingsAdjustment* adjustment : m_adjustments) adjustment->PresetSetting(name);
  Commit();
}

s32 SettingsHandler::GetPreset() {
  bool any = false;
  for (SettingsAdjustment* adjustment : m_adjustments) any = any || Counted(adjustment);
  if (!any) return 0;
  for (s32 p = 0; p < SettingsAdjustment::kPresetCount; ++p) {
    bool all = true;
    for (SettingsAdjustment* adjustment : m_adjustments) {
      if (Counted(adjustment) && !adjustment->IsPreset(p)) {
        all = false;
        break;
      }
    }
    // Presets are tried from 0 upward, so when all counted adjustments fit both Easy and
    // NormalFactory the answer is 1. A mixture falls through to -1.
    if (all) return p;
  }
  return -1;
}

s32 SettingsHandler::GetDifficulty() {
  s32 sum = 0;
  s32 count = 0;
  for (s32 p = 0; p < 4; ++p) {
    for (SettingsAdjustment* adjustment : m_adjustments) {
      if (Counted(adjustment) && adjustment->IsPreset(p)) {
        sum += p;
        ++count;
      }
    }
  }
  if (count == 0) return 0;
  // Adding 0.5 before the cut rounds to the nearest: matches on 2, 2 and 3 average 2.33 and give
  // 2, matches on 2 and 3 average 2.5 and give 3. An adjustment whose value belongs to two of the
  // presets tried is counted for both.
  return static_cast<s32>(static_cast<f32>(sum) / static_cast<f32>(count) + 0.5f);
}

Booking* SettingsHandler::RankedBooking(s32 i) const {
  return i >= 0 && i < m_rankedBookings.GetCount() ? m_rankedBookings[i] : nullptr;
}

VTUcs2 SettingsHandler::GetStatName(s32 i) {
  Booking* audit = RankedBooking(i);
  if (!audit) return VTUcs2();
  if (VTInterface* host = VTInterface::m_Instance) return host->GetString(audit->EntryKey(), false);
  VTUcs2 key;
  key.Set(audit->EntryKey().data(), static_cast<u32>(audit->EntryKey().length()));
  return key;
}

VTUcs2 SettingsHandler::GetStatValue(s32 i, bool allTime) {
  Booking* audit = RankedBooking(i);
  if (!audit) return VTUcs2();
  SettingsTable& table = SettingsTableOf(GetEngine());
  // GetValue takes no argument for the choice, so the table's flag carries it; the former setting
  // is put back before either return below.
  const bool before = table.GetAllTimeAudits();
  table.SetAllTimeAudits(allTime);
  const VTUcs2 value = audit->GetValue();
  table.SetAllTimeAudits(before);
  if (audit->Measurement().length() == 0) return value;
  VTUcs2 unit = audit->Measurement();
  if (VTInterface* host = VTInterface::m_Instance) unit = host->GetStringU16(audit->Measurement(), false);
  Rv::EmbeddedUcs2<2048> text;
  text.format(Rv::PureString("%n %n"), static_cast<const Rv::PureUcs2&>(value), static_cast<const Rv::PureUcs2&>(unit));
  return FromView(text.view());
}

// Applies one change to both entries, each on its own old value, so the two groups can move apart.
// Reading through GetBooking is not subject to the multiplayer test made here.
template <class Change>
void SettingsHandler::Write(Booking* audit, Change change) {
  if (!audit || !m_booking || !m_permBooking) return;
  const s32 kind = SettingsTableOf(GetEngine()).GetMultiplayerKind();
  if (kind == 1 || kind == -1) return;
  const s32 index = audit->GetStorageIndex();
  if (index < 0) return;
  m_booking->Grow(index + 1);
  m_permBooking->Grow(index + 1);
  change((*m_booking)[index]);
  change((*m_permBooking)[index]);
}

void SettingsHandler::SetBooking(Booking* audit, const BookingValue& value) {
  Write(audit, [&](BookingValue& entry) { entry = value; });
}

void SettingsHandler::MaxBooking(Booking* audit, const BookingValue& value) {
  Write(audit, [&](BookingValue& entry) {
    // With 5 since the reset and 90 all-time, a value of 40 replaces the 5 and leaves the 90.
    if (!BookingValue::Less(value, entry)) entry = value;
  });
}

void SettingsHandler::AddBooking(Booking* audit, const BookingValue& value) {
  Write(audit, [&](BookingValue& entry) { entry = entry + value; });
}

BookingValuePair SettingsHandler::GetBooking(Booking* audit) {
  BookingValuePair pair;
  const s32 index = audit ? audit->GetStorageIndex() : -1;
  if (index < 0 || !m_booking || !m_permBooking) return pair;
  m_booking->Grow(index + 1);
  m_permBooking->Grow(index + 1);
  pair.first = (*m_booking)[index];
  pair.second = (*m_permBooking)[index];
  return pair;
}

void SettingsHandler::InitBooking(Booking* audit) {
  const s32 index = audit ? audit->GetStorageIndex() : -1;
  if (index < 0 || !m_booking || !m_permBooking) return;
  // Goes past Write, so the defaults land whatever the multiplayer kind is. The all-time entry is
  // overwritten too, so this belongs before the stored block is loaded.
  const BookingValue value = audit->GetDefault();
  m_booking->Grow(index + 1);
  m_permBooking->Grow(index + 1);
  (*m_booking)[index] = value;
  (*m_permBooking)[index] = value;
}

void SettingsHandler::OnresetBookings() {
  if (!m_booking) return;
  const BookingValue threshold(std::bit_cast<f32>(0xFEFFFFFFu));
  for (Booking* audit : m_bookings) {
    const BookingValue value = audit->GetDefault();
    if (!BookingValue::Less(threshold, value)) continue;
    // SetBooking would also put the default into the all-time entry and would be ignored in some
    // multiplayer kinds, so the group is written directly.
    const s32 index = audit->GetStorageIndex();
    m_booking->Grow(index + 1);
    (*m_booking)[index] = value;
  }
}

bool SettingsHandler::Commit() { return SettingsTableOf(GetEngine()).CommitSettings(); }

// --- The group provider.

VTStr VTPermanentStorageGroupPVP::ToString(VTEngine* engine, PermanentStorageGroup* const& value) {
  if (!value) return VTStr::Ref("None");
  using ValuesPVP = VTArrayPVP<BookingValue, VTBookingValuePVP>;
  static ValuesPVP values;
  const VTStr list = values.ToString(nullptr, value->GetValues());
  return MakeFormatted(engine, Rv::PureString("[%n]%n"), value->GetName(), list);
}

PermanentStorageGroup* VTPermanentStorageGroupPVP::ParseValue(VTEngine* engine, const Rv::PureString& text) {
  const s32 close = text.firstIndexOf(Rv::PureString("]"));
  // In "[settings]{1, 2}" the bracket is at 9: the name is the 8 characters from 1, the list the 6
  // from 10. A "]" at 0 would make the name length -1, hence the lower bound.
  if (text.length() < 2 || close < 1) return nullptr;
  const Rv::PureString name(text.data() + 1, close - 1);
  PermanentStorageGroup* group = SettingsTableOf(engine).SettingsStorage().GetSettings(name);
  group->GetValues() = ParseValues(Rv::PureString(text.data() + close + 1, text.length() - close - 1));
  return group;
}

void VTPermanentStorageGroupPVP::SaveValue(DataBufferIOHandler& out, PermanentStorageGroup* const& value, u32 version) {
  if (!value) {
    out.Write_u8(0);
    return;
  }
  out.Write_str(value->GetName());
  static VTBookingValuePVP element;
  // The reader takes as many values as its own group holds, so the group needs the same count at
  // saving and at loading.
  for (s32 i = 0; i < value->GetCount(); ++i) element.SaveValue(out, (*value)[i], version);
}

void VTPermanentStorageGroupPVP::LoadValue(VTEngine* engine, DataBufferIOHandler& in, PermanentStorageGroup*& value,
                                           u32 version) {
  const Rv::String name = in.Read_str();
  // The property keeps its group here: a state saved without one does not clear it.
  if (name.length() == 0) return;
  // Only the group the property refers to already: a state naming another
  // would add a group to the table's storage, whose schema would then no
  // longer match the stored block, and every stored value would be lost at
  // the next start. Its values cannot be skipped (they carry no count).
  PermanentStorageGroup* group = value;
  if (!group || Rv::PureString(group->GetName()) != Rv::PureString(name)) {
    in.MarkMalformed();
    return;
  }
  static VTBookingValuePVP element;
  for (s32 i = 0; i < group->GetCount(); ++i) {
    // A value whose bytes run out is not taken; the load is malformed.
    BookingValue read = (*group)[i];
    element.LoadValue(engine, in, read, version);
    if (in.HasReadError()) {
      in.MarkMalformed();
      return;
    }
    (*group)[i] = read;
  }
}

s32 VTPermanentStorageGroupPVP::Compare(PermanentStorageGroup* const& a, PermanentStorageGroup* const& b) {
  // Covers two null pointers as well, so the next tests see at most one null. A missing group
  // sorts after an existing one.
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  return a->GetName().compare(b->GetName());
}
