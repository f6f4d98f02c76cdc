#pragma once
// The registry of serialisable classes. Model and animation files store an
// object as a 32-bit type id followed by the object's data; every
// serialisable class has one static Rv::TypeInfo record (id, name, parent,
// creator), and the records form one tree per class family.
//
// Records register themselves when they are constructed (roots on the root
// list, members on the unresolved list); TypeInfo::update, run at start-up,
// links every unresolved record under its parent and gives every record its
// preorder range, which answers kind-of tests in constant time. Every list
// is kept newest first; walking it from its last entry gives registration
// order.
//
// A class joins the registry through one of two class templates:
//   class Shape : public Rv::TypeInfoableRoot<0x2000, Shape, Shape_creator>
//   class Box : public Rv::TypeInfoableDerived<0x2001, Shape, Box, Box_creator>
// Each class names its registered name in `static constexpr const char
// kTypeName[]`; each creator is a class with a virtual create(InputStream&,
// ...) that builds one object from a stream, and the creators of a family
// derive from the root's creator. The record and the creator are made on
// the first call of staticTypeInfo(); a module registers its classes by
// calling it from a static initialiser (its Rv::ForceLink flag).
#include "rv/InputStream.h"
#include "rv/SysError.h"
#include "rv/Types.h"

#include <type_traits>
#include <utility>

namespace Rv {

class ModelMeta;

class TypeInfo {
 public:
  // An intrusive list of records: first is the newest entry.
  struct List {
    TypeInfo* first = nullptr;
    TypeInfo* last = nullptr;
  };

  // A family root, pushed onto the front of the root list.
  TypeInfo(int id, const char* name);
  // A member, pushed onto the front of the unresolved list; update links it
  // under parent. The parent is only remembered here.
  TypeInfo(int id, const char* name, TypeInfo& parent);
  // Takes the record off the list it is on. Records below it go back to the
  // unresolved list, and its children stay there for good.
  ~TypeInfo();
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // Links every unresolved record under its parent (oldest first, each to
  // the front of its parent's children) and renumbers the whole registry.
  static void update();
  // Returns every non-root record to the unresolved list, so that the
  // records can be destroyed in any order.
  static void unlink();

  // The record with that id in this record's subtree (this record first,
  // then depth first in registration order), or null.
  const TypeInfo* find(u32 id) const;

  // Whether a class with this record is the class of `other` or derived
  // from it. Records that update has not numbered are a kind of nothing.
  bool isKindOf(const TypeInfo& other) const {
    return other.m_firstIndex <= m_firstIndex && m_firstIndex <= other.m_lastIndex;
  }

  u32 typeId() const { return m_typeId; }
  u32 aliasId() const { return m_aliasId; }
  const char* name() const { return m_name; }
  const TypeInfo* parent() const { return m_parent; }
  int firstIndex() const { return m_firstIndex; }
  int lastIndex() const { return m_lastIndex; }
  // Whether update has linked the record into its family (roots always are).
  bool isResolved() const { return m_list != &m_unresolvedList; }

  // Children in registration order: firstChild() is the oldest.
  const TypeInfo* firstChild() const { return m_children.last; }
  const TypeInfo* nextSibling() const { return m_previous; }

  static List m_rootList;
  static List m_unresolvedList;

 private:
  void pushFront(List& list);
  void remove();
  // Moves every record below this one to the unresolved list, depth first.
  void unlink_();
  void detachChildren(bool orphan);
  int number(int counter);

  TypeInfo* m_next = nullptr;
  TypeInfo* m_previous = nullptr;
  List m_children;
  TypeInfo* m_parent = nullptr;
  int m_firstIndex = -1;
  int m_lastIndex = -2;
  const char* m_name;
  u32 m_typeId;
  u32 m_aliasId = 0;
  List* m_list = nullptr;  // the list the record is on
};

// A type record extended by the class's creator.
template <class Creator>
class TypeInfoAndCreator : public TypeInfo {
 public:
  TypeInfoAndCreator(int id, const char* name, Creator* creator) : TypeInfo(id, name), m_creator(creator) {}
  TypeInfoAndCreator(int id, const char* name, TypeInfo& parent, Creator* creator)
      : TypeInfo(id, name, parent), m_creator(creator) {}

