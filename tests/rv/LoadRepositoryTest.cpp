// The load repository: load order by directory, extension and name, later
// passes for loadables added while loading, search paths, checked and
// unchecked loads with their failures (missing files, false results,
// corrupt data unwinding as Rv::LoadError), undoing a checked load, stops,
// packed members; and the uploader's load events.
#include "rv/LoadRepository.h"

#include "lib/RvpWriter.h"
#include "rv/FileSystem_General.h"
#include "rv/InputStream.h"
#include "rv/LoadEvents_Uploader.h"
#include "rv/Loadable.h"
#include "rv/Rvp.h"
#include "support/ArchiveTestSupport.h"
#include "support/RvzTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies by length, not up to a terminator, and swaps null data for an empty literal so that
// std::string never gets a null pointer.
std::string str(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

using Journal = std::vector<std::string>;

// Journals "load <tag>" (with the path for named loads) and "destroy <tag>".
// A named load reads `readBytes` bytes exactly (or the whole stream when
// negative) into `content`, then runs `onLoad` and answers `result`.
class TestLoadable : public Rv::Loadable {
 public:
  using Rv::Loadable::loadableLoad;

  TestLoadable(Journal& journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}

  bool loadableCanHandleLoadError() const override { return canHandle; }
  bool loadableLoad(Rv::LoadEvents*) override {
    m_journal.push_back("load " + m_tag);
    // Runs before the answer is given, so whatever it adds to the repository arrives while the
    // current pass is still going.
    if (onLoad) onLoad();
    return result;
  }
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents*) override {
    m_journal.push_back("load " + m_tag + " " + str(path));
    if (readBytes < 0) {
      content = rvtest::readToEnd(stream);
    } else {
      // The buffer must have its full size before fread writes into it. A read past the end leaves
      // by unwinding, so neither onLoad nor result is reached.
      content.assign(std::size_t(readBytes), '\0');
      stream.fread(content.data(), readBytes);
    }
    if (onLoad) onLoad();
    return result;
  }
  void loadableDestroy() override { m_journal.push_back("destroy " + m_tag); }

  bool result = true;
  bool canHandle = false;
  s32 readBytes = -1;
  std::string content;
  std::function<void()> onLoad;

 private:
  Journal& m_journal;
  std::string m_tag;
};

class NoEvents : public Rv::LoadEvents {
 public:
  void onTextureLoadBegin(s32) override {}
  void onTextureLoadFinished(s32) override {}
};

// A general file system with in-memory files, installed as Rv::fileSystem;
// it journals the names whose existence is asked.
class MemoryFiles : public Rv::FileSystem_General {
 public:
  MemoryFiles() : m_previous(Rv::fileSystem) {
    // The pack manager is global and outlives a fixture, so it is sized only while it is still
    // empty.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    setNMaxOpenedFiles(8);
    Rv::fileSystem = this;
  }
  ~MemoryFiles() override {
    // The global is put back first, so it does not point at an object being torn down. The byte
    // strings in m_files go only after this body and are still there during destroy.
    Rv::fileSystem = m_previous;
    destroy();
  }
  void file(const std::string& name, const std::string& bytes) {
    // Each string gets its own heap object so that the pointer handed on stays put. Held directly
    // in the vector, a short string may keep its characters inside itself, and they would move
    // when the vector grows.
    m_files.push_back(std::make_unique<std::string>(bytes));
    addMemoryFile(Rv::String(name.c_str()), m_files.back()->data(), s32(bytes.size()));
  }
  bool exists(const Rv::PureString& name) override {
    existsAsked.push_back(str(name));
    return Rv::FileSystem_General::exists(name);
  }
  std::vector<std::string> existsAsked;

 private:
  Rv::FileSystem* m_previous;
  std::vector<std::unique_ptr<std::string>> m_files;
};

