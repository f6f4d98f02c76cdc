#pragma once
// Rv::BitmapManager: the per-context half of the texture registry. It holds
// one node per registry index with the use count and the OpenGL texture
// name of that texture on its context; texture upload reads and writes the
// nodes. Every graphics context owns one, through the manager's reference
// count; the registry keeps a list of all managers and resizes them when
// its table grows.
#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;

class BitmapManager : public ReferenceCounted {
 public:
  struct Node {
    s32 m_useCount = 0;   // outstanding uploads of the texture on the context
    u32 m_glTexture = 0;  // its OpenGL name there, 0 when none
  };

  // Registers with the global registry and grows to its table size.
  explicit BitmapManager(GraphicsContext& context);
  // Unregisters itself.
  ~BitmapManager() override;
  BitmapManager(const BitmapManager&) = delete;
  BitmapManager& operator=(const BitmapManager&) = delete;

  // Grows the node array to n zeroed nodes, or cuts it to n (no OpenGL
  // call for the nodes cut).
  void setNBitmaps(s32 n);
  // Forgets every node (the OpenGL objects are gone with the context).
  void allBitmapsDeleted() { m_nodes.removeAll(); }
  s32 nBitmaps() const { return m_nodes.count(); }

  // The node of a registry index. An index at or beyond the node count (a
  // texture registered without resizing the managers) first grows the
  // array to the registry's size. The index must not be negative.
  Node& node(s32 index);

  GraphicsContext& context() const { return *m_context; }

  // The registry's list links.
  BitmapManager* m_previous = nullptr;
  BitmapManager* m_next = nullptr;

 private:
  GraphicsContext* m_context;
  DynamicArray<Node> m_nodes;
};

}  // namespace Rv
