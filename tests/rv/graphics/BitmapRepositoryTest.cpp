// The texture registry over an in-memory file system: registration by name,
// the load pass (order, the placeholder for what cannot be loaded, names
// that may not be opened, the stop flag), cleanup, the per-context
// managers, and the uploader's memory throttle with the loader on a thread
// of its own.
//
// The registry is process-wide: each test uses names of its own and leaves
// no texture that only the registry holds; names that other tests left
// pending are loaded (as the placeholder) before each test.
#include "rv/graphics/BitmapRepository.h"

#include "TextureTest.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/Display.h"
#include "rv/FileSystem.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/LoadEvents_Uploader.h"
#include "rv/LoadRepository.h"
#include "rv/Loadable.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/SimpleMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

Rv::BitmapRepository& registry() { return Rv::bitmapRepository; }

// A 16 x 16 R8G8B8A8 file of the own format (1,024 bytes of pixels).
std::string rvtFile(u8 seed) {
  auto texture = rvtest::makePlane(16, 16, Rv::PixelFormat::R8G8B8A8, 1, {seed, u8(seed + 1), 7});
  return rvtest::writeToString([&](Rv::BufferedOutputStream& s) { EXPECT_TRUE(texture->savePxt(s)); });
}

// Records the events' calls by texture name.
class RecordingEvents : public Rv::LoadEvents {
 public:
  void onTextureLoadBegin(s32 index) override { begun.push_back(nameOf(index)); }
  void onTextureLoadFinished(s32 index) override { finished.push_back(nameOf(index)); }
  static std::string nameOf(s32 index) {
    // The entry's own name (the texture, once loaded, carries it too).
    for (const auto& [name, i] : registered) {
      if (i == index) return name;
    }
    return "?";
  }
  static inline std::vector<std::pair<std::string, s32>> registered;
  std::vector<std::string> begun;
  std::vector<std::string> finished;
};

class BitmapRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names that other tests registered and left pending are settled
    // first, so that every pass here sees only this test's names.
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    RecordingEvents::registered.clear();
  }
  void TearDown() override {
    Rv::bitmapRepository.cleanup();
    Rv::bitmapRepository.removeAllSearchPaths();
    Rv::fileSystem = m_savedFileSystem;
  }
  void addFile(const std::string& name, std::string bytes) {
    m_data.push_back(std::move(bytes));
    m_files.addFile(Rv::PureString(name.c_str()), m_data.back().data(), s32(m_data.back().size()));
  }
  s32 add(const std::string& name) {
    const s32 index = registry().addTexture(Rv::PureString(name.c_str()), true);
    RecordingEvents::registered.emplace_back(name, index);
    return index;
  }

  Rv::FileSystem* m_savedFileSystem = nullptr;
  Rv::SimpleMemoryFileSystem m_files;
  std::list<std::string> m_data;
};

TEST_F(BitmapRepositoryTest, TheSameNameGivesTheSameIndex) {
  const s32 a = add("same/a.rvt");
  const s32 b = add("same/b.rvt");
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(add("same/a.rvt"), a);
  EXPECT_EQ(registry().findTexture("same/a.rvt"), a);
  EXPECT_EQ(registry().findTexture("same/A.rvt"), -1);
  // Entry 0 is never found by name.
  EXPECT_EQ(registry().findTexture("MissingTexture"), -1);
  EXPECT_FALSE(registry().hasTexture(a));

  // Loaded, the entry still answers to its name.
  addFile("same/a.rvt", rvtFile(1));
  addFile("same/b.rvt", rvtFile(2));
  EXPECT_TRUE(registry().loadTextures_(nullptr, true));
  ASSERT_TRUE(registry().hasTexture(a));
  EXPECT_EQ(registry().texture(a)->m_name, Rv::PureString("same/a.rvt"));
  EXPECT_EQ(registry().texture(a)->m_index, a);
  EXPECT_EQ(add("same/a.rvt"), a);
  EXPECT_EQ(registry().texture(-1), nullptr);
  EXPECT_EQ(registry().texture(registry().nTextures()), nullptr);
}

