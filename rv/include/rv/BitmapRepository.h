#pragma once
// Rv::BitmapRepository: the process-wide table of textures. Everything that
// draws refers to a texture by its index here; each graphics context keeps
// per index, in its Rv::BitmapManager, whether and under which OpenGL name
// the texture exists on it.
//
// So far the table takes texture objects made in code (add and remove) and
// keeps the managers in step with its size; registering texture files by
// name and loading them is still to come.
//
// The table is guarded by a recursive mutex; the manager list and the
// managers' nodes belong to the main thread.
#include "rv/DynamicArray.h"
#include "rv/Mutex.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Texture.h"
#include "rv/Types.h"

namespace Rv {

class BitmapManager;

class BitmapRepository {
 public:
  struct TextureNode {
    String name;                    // may be empty
    SharedPointer<Texture> texture;  // may be empty
  };

  BitmapRepository() = default;
  ~BitmapRepository() = default;
  BitmapRepository(const BitmapRepository&) = delete;
  BitmapRepository& operator=(const BitmapRepository&) = delete;

  // Enters a texture object in the first free entry (or a new one, resizing
  // every manager when asked), takes a reference on it and sets its
  // m_index. Returns the index.
  s32 add(Texture& texture, bool resizeManagers);
  // Takes the texture out of its entry (which becomes free), sets its
  // m_index to -1 and releases the entry's reference. A texture that is not
  // in the table is left alone.
  void remove(Texture& texture);

  // The entry's texture; null while it holds none or for an index outside
  // the table.
  Texture* texture(s32 index) const;
  bool hasTexture(s32 index) const { return texture(index) != nullptr; }
  // The table size.
  s32 nTextures() const;

  // Appends the manager to the list and sizes it to the table.
  void registerBitmapManager(BitmapManager& manager);
  void unregisterBitmapManager(BitmapManager& manager);
  // Sizes every manager to the table, in list order.
  void updateBitmapManagers();

 private:
  s32 freeOrNewEntry(bool resizeManagers);

  mutable Mutex m_mutex;
  DynamicArray<TextureNode> m_textures;
  BitmapManager* m_managersHead = nullptr;
  BitmapManager* m_managersTail = nullptr;
};

extern BitmapRepository bitmapRepository;

}  // namespace Rv
