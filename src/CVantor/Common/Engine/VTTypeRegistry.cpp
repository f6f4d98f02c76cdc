/*
 * Collects class registration functions, lays them out in a table, runs them and numbers the
 * classes. Add and AddOrder only append arrivals and clear m_arranged; Arrange rebuilds the table
 * when it is next needed. InitializeTypes calls the table entries, then sorts the registry by name
 * and stores each position as the class's index, so the call order does not decide the indices.
 */
#include "Engine/VTTypeRegistry.h"

#include "Engine/VTPoolThreadCheck.h"
#include "Engine/VTTarget.h"


void VTTypeMap::Shutdown() {
  VTPoolThreadCheck::Check();
  // The descriptors are reset while the map still holds them; after Release this loop could not
  // reach them.
  for (s32 i = 0; i < GetCount(); ++i) GetValue(i)->Deinit();
  Release();
  Changed();
}

VTTypeInitializer& VTTypeInitializer::Get() {
  // Built on the first call, so static initializers in other source files can register in whatever
  // order they run.
  static VTTypeInitializer instance;
  return instance;
}

bool VTRegistrationKey::Matches(const char* listed) const {
  if (!name || !listed) return false;
  const char* l = listed;
  bool replaced = false;
  // When the listed name is too short, its terminating zero differs from the expected character
  // and the comparison stops there, so l never runs past the end.
  for (const char* p = name; *p; ++p) {
    if (*p == '@' && word && !replaced) {
      for (const char* w = word; *w; ++w) {
        if (*l++ != *w) return false;
      }
      replaced = true;
    } else if (*l++ != *p) {
      return false;
    }
  }
  if (word && !replaced) {
    for (const char* w = word; *w; ++w) {
      if (*l++ != *w) return false;
    }
  }
  // Rejects a listed name that merely begins with the key.
  return *l == 0;
}

bool VTTypeInitializer::Add(Registration registration, VTRegistrationKey key) {
  Arrival arrival;
  arrival.registration = registration;
  arrival.key = key;
  m_arrivals.add(arrival);
  m_arranged = false;
  return true;
}

bool VTTypeInitializer::AddOrder(const char* const* names, s32 count) {
  Arrival marker;
  marker.order = m_orders.count();
  m_arrivals.add(marker);
  m_orders.add(Order{names, count});
  m_arranged = false;
  return true;
}

s32 VTTypeInitializer::GetCount() const {
  Arrange();
  return m_table.count();
}

VTTypeInitializer::Registration VTTypeInitializer::GetRegistration(s32 i) const {
  Arrange();
  return m_table[i];
}

void VTTypeInitializer::Arrange() const {
  if (m_arranged) return;
  m_arranged = true;
  m_table.removeAll();
  m_table.reserve(m_arrivals.count());
  // Where each registration is listed: the first order naming it and its
  // row there (-1: in no order; it stays at its own place).
  Rv::DynamicArray<s32> order;
  Rv::DynamicArray<s32> row;
  order.resize(m_arrivals.count());
  row.resize(m_arrivals.count());
  for (s32 i = 0; i < m_arrivals.count(); ++i) {
    order[i] = -1;
    row[i] = -1;
    if (m_arrivals[i].order >= 0) continue;
    for (s32 o = 0; o < m_orders.count() && order[i] < 0; ++o) {
      for (s32 k = 0; k < m_orders[o].count; ++k) {
        if (m_arrivals[i].key.Matches(m_orders[o].names[k])) {
          order[i] = o;
          row[i] = k;
          break;
        }
      }
    }
  }
  for (s32 i = 0; i < m_arrivals.count(); ++i) {
    const Arrival& a = m_arrivals[i];
    if (a.order < 0) {
      if (order[i] < 0) m_table.add(a.registration);
      continue;
    }
    // With the arrivals A, an order naming B then A, B, and C, the table becomes B, A, C: A and B
    // are skipped at their own places and both added at the order's place.
    for (s32 k = 0; k < m_orders[a.order].count; ++k) {
      for (s32 j = 0; j < m_arrivals.count(); ++j) {
        if (order[j] == a.order && row[j] == k) m_table.add(m_arrivals[j].registration);
      }
    }
  }
}

void VTTypeInitializer::InitializeTypes() {
  VTPoolThreadCheck::Check();
  // A registration may add further ones; they are called in a further
  // round (calling a registration again does nothing).
  do {
    Arrange();
    // A registration that adds another clears m_arranged, which ends this round; the next one
    // rebuilds the table and starts from its first entry.
    for (s32 i = 0; i < m_table.count() && m_arranged; ++i) m_table[i]();
  } while (!m_arranged);
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  bool renumbered = false;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    // When every index is already in place the generation is left alone, so a repeated call does
    // not invalidate what was derived from it.
    if (registry.GetValue(i)->index != i) renumbered = true;
    registry.GetValue(i)->index = i;
  }
  if (renumbered) registry.Changed();
}

void VTTypeInitializer::SetOldIndices(u32 version) {
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  s32 next = 0;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    VTTargetDesc* desc = registry.GetValue(i);
    // For version 5, classes with versionFrom 1, 7 and 3 get the old indices 0, -1 and 1.
    desc->oldIndex = desc->versionFrom > version ? -1 : next++;
  }
}
