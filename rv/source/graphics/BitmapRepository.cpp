/*
 * Keeps textures in a table whose indices stay fixed while materials and bitmap managers use them.
 * A name is first given an entry without a texture; loadTextures_ later loads each such entry, or
 * puts the shared placeholder there, and then lets the materials resolve their references.
 * Finished textures can also be added directly. Entry 0 belongs to the placeholder. The managers,
 * linked in a list, hold one node per table entry. Functions that hold the mutex call others that
 * lock it again, so it must be recursive.
 */
#include "rv/graphics/BitmapRepository.h"

#include "rv/AtExit.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/FileSystem.h"
#include "rv/FilenameCompare.h"
#include "rv/LoadRepository.h"
#include "rv/Loadable.h"
#include "rv/Log.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"
#include "rv/Unreachable.h"

#include <cstring>

namespace Rv {

namespace {

// The placeholder keeps its pixels for its whole life: it stands in for
// every texture that failed on every context, so an upload that frees the
// main-memory copy of the others leaves it alone.
class MissingTexture final : public PlaneTexture {
 public:
  // Paints a checkerboard: cell (0, 0) has an even sum and is magenta, cell (1, 0) an odd one and
  // is black. Without pixel memory the object still exists and can fill entries.
  MissingTexture() {
    m_name = "MissingTexture";
    m_index = 0;
    if (!createPixels(kMissingTextureSize, kMissingTextureSize, PixelFormat::R8G8B8A8, 1)) return;
    for (s32 y = 0; y < kMissingTextureSize; ++y) {
      for (s32 x = 0; x < kMissingTextureSize; ++x) {
        const bool magenta = ((x / kMissingTextureCell + y / kMissingTextureCell) & 1) == 0;
        u8* pixel = m_pixels + 4 * (y * kMissingTextureSize + x);
        pixel[0] = magenta ? 255 : 0;
        pixel[1] = 0;
        pixel[2] = magenta ? 255 : 0;
        pixel[3] = 255;
      }
    }
  }
  void freeFromMainMemory() override {}
};

bool sameBytes(const PureString& a, const PureString& b) {
  if (a.length() != b.length()) return false;
  // The length test keeps memcmp away from the data pointer of an empty string.
  return a.length() == 0 || std::memcmp(a.data(), b.data(), std::size_t(a.length())) == 0;
}

void initializeRepository(void* repository) { static_cast<BitmapRepository*>(repository)->initialize(); }
void shutdownRepository(void* repository) { static_cast<BitmapRepository*>(repository)->shutdown(); }

}  // namespace

BitmapRepository bitmapRepository;

// Initialises at once, so the repository works before the start hook runs. The hook's own call
// then returns early, unless a shutdown has emptied the table in between.
BitmapRepository::BitmapRepository() {
  addAtStart(&initializeRepository, this, 200);
  addAtExit(&shutdownRepository, this, 1000);
  initialize();
}

BitmapRepository::~BitmapRepository() = default;

void BitmapRepository::initialize() {
  MutexLock lock(m_mutex);
  // m_firstIndex doubles as the initialised flag: 0 before the first call and after shutdown, 1
  // otherwise.
  if (m_firstIndex > 0) return;
  m_missingTexture = new MissingTexture;
  if (m_textures.isEmpty()) m_textures.add();
  m_textures[0].name = String();
  m_textures[0].texture = m_missingTexture;
  m_firstIndex = 1;
}

void BitmapRepository::shutdown() {
  MutexLock lock(m_mutex);
  // The managers are told first, while the textures still exist.
  for (BitmapManager* m = m_managersHead; m; m = m->m_next) m->allBitmapsDeleted();
  for (s32 i = 0; i < m_textures.count(); ++i) {
    Texture* texture = m_textures[i].texture.get();
    // Textures can outlive the table through other references, so they must not keep a stale
    // index. The placeholder sits in several entries but carries index 0, hence the comparison
    // with i.
    if (texture && texture->m_index == i) texture->m_index = -1;
  }
  m_textures = DynamicArray<TextureNode>();
  m_missingTexture = nullptr;
  m_firstIndex = 0;
  m_searchPaths = DynamicArray<String>();
}

bool BitmapRepository::matches(const TextureNode& node, const PureString& name) const {
  // An entry that got the placeholder answers to its own name only.
  if (node.texture && node.texture != m_missingTexture && sameBytes(node.texture->m_name, name)) return true;
  // An entry with neither name nor texture is free. Without the first test, a search for an empty
  // name would return such an entry.
  return (node.texture || !node.name.isEmpty()) && sameBytes(node.name, name);
}

// Needs the mutex held. Starts behind entry 0, so the placeholder's entry is not found by name.
s32 BitmapRepository::find_(const PureString& name) const {
  for (s32 i = m_firstIndex; i < m_textures.count(); ++i) {
    if (matches(m_textures[i], name)) return i;
  }
  return -1;
}

// Reuses the first free entry before the table grows; entries are not moved, as their indices are
// in use elsewhere. With resizeManagers false the managers stay short until BitmapManager::node
// grows them on demand.
s32 BitmapRepository::freeOrNewEntry(bool resizeManagers) {
  for (s32 i = 0; i < m_textures.count(); ++i) {
    if (m_textures[i].name.isEmpty() && !m_textures[i].texture) return i;
  }
  m_textures.add();
  if (resizeManagers) updateBitmapManagers();
  return m_textures.count() - 1;
}

s32 BitmapRepository::registerName(const PureString& name, bool resizeManagers) {
  const s32 index = freeOrNewEntry(resizeManagers);
  TextureNode& node = m_textures[index];
  node.name = String(name);
  // A name without a texture is what loadTextures_ takes as still to be loaded.
  node.texture.reset();
  return index;
}

s32 BitmapRepository::addTexture(const PureString& name, bool resizeManagers) {
  MutexLock lock(m_mutex);
  initialize();
  const s32 found = find_(name);
  return found >= 0 ? found : registerName(name, resizeManagers);
}

// Returns -2 if the name is already registered under some search path, else the index of the first
// path where the file exists, else -1. For the first two, fullName holds the joined name. No
// separator is inserted: "tex/" and "a.tga" give "tex/a.tga", so a path must end with its own.
s32 BitmapRepository::searchPathIndex(const PureString& shortName, String& fullName) {
  for (const String& path : m_searchPaths) {
    fullName.format("%n%n", path, shortName);
    // This pass covers all paths before the disk is asked, so a registered texture wins even over
    // a file under an earlier path.
    if (find_(fullName) >= 0) return -2;
  }
  for (s32 i = 0; i < m_searchPaths.count(); ++i) {
    fullName.format("%n%n", m_searchPaths[i], shortName);
    if (fileSystem->eexists(fullName) == 0) return i;
  }
  return -1;
}

// Tries in turn the registered full name, the file at the full name, the search paths with the
// short name, and at last the short name alone. Each outcome yields an entry, even if no file was
// found; the failure then shows in loadTextures_.
s32 BitmapRepository::addTexture(const PureString& fullName, const PureString& shortName, bool resizeManagers) {
  MutexLock lock(m_mutex);
  initialize();
  const s32 found = find_(fullName);
  if (found >= 0) return found;
  // Names that may not be opened are not looked for either.
  if (m_searchPaths.isEmpty() || !LoadRepository::isSafeName(fullName) || !LoadRepository::isSafeName(shortName) ||
      fileSystem->eexists(fullName) == 0) {
    return registerName(fullName, resizeManagers);
  }
  String joined;
  const s32 path = searchPathIndex(shortName, joined);
  // The mutex is still held, so the entry seen by searchPathIndex is still there.
  if (path == -2) return find_(joined);
  if (path >= 0) return registerName(joined, resizeManagers);
  return addTexture(shortName, resizeManagers);
}

s32 BitmapRepository::addTexture_searchPath(const PureString& name, bool resizeManagers) {
  MutexLock lock(m_mutex);
  initialize();
  if (LoadRepository::isSafeName(name)) {
    String joined;
    const s32 path = searchPathIndex(name, joined);
    if (path == -2) return find_(joined);
    if (path >= 0) return registerName(joined, resizeManagers);
  }
  if (log_bitmap.isEnabled(logWarning)) log_bitmap.write(logWarning, "texture %n is under no search path", name);
  return addTexture(name, resizeManagers);
}

// The entry's own name stays empty: the texture is found by its m_name, and loadTextures_ passes
// over it. The table takes a reference.
s32 BitmapRepository::add(Texture& texture, bool resizeManagers) {
  MutexLock lock(m_mutex);
  initialize();
  const s32 index = freeOrNewEntry(resizeManagers);
  texture.m_index = index;
  m_textures[index].texture = &texture;
  return index;
}

void BitmapRepository::remove(Texture& texture) {
  MutexLock lock(m_mutex);
  const s32 index = texture.m_index;
  // Acts only if the table agrees that this texture sits at its index. A placeholder or a texture
  // already removed does not disturb another's entry.
  if (index < 0 || index >= m_textures.count() || m_textures[index].texture.get() != &texture) return;
  // Cleared before the reset below, which may drop the last reference.
  texture.m_index = -1;
  TextureNode& node = m_textures[index];
  node.name = String();
  node.texture.reset();
}

s32 BitmapRepository::findTexture(const PureString& name) const {
  MutexLock lock(m_mutex);
  return find_(name);
}

Texture* BitmapRepository::texture(s32 index) const {
  MutexLock lock(m_mutex);
  return index >= 0 && index < m_textures.count() ? m_textures[index].texture.get() : nullptr;
}

s32 BitmapRepository::nTextures() const {
  MutexLock lock(m_mutex);
  return m_textures.count();
}

s32 BitmapRepository::sizeInMainMemory() const {
  MutexLock lock(m_mutex);
  s64 total = 0;
  for (s32 i = m_firstIndex; i < m_textures.count(); ++i) {
    const Texture* t = m_textures[i].texture.get();
    // The placeholder is one object in many entries and would be counted once for each.
    if (t && t != m_missingTexture) total += t->sizeInMainMemory();
  }
  // Summed in 64 bits and capped, as the total may exceed what an s32 holds.
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : s32(total);
}

void BitmapRepository::store(s32 index, Texture* texture) {
  MutexLock lock(m_mutex);
  m_textures[index].texture = texture;
}

// Collects the pending entries under the mutex, then loads without holding it, so other threads
// can use the table meanwhile. Returns false only if substituteMissing is set and a texture
// failed; a stop by the events does not count as failure.
bool BitmapRepository::loadTextures_(LoadEvents* events, bool substituteMissing) {
  DynamicArray<s32> pending;
  {
    MutexLock lock(m_mutex);
    initialize();
    for (s32 i = m_firstIndex; i < m_textures.count(); ++i) {
      if (!m_textures[i].name.isEmpty() && !m_textures[i].texture) pending.add(i);
    }
    // Sorted inside the lock, because the comparison reads names from the table.
    pending.quickSort(0, pending.count() - 1, [this](s32 a, s32 b) {
      return directoryExtensionFilenameCompare(m_textures[a].name, m_textures[b].name);
    });
  }

  bool result = true;
  bool stopped = false;
  for (s32 index : pending) {
    if (events && events->isStopped()) stopped = true;
    if (stopped) {
      // After a stop the remaining entries get empty textures, so none is left null and a later
      // call does not load them. No events are sent for these.
      PlaneTexture* empty = new PlaneTexture;
      empty->m_index = index;
      store(index, empty);
      continue;
    }
    if (events) events->onTextureLoadBegin(index);
    String name;
    {
      MutexLock lock(m_mutex);
      // Copied under the lock, since an entry added by another thread may move the table during
      // the load.
      name = m_textures[index].name;
    }
    Texture* loaded = nullptr;
    if (LoadRepository::isSafeName(name)) {
      loaded = BitmapLoader::sloadTexture(name, m_objectAllocator, m_pixelAllocator);
    } else if (log_bitmap.isEnabled(logWarning)) {
      log_bitmap.write(logWarning, "texture name %n is absolute or leaves its folder", name);
    }
    if (loaded) {
      loaded->m_index = index;
    } else {
      // The placeholder's m_index is left at 0, as it is shared. The entry keeps its name and is
      // no longer pending, so a failed file is not tried again.
      loaded = m_missingTexture;
      if (substituteMissing) result = false;
    }
    store(index, loaded);
    if (events) events->onTextureLoadFinished(index);
  }
  materialRepository.resolveBitmapReferences();
  return result;
}

void BitmapRepository::cleanup() {
  MutexLock lock(m_mutex);
  for (s32 i = m_firstIndex; i < m_textures.count(); ++i) {
    TextureNode& node = m_textures[i];
    Texture* texture = node.texture.get();
    // A count of 1 means that only the table holds the texture. The placeholder is also held by
    // entry 0, so it counts at least 2 in any other entry and stays.
    if (!texture || texture->referenceCount() != 1) continue;
    node.name = String();
    // The table's reference is the last: the texture goes back to where it
    // came from rather than through a plain delete.
    texture->addReference();
    // With the extra reference the count falls from 2 to 1 here, so the reset does not delete the
    // texture.
    node.texture.reset();
    texture->releaseReference();
    destroyTexture(texture, m_objectAllocator);
  }
}

void BitmapRepository::registerBitmapManager(BitmapManager& manager) {
  manager.m_previous = m_managersTail;
  manager.m_next = nullptr;
  if (m_managersTail) {
    m_managersTail->m_next = &manager;
  } else {
    m_managersHead = &manager;
  }
  m_managersTail = &manager;
  // Brings a late manager up to the current table size.
  manager.setNBitmaps(nTextures());
}

void BitmapRepository::unregisterBitmapManager(BitmapManager& manager) {
  if (manager.m_previous) {
    // The head and tail tests make this harmless for a manager that is not linked: with both links
    // null and neither end pointing to it, the list stays as it is.
    manager.m_previous->m_next = manager.m_next;
  } else if (m_managersHead == &manager) {
    m_managersHead = manager.m_next;
  }
  if (manager.m_next) {
    manager.m_next->m_previous = manager.m_previous;
  } else if (m_managersTail == &manager) {
    m_managersTail = manager.m_previous;
  }
  manager.m_previous = manager.m_next = nullptr;
}

void BitmapRepository::updateBitmapManagers() {
  const s32 n = nTextures();
  for (BitmapManager* m = m_managersHead; m; m = m->m_next) m->setNBitmaps(n);
}

void BitmapRepository::addSearchPath(const PureString& path) {
  MutexLock lock(m_mutex);
  for (const String& existing : m_searchPaths) {
    // Duplicates are dropped; the first addition keeps its place in the search order.
    if (sameBytes(existing, path)) return;
  }
  m_searchPaths.add(String(path));
}

void BitmapRepository::removeAllSearchPaths() {
  MutexLock lock(m_mutex);
  m_searchPaths.removeAll();
}

s32 BitmapRepository::nSearchPaths() const {
  MutexLock lock(m_mutex);
  return m_searchPaths.count();
}

BitmapManager::BitmapManager(GraphicsContext& context) : m_context(&context) {
  // The list stores plain pointers, so a manager stays linked exactly as long as it lives.
  bitmapRepository.registerBitmapManager(*this);
}

BitmapManager::~BitmapManager() { bitmapRepository.unregisterBitmapManager(*this); }

void BitmapManager::setNBitmaps(s32 n) {
  if (n < 0) n = 0;
  m_nodes.resize(n);
}

// Grows the nodes on demand for entries added without resizing the managers. With 10 nodes, a
// table of 12 and index 11, it grows to 12 at once rather than by one node per call.
BitmapManager::Node& BitmapManager::node(s32 index) {
  if (index < 0) unreachable("BitmapManager::node: the texture is not registered");
  if (index >= m_nodes.count()) {
    const s32 size = bitmapRepository.nTextures();
    setNBitmaps(size > index ? size : index + 1);
  }
  return m_nodes[index];
}

}  // namespace Rv