// Members are destroyed in reverse order: the repository first, then the loadables added to it,
// then their journal, and the file system last. Keep that order when adding members.
class LoadRepositoryTest : public ::testing::Test {
 protected:
  // Makes a loadable and registers it, for a null name in the nameless form. The returned
  // reference stays good while more are made, even from inside onLoad, because the vector holds
  // pointers.
  TestLoadable& make(const char* name) {
    m_loadables.push_back(std::make_unique<TestLoadable>(m_journal, name ? name : "<unnamed>"));
    TestLoadable& l = *m_loadables.back();
    if (name) {
      // eexists answers 0 for a name it finds. Files and pack members already put in place thus
      // keep their contents; other names get a text of their own, such as "data of t.png".
      if (m_fs.eexists(name) != 0) m_fs.file(name, std::string("data of ") + name);
      m_repository.add(name, l);
    } else {
      m_repository.add(l);
    }
    return l;
  }
  // Cuts out the tag between the five characters of the prefix and the next space: "load x
  // mods/in-mods" gives "x". A nameless entry has no second space, and substr then takes the rest.
  std::vector<std::string> loads() const {
    std::vector<std::string> out;
    for (const std::string& e : m_journal)
      if (e.rfind("load ", 0) == 0) out.push_back(e.substr(5, e.find(' ', 5) - 5));
    return out;
  }
  std::vector<std::string> destroys() const {
    std::vector<std::string> out;
    for (const std::string& e : m_journal)
      if (e.rfind("destroy ", 0) == 0) out.push_back(e.substr(8));
    return out;
  }

  MemoryFiles m_fs;
  Journal m_journal;
  std::vector<std::unique_ptr<TestLoadable>> m_loadables;
  Rv::LoadRepository m_repository;
};

// The nameless loadable goes first, then the names without a directory, where t.png comes before
// s.tga because the extension counts before the name, then a/ and b/. Although 0/ sorts before the
// other directories, 0/last.bin comes last because it belongs to the third pass.
TEST_F(LoadRepositoryTest, PassesAreSortedByDirectoryThenExtensionThenName) {
  make("b/x.tga");
  make("a/y.dds");
  make("t.png");
  TestLoadable& adder = make("s.tga");
  make(nullptr);
  // Loadables added while loading wait for the next pass and are sorted
  // among themselves; one added in the second pass makes a third.
  adder.onLoad = [&] {
    make("z/late.tga");
    TestLoadable& second = make("c/late.dds");
    // Runs in the second pass, after the outer lambda has returned, and so may use the fixture but
    // none of that lambda's locals.
    second.onLoad = [&] { make("0/last.bin"); };
  };
  ASSERT_TRUE(m_repository.load_(nullptr, true));
  EXPECT_EQ(loads(), (std::vector<std::string>{"<unnamed>", "t.png", "s.tga", "a/y.dds", "b/x.tga",
                                               "c/late.dds", "z/late.tga", "0/last.bin"}));
  EXPECT_EQ(m_repository.nLoadables(), 0);
  EXPECT_FALSE(m_repository.lastFailure().failed);
  EXPECT_EQ(m_loadables[0]->content, "data of b/x.tga");
}

TEST_F(LoadRepositoryTest, SearchPathsTakeTheFirstThatHasTheFileAndTheLastUnchecked) {
  m_repository.addSearchPath("data/");
  m_repository.addSearchPath("mods/");
  m_repository.addSearchPath("data/");  // already there
  // Counts as a third path of its own. Standing last, it makes the bare name the fallback.
  m_repository.addSearchPath("");
  ASSERT_EQ(m_repository.searchPaths().count(), 3);
  m_fs.file("data/in-data", "d");
  m_fs.file("mods/in-mods", "m");
  m_fs.file("top", "t");

  Rv::String path;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"in-data", "data/in-data"}, {"in-mods", "mods/in-mods"}, {"top", "top"}, {"nowhere", "nowhere"}};
  for (const auto& [name, expected] : cases) {
    m_fs.existsAsked.clear();
    // "in-mods" is tried as data/in-mods, which is missing, and then found as mods/in-mods.
    // "nowhere" misses twice and still comes back as a plain name, without any error.
    m_repository.resolvePath(name, path);
    EXPECT_EQ(str(path), expected) << name;
    // The last search path is never checked.
    for (const std::string& asked : m_fs.existsAsked) EXPECT_TRUE(asked.rfind("data/", 0) == 0 || asked.rfind("mods/", 0) == 0) << asked;
  }

  // A load takes the resolved path.
  auto& l = *m_loadables.emplace_back(std::make_unique<TestLoadable>(m_journal, "x"));
  // Added by hand because make would also create a file with the bare name. The tag x differs from
  // the name, so the two cannot be confused in the journal.
  m_repository.add("in-mods", l);
  ASSERT_TRUE(m_repository.load_(nullptr, false));
  EXPECT_EQ(m_journal, (Journal{"load x mods/in-mods"}));
  EXPECT_EQ(l.content, "m");

  // Without search paths the name is the path.
  Rv::LoadRepository plain;
  plain.resolvePath("a/b", path);
  EXPECT_EQ(str(path), "a/b");
}

