#pragma once
// The table's settings storage: values that outlive a game and the program
// run (operator-menu adjustments, audit counters, the chosen camera), kept
// in named groups of bookkeeping values. The objects that own a group
// create it by name (GetSettings, during their Initialize pass), grow it to
// its final size, give it a schema digest that identifies the layout of its
// values, and read and write the values directly. The table runtime saves
// the whole storage into a block of the player's profile and loads it back
// when the table starts, after every owner has sized its group.
//
// The stored block, little-endian:
//   0   u16       version (the table runtime writes 16)
//   2   32 bytes  the storage's schema digest (GetHash), its eight words
//                 each little-endian
//   34  ...       for each group in ascending name order, its values in
//                 index order in the bookkeeping saved form
//                 (VTBookingValuePVP.h); no names, counts or separators
// A block whose digest differs from the storage's is ignored whole, so a
// block written for another layout of the groups is never misread.
#include "Engine/BookingValue.h"
#include "Engine/DataBuffer.h"
#include "Engine/RCOReference.h"
#include "Engine/VTHash.h"
#include "Engine/VTMap.h"
#include "Engine/VTStr.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class DataBufferIOHandler;

class PermanentStorageGroup {
 public:
  explicit PermanentStorageGroup(const Rv::PureString& name);
  PermanentStorageGroup(const PermanentStorageGroup&) = delete;
  PermanentStorageGroup& operator=(const PermanentStorageGroup&) = delete;

  const VTStr& GetName() const { return m_name; }
  // 32 zero bytes until the owner gives the group its schema.
  const VTHash& GetSchema() const { return m_schema; }
  void SetSchema(const VTHash& schema) { m_schema = schema; }

  // Appends integer 0 values until the group holds at least n; never
  // shrinks.
  void Grow(int n);
  s32 GetCount() const { return m_values.count(); }
  BookingValue& operator[](s32 i) { return m_values[i]; }
  const BookingValue& operator[](s32 i) const { return m_values[i]; }
  Rv::DynamicArray<BookingValue>& GetValues() { return m_values; }

  // Every value in index order (the integer is not used).
  void Save(DataBufferIOHandler& out, unsigned int version);
  // As many values as the group holds, in index order; stops at a value of
  // unknown kind (the handler is then marked malformed).
  void Load(DataBufferIOHandler& in, unsigned int version);

 private:
  VTStr m_name;
  VTHash m_schema;
  Rv::DynamicArray<BookingValue> m_values;
};

class PermanentStorage {
 public:
  static constexpr u32 kBlockSize = 65536;

  PermanentStorage() = default;
  ~PermanentStorage();
  PermanentStorage(const PermanentStorage&) = delete;
  PermanentStorage& operator=(const PermanentStorage&) = delete;

  // The group of that name, made (empty) when there is none. Owners keep
  // the pointer; the storage deletes its groups.
  PermanentStorageGroup* GetSettings(const Rv::PureString& name);
  s32 GetGroupCount() const { return m_groups.GetCount(); }

  // SHA-256 over the groups' schema digests in ascending name order; 32 zero
  // bytes when there is no group. Names and values are not part of it.
  VTHash GetHash();

  // Writes the block into the buffer (a new 65,536-byte buffer when the
  // handle is empty, which the handle then holds), sets the buffer's size to
  // what was written and its filled flag. False when the storage did not fit:
  // the buffer then holds nothing (size 0, not filled).
  bool Save(int version, RCOReference<DataBuffer>& buffer);
  // Reads the version (not used) and the stored digest; a digest that
  // differs from GetHash is read once more from offset 0 (a block written
  // without the version field). With a matching digest every group's values
  // are loaded in ascending name order. True when they were loaded.
  // A block that ends before the groups' values or holds a value of unknown
  // kind is refused: nothing is loaded, every value keeps what its owner
  // set. A block of another layout is ignored the same way.
  bool Load(const RCOReference<DataBuffer>& buffer);

 private:
  VTMap<VTStr, PermanentStorageGroup*> m_groups;
};
