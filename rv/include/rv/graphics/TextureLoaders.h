#pragma once
// Texture files: the own format (.rvt), and the subsets of DDS and TGA that
// the game reads.
//
// The plain readers read one file from a stream's current position and
// return a new texture, or null with *error (when given) telling why: a
// file of another kind, a format or layout that is not supported, sizes
// out of range or larger than the stream, a truncated file. While they run
// they install the throwing error handler on the stream, so a short read
// unwinds to the reader (and the partly built texture is released) instead
// of stopping the program; the stream's own handler is put back afterwards.
//
// Rv::BitmapLoader is the registry of the three readers: each recognises
// its format by the first bytes of a stream, and sloadTexture asks them in
// order of priority (own format, TGA, DDS), from a stream or a file.
#include "rv/graphics/PixelFormat.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class CubeTexture;
class InputStream;
class PlaneTexture;
class Texture;
class VMemoryAllocator_Raw;

// The own texture file: magic, version 16 (plane) or 18 (cube), code,
// width (or face size), height (plane only), mipmap count, data.
inline constexpr u32 kRvtMagic = 0xCD1A5652;
inline constexpr u32 kRvtVersionPlane = 16;
inline constexpr u32 kRvtVersionCube = 18;

// The largest edge any reader accepts.
inline constexpr s32 kMaxTextureExtent = 16384;

// File codes of the own format. rvtPlaneCode gives the code savePxt writes
// for a plane format (formats without a row of their own get format + 32,
// + 27, + 29 or + 158, which the reader refuses); rvtPlaneFormat the format
// a plane code reads back as (Invalid for a code the reader refuses).
s32 rvtPlaneCode(PixelFormat format);
PixelFormat rvtPlaneFormat(s32 code);
// The cube code of a format, or -1 when cube files have none (only Dxt1
// and the table's compressed formats are written); rvtCubeFormat as above.
s32 rvtCubeCode(PixelFormat format);
PixelFormat rvtCubeFormat(s32 code);

// Signatures; the stream is left where it was.
bool isRvtFile(InputStream& stream);
bool isDdsFile(InputStream& stream);
bool isTgaFile(InputStream& stream);

// The own format. The texture object comes from objectAllocator (or the
// heap) and is built in place; its pixel storage from pixelAllocator (or
// the heap). Release such a texture with destroyTexture.
Texture* readRvtTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                        VMemoryAllocator_Raw* pixelAllocator, const char** error = nullptr);
// Reads a plane file into an existing texture (its earlier pixels are
// released).
bool readRvtPlane(InputStream& stream, PlaneTexture& texture, const char** error = nullptr);
// DDS and TGA: heap objects and storage.
Texture* readDdsTexture(InputStream& stream, const char** error = nullptr);
Texture* readTgaTexture(InputStream& stream, const char** error = nullptr);

// Destroys a texture and returns its memory to where it came from.
void destroyTexture(Texture* texture, VMemoryAllocator_Raw* objectAllocator);

class BitmapLoader {
 public:
  // Joins the list in front of the first loader whose priority is not
  // higher than its own.
  BitmapLoader(const PureString& name, s32 priority);
  virtual ~BitmapLoader();
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;

  // Looks at the signature without consuming input.
  virtual bool canLoad(InputStream& stream) = 0;
  virtual Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                               VMemoryAllocator_Raw* pixelAllocator, const char** error) = 0;
  virtual bool reloadTexture(InputStream& stream, Texture& texture) = 0;

  // The first loader that can load the stream loads it (a failed load is
  // not retried with later loaders); null when none accepts it.
  static Texture* sloadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                               VMemoryAllocator_Raw* pixelAllocator, const char** error = nullptr);
  // The same for a file of the global file system: logs "Load texture: %n"
  // and, on success, "Texture loaded: %n" (level info on "bitmap"), and
  // names the texture after the file. Null when the file cannot be opened,
  // no loader accepts it or the load fails; the stream is closed in every
  // case.
  static Texture* sloadTexture(const PureString& name, VMemoryAllocator_Raw* objectAllocator,
                               VMemoryAllocator_Raw* pixelAllocator, const char** error = nullptr);

  static BitmapLoader* first() { return m_loaders.head; }
  BitmapLoader* next() const { return m_next; }

  PureString m_name;
  s32 m_priority;

  struct List {
    BitmapLoader* head;
    BitmapLoader* tail;
  };
  static List m_loaders;

 private:
  BitmapLoader* m_previous = nullptr;
  BitmapLoader* m_next = nullptr;
};

class BitmapLoader_Rv : public BitmapLoader {
 public:
  BitmapLoader_Rv() : BitmapLoader("Rv", 100) {}
  bool canLoad(InputStream& stream) override;
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                       VMemoryAllocator_Raw* pixelAllocator, const char** error) override;
  bool reloadTexture(InputStream& stream, Texture& texture) override;
};

class BitmapLoader_Tga : public BitmapLoader {
 public:
  BitmapLoader_Tga() : BitmapLoader("Tga", 0) {}
  bool canLoad(InputStream& stream) override;
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                       VMemoryAllocator_Raw* pixelAllocator, const char** error) override;
  bool reloadTexture(InputStream& stream, Texture& texture) override;  // false
};

class BitmapLoader_Dds : public BitmapLoader {
 public:
  BitmapLoader_Dds() : BitmapLoader("Dds", 0) {}
  bool canLoad(InputStream& stream) override;
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objectAllocator,
                       VMemoryAllocator_Raw* pixelAllocator, const char** error) override;
  bool reloadTexture(InputStream& stream, Texture& texture) override;  // false
};

extern BitmapLoader_Dds bitmapLoader_dds;
extern BitmapLoader_Rv bitmapLoader_rv;
extern BitmapLoader_Tga bitmapLoader_tga;

}  // namespace Rv