enum class Fault { FalseResult, MissingFile, CorruptData, UnsafeName };

struct FaultCase {
  Fault fault;
  bool canHandle;  // opened with eopen instead of read whole
  const char* reasonStart;
};

class LoadFailures : public LoadRepositoryTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Five loadables 1.bin to 5.bin; the third fails as the case says.
  void makeFive() {
    for (int i = 1; i <= 5; ++i) {
      const std::string name = std::to_string(i) + ".bin";
      TestLoadable& l = make(name.c_str());
      l.canHandle = GetParam().canHandle;
      if (i != 3) continue;
      switch (GetParam().fault) {
        case Fault::FalseResult: l.result = false; break;
        case Fault::MissingFile: m_fs.removeMemoryFile("3.bin"); break;
        // The file holds "data of 3.bin", 13 bytes, so an exact read of 1000 runs past its end.
        case Fault::CorruptData: l.readBytes = 1000; break;  // the file is shorter
        case Fault::UnsafeName: break;
      }
    }
    // The list is rebuilt because make registers the plain names. The fourth and fifth get
    // directories since names without one sort first: as 4.bin and 5.bin they would load before
    // the failing entry. Their tags stay 4.bin and 5.bin, which the tests count.
    if (GetParam().fault == Fault::UnsafeName) {
      m_repository.removeAll();
      m_fs.file("4/4.bin", "4");
      m_fs.file("5/5.bin", "5");
      // Rebuild the list with an unsafe third name (sorted third).
      for (int i = 0; i < 5; ++i) {
        static const char* names[] = {"1.bin", "2.bin", "3/../3.bin", "4/4.bin", "5/5.bin"};
        m_repository.add(names[i], *m_loadables[std::size_t(i)]);
      }
    }
  }
  std::string failedName() const {
    return GetParam().fault == Fault::UnsafeName ? "3/../3.bin" : "3.bin";
  }
};

// The undo runs backwards through the loads that succeeded; the failing loadable gets no destroy
// call itself. Loads are counted by tag rather than compared as a list because a false result
// journals 3.bin while a missing file does not.
TEST_P(LoadFailures, CheckedLoadUndoesTheLoadsBeforeTheFailure) {
  makeFive();
  EXPECT_FALSE(m_repository.load_(nullptr, true));
  EXPECT_EQ(destroys(), (std::vector<std::string>{"2.bin", "1.bin"}));
  const std::vector<std::string> loaded = loads();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "4.bin"), 0);
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "5.bin"), 0);
  EXPECT_EQ(m_repository.nLoadables(), 0);
  const Rv::LoadFailure& failure = m_repository.lastFailure();
  EXPECT_TRUE(failure.failed);
  EXPECT_EQ(str(failure.name), failedName());
  EXPECT_EQ(str(failure.reason).rfind(GetParam().reasonStart, 0), 0u) << str(failure.reason);
}

