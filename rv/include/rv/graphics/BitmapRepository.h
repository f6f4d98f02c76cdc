#pragma once
// Rv::BitmapRepository: the process-wide table of textures. Everything that
// draws refers to a texture by its index here; each graphics context keeps
// per index, in its Rv::BitmapManager, whether and under which OpenGL name
// the texture exists on it.
//
// Materials and shaders register the texture file names they use while a
// model is read (addTexture) and keep the index; loadTextures_ later loads
// every pending name in one pass on the loader thread. Textures made in
// code (render targets, display and font textures) are entered as objects
// (add). Entry 0 is the shared placeholder "MissingTexture", a 16 x 16
// magenta and black checkerboard that every name that cannot be loaded
// gets; it is never matched by name, loaded, counted or cleaned up.
//
// An entry is free (no name, no texture), pending (a name, no texture) or
// loaded (a texture). Entries never move: an index stays valid for its
// texture until remove or cleanup frees the entry, which a later
// registration may then reuse. An entry matches a name when its texture's
// m_name or its own name has the same bytes (free entries match nothing,
// and an entry holding the placeholder matches by its own name only).
//
// Texture names come from data: a name that is absolute or has a ".."
// component is not opened and gets the placeholder.
//
// Threads: the table is guarded by a recursive mutex, which is never held
// while a file loads. The manager list and the managers' nodes belong to
// the main thread: registrations on the loader thread pass resizeManagers
// false, and the main thread calls updateBitmapManagers before it uploads.
// cleanup and shutdown run on the main thread while no load pass runs.
#include "rv/DynamicArray.h"
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

namespace Rv {

class BitmapManager;
class LoadEvents;
class PlaneTexture;
class VMemoryAllocator_Raw;

class BitmapRepository {
 public:
  struct TextureNode {
    String name;                     // may be empty
    SharedPointer<Texture> texture;  // may be empty
  };

  // Makes entry 0 (initialize) and records initialize and shutdown in the
  // start list (priority 200) and the exit list (priority 1000).
  BitmapRepository();
  ~BitmapRepository();
  BitmapRepository(const BitmapRepository&) = delete;
  BitmapRepository& operator=(const BitmapRepository&) = delete;

  // Makes entry 0 with the placeholder when the table has none (after
  // construction or a shutdown); does nothing otherwise.
  void initialize();
  // Tells every manager that its textures are gone, releases every texture
  // and name of the table (entry 0 included) and the search paths.
  void shutdown();

  // Registers a texture file name and returns its index: the first entry
  // that matches the name, else the first free entry, else a new one
  // (resizing every manager when asked). The texture is not loaded.
  s32 addTexture(const PureString& name, bool resizeManagers);
  // A name given as a full path with a fallback short name: the full name
  // when it is registered, when there are no search paths or when it
  // exists; else the short name under the first search path that is
  // registered or holds the file; else the short name itself.
  s32 addTexture(const PureString& fullName, const PureString& shortName, bool resizeManagers);
  // A name that is to be found under a search path: the first search path
  // whose joined name is registered or exists. When none holds it the name
  // is registered as given, which loads as the placeholder.
  s32 addTexture_searchPath(const PureString& name, bool resizeManagers);

  // Enters a texture object in the first free entry (or a new one, resizing
  // every manager when asked), takes a reference on it and sets its
  // m_index. Returns the index.
  s32 add(Texture& texture, bool resizeManagers);
  // Takes the texture out of its entry (which becomes free), sets its
  // m_index to -1 and releases the entry's reference. A texture that is not
  // in the table is left alone.
  void remove(Texture& texture);

  // The first ordinary entry that matches the name, or -1.
  s32 findTexture(const PureString& name) const;

  // The entry's texture; null while it is pending or free, and for an
  // index outside the table.
  Texture* texture(s32 index) const;
  bool hasTexture(s32 index) const { return texture(index) != nullptr; }
  // The table size, entry 0 included.
  s32 nTextures() const;
  // Bytes of pixel storage that the ordinary entries hold in main memory
  // (the placeholder, which keeps its pixels, is not counted); at most
  // 2^31 - 1.
  s32 sizeInMainMemory() const;

  // Loads every pending entry, sorted by directory, extension and name.
  // Before each the events (when given) are asked for their stop flag:
  // once it is set, the remaining entries get an empty texture without
  // event calls. Otherwise onTextureLoadBegin (which may block), the load
  // outside the lock, the store, onTextureLoadFinished. A name that cannot
  // be loaded gets the placeholder; the result is false only for such a
  // name and substituteMissing. Afterwards the materials resolve their
  // texture references.
  bool loadTextures_(LoadEvents* events, bool substituteMissing);
  // Frees every ordinary entry whose texture only the table still holds
  // (name included). Pending entries are kept.
  void cleanup();

  // Appends the manager to the list and sizes it to the table.
  void registerBitmapManager(BitmapManager& manager);
  void unregisterBitmapManager(BitmapManager& manager);
  // Sizes every manager to the table, in list order.
  void updateBitmapManagers();

  // Prefixes tried in front of short names (addTexture with two names,
  // addTexture_searchPath); a path equal to one listed is not added again.
  void addSearchPath(const PureString& path);
  void removeAllSearchPaths();
  s32 nSearchPaths() const;

  // The placeholder of entry 0 (null only after shutdown).
  PlaneTexture* missingTexture() const { return m_missingTexture; }
  // The texture of effect parameters named "rvSpecularTableSampler" that
  // name no file; nothing sets it.
  Texture* specularTableTexture() const { return m_specularTableTexture; }

 private:
  // Under the lock.
  bool matches(const TextureNode& node, const PureString& name) const;
  s32 find_(const PureString& name) const;
  s32 freeOrNewEntry(bool resizeManagers);
  s32 registerName(const PureString& name, bool resizeManagers);
  void store(s32 index, Texture* texture);
  // The first search path under which the short name is registered or
  // exists, as its index (-1 for none); fullName receives the joined name.
  s32 searchPathIndex(const PureString& shortName, String& fullName);

  PlaneTexture* m_missingTexture = nullptr;
  Texture* m_specularTableTexture = nullptr;
  s32 m_firstIndex = 0;
  mutable Mutex m_mutex;
  VMemoryAllocator_Raw* m_objectAllocator = nullptr;
  VMemoryAllocator_Raw* m_pixelAllocator = nullptr;
  DynamicArray<TextureNode> m_textures;
  BitmapManager* m_managersHead = nullptr;
  BitmapManager* m_managersTail = nullptr;
  DynamicArray<String> m_searchPaths;
};

extern BitmapRepository bitmapRepository;

// The placeholder's pixel at (x, y): magenta (255, 0, 255, 255) on cells of
// 4 x 4 pixels whose column and row numbers have an even sum, black (0, 0,
// 0, 255) on the others.
inline constexpr s32 kMissingTextureSize = 16;
inline constexpr s32 kMissingTextureCell = 4;

}  // namespace Rv
