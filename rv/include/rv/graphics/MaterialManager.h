#pragma once
// Rv::MaterialManager: the per-context half of the material registry. It
// holds one node per registry slot, in slot order: how many uploads of the
// slot's material the context has, and the material kind's own objects on
// that context (which the kind owns). Every graphics context owns one; it
// registers itself with Rv::materialRepository, which grows it (nodes are
// never taken away).
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;

class MaterialManager {
 public:
  struct Node {
    s32 uploadCount = 0;
    void* contextData = nullptr;  // the material kind's objects on the context
  };

  // Registers with the global registry and grows to its slot count.
  explicit MaterialManager(GraphicsContext& context);
  // Unregisters itself.
  ~MaterialManager();
  MaterialManager(const MaterialManager&) = delete;
  MaterialManager& operator=(const MaterialManager&) = delete;

  // Appends zeroed nodes until there are n; never shrinks.
  void setNMaterials(s32 n);
  s32 nMaterials() const { return nodes.count(); }
  // The node of a registry slot. A slot at or beyond the node count (a
  // material registered without growing the managers) first grows the
  // array to the registry's size. The slot must not be negative.
  Node& node(s32 slot);

  GraphicsContext& context() const { return *m_context; }

  // The registry's list links.
  MaterialManager* m_previous = nullptr;
  MaterialManager* m_next = nullptr;
  DynamicArray<Node> nodes;

 private:
  GraphicsContext* m_context;
};

}  // namespace Rv
