// The loader registry and the three loaders.
#include "LoaderDetail.h"
#include "rv/FileSystem.h"
#include "rv/Log.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

namespace Rv {

using namespace detail;

BitmapLoader::List BitmapLoader::m_loaders = {nullptr, nullptr};

// Inserts before the first loader whose priority is not higher, so the list runs from high to low
// and the latest of equals comes first. With priorities 5 and 3 in the list, a new 3 lands between
// them.
BitmapLoader::BitmapLoader(const PureString& name, s32 priority) : m_name(name), m_priority(priority) {
  BitmapLoader* at = m_loaders.head;
  while (at && at->m_priority > priority) at = at->m_next;
  // A null position means that no loader has a lower or equal priority; the new one then becomes
  // the tail.
  m_next = at;
  m_previous = at ? at->m_previous : m_loaders.tail;
  (m_previous ? m_previous->m_next : m_loaders.head) = this;
  (at ? at->m_previous : m_loaders.tail) = this;
}

BitmapLoader::~BitmapLoader() {
  (m_previous ? m_previous->m_next : m_loaders.head) = m_next;
  (m_next ? m_next->m_previous : m_loaders.tail) = m_previous;
}

// The first loader that accepts the stream decides the result: if its load fails, the remaining
// loaders are not tried. The stream is not rewound here between probes.
Texture* BitmapLoader::sloadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                                    VMemoryAllocator_Raw* pixelAllocator, const char** error) {
  for (BitmapLoader* loader = m_loaders.head; loader; loader = loader->m_next) {
    if (!loader->canLoad(stream)) continue;
    const char* reason = nullptr;
    Texture* texture = loader->loadTexture(stream, objectAllocator, pixelAllocator, &reason);
    if (!texture && log_bitmap.isEnabled(logWarning)) {
      log_bitmap.write(logWarning, "%n texture not loaded: %n", loader->m_name, PureString(reason));
    }
    setError(error, reason);
    return texture;
  }
  setError(error, "no loader recognises the file");
  return nullptr;
}

// Opens the file, hands it to the stream overload and closes it on success and failure alike. A
// LoadError that escapes the loader is turned into a null result here, so it does not reach the
// caller.
Texture* BitmapLoader::sloadTexture(const PureString& name, VMemoryAllocator_Raw* objectAllocator,
                                    VMemoryAllocator_Raw* pixelAllocator, const char** error) {
  if (log_bitmap.isEnabled(logInfo)) log_bitmap.write(logInfo, "Load texture: %n", name);
  InputStream* stream = fileSystem->eopen(name);
  if (!stream) {
    setError(error, "the file cannot be opened");
    return nullptr;
  }
  // The readers guard their own reads; the probes read without failing.
  // Should anything else fail on the stream, the load fails.
  stream->setErrorHandler(&throwingErrorHandler);
  Texture* texture = nullptr;
  try {
    texture = sloadTexture(*stream, objectAllocator, pixelAllocator, error);
  } catch (const LoadError&) {
    setError(error, kTruncated);
  }
  // Placed after the catch and before the null test, so that each path past the open closes the
  // stream.
  fileSystem->close(stream);
  if (!texture) return nullptr;
  if (log_bitmap.isEnabled(logInfo)) log_bitmap.write(logInfo, "Texture loaded: %n", name);
  // Set only on a finished texture; BitmapRepository::matches compares this name as well as the
  // one in its table.
  texture->m_name = String(name);
  return texture;
}

bool BitmapLoader_Rv::canLoad(InputStream& stream) { return isRvtFile(stream); }

Texture* BitmapLoader_Rv::loadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                                      VMemoryAllocator_Raw* pixelAllocator, const char** error) {
  return readRvtTexture(stream, objectAllocator, pixelAllocator, error);
}

bool BitmapLoader_Rv::reloadTexture(InputStream& stream, Texture& texture) {
  // The target has to be tested before the downcast, since a cube texture is not a PlaneTexture.
  if (texture.m_target != kGlTexture2D) return false;
  return readRvtPlane(stream, static_cast<PlaneTexture&>(texture));
}

bool BitmapLoader_Tga::canLoad(InputStream& stream) { return isTgaFile(stream); }

Texture* BitmapLoader_Tga::loadTexture(InputStream& stream, VMemoryAllocator_Raw*, VMemoryAllocator_Raw*,
                                       const char** error) {
  return readTgaTexture(stream, error);
}

// False tells the caller that nothing was reloaded; of the three loaders only the own format can
// refill a texture in place.
bool BitmapLoader_Tga::reloadTexture(InputStream&, Texture&) { return false; }

bool BitmapLoader_Dds::canLoad(InputStream& stream) { return isDdsFile(stream); }

Texture* BitmapLoader_Dds::loadTexture(InputStream& stream, VMemoryAllocator_Raw*, VMemoryAllocator_Raw*,
                                       const char** error) {
  return readDdsTexture(stream, error);
}

bool BitmapLoader_Dds::reloadTexture(InputStream&, Texture&) { return false; }

// Registered in this order, so that the probing order is own format, TGA,
// DDS.
BitmapLoader_Dds bitmapLoader_dds;
BitmapLoader_Rv bitmapLoader_rv;
BitmapLoader_Tga bitmapLoader_tga;

}  // namespace Rv