TEST_F(BitmapRepositoryTest, WhatCannotBeLoadedGetsTheSharedMissingTexture) {
  addFile("fail/corrupt.rvt", rvtFile(3).substr(0, 40));
  addFile("fail/unknown.rvt", "not a texture file");
  // Names from data may not leave their folder or be absolute: these exist
  // but are not opened.
  addFile("../fail/up.rvt", rvtFile(4));
  addFile("fail/../fail/inner.rvt", rvtFile(5));
  addFile("/fail/absolute.rvt", rvtFile(6));
  const std::vector<std::string> names = {"fail/none.rvt", "fail/corrupt.rvt", "fail/unknown.rvt",
                                          "../fail/up.rvt", "fail/../fail/inner.rvt", "/fail/absolute.rvt"};
  for (const std::string& name : names) add(name);

  EXPECT_FALSE(registry().loadTextures_(nullptr, true));
  Rv::PlaneTexture* missing = registry().missingTexture();
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(registry().texture(0), missing);
  for (const auto& [name, index] : RecordingEvents::registered) {
    EXPECT_EQ(registry().texture(index), missing) << name;
  }
  EXPECT_EQ(missing->m_index, 0);
  // Entries that got the placeholder keep answering to their own names
  // only.
  EXPECT_EQ(registry().findTexture("fail/none.rvt"), RecordingEvents::registered[0].second);
  EXPECT_EQ(registry().findTexture("MissingTexture"), -1);

  // Without substitution reporting the same failures pass.
  add("fail/later.rvt");
  EXPECT_TRUE(registry().loadTextures_(nullptr, false));
  EXPECT_EQ(registry().texture(registry().findTexture("fail/later.rvt")), missing);
}

TEST_F(BitmapRepositoryTest, TheMissingTextureIsAVisibleCheckerboardThatKeepsItsPixels) {
  Rv::PlaneTexture& missing = *registry().missingTexture();
  EXPECT_EQ(missing.m_name, Rv::PureString("MissingTexture"));
  ASSERT_EQ(missing.m_width, 16);
  ASSERT_EQ(missing.m_height, 16);
  ASSERT_EQ(missing.m_nMipmaps, 1);
  ASSERT_EQ(missing.m_format, Rv::PixelFormat::R8G8B8A8);
  ASSERT_NE(missing.m_pixels, nullptr);
  auto pixel = [&](int x, int y) {
    const u8* p = missing.m_pixels + 4 * (y * 16 + x);
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  const std::vector<int> magenta = {255, 0, 255, 255};
  const std::vector<int> black = {0, 0, 0, 255};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(pixel(x, y), ((x / 4 + y / 4) % 2 == 0) ? magenta : black) << x << ", " << y;
    }
  }
  // Uploads that free main memory leave the shared placeholder as it is,
  // and it does not count as texture data waiting for upload.
  const s32 before = registry().sizeInMainMemory();
  const s32 index = add("fail/counted.rvt");
  registry().loadTextures_(nullptr, false);
  ASSERT_EQ(registry().texture(index), &missing);
  EXPECT_EQ(registry().sizeInMainMemory(), before);
  missing.freeFromMainMemory();
  EXPECT_NE(missing.m_pixels, nullptr);
  EXPECT_EQ(pixel(0, 0), magenta);
}

TEST_F(BitmapRepositoryTest, TexturesLoadSortedByDirectoryExtensionAndName) {
  const std::vector<std::string> names = {"order/b/a.tga", "order/a/z.rvt", "order/a/b.tga", "order/a/a.rvt",
                                          "order/a/c.dds", "order/a.rvt"};
  for (const std::string& name : names) {
    if (name.ends_with(".rvt")) addFile(name, rvtFile(u8(name.size())));
    add(name);
  }
  RecordingEvents events;
  EXPECT_TRUE(registry().loadTextures_(&events, false));
  const std::vector<std::string> expected = {"order/a.rvt",   "order/a/c.dds", "order/a/a.rvt",
                                             "order/a/z.rvt", "order/a/b.tga", "order/b/a.tga"};
  EXPECT_EQ(events.begun, expected);
  EXPECT_EQ(events.finished, expected);

  // A pass with nothing pending calls no events.
  RecordingEvents idle;
  EXPECT_TRUE(registry().loadTextures_(&idle, true));
  EXPECT_TRUE(idle.begun.empty());
  EXPECT_TRUE(idle.finished.empty());
}

