#pragma once
// Fields that a reset returns to the values they had when the object was
// initialized. A class names its list once, before its reset fields, with
// VT_RESET_FIELDS, and declares each such field with VT_FIELD_RESET (the
// arguments of VT_FIELD), or marks a field declared above with one of the
// VT_RESET forms; the snapshot and the restore walk the marks in
// declaration order:
//
//   class Limit : public VTTarget {
//     VT_TARGET(Limit, VTTarget)
//     VT_RESET_FIELDS
//     VT_FIELD_RESET(s64, limit, 1)       // m_limit, and its snapshot
//     VT_FIELD_GET(VTStr, label)
//     VT_RESET(label)                     // any field form, arrays too
//     void Initialize() override { TakeResetSnapshot(); }
//     void Reset() override { RestoreResetSnapshot(); }
//   };
//
//   VT_RESET(Name)                   the snapshot in the object, written
//                                    back by assignment
//   VT_RESET_VIA(Name, Restore)      ... written back by the member call
//                                    Restore(snapshot), for a field whose
//                                    setting has effects or a form of its own
//   VT_RESET_KEPT(Name, Store)       the snapshot kept in the field Store,
//                                    a property of its own (so saved and
//                                    hashed as that property is), written
//                                    back by assignment
//   VT_RESET_KEPT_VIA(Name, Store, Restore)  both
//
// ResetSnapshotOfName() reads the value taken. A snapshot in the object is
// no property: it is neither saved nor hashed. The marks point into their
// object, so an object with reset fields is not copied. A class whose
// snapshot is taken at another time than its base's names a list of its
// own with VT_RESET_FIELDS: its marks join that list, and its
// TakeResetSnapshot and RestoreResetSnapshot walk it alone (the base's
// list is the base's calls').
#include "Engine/VTRegistration.h"

#include <type_traits>

class VTResetList;

class VTResetCellBase {
 public:
  VTResetCellBase(const VTResetCellBase&) = delete;
  VTResetCellBase& operator=(const VTResetCellBase&) = delete;

 protected:
  using Copy = void (*)(VTResetCellBase& cell, bool restore);
  VTResetCellBase(VTResetList& list, Copy copy);

  // A field, an array field element by element.
  template <class T>
  static void Assign(T& to, const T& from) {
    if constexpr (std::is_array_v<T>) {
      for (size_t i = 0; i < std::extent_v<T>; ++i) Assign(to[i], from[i]);
    } else {
      to = from;
    }
  }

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

// The snapshot of one field, held in the cell and assigned back.
template <class T>
class VTResetCell : public VTResetCellBase {
 public:
  // Until the first snapshot the field's value when the cell is made (its
  // default: a field precedes its mark).
  VTResetCell(VTResetList& list, T& field) : VTResetCellBase(list, &CopyCell), m_field(&field) { Assign(m_saved, field); }
  const T& Saved() const { return m_saved; }

 private:
  static void CopyCell(VTResetCellBase& base, bool restore) {
    auto& cell = static_cast<VTResetCell&>(base);
    if (restore) {
      Assign(*cell.m_field, cell.m_saved);
    } else {
      Assign(cell.m_saved, *cell.m_field);
    }
  }

  T* m_field;
  T m_saved{};
};

// The snapshot of one field held in `store` (the cell's own or another
// field), written back by `restore` on the owner when one is given.
template <class T>
class VTResetCellVia : public VTResetCellBase {
 public:
  // restore: a lambda without captures, (Owner&, const T&).
  template <class Owner, class Restore>
  VTResetCellVia(VTResetList& list, T& field, T* store, Owner* owner, Restore)
      : VTResetCellBase(list, &CopyCell),
        m_field(&field),
        m_store(store ? store : &m_own),
        m_owner(owner),
        m_restore([](void* o, const T& value) { Restore{}(*static_cast<Owner*>(o), value); }) {
    Assign(m_own, field);
  }
  VTResetCellVia(VTResetList& list, T& field, T* store)
      : VTResetCellBase(list, &CopyCell), m_field(&field), m_store(store ? store : &m_own) {
    Assign(m_own, field);
  }
  const T& Saved() const { return *m_store; }

 private:
  static void CopyCell(VTResetCellBase& base, bool restore) {
    auto& cell = static_cast<VTResetCellVia&>(base);
    if (!restore) {
      Assign(*cell.m_store, *cell.m_field);
    } else if (cell.m_restore) {
      cell.m_restore(cell.m_owner, *cell.m_store);
    } else {
      Assign(*cell.m_field, *cell.m_store);
    }
  }

  T* m_field;
  T* m_store;
  void* m_owner = nullptr;
  void (*m_restore)(void* owner, const T& value) = nullptr;
  T m_own{};
};

#define VT_RESET_FIELDS                                        \
 protected:                                                    \
  VTResetList m_resetFields;                                   \
  void TakeResetSnapshot() { m_resetFields.Take(); }           \
  void RestoreResetSnapshot() { m_resetFields.Restore(); }     \
                                                               \
 public:

#define VT_RESET(Name)                                                                        \
 protected:                                                                                   \
  VTResetCell<std::remove_reference_t<decltype(m_##Name)>> m_reset##Name{m_resetFields, m_##Name}; \
  const auto& ResetSnapshotOf##Name() const { return m_reset##Name.Saved(); }                 \
                                                                                              \
 public:

#define VT_DETAIL_RESET_VIA(Name, StorePointer, ...)                                           \
 protected:                                                                                   \
  VTResetCellVia<std::remove_reference_t<decltype(m_##Name)>> m_reset##Name{                  \
      m_resetFields, m_##Name,                                                                \
      StorePointer __VA_OPT__(, this, [](auto& self, const auto& value) { self.__VA_ARGS__(value); })}; \
  const auto& ResetSnapshotOf##Name() const { return m_reset##Name.Saved(); }                 \
                                                                                              \
 public:

#define VT_RESET_VIA(Name, Restore) VT_DETAIL_RESET_VIA(Name, nullptr, Restore)
#define VT_RESET_KEPT(Name, Store) VT_DETAIL_RESET_VIA(Name, &m_##Store)
#define VT_RESET_KEPT_VIA(Name, Store, Restore) VT_DETAIL_RESET_VIA(Name, &m_##Store, Restore)

#define VT_FIELD_RESET(Type, Name, ...)           \
  VT_FIELD(Type, Name __VA_OPT__(, ) __VA_ARGS__) \
  VT_RESET(Name)
