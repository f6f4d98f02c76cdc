#pragma once
// The table's settings handler ("SettingsHandler", one per table): binds the
// operator menu's adjustments and audits to three groups of the table's
// permanent storage and serves them.
//
//   "settings"      one integer per adjustment (its value), by storage index
//   "booking"       one value per audit since the operator last reset them
//   "perm_booking"  one value per audit, all-time
//
// Initialize (once, in the engine's Initialize pass) binds every audit
// ("Booking" and its subclasses, in creation order) and every adjustment
// (an object implementing SettingsAdjustment, in creation order): each
// gets this handler and its index, the audits their default in both
// groups, the adjustments their current value. The group digests are the
// SHA-256 of the bound objects' names run together ("booking" and
// "perm_booking" share the audits' one); no name leaves 32 zero bytes. The
// table loads its stored block after this pass: a block whose schema hash
// differs from that of the current groups (any audit or adjustment added,
// removed, renamed or moved, in any group, the camera's included) is
// ignored whole, so every group then starts from these values.
//
// Audit writes (SetBooking, MaxBooking, AddBooking, IncBooking) change the
// entry in both groups alike and are ignored while the table's multiplayer
// kind is 1 or -1. "resetBookings" sets each since-reset entry to its
// audit's default when that default orders above the threshold -1.70141173e38
// (integers and times; not averages, percentages or texts); the all-time
// entries are never reset, nothing is committed.
//
// Statistics: the audits with statRank above 0, ordered by rank (its low 32
// bits, signed), equal ranks by creation. An index past the list gives an
// empty text.
//
// The property "Settings" (saved with the game state) refers to a storage
// group (VTPermanentStorageGroupPVP below); Initialize points it at
// "settings".
#include "Ball/TableFrameServices.h"

#include "Engine/BookingValue.h"
#include "Engine/PermanentStorage.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class Booking;
class SettingsHandler;

// The table of the handler's engine; a neutral one (its own storage, no
// commit, kind 0) for an engine that is no such table.
SettingsTable& SettingsTableOf(VTEngine* engine);

// What the handler needs of an adjustment (the operator menu's "Setting"
// family implements it).
class SettingsAdjustment {
 public:
  // Presets 0 ExtraEasy, 1 Easy, 2 NormalFactory, 3 Hard, 4 ExtraHard.
  static constexpr s32 kPresetCount = 5;
  static const char* PresetName(s32 preset);

  // The handler and the entry in "settings".
  virtual void BindSettings(SettingsHandler* handler, s32 storageIndex) = 0;
  // The selected value (after Initialize, the factory one).
  virtual s32 GetAct() = 0;
  // Applies the value (raises "setted").
  virtual void Apply() = 0;
  // Takes the value of the named preset.
  virtual void PresetSetting(const Rv::PureString& name) = 0;
  // Whether the current value is that of preset p.
  virtual bool IsPreset(s32 p) = 0;
  // A free adjustment takes no part in presets and difficulty.
  virtual bool IsFree() { return false; }

 protected:
  ~SettingsAdjustment() = default;
};

struct BookingValuePair {
  BookingValue first;   // since the last reset
  BookingValue second;  // all-time
};

// Orders audits by statRank (low 32 bits, signed), then by creation.
struct BookingCompare {
  static s32 Compare(Booking* const& a, Booking* const& b);
};

// References to a storage group of the table.
//   text form   "[name]{v, v, ...}", "None" for no group; parsing takes
//               (or makes) the table's group of that name and replaces its
//               values (each a decimal integer, else a number, else a
//               text); a text without "]" gives no group
//   stream form none (no group)
//   saved form  the name (u8 length, bytes), then each value of the group
//               (no count); no group: one zero byte. Loading the name of
//               the group the property refers to reads as many values as
//               the group holds into it; another name (it would add a group
//               to the storage and change its schema), or a value whose
//               bytes run out, marks the load malformed. An empty name
//               reads nothing more.
class VTPermanentStorageGroupPVP : public VTPropertyValueProvider<PermanentStorageGroup*> {
 public:
  VT_PVP_OPERATIONS(PermanentStorageGroup*)
  VTPermanentStorageGroupPVP() : VTPropertyValueProvider<PermanentStorageGroup*>(nullptr, nullptr) {}

  VTStr GetDefinition(int) override { return VTStr::Ref("PermanentStorageGroup()"); }
  VTStr GetSignature() override { return VTStr::Ref("PermanentStorageGroup"); }
  VTStr ToString(VTEngine* engine, PermanentStorageGroup* const& value) override;
  PermanentStorageGroup* ParseValue(VTEngine* engine, const Rv::PureString& text) override;
  void SaveValue(DataBufferIOHandler& out, PermanentStorageGroup* const& value, u32 version) override;
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, PermanentStorageGroup*& value, u32 version) override;
  s32 Compare(PermanentStorageGroup* const& a, PermanentStorageGroup* const& b) override;
};

class SettingsHandler : public VTTarget, public SettingsServices {
  VT_TARGET(SettingsHandler, VTTarget)
  VT_FIELD(PermanentStorageGroup*, Settings, nullptr)

  void Initialize() override;
  bool PostLoad() override;

  // SettingsServices.
  void ApplyAllSettings() override;
  s32 GetDifficulty() override;
  s32 GetPreset() override;
  s32 GetStatsNum() override { return m_rankedBookings.GetCount(); }
  VTUcs2 GetStatName(s32 i) override;
  VTUcs2 GetStatValue(s32 i, bool allTime) override;

  // Every adjustment takes the named preset; then the storage is committed.
  void PresetSetting(const Rv::PureString& name);

  void SetBooking(Booking* audit, const BookingValue& value);
  void MaxBooking(Booking* audit, const BookingValue& value);
  void AddBooking(Booking* audit, const BookingValue& value);
  void IncBooking(Booking* audit) { AddBooking(audit, BookingValue(s64{1})); }
  BookingValuePair GetBooking(Booking* audit);
  void InitBooking(Booking* audit);
  void OnresetBookings();

  // Commits the table's storage; true when it reached the profile.
  bool Commit();

  const Rv::DynamicArray<Booking*>& Bookings() const { return m_bookings; }
  const Rv::DynamicArray<SettingsAdjustment*>& Adjustments() const { return m_adjustments; }
  Booking* RankedBooking(s32 i) const;
  PermanentStorageGroup* SettingsGroup() const { return m_Settings; }
  PermanentStorageGroup* BookingGroup() const { return m_booking; }
  PermanentStorageGroup* PermBookingGroup() const { return m_permBooking; }

 private:
  template <class Change>
  void Write(Booking* audit, Change change);

  s32 m_settingCount = 0;
  Rv::DynamicArray<Booking*> m_bookings;
  Rv::DynamicArray<SettingsAdjustment*> m_adjustments;
  VTSortedArray<Booking*, BookingCompare> m_rankedBookings;
  PermanentStorageGroup* m_booking = nullptr;
  PermanentStorageGroup* m_permBooking = nullptr;
};
