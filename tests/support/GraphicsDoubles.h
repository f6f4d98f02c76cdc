#pragma once
// Stand-ins for the rendering layer as the loading machinery sees it: a
// journal shared by the doubles (thread-safe), graphics resources that
// record their uploads and removals, and Rv::GraphicsServices that record
// their calls and serve a scripted texture registry.
#include "rv/GraphicsResource.h"
#include "rv/GraphicsServices.h"
#include "rv/Types.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Rv {
class GraphicsContext;
class LoadEvents;
}  // namespace Rv

namespace rvtest {

// Entries in order, from any thread. Contexts appear as "c0", "c1", ... by
// their position in `contexts` ("c?" for others).
class Journal {
 public:
  void add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(entry);
  }
  std::vector<std::string> entries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
  }
  // The entries that start with the prefix.
  std::vector<std::string> startingWith(const std::string& prefix) const;
  void clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
  }
  std::string label(const Rv::GraphicsContext& context) const;

  std::vector<const Rv::GraphicsContext*> contexts;

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_entries;
};

// Records "upload <name> <context>[ free]" and "remove <name> <context>",
// and keeps a use count per context like a texture does. With
// tickPerCall, each upload and removal advances the test's clock by a
// microsecond (an rvtest::ManualClock must stand in for the system's), so
// that a budget of 0 is used up by one call.
class RecordingResource : public Rv::GraphicsResource {
 public:
  RecordingResource(Journal& journal, std::string name, s32 bytes = 0)
      : m_journal(journal), m_name(std::move(name)), m_bytes(bytes) {}

  void upload(Rv::GraphicsContext& context, bool freeAfterUpload) override;
  void removeFrom(Rv::GraphicsContext& context) override;
  void freeFromMainMemory() override;
  s32 sizeInMainMemory() const override { return m_bytes; }

  const std::string& name() const { return m_name; }
  int uploads = 0;
  int removals = 0;
  int frees = 0;
  bool tickPerCall = false;

 private:
  void tick() const;
  Journal& m_journal;
  std::string m_name;
  std::atomic<s32> m_bytes;
};

// Graphics services that journal each call by its name ("loadTextures",
// "updateBitmapManagers", "cleanupMaterials", "unbind c0", ...). Textures
// are the given resources by index; texturesSizeInMainMemory answers
// `textureBytes`. loadTextures_ runs `onLoadTextures` when set, otherwise
// answers `loadTexturesResult`.
class RecordingGraphicsServices : public Rv::GraphicsServices {
 public:
  explicit RecordingGraphicsServices(Journal& journal) : m_journal(journal) {}

  bool loadTextures_(Rv::LoadEvents* events, bool checkErrors) override;
  Rv::GraphicsResource* texture(s32 index) override;
  s32 texturesSizeInMainMemory() override;
  void updateBitmapManagers() override { m_journal.add("updateBitmapManagers"); }
  void cleanupBitmaps() override { m_journal.add("cleanupBitmaps"); }
  void shutdownBitmaps() override { m_journal.add("shutdownBitmaps"); }
  void updateMaterialManagers() override { m_journal.add("updateMaterialManagers"); }
  void cleanupMaterials() override { m_journal.add("cleanupMaterials"); }
  void shutdownMaterials() override { m_journal.add("shutdownMaterials"); }
  void unbind(Rv::GraphicsContext& context) override { m_journal.add("unbind " + m_journal.label(context)); }

  std::vector<Rv::GraphicsResource*> textures;
  std::atomic<s32> textureBytes{0};
  std::atomic<int> sizeQueries{0};
  bool loadTexturesResult = true;
  std::function<bool(Rv::LoadEvents*)> onLoadTextures;

 private:
  Journal& m_journal;
};

// Installs graphics services as Rv::graphicsServices for its lifetime.
class ScopedGraphicsServices {
 public:
  explicit ScopedGraphicsServices(Rv::GraphicsServices& services) : m_previous(Rv::graphicsServices) {
    Rv::graphicsServices = &services;
  }
  ~ScopedGraphicsServices() { Rv::graphicsServices = m_previous; }
  ScopedGraphicsServices(const ScopedGraphicsServices&) = delete;
  ScopedGraphicsServices& operator=(const ScopedGraphicsServices&) = delete;

 private:
  Rv::GraphicsServices* m_previous;
};

}  // namespace rvtest
