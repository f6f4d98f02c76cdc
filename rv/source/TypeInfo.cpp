#include "rv/TypeInfo.h"

namespace Rv {

constinit TypeInfo::List TypeInfo::m_rootList;
constinit TypeInfo::List TypeInfo::m_unresolvedList;

TypeInfo::TypeInfo(int id, const char* name) : m_name(name), m_typeId(static_cast<u32>(id)) {
  pushFront(m_rootList);
}

TypeInfo::TypeInfo(int id, const char* name, TypeInfo& parent)
    : m_parent(&parent), m_name(name), m_typeId(static_cast<u32>(id)) {
  pushFront(m_unresolvedList);
}

TypeInfo::~TypeInfo() {
  // The records below stay unresolved; the direct children lose their
  // parent, so no later update links them under this one.
  detachChildren(true);
  remove();
}

void TypeInfo::pushFront(List& list) {
  m_previous = nullptr;
  m_next = list.first;
  if (list.first) {
    list.first->m_previous = this;
  } else {
    list.last = this;
  }
  list.first = this;
  m_list = &list;
}

void TypeInfo::remove() {
  if (!m_list) return;
  if (m_previous) {
    m_previous->m_next = m_next;
  } else {
    m_list->first = m_next;
  }
  if (m_next) {
    m_next->m_previous = m_previous;
  } else {
    m_list->last = m_previous;
  }
  m_next = m_previous = nullptr;
  m_list = nullptr;
}

void TypeInfo::unlink_() { detachChildren(false); }

void TypeInfo::detachChildren(bool orphan) {
  // Children in registration order, each followed by its own subtree, so
  // that a later update rebuilds the same sibling order.
  while (TypeInfo* child = m_children.last) {
    child->remove();
    child->m_firstIndex = -1;
    child->m_lastIndex = -2;
    child->pushFront(m_unresolvedList);
    child->unlink_();
    if (orphan) child->m_parent = nullptr;
  }
}

void TypeInfo::update() {
  // Oldest first; records whose parent is gone stay unresolved.
  for (TypeInfo* record = m_unresolvedList.last; record;) {
    TypeInfo* newer = record->m_previous;
    if (record->m_parent) {
      record->remove();
      record->pushFront(record->m_parent->m_children);
    }
    record = newer;
  }
  int counter = 0;
  for (TypeInfo* root = m_rootList.last; root; root = root->m_previous) counter = root->number(counter);
}

int TypeInfo::number(int counter) {
  m_firstIndex = counter++;
  for (TypeInfo* child = m_children.last; child; child = child->m_previous) counter = child->number(counter);
  m_lastIndex = counter - 1;
  return counter;
}

void TypeInfo::unlink() {
  for (TypeInfo* root = m_rootList.last; root; root = root->m_previous) root->unlink_();
}

const TypeInfo* TypeInfo::find(u32 id) const {
  if (m_typeId == id) return this;
  for (const TypeInfo* child = m_children.last; child; child = child->m_previous) {
    if (const TypeInfo* found = child->find(id)) return found;
  }
  return nullptr;
}

namespace detail {

const TypeInfo* findTypeToCreate(const TypeInfo& family, InputStream& stream) {
  const u32 id = stream.fread_le_u32();
  if (id == 0) return nullptr;
  const TypeInfo* type = family.find(id);
  // Aliases lead to other records of the family; a chain longer than the
  // family could hold is a loop.
  for (int steps = 0; type && type->aliasId() != 0; ++steps) {
    if (steps == 64) {
      type = nullptr;
      break;
    }
    type = family.find(type->aliasId());
  }
  if (!type) {
    stream.setLastError(SysError(SysError::CorruptData, 0));
    stream.failRead("unknown type id");
  }
  return type;
}

}  // namespace detail

}  // namespace Rv