// False here means that something failed, not that loading ended: the fourth and fifth are loaded,
// nothing is undone, and the list still ends up empty.
TEST_P(LoadFailures, UncheckedLoadGoesOnButReportsTheFailure) {
  makeFive();
  EXPECT_FALSE(m_repository.load_(nullptr, false));
  EXPECT_TRUE(destroys().empty());
  const std::vector<std::string> loaded = loads();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "4.bin"), 1);
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "5.bin"), 1);
  EXPECT_EQ(m_repository.nLoadables(), 0);
  EXPECT_TRUE(m_repository.lastFailure().failed);
  EXPECT_EQ(str(m_repository.lastFailure().name), failedName());

  // The next load starts with a clean record.
  make("6.bin");
  EXPECT_TRUE(m_repository.load_(nullptr, false));
  EXPECT_FALSE(m_repository.lastFailure().failed);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoadFailures,
    ::testing::Values(FaultCase{Fault::FalseResult, false, "the load reported failure"},
                      FaultCase{Fault::FalseResult, true, "the load reported failure"},
                      FaultCase{Fault::MissingFile, false, "cannot"},
                      FaultCase{Fault::MissingFile, true, "cannot open"},
                      FaultCase{Fault::CorruptData, false, "corrupt or unreadable data"},
                      FaultCase{Fault::CorruptData, true, "corrupt or unreadable data"},
                      FaultCase{Fault::UnsafeName, false, "the name is absolute"}));

TEST_F(LoadRepositoryTest, CheckedFailureInALaterPassUndoesEveryEarlierPass) {
  TestLoadable& first = make("a.bin");
  make("b.bin");
  // The false answer is set right after make, before the second pass calls the new loadable. Both
  // loads of the first pass have succeeded by then.
  first.onLoad = [&] { make("later.bin").result = false; };
  EXPECT_FALSE(m_repository.load_(nullptr, true));
  EXPECT_EQ(destroys(), (std::vector<std::string>{"b.bin", "a.bin"}));
  EXPECT_EQ(m_repository.nLoadables(), 0);
}

TEST_F(LoadRepositoryTest, UnnamedLoadFailureAndAbsoluteNames) {
  make(nullptr).result = false;
  EXPECT_FALSE(m_repository.load_(nullptr, false));
  EXPECT_TRUE(m_repository.lastFailure().failed);
  EXPECT_EQ(str(m_repository.lastFailure().name), "");

  // Refused are a leading slash and ".." as a whole part of the name, where slash, backslash and
  // the bar of a pack member all end a part. Two dots inside a longer part, as in "..a", pass.
  for (const char* name : {"/etc/passwd", "../up", "a/../../b", "x.rvp|../y", "a\\..\\b"})
    EXPECT_FALSE(Rv::LoadRepository::isSafeName(name)) << name;
  for (const char* name : {"a/b.tga", "..a/b", "a..", "x.rvp|m/n", ""})
    EXPECT_TRUE(Rv::LoadRepository::isSafeName(name)) << name;
}

// A root the program named (a table found in an absolute library folder)
// lets names under it load; what follows the root is held to the same
// rules, and the root is trusted for as long as it was added.
TEST_F(LoadRepositoryTest, NamesUnderATrustedRootLoadAndStillCannotLeaveIt) {
  // The bar at the end belongs to the root; a bare prefix would match demo.rvpx as well.
  const char* root = "/library/tables/demo.rvp|";
  for (const char* bad : {"", "/library/../etc/", "/library/tables", "relative/../up/"})
    EXPECT_FALSE(Rv::LoadRepository::addTrustedRoot(bad)) << bad;
  EXPECT_FALSE(Rv::LoadRepository::isSafeName("/library/tables/demo.rvp|table.rvm"));
  ASSERT_TRUE(Rv::LoadRepository::addTrustedRoot(root));
  // Roots belong to the class, not to one repository, and are counted: after two adds, the first
  // removal below leaves the name accepted and the second ends it. Unbalanced calls would carry
  // the root over into later tests.
  ASSERT_TRUE(Rv::LoadRepository::addTrustedRoot(root));  // a second holder
  for (const char* name : {"/library/tables/demo.rvp|table.rvm", "/library/tables/demo.rvp|game/VT/skeleton_00.py"})
    EXPECT_TRUE(Rv::LoadRepository::isSafeName(name)) << name;
  for (const char* name : {"/library/tables/demo.rvp|../other.rvp|table.rvm", "/library/tables/demo.rvp|/etc/passwd",
                           "/library/tables/demo.rvp|a/../../b", "/library/tables/other.rvp|table.rvm",
                           "/library/tables/demo.rvpx|table.rvm", "/etc/passwd"})
    EXPECT_FALSE(Rv::LoadRepository::isSafeName(name)) << name;
  // Loaded through the repository like any other name.
  m_fs.file("/library/tables/demo.rvp|table.rvm", "model");
  make("/library/tables/demo.rvp|table.rvm");
  EXPECT_TRUE(m_repository.load_(nullptr, true));
  EXPECT_EQ(loads(), (std::vector<std::string>{"/library/tables/demo.rvp|table.rvm"}));
  Rv::LoadRepository::removeTrustedRoot(root);
  EXPECT_TRUE(Rv::LoadRepository::isSafeName("/library/tables/demo.rvp|table.rvm"));
  Rv::LoadRepository::removeTrustedRoot(root);
  EXPECT_FALSE(Rv::LoadRepository::isSafeName("/library/tables/demo.rvp|table.rvm"));
}