TEST_F(BitmapRepositoryTest, AStopBeforeTheFirstEntryLeavesEmptyTexturesAndNoEvents) {
  addFile("stop/a.rvt", rvtFile(8));
  const s32 a = add("stop/a.rvt");
  const s32 b = add("stop/b.rvt");
  RecordingEvents events;
  events.setStop(true);
  EXPECT_TRUE(registry().loadTextures_(&events, true));
  EXPECT_TRUE(events.begun.empty());
  EXPECT_TRUE(events.finished.empty());
  for (s32 index : {a, b}) {
    Rv::Texture* texture = registry().texture(index);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture, registry().missingTexture());
    EXPECT_EQ(texture->m_index, index);
    EXPECT_TRUE(texture->m_name.isEmpty());
    EXPECT_EQ(texture->sizeInMainMemory(), 0);
  }
  // Cleanup forgets them, name included, so the name is pending again.
  registry().cleanup();
  EXPECT_EQ(registry().findTexture("stop/a.rvt"), -1);
  const s32 again = add("stop/a.rvt");
  EXPECT_FALSE(registry().hasTexture(again));
  EXPECT_TRUE(registry().loadTextures_(nullptr, true));
  ASSERT_TRUE(registry().hasTexture(again));
  EXPECT_EQ(registry().texture(again)->sizeInMainMemory(), 16 * 16 * 4);
}

TEST_F(BitmapRepositoryTest, CleanupDropsWhatOnlyTheRegistryHoldsAndReusesTheEntries) {
  addFile("clean/dropped.rvt", rvtFile(9));
  addFile("clean/kept.rvt", rvtFile(10));
  const s32 dropped = add("clean/dropped.rvt");
  const s32 kept = add("clean/kept.rvt");
  EXPECT_TRUE(registry().loadTextures_(nullptr, true));
  const s32 pending = add("clean/pending.rvt");
  Rv::SharedPointer<Rv::Texture> holder(registry().texture(kept));
  Rv::SharedPointer<Rv::PlaneTexture> made(new Rv::PlaneTexture);
  const s32 code = registry().add(*made, true);

  const s32 size = registry().nTextures();
  registry().cleanup();
  EXPECT_EQ(registry().nTextures(), size);  // the table never shrinks
  EXPECT_FALSE(registry().hasTexture(dropped));
  EXPECT_EQ(registry().findTexture("clean/dropped.rvt"), -1);
  EXPECT_EQ(registry().texture(kept), holder.get());
  EXPECT_EQ(registry().findTexture("clean/kept.rvt"), kept);
  EXPECT_EQ(registry().findTexture("clean/pending.rvt"), pending);
  EXPECT_EQ(registry().texture(code), made.get());

  // The freed entry is taken again before the table grows.
  const s32 reused = add("clean/new.rvt");
  EXPECT_LE(reused, dropped);
  EXPECT_FALSE(registry().hasTexture(reused));
  EXPECT_EQ(registry().nTextures(), size);

  registry().remove(*made);
  EXPECT_EQ(made->m_index, -1);
  EXPECT_FALSE(registry().hasTexture(code));
  registry().remove(*made);  // not in the table: left alone
  holder.reset();
  // What the test registered goes with the next pass and cleanup.
  addFile("clean/pending.rvt", rvtFile(11));
  addFile("clean/new.rvt", rvtFile(12));
  EXPECT_TRUE(registry().loadTextures_(nullptr, true));
}

