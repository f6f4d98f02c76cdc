// The configuration cache: shared objects per path, counted releases and
// pruning, failures passed through, and its use from two threads at once.
#include "QOM_GUI/Components/QOMGUIConfigLoader.h"

#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/SimpleMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <string>
#include <thread>

namespace {

class ConfigCache : public ::testing::Test {
 protected:
  void SetUp() override {
    add("a.cfg", "Value = 1\n");
    add("A.cfg", "Value = 2\n");
    add("b.cfg", "Value = 3\n");
    add("broken.cfg", "Value = { \n");
  }
  void add(const std::string& name, const std::string& text) {
    m_Texts.push_back(text);
    m_Files.addFile(Rv::PureString(name.data(), s32(name.size())), m_Texts.back().data(), s32(m_Texts.back().size()));
  }
  Rv::Config* load(cQOMGUIConfigLoader& cache, const char* path, s32 expected = 0) {
    Rv::Config* config = nullptr;
    EXPECT_EQ(cache.TryLoadConfig(Rv::PureString(path), config, &m_Files), expected) << path;
    return config;
  }

  std::list<std::string> m_Texts;
  Rv::SimpleMemoryFileSystem m_Files;
};

TEST_F(ConfigCache, TheSamePathGivesTheSameConfigurationUntilItIsPruned) {
  cQOMGUIConfigLoader cache;
  Rv::Config* first = load(cache, "a.cfg");
  Rv::Config* second = load(cache, "a.cfg");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.GetRefCount(Rv::PureString("a.cfg")), 2);

  // One release: still used, so pruning keeps it.
  cache.ReleaseConfig(*first);
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 1);
  EXPECT_EQ(load(cache, "a.cfg"), first);
  cache.ReleaseConfig(*first);
  cache.ReleaseConfig(*first);
  // Unused entries stay until pruned.
  EXPECT_EQ(cache.GetRefCount(Rv::PureString("a.cfg")), 0);
  EXPECT_EQ(cache.GetEntryCount(), 1);
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 0);
  EXPECT_EQ(cache.GetRefCount(Rv::PureString("a.cfg")), -1);
}

TEST_F(ConfigCache, PathsDifferingInCaseAreTwoEntries) {
  cQOMGUIConfigLoader cache;
  Rv::Config* lower = load(cache, "a.cfg");
  Rv::Config* upper = load(cache, "A.cfg");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(cache.GetEntryCount(), 2);
  EXPECT_EQ((*upper)["Value"].string(), Rv::PureString("2"));
  // Closing everything drops used entries too (the destructor would).
  cache.CloseCached(true);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(ConfigCache, FailuresPassTheDefaultResultAndCacheNothing) {
  cQOMGUIConfigLoader cache;
  EXPECT_EQ(load(cache, "missing.cfg", 1), nullptr);
  EXPECT_EQ(load(cache, "broken.cfg", 1), nullptr);
  EXPECT_FALSE(cache.LastMessages().isEmpty());
  EXPECT_EQ(cache.GetEntryCount(), 0);
  // A configuration the cache never handed out is left alone.
  Rv::Config foreign;
  cache.ReleaseConfig(foreign);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(ConfigCache, SerializerRunsReleaseEverythingTheyLoad) {
  // The serializer loads its file (and includes) through the installed
  // loader and gives them back: after pruning nothing is held, so nothing
  // leaks (LeakSanitizer checks the rest).
  add("menu.cfg", "Includes = { one = \"b.cfg\" }\nn = 5\n");
  cQOMGUIConfigLoader cache;
  cGUIConfigLoader* saved = gGUIConfigLoader;
  gGUIConfigLoader = &cache;
  for (int i = 0; i < 3; ++i) {
    cConfigSerializer serializer;
    serializer.SetFileSystem(&m_Files);
    serializer.Create(Rv::PureString("menu.cfg"));
  }
  gGUIConfigLoader = saved;
  EXPECT_EQ(cache.GetRefCount(Rv::PureString("menu.cfg")), 0);
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(ConfigCache, LoaderAndMainThreadsHammerTheCache) {
  cQOMGUIConfigLoader cache;
  constexpr int kRounds = 10000;
  std::atomic<bool> wrong{false};
  auto work = [&](const char* path, bool prune) {
    for (int i = 0; i < kRounds; ++i) {
      Rv::Config* config = nullptr;
      if (cache.TryLoadConfig(Rv::PureString(path), config, &m_Files) != 0 || !config) wrong = true;
      if (config) cache.ReleaseConfig(*config);
      if (prune && i % 16 == 0) cache.CloseCached(false);
    }
  };
  std::thread loader(work, "a.cfg", false);
  work("b.cfg", true);
  loader.join();
  EXPECT_FALSE(wrong);
  EXPECT_LE(cache.GetRefCount(Rv::PureString("a.cfg")), 0);
  cache.CloseCached(false);
  EXPECT_EQ(cache.GetEntryCount(), 0);
}

}  // namespace