TEST_F(LoadRepositoryTest, AStopEndsTheLoadAfterTheCurrentLoadable) {
  NoEvents events;
  make("1.bin");
  // The stop is raised during the second load, which still finishes. It is no failure: even a
  // checked load answers true, undoes nothing and drops 3.bin from the list unloaded.
  make("2.bin").onLoad = [&] { events.setStop(true); };
  make("3.bin");
  EXPECT_TRUE(m_repository.load_(&events, true));
  EXPECT_EQ(loads(), (std::vector<std::string>{"1.bin", "2.bin"}));
  EXPECT_TRUE(destroys().empty());
  EXPECT_EQ(m_repository.nLoadables(), 0);
  // Without events the flag is not looked at.
  events.setStop(true);
  make("4.bin");
  make("5.bin");
  m_journal.clear();
  EXPECT_TRUE(m_repository.load_(nullptr, true));
  EXPECT_EQ(loads().size(), 2u);
}

TEST_F(LoadRepositoryTest, CheckedWholeReadsUnpackPackedMembers) {
  const std::string text = rvtest::textCorpus(3000, 7);
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addPacked("packed.txt", rvtest::toBytes(text), 1));
  ASSERT_TRUE(writer.addStored("stored.txt", rvtest::toBytes("plain member")));
  std::vector<u8> archive;
  ASSERT_TRUE(writer.build(archive));
  m_fs.file("pack.rvp", rvtest::toString(archive));

  TestLoadable& packed = make("pack.rvp|packed.txt");
  TestLoadable& stored = make("pack.rvp|stored.txt");
  // The same member again, now opened as a stream rather than read whole, must give the same text.
  TestLoadable& opened = make("pack.rvp|packed.txt");
  opened.canHandle = true;
  ASSERT_TRUE(m_repository.load_(nullptr, true)) << str(m_repository.lastFailure().reason);
  EXPECT_EQ(packed.content, text);
  EXPECT_EQ(stored.content, "plain member");
  EXPECT_EQ(opened.content, text);
  m_fs.closeCached();
}

TEST_F(LoadRepositoryTest, AddingNamesTheLoadableAndCallsAddExternal) {
  struct Counting : TestLoadable {
    using TestLoadable::TestLoadable;
    void addExternal() override { ++added; }
    int added = 0;
  } l(m_journal, "c");
  m_repository.add("name", l);
  EXPECT_EQ(str(l.loadableName()), "name");
  // A null name through the named overload clears the earlier name. The same object is now listed
  // twice, since adding does not look for duplicates.
  m_repository.add(Rv::PureString(), l);
  EXPECT_TRUE(l.loadableName().isNull());
  EXPECT_EQ(l.added, 2);
  EXPECT_EQ(m_repository.nLoadables(), 2);
  m_repository.removeAll();
  EXPECT_EQ(m_repository.nLoadables(), 0);
  EXPECT_EQ(l.loadSize(1234), 1234);
}

}  // namespace