TEST_F(BitmapRepositoryTest, SearchPathsCompleteShortNames) {
  registry().addSearchPath("pack/");
  registry().addSearchPath("pack/");
  EXPECT_EQ(registry().nSearchPaths(), 1);
  addFile("model/here.rvt", rvtFile(13));
  addFile("pack/short.rvt", rvtFile(14));
  // The full name when it exists, else the short name under a search path,
  // else the short name.
  const s32 here = registry().addTexture("model/here.rvt", "here.rvt", false);
  EXPECT_EQ(registry().findTexture("model/here.rvt"), here);
  const s32 found = registry().addTexture("model/short.rvt", "short.rvt", false);
  EXPECT_EQ(registry().findTexture("pack/short.rvt"), found);
  EXPECT_EQ(registry().addTexture("other/short.rvt", "short.rvt", false), found);
  EXPECT_EQ(registry().addTexture_searchPath("short.rvt", false), found);
  const s32 bare = registry().addTexture("model/gone.rvt", "search/gone.rvt", false);
  EXPECT_EQ(registry().findTexture("search/gone.rvt"), bare);
  // A short name under no search path is registered as it stands and
  // loads as the placeholder.
  const s32 nowhere = registry().addTexture_searchPath("search/nowhere.rvt", false);
  EXPECT_EQ(registry().findTexture("search/nowhere.rvt"), nowhere);
  registry().updateBitmapManagers();
  EXPECT_TRUE(registry().loadTextures_(nullptr, false));
  EXPECT_EQ(registry().texture(nowhere), registry().missingTexture());
  EXPECT_NE(registry().texture(found), registry().missingTexture());
}

TEST_F(BitmapRepositoryTest, ManagersFollowTheTable) {
  Rv::Display display{Rv::DisplayConfig{16, 16}};
  Rv::GraphicsContext first(display);  // no window: no OpenGL calls
  const s32 size = registry().nTextures();
  EXPECT_EQ(first.bitmapManager().nBitmaps(), size);

  // Registrations without resizing leave the managers to the main thread.
  std::vector<s32> indices;
  for (int i = 0; i < 100; ++i) indices.push_back(registry().addTexture(("managers/" + std::to_string(i)).c_str(), false));
  const s32 grown = registry().nTextures();
  EXPECT_EQ(first.bitmapManager().nBitmaps(), size);
  Rv::GraphicsContext second(display);
  EXPECT_EQ(second.bitmapManager().nBitmaps(), grown);
  for (s32 i = 0; i < grown; ++i) {
    EXPECT_EQ(second.bitmapManager().node(i).m_useCount, 0);
    EXPECT_EQ(second.bitmapManager().node(i).m_glTexture, 0u);
  }
  registry().updateBitmapManagers();
  EXPECT_EQ(first.bitmapManager().nBitmaps(), grown);
  // A registration that resizes reaches every manager.
  registry().addTexture("managers/resized", true);
  EXPECT_EQ(first.bitmapManager().nBitmaps(), registry().nTextures());
  EXPECT_EQ(second.bitmapManager().nBitmaps(), registry().nTextures());
  registry().loadTextures_(nullptr, false);
}

TEST_F(BitmapRepositoryTest, ShutdownEmptiesTheTableAndInitializeStartsItAgain) {
  Rv::Display display{Rv::DisplayConfig{16, 16}};
  Rv::GraphicsContext context(display);
  addFile("down/a.rvt", rvtFile(15));
  const s32 a = add("down/a.rvt");
  EXPECT_TRUE(registry().loadTextures_(nullptr, true));
  Rv::SharedPointer<Rv::Texture> held(registry().texture(a));
  registry().addSearchPath("down/");

  registry().shutdown();
  EXPECT_EQ(registry().nTextures(), 0);
  EXPECT_EQ(context.bitmapManager().nBitmaps(), 0);
  EXPECT_EQ(registry().missingTexture(), nullptr);
  EXPECT_EQ(registry().nSearchPaths(), 0);
  EXPECT_EQ(held->m_index, -1);
  EXPECT_EQ(held->referenceCount(), 1);

  registry().initialize();
  registry().initialize();
  EXPECT_EQ(registry().nTextures(), 1);
  ASSERT_NE(registry().missingTexture(), nullptr);
  EXPECT_EQ(registry().texture(0), registry().missingTexture());
  EXPECT_EQ(registry().findTexture("down/a.rvt"), -1);
  EXPECT_EQ(registry().addTexture("down/b.rvt", true), 1);
  EXPECT_EQ(context.bitmapManager().nBitmaps(), 2);
  registry().loadTextures_(nullptr, false);
}

