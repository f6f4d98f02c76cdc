#pragma once
// Fields that a reset returns to the values they had when the object was
// initialized. A class names its list once, before its reset fields, with
// VT_RESET_FIELDS, and declares each such field with VT_FIELD_RESET (the
// arguments of VT_FIELD); the snapshot and the restore walk those fields in
// declaration order:
//
//   class Limit : public VTTarget {
//     VT_TARGET(Limit, VTTarget)
//     VT_RESET_FIELDS
//     VT_FIELD_RESET(s64, limit, 1)       // m_limit, and its snapshot
//     void Initialize() override { TakeResetSnapshot(); }
//     void Reset() override { RestoreResetSnapshot(); }
//   };
//
// ResetSnapshotOflimit() reads the value taken. The snapshot is no
// property: it is neither saved nor hashed. The cells point into their
// object, so an object with reset fields is not copied.
#include "Engine/VTRegistration.h"

class VTResetList;

class VTResetCellBase {
 public:
  VTResetCellBase(const VTResetCellBase&) = delete;
  VTResetCellBase& operator=(const VTResetCellBase&) = delete;

 protected:
  using Copy = void (*)(VTResetCellBase& cell, bool restore);
  VTResetCellBase(VTResetList& list, Copy copy);

 private:
  friend class VTResetList;
  VTResetCellBase* m_next = nullptr;
  Copy m_copy;
};

class VTResetList {
 public:
  VTResetList() = default;
  VTResetList(const VTResetList&) = delete;
  VTResetList& operator=(const VTResetList&) = delete;

  void Take() {
    for (VTResetCellBase* c = m_first; c; c = c->m_next) c->m_copy(*c, false);
  }
  void Restore() {
    for (VTResetCellBase* c = m_first; c; c = c->m_next) c->m_copy(*c, true);
  }

 private:
  friend class VTResetCellBase;
  void Append(VTResetCellBase* cell) {
    if (m_last) {
      m_last->m_next = cell;
    } else {
      m_first = cell;
    }
    m_last = cell;
  }

  VTResetCellBase* m_first = nullptr;
  VTResetCellBase* m_last = nullptr;
};

inline VTResetCellBase::VTResetCellBase(VTResetList& list, Copy copy) : m_copy(copy) { list.Append(this); }

// The snapshot of one field.
template <class T>
class VTResetCell : public VTResetCellBase {
 public:
  VTResetCell(VTResetList& list, T& field) : VTResetCellBase(list, &CopyCell), m_field(&field) {}
  const T& Saved() const { return m_saved; }

 private:
  static void CopyCell(VTResetCellBase& base, bool restore) {
    auto& cell = static_cast<VTResetCell&>(base);
    if (restore) {
      *cell.m_field = cell.m_saved;
    } else {
      cell.m_saved = *cell.m_field;
    }
  }

  T* m_field;
  T m_saved{};
};

#define VT_RESET_FIELDS                                        \
 protected:                                                    \
  VTResetList m_resetFields;                                   \
  void TakeResetSnapshot() { m_resetFields.Take(); }           \
  void RestoreResetSnapshot() { m_resetFields.Restore(); }     \
                                                               \
 public:

#define VT_FIELD_RESET(Type, Name, ...)                                             \
  VT_FIELD(Type, Name __VA_OPT__(, ) __VA_ARGS__)                                   \
 protected:                                                                         \
  VTResetCell<VTFieldType_##Name> m_reset##Name{m_resetFields, m_##Name};           \
  const VTFieldType_##Name& ResetSnapshotOf##Name() const { return m_reset##Name.Saved(); } \
                                                                                    \
 public:
