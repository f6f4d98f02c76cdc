#pragma once
// VTMemStat: a node of the save-size statistics tree (VTTarget::GetMemStats):
// one node per class below the root, one per property below its class. Each
// node counts what was met (count), the bytes it wrote itself (ownBytes) and
// the bytes of its whole subtree (totalBytes). A node owns its children.
#include "Engine/VTMap.h"
#include "Engine/VTStr.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class VTMemStat {
 public:
  explicit VTMemStat(const Rv::PureString& name = Rv::PureString(""), VTMemStat* parent = nullptr);
  ~VTMemStat();
  VTMemStat(const VTMemStat&) = delete;
  VTMemStat& operator=(const VTMemStat&) = delete;

  // The child of that name, or null.
  VTMemStat* GetChild(const Rv::PureString& name);
  // The child of that name, made when there is none yet.
  VTMemStat* GetOrAddChild(const Rv::PureString& name);

  // count + 1 and the bytes in ownBytes of this node; the bytes also in
  // totalBytes of this node and of every ancestor.
  void Count(s32 bytes);
  void AddTotal(s32 bytes);

  const VTStr& GetName() const { return m_name; }
  s32 GetCount() const { return m_count; }
  s32 GetOwnBytes() const { return m_ownBytes; }
  s32 GetTotalBytes() const { return m_totalBytes; }
  VTMemStat* GetParent() const { return m_parent; }
  s32 GetChildCount() const { return m_children.GetCount(); }

 private:
  VTStr m_name;
  s32 m_count = 0;
  s32 m_ownBytes = 0;
  s32 m_totalBytes = 0;
  VTMemStat* m_parent;
  VTMap<VTStr, VTMemStat*> m_children;
};