// A loadable that names textures relative to its own folder while it
// loads, as model records do.
class TextureUser : public Rv::Loadable {
 public:
  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents*) override {
    Rv::String folder(path.sub(0, path.lastIndexOf('/') + 1));
    Rv::String name;
    while (stream.readLine(name, 256)) {
      Rv::String full;
      full.format("%n%n", folder, name);
      indices.push_back(Rv::bitmapRepository.addTexture(full, false));
    }
    return true;
  }
  void loadableDestroy() override {}
  std::vector<s32> indices;
};

TEST_F(BitmapRepositoryTest, TexturesNamedByLoadablesLoadInTheServicesPassAfterThem) {
  addFile("wired/model.txt", "a.rvt\nsub/b.rvt\na.rvt\n");
  addFile("wired/a.rvt", rvtFile(30));
  addFile("wired/sub/b.rvt", rvtFile(31));
  TextureUser user;
  Rv::LoadRepository loads;
  loads.add("wired/model.txt", user);
  ASSERT_TRUE(loads.load_(nullptr, false));
  ASSERT_EQ(user.indices.size(), 3u);
  EXPECT_EQ(user.indices[0], user.indices[2]);
  EXPECT_FALSE(registry().hasTexture(user.indices[0]));
  Rv::GraphicsServices& services = Rv::graphicsServices_rendering;
  const s32 before = services.texturesSizeInMainMemory();
  EXPECT_TRUE(services.loadTextures_(nullptr, true));
  EXPECT_EQ(services.texture(user.indices[0]), registry().texture(user.indices[0]));
  EXPECT_EQ(registry().texture(user.indices[1])->m_name, Rv::PureString("wired/sub/b.rvt"));
  EXPECT_EQ(services.texturesSizeInMainMemory(), before + 2 * 16 * 16 * 4);
  services.cleanupBitmaps();
  EXPECT_EQ(registry().findTexture("wired/a.rvt"), -1);
  EXPECT_EQ(services.texturesSizeInMainMemory(), before);
}

// The loader thread runs the registry's pass with the flow manager's
// uploader as its events; the test's main thread stands in for the frame
// loop that uploads the reported textures (to no context) and so frees
// their main-memory pixels.
class ThrottleTest : public BitmapRepositoryTest {
 protected:
  // Records the registry's main-memory bytes each time the uploader lets
  // the loader go on. The test's uploads take the same mutex, so that no
  // texture is freed while the bytes are summed.
  class MeasuringUploader : public Rv::LoadEvents_Uploader {
   public:
    void onTextureLoadBegin(s32 index) override {
      LoadEvents_Uploader::onTextureLoadBegin(index);
      std::lock_guard<std::mutex> lock(mutex);
      sizesLetThrough.push_back(Rv::bitmapRepository.sizeInMainMemory());
    }
    s32 letThrough() {
      std::lock_guard<std::mutex> lock(mutex);
      return s32(sizesLetThrough.size());
    }
    std::mutex mutex;
    std::vector<s32> sizesLetThrough;
  };

  // The rendering services, counting the loader's measurements of the
  // registry's bytes.
  class CountingServices : public Rv::GraphicsServices_Rendering {
   public:
    s32 texturesSizeInMainMemory() override {
      measurements.fetch_add(1);
      return GraphicsServices_Rendering::texturesSizeInMainMemory();
    }
    std::atomic<int> measurements{0};
  };

