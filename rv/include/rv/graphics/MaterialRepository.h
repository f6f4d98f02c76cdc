#pragma once
// Rv::MaterialRepository: the process-wide registry of live materials. It
// numbers every registered material (its repositoryIndex, which is also the
// index of its node in every graphics context's Rv::MaterialManager) and
// groups effect materials that differ only in parameter values into shared
// prototypes, through 512 hash chains over its nodes.
//
// Slots are never removed: cleanup empties the slots of materials that only
// the repository still holds, and later registrations reuse them, so the
// indices of the survivors stay valid and the managers only grow.
//
// No lock: the loader thread only registers (add with updateManagers
// false, which never touches the managers); the main thread grows the
// managers (updateMaterialManagers) before it uploads, and cleans up
// between flow changes.
#include "rv/DynamicArray.h"
#include "rv/graphics/Material.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/Unreachable.h"

namespace Rv {

class MaterialManager;

class MaterialRepository {
 public:
  static constexpr s32 kBuckets = 512;

  struct Node {
    SharedPointer<Material> material;
    s32 nextInBucket = -1;  // the next node of its prototype chain, -1: end
  };

  // Empty chains; records shutdown in the exit list (priority 1100).
  MaterialRepository();
  ~MaterialRepository();
  MaterialRepository(const MaterialRepository&) = delete;
  MaterialRepository& operator=(const MaterialRepository&) = delete;

  // Registers a material (the repository takes a reference) unless it is
  // registered already: into the last empty slot, or a new one (growing
  // every manager when asked).
  void add(Material& material, bool updateManagers);
  // Grows every manager to the slot count.
  void updateMaterialManagers();
  // Appends the manager to the list and grows it to the slot count.
  void registerMaterialManager(MaterialManager& manager);
  void unregisterMaterialManager(MaterialManager& manager);

  // Assigns a registered effect material's prototypeIndex: the number of
  // the first material of its hash chain (bucket: prototype hash & 0x1FF)
  // with the same prototype hash that it is prototype-equal to, else a new
  // number, and then it joins the end of the chain. A material already in
  // its chain keeps its number.
  //
  // EffectMaterialT provides `u32 prototypeHash` and `bool
  // prototypeEquals(const EffectMaterialT&) const`; every material in the
  // chains was entered through this operation with the same
  // EffectMaterialT (the effect materials' base kind).
  template <class EffectMaterialT>
  void setPrototypeIndexOn(EffectMaterialT& material);

  // Releases every material that only the repository still holds and takes
  // the emptied slots out of the chains.
  void cleanup();
  // resolveBitmapReferences of every registered material, in slot order.
  void resolveBitmapReferences();
  // Releases every material and frees the slots; the chains are emptied.
  void shutdown();

  s32 nNodes() const { return nodes.count(); }
  Material* material(s32 index) const { return nodes[index].material.get(); }

  DynamicArray<Node> nodes;
  MaterialManager* m_firstManager = nullptr;
  MaterialManager* m_lastManager = nullptr;
  s32 prototypeCount = 0;
  s32 buckets[kBuckets];

 private:
  s32 newPrototype(s32 slot) {
    nodes[slot].nextInBucket = -1;
    return prototypeCount++;
  }
};

extern MaterialRepository materialRepository;

template <class EffectMaterialT>
void MaterialRepository::setPrototypeIndexOn(EffectMaterialT& material) {
  const s32 slot = material.repositoryIndex;
  if (slot < 0 || slot >= nodes.count() || nodes[slot].material.get() != &material) {
    unreachable("MaterialRepository::setPrototypeIndexOn: the material is not registered");
  }
  const u32 hash = material.prototypeHash;
  s32& head = buckets[hash & (kBuckets - 1)];
  if (head < 0) {
    material.prototypeIndex = newPrototype(slot);
    head = slot;
    return;
  }
  s32 last = head;
  for (s32 i = head; i >= 0; i = nodes[i].nextInBucket) {
    last = i;
    if (i == slot) {
      if (material.prototypeIndex < 0) material.prototypeIndex = prototypeCount++;
      return;
    }
    const auto& other = static_cast<const EffectMaterialT&>(*nodes[i].material);
    if (other.prototypeHash == hash && material.prototypeEquals(other)) {
      material.prototypeIndex = other.prototypeIndex;
      return;
    }
  }
  material.prototypeIndex = newPrototype(slot);
  nodes[last].nextInBucket = slot;
}

}  // namespace Rv