  Creator* m_creator;
};

namespace detail {

// Reads a type id and returns the record to create from, searched in
// `family`'s subtree with aliases followed; null for id 0. An id the family
// does not hold and an alias chain that does not end are corrupt data and
// go to the stream's error handler.
const TypeInfo* findTypeToCreate(const TypeInfo& family, InputStream& stream);

}  // namespace detail

template <u32 Id, class Class, class Creator>
class TypeInfoableRoot {
 public:
  using RootCreator = Creator;
  using Record = TypeInfoAndCreator<Creator>;

  // The class's record, made (and registered) on the first call.
  static Record& staticTypeInfo() {
    static Creator creator;
    static Record record(static_cast<int>(Id), Class::kTypeName, &creator);
    return record;
  }

  // Reads a type id (little-endian) and builds the object of that kind of
  // this class through its creator; id 0 gives null. Failures go to the
  // stream's error handler.
  template <class... Args>
  static Class* tiCreate(InputStream& stream, Args&&... args) {
    const TypeInfo* type = detail::findTypeToCreate(staticTypeInfo(), stream);
    if (!type) return nullptr;
    Creator* creator = static_cast<const Record*>(type)->m_creator;
    return static_cast<Class*>(creator->create(stream, std::forward<Args>(args)...));
  }

  const TypeInfo& getTypeInfo() const { return *m_typeInfo; }
  bool isKindOf(const TypeInfo& type) const { return m_typeInfo->isKindOf(type); }
  template <class T>
  bool isKindOf() const {
    return m_typeInfo->isKindOf(T::staticTypeInfo());
  }

 protected:
  // Every object points at its own class's record; copies and assignments
  // keep it.
  TypeInfoableRoot() : m_typeInfo(&staticTypeInfo()) {}
  TypeInfoableRoot(const TypeInfoableRoot&) : m_typeInfo(&staticTypeInfo()) {}
  TypeInfoableRoot& operator=(const TypeInfoableRoot&) { return *this; }
  ~TypeInfoableRoot() = default;

  const TypeInfo* m_typeInfo;
};

template <u32 Id, class Base, class Class, class Creator>
class TypeInfoableDerived : public Base {
 public:
  using typename Base::RootCreator;
  using Record = TypeInfoAndCreator<RootCreator>;

  static Record& staticTypeInfo() {
    static_assert(std::is_base_of_v<RootCreator, Creator>, "a family's creators derive from the root's creator");
    static Creator creator;
    static Record record(static_cast<int>(Id), Class::kTypeName, Base::staticTypeInfo(), &creator);
    return record;
  }

  // As the root's, searching the kinds of this class only.
  template <class... Args>
  static Class* tiCreate(InputStream& stream, Args&&... args) {
    const TypeInfo* type = detail::findTypeToCreate(staticTypeInfo(), stream);
    if (!type) return nullptr;
    RootCreator* creator = static_cast<const Record*>(type)->m_creator;
    return static_cast<Class*>(creator->create(stream, std::forward<Args>(args)...));
  }

 protected:
  template <class... Args>
  explicit TypeInfoableDerived(Args&&... args) : Base(std::forward<Args>(args)...) {
    this->m_typeInfo = &staticTypeInfo();
  }
  TypeInfoableDerived(const TypeInfoableDerived& other) : Base(other) { this->m_typeInfo = &staticTypeInfo(); }
  TypeInfoableDerived& operator=(const TypeInfoableDerived&) = default;
  ~TypeInfoableDerived() = default;
};

}  // namespace Rv
