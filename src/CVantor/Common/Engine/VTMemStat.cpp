/*
 * Keeps a tree of named byte counters: counting at a node raises its own figures and the totals of
 * its ancestors. Each node owns its children and deletes them with itself.
 */
#include "Engine/VTMemStat.h"

VTMemStat::VTMemStat(const Rv::PureString& name, VTMemStat* parent) : m_parent(parent) { m_name.Set(name); }

VTMemStat::~VTMemStat() {
  for (s32 i = 0; i < m_children.GetCount(); ++i) delete m_children.GetValue(i);
}

VTMemStat* VTMemStat::GetChild(const Rv::PureString& name) { return m_children.FindValue(VTStr::Ref(name), nullptr); }

VTMemStat* VTMemStat::GetOrAddChild(const Rv::PureString& name) {
  VTMemStat* child = GetChild(name);
  if (child) return child;
  child = new VTMemStat(name, this);
  m_children.Add(child->GetName(), child);
  return child;
}

void VTMemStat::Count(s32 bytes) {
  ++m_count;
  m_ownBytes += bytes;
  AddTotal(bytes);
}

void VTMemStat::AddTotal(s32 bytes) {
  // Counting 10 bytes in a grandchild adds 10 to its total, its parent's and the root's.
  for (VTMemStat* node = this; node; node = node->m_parent) node->m_totalBytes += bytes;
}