  void SetUp() override {
    BitmapRepositoryTest::SetUp();
    m_savedServices = Rv::graphicsServices;
    Rv::graphicsServices = &m_services;
    for (int i = 0; i < kTextures; ++i) {
      const std::string name = "throttle/" + std::to_string(i) + ".rvt";
      addFile(name, rvtFile(u8(20 + i)));
      add(name);
    }
    m_uploader.initialize();
    m_baseline = registry().sizeInMainMemory();
    m_uploader.setMemoryLimit(m_baseline + 2 * kBytes);  // two textures
    m_uploader.setWait(0x100);
  }
  void TearDown() override {
    Rv::graphicsServices = m_savedServices;
    BitmapRepositoryTest::TearDown();
  }

  // Starts the pass and waits until the loader is held at the third
  // texture with two loaded and queued.
  void startAndWaitForTheLimit() {
    m_loader = std::thread([this] {
      m_result = registry().loadTextures_(&m_uploader, false);
      m_done = true;
    });
    while (m_uploader.nPending() < 2) std::this_thread::yield();
    // However many times it measures again, the loader goes no further:
    // every measurement from now on is the third texture's wait.
    const int measured = m_services.measurements.load();
    while (m_services.measurements.load() < measured + 3) std::this_thread::yield();
    EXPECT_EQ(m_uploader.letThrough(), 2);
    EXPECT_EQ(m_uploader.nPending(), 2);
    EXPECT_EQ(registry().sizeInMainMemory() - m_baseline, 2 * kBytes);
    EXPECT_FALSE(m_done);
  }

  void upload() {
    std::lock_guard<std::mutex> lock(m_uploader.mutex);
    m_uploader.uploadTextures({});
  }

  static constexpr int kTextures = 6;
  static constexpr s32 kBytes = 16 * 16 * 4;
  Rv::GraphicsServices* m_savedServices = nullptr;
  CountingServices m_services;
  MeasuringUploader m_uploader;
  std::thread m_loader;
  std::atomic<bool> m_done{false};
  bool m_result = false;
  s32 m_baseline = 0;
};

TEST_F(ThrottleTest, TheLoaderWaitsUntilTheMainThreadHasUploadedAndFreedEnough) {
  startAndWaitForTheLimit();
  while (!m_done) {
    upload();
    std::this_thread::yield();
  }
  m_loader.join();
  upload();
  EXPECT_TRUE(m_result);
  ASSERT_EQ(m_uploader.letThrough(), kTextures);
  for (s32 size : m_uploader.sizesLetThrough) EXPECT_LT(size - m_baseline, 2 * kBytes);
  EXPECT_EQ(m_uploader.uploaded().count(), kTextures);
  EXPECT_EQ(registry().sizeInMainMemory(), m_baseline);
  for (const auto& [name, index] : RecordingEvents::registered) {
    ASSERT_TRUE(registry().hasTexture(index)) << name;
    EXPECT_EQ(registry().texture(index)->m_name, Rv::PureString(name.c_str()));
  }
}

TEST_F(ThrottleTest, AStopReleasesTheWaitingLoader) {
  startAndWaitForTheLimit();
  m_uploader.setStop(true);
  m_loader.join();
  EXPECT_TRUE(m_result);
  // The waiting texture still loads; the rest get empty textures.
  EXPECT_EQ(m_uploader.letThrough(), 3);
  EXPECT_EQ(m_uploader.nPending(), 3);
  s32 empty = 0;
  for (const auto& [name, index] : RecordingEvents::registered) {
    ASSERT_TRUE(registry().hasTexture(index)) << name;
    if (registry().texture(index)->m_name.isEmpty()) ++empty;
  }
  EXPECT_EQ(empty, kTextures - 3);
  upload();
  EXPECT_EQ(registry().sizeInMainMemory(), m_baseline);
}

}  // namespace
