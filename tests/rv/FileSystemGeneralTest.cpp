// The general file system (names, plain files, in-memory files, archive
// members with companions, listings, pools) and the in-memory file system.
#include "lib/RvpWriter.h"
#include "lib/RvzWriter.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/RvzFormat.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/Thread.h"
#include "support/ArchiveTestSupport.h"
#include "support/Command.h"
#include "support/RvzTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Built from the length, not from a terminator. A null string gets its own text so that it cannot
// pass for an empty one.
std::string str(const Rv::PureString& s) { return s.isNull() ? "<null>" : std::string(s.data(), std::size_t(s.length())); }

void ensureArchiveSlots() {
  // The archive manager is global and shared by the tests in this process, so it is sized just
  // once, while it still has no slots.
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
}

std::string build(RvTools::RvpWriter& writer) {
  std::vector<u8> bytes;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used in
  // a function that returns a string.
  EXPECT_TRUE(writer.build(bytes)) << writer.error();
  return rvtest::toString(bytes);
}

// Reads a file through the file system, or "<none>".
std::string readThrough(Rv::FileSystem& fs, const char* name, s32 piece = 4096) {
  // eopen reports failure by returning null. The piece size lets callers vary how a member is
  // split into reads, which exercises refilling of the stream's buffers.
  Rv::InputStream* s = fs.eopen(name);
  if (!s) return "<none>";
  std::string text = rvtest::readToEnd(*s, piece);
  // Closing is what releases the archive slot of a member, so skipping it would break the checks
  // that no slot is in use.
  fs.close(s);
  return text;
}

std::vector<std::string> sorted(const Rv::DynamicArray<Rv::String>& list) {
  std::vector<std::string> names;
  // Sorting makes the comparison independent of the order in which the operating system returns
  // folder entries.
  for (const Rv::String& s : list) names.push_back(str(s));
  std::sort(names.begin(), names.end());
  return names;
}

// A local general file system with its pools.
struct LocalFileSystem {
  Rv::FileSystem_General fs;
  explicit LocalFileSystem(s32 streams = 32) {
    ensureArchiveSlots();
    fs.setNMaxOpenedFiles(streams);
  }
  // Archives left cached are held by the global manager, which outlives this object, so destroy
  // runs before the file system itself goes.
  ~LocalFileSystem() { fs.destroy(); }
};

}  // namespace

TEST(FileSystem_General, IsTheGlobalFileSystem) {
  EXPECT_EQ(Rv::fileSystem, &Rv::fileSystem_default);
  EXPECT_EQ(Rv::pathSeparatorString, Rv::PureString("/"));
}

TEST(FileSystem_General, NameResolution) {
  Rv::FileSystem_General fs;
  struct Case {
    const char* root;
    const char* name;
    const char* resolved;
    const char* companion;
  };
  // With root "data/", "./t/a.cfg" first loses "./", then "t/" becomes "patch/t/", and the root
  // goes in front: "data/patch/t/a.cfg". The companion is the same name without the remap,
  // "data/t/a.cfg", and is null when no remap applied. Backslash after the dot is stripped like a
  // slash, and an absolute name gets no root.
  const Case cases[] = {
      {nullptr, "q/b.cfg", "q/b.cfg", "<null>"},
      {nullptr, "t/a.cfg", "patch/t/a.cfg", "t/a.cfg"},
      {"data/", "./t/a.cfg", "data/patch/t/a.cfg", "data/t/a.cfg"},
      {"data/", ".\\t/a.cfg", "data/patch/t/a.cfg", "data/t/a.cfg"},
      {"data/", "t/a.cfg", "data/patch/t/a.cfg", "data/t/a.cfg"},
      {"data/", "x/a.cfg", "data/x/a.cfg", "<null>"},
      {"data/", "/x", "/x", "<null>"},
      {"data/", "./", "data/./", "<null>"},    // too short to lose its "./"
      {"data/", "T/a.cfg", "data/T/a.cfg", "<null>"},  // remaps are byte-exact
      {"data/", "a/b/c", "data/AB/c", "data/a/b/c"},  // the longer of a/ and a/b/ wins
      {"data/", "a/x", "data/A/x", "data/a/x"},
      {"data/", "e/x", "data/first/x", "data/e/x"},  // of equal ones, the first
      {"data/", "t.rvp|m", "data/patch.rvp|m", "data/t.rvp|m"},
  };
  // Remaps are given without the root: they stay in place while the loop changes the root for each
  // case.
  fs.addRemap("t/", "patch/t/");
  fs.addRemap("a/", "A/");
  fs.addRemap("a/b/", "AB/");
  fs.addRemap("e/", "first/");
  fs.addRemap("e/", "second/");
  fs.addRemap("t.rvp", "patch.rvp");
  for (const Case& c : cases) {
    fs.setRootDirectory(c.root);
    Rv::String resolved, companion;
    // Starts at -1 so that an expected 0 proves patchName wrote it.
    s32 rootLength = -1;
    fs.patchName(c.name, resolved, companion, rootLength);
    EXPECT_EQ(str(resolved), c.resolved) << c.name;
    EXPECT_EQ(str(companion), c.companion) << c.name;
    // The length of the root that was put in front: 5 for "data/", and 0 without a root or for an
    // absolute name.
    EXPECT_EQ(rootLength, c.root && c.name[0] != '/' ? s32(std::strlen(c.root)) : 0) << c.name;
  }
}

TEST(FileSystem_General, PlainFilesExistenceAndContent) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/f.txt", "plain file");
  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory((dir + "/").c_str());

  // eexists returns 0 for an existing entry, 1 for a missing one and 2 when the question could not
  // be answered, so its result must not be used as a boolean the way exists is.
  EXPECT_EQ(fs.eexists("f.txt"), 0);
  EXPECT_EQ(fs.eexists("missing.txt"), 1);
  EXPECT_EQ(fs.eexists("f.txt/under"), 1) << "a path under a regular file";
  EXPECT_EQ(fs.eexists(""), 0) << "the root folder";
  // The name is absolute, so the root is not added, and its 5,001 characters exceed what the
  // system accepts as a path. That is an error, not proof that the file is missing.
  EXPECT_EQ(fs.eexists(("/" + std::string(5000, 'a')).c_str()), 2);
  EXPECT_TRUE(fs.exists("f.txt"));
  EXPECT_FALSE(fs.exists("missing.txt"));
  Rv::FileSystemEntryInformation info;
  fs.getInformation("f.txt", info);
  EXPECT_EQ(info.exists, 1);
  EXPECT_EQ(info.size, 10);
  EXPECT_EQ(fs.size("f.txt"), 10);

  EXPECT_EQ(readThrough(fs, "f.txt"), "plain file");
  EXPECT_EQ(readThrough(fs, (dir + "/f.txt").c_str()), "plain file");
  EXPECT_EQ(readThrough(fs, "missing.txt"), "<none>");
  Rv::InputStream* s = fs.eopen("f.txt");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->bufferSize(), Rv::FileSystem_General::kStreamBufferSize);
  EXPECT_EQ(fs.openFileStreams(), 1);
  fs.close(s);
  EXPECT_EQ(fs.openFileStreams(), 0);
  // The stream belongs to the pool, so the pointer stays valid after close; what close gives up is
  // the buffer.
  EXPECT_EQ(s->bufferSize(), 0);

  Rv::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent("f.txt", content));
  EXPECT_EQ(str(content.data), "plain file");
  EXPECT_EQ(content.unpackedSize, 10);
  EXPECT_EQ(content.methodFlags, 0);
  // A failed read must also clear the result, which still holds the data of the successful read
  // above.
  EXPECT_FALSE(fs.readFileContent("missing.txt", content));
  EXPECT_TRUE(content.data.isNull());

  // Failures of open go to the error handlers.
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  EXPECT_THROW(fs.open("missing.rvp|m"), Rv::LoadError);
  // The global default is changed before setNMaxOpenedFiles sets up the pool, so that its streams
  // report to the throwing handler. It is restored afterwards because other tests share it. A
  // missing archive, as above, is reported by the file system's own handler instead.
  Rv::InputStreamErrorHandler* const previous = Rv::defaultInputStreamErrorHandler;
  Rv::defaultInputStreamErrorHandler = &Rv::throwingErrorHandler;  // the pool streams' own handler
  fs.setNMaxOpenedFiles(4);
  EXPECT_THROW(fs.open("missing.txt"), Rv::LoadError);
  Rv::defaultInputStreamErrorHandler = previous;
  // The open that threw must have given its stream back to the pool.
  EXPECT_EQ(fs.openFileStreams(), 0);

  // The file is still on disk, but with plain files off it counts as missing.
  fs.setPlainFilesOff(true);
  EXPECT_EQ(fs.eexists("f.txt"), 1);
  EXPECT_EQ(readThrough(fs, "f.txt"), "<none>");
}

TEST(FileSystem_General, InMemoryFilesAndArchives) {
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("m", rvtest::toBytes("stored member")));
  ASSERT_TRUE(writer.addPacked("p", rvtest::toBytes(rvtest::textCorpus(2000, 1)), 1));
  const std::string archive = build(writer);
  // Declared after the archive bytes and so destroyed before them: the memory file registered
  // below is given a pointer into that string.
  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory("/nowhere/");
  // In-memory files are registered under the full name, root included, because lookups compare
  // after the root has been added: "note.txt" becomes "/nowhere/note.txt".
  fs.addMemoryFile("/nowhere/note.txt", "in memory", 9);
  fs.addMemoryFile("/nowhere/mem.rvp", archive.data(), s32(archive.size()));

  EXPECT_EQ(readThrough(fs, "note.txt"), "in memory");
  EXPECT_EQ(fs.eexists("note.txt"), 0);
  EXPECT_EQ(fs.size("note.txt"), 9);
  EXPECT_EQ(readThrough(fs, "mem.rvp|m", 3), "stored member");
  EXPECT_EQ(readThrough(fs, "mem.rvp|p", 100), rvtest::textCorpus(2000, 1));
  // For a packed member the size is that of the unpacked data.
  EXPECT_EQ(fs.size("mem.rvp|p"), 2000);
  EXPECT_EQ(fs.eexists("mem.rvp|q"), 1);

  // A stored member is read through the archive's memory stream: closing it
  // releases the slot and keeps the archive cached.
  Rv::InputStream* s = fs.eopen("mem.rvp|m");
  ASSERT_NE(s, nullptr);
  Rv::Rvp* slot = Rv::rvpManager.findByStream(s);
  ASSERT_NE(slot, nullptr);
  // One stream serves both the archive and its stored member, so the count is 1, not 2.
  EXPECT_EQ(fs.openMemoryStreams(), 1);
  fs.close(s);
  EXPECT_TRUE(slot->isCached());
  EXPECT_EQ(fs.openMemoryStreams(), 1);
  fs.closeCached();
  EXPECT_FALSE(slot->isCached());
  EXPECT_EQ(fs.openMemoryStreams(), 0);

  // A missing member: null, and the slot is released.
  EXPECT_EQ(fs.eopen("mem.rvp|missing"), nullptr);
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  EXPECT_THROW(fs.open("mem.rvp|missing"), Rv::LoadError);
  // The slot must be released on the throwing path as well as when null is returned.
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());

  Rv::FileSystem::FileContent content;
  // readFileContent hands over the member as stored: the data is still packed and so shorter than
  // 2,000 bytes, while unpackedSize and methodFlags tell how to unpack it.
  ASSERT_TRUE(fs.readFileContent("mem.rvp|p", content));
  EXPECT_EQ(content.unpackedSize, 2000);
  EXPECT_EQ(content.methodFlags, 1);
  EXPECT_LT(content.data.length(), 2000);
  ASSERT_TRUE(fs.readFileContent("note.txt", content));
  EXPECT_EQ(str(content.data), "in memory");

  EXPECT_TRUE(fs.removeMemoryFile("/nowhere/note.txt"));
  EXPECT_EQ(fs.eexists("note.txt"), 1);
}

// An archive stored in another is read in place, to any depth, through a
// stream of its own on the outermost file; one packed in another cannot be
// and is refused as missing. The stream forgets its offset when closed.
TEST(FileSystem_General, ArchivesInsideArchives) {
  // Built from the inside out, since each outer archive needs the finished bytes of the one it
  // contains.
  RvTools::RvpWriter innermost(2);
  ASSERT_TRUE(innermost.addStored("deep.txt", rvtest::toBytes("three levels down")));
  RvTools::RvpWriter inner(2);
  ASSERT_TRUE(inner.addStored("meta/table.cfg", rvtest::toBytes("name=Inner")));
  ASSERT_TRUE(inner.addPacked("big.txt", rvtest::toBytes(rvtest::textCorpus(3000, 2)), 1));
  ASSERT_TRUE(inner.addStored("sub/innermost.rvp", rvtest::toBytes(build(innermost))));
  RvTools::RvpWriter outer(1);
  ASSERT_TRUE(outer.addStored("front.txt", rvtest::toBytes("before the inner archive")));
  ASSERT_TRUE(outer.addStored("package/inner.rvp", rvtest::toBytes(build(inner))));
  ASSERT_TRUE(outer.addPacked("package/packed.rvp", rvtest::toBytes(build(inner)), 1));
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/outer.rvp", build(outer));

  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory(Rv::PureString((dir + "/").c_str()));
  // Each "|" steps into the archive named before it; the last part is the member. Reads of three
  // bytes make the stream keep its place inside the nested range.
  EXPECT_EQ(readThrough(fs, "outer.rvp|package/inner.rvp|meta/table.cfg", 3), "name=Inner");
  // A packed member is fine at any level. It is the containing archives that must be stored,
  // because they are read in place.
  EXPECT_EQ(readThrough(fs, "outer.rvp|package/inner.rvp|big.txt", 100), rvtest::textCorpus(3000, 2));
  EXPECT_EQ(readThrough(fs, "outer.rvp|package/inner.rvp|sub/innermost.rvp|deep.txt"), "three levels down");
  EXPECT_EQ(fs.eexists("outer.rvp|package/inner.rvp|meta/table.cfg"), 0);
  EXPECT_EQ(fs.eexists("outer.rvp|package/inner.rvp|meta/none.cfg"), 1);
  EXPECT_EQ(fs.size("outer.rvp|package/inner.rvp|sub/innermost.rvp|deep.txt"), 17);
  Rv::DynamicArray<Rv::String> list;
  EXPECT_EQ(fs.getFileList("outer.rvp|package/inner.rvp|meta", list, 1), 0);
  // Names in the list are relative to the folder that was asked for.
  EXPECT_EQ(sorted(list), std::vector<std::string>{"table.cfg"});
  // The outer archive reads as before around it.
  EXPECT_EQ(readThrough(fs, "outer.rvp|front.txt"), "before the inner archive");
  EXPECT_EQ(fs.eopen("outer.rvp|package/packed.rvp|meta/table.cfg"), nullptr);
  // Any non-zero answer will do here; the test does not fix which kind of failure is reported.
  EXPECT_NE(fs.eexists("outer.rvp|package/packed.rvp|meta/table.cfg"), 0);
  // The file streams, once the archives are let go, read whole files.
  fs.closeCached();
  // The archive has to be opened afresh from the start of the file. An offset left over from the
  // nested archive would make this read land in the wrong place.
  EXPECT_EQ(readThrough(fs, "outer.rvp|front.txt"), "before the inner archive");
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());
  fs.closeCached();
}

TEST(FileSystem_General, PatchedMembersUnpackAgainstTheirCompanion) {
  const std::string dir = rvtest::testTempDir();
  const std::string original = rvtest::textCorpus(6000, 4);
  // Replaces 100 bytes at offset 2,500 with 24, so the text after the change is shifted by 76
  // bytes and most of it can still be found in the original.
  const std::string patched = original.substr(0, 2500) + "a new rule in the middle" + original.substr(2600);
  RvTools::RvpWriter game(2);
  ASSERT_TRUE(game.addPacked("rules.cfg", rvtest::toBytes(original), 3));
  ASSERT_TRUE(game.addStored("other", rvtest::toBytes("unpatched")));
  ASSERT_TRUE(game.writeFile(dir + "/game.rvp"));
  RvTools::RvpWriter patch(2);
  // Unpacking this member needs the original bytes, which the patch archive does not contain.
  ASSERT_TRUE(patch.addPackedAgainst("rules.cfg", rvtest::toBytes(patched), rvtest::toBytes(original), 3 | 0x80));
  ASSERT_TRUE(patch.writeFile(dir + "/patch.rvp"));

  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory((dir + "/").c_str());
  // Without a remap the member has no companion and cannot be opened.
  EXPECT_EQ(readThrough(fs, "patch.rvp|rules.cfg"), "<none>");
  fs.addRemap("game.rvp", "patch.rvp");
  // The remap turns this into "patch.rvp|rules.cfg" and makes "game.rvp|rules.cfg" the companion.
  // The original is read from the companion first, then the patched text is unpacked against it.
  EXPECT_EQ(readThrough(fs, "game.rvp|rules.cfg", 1000), patched);
  // The remap replaces the archive name for each member, with no fallback to the game archive,
  // although that one does have "other".
  EXPECT_EQ(readThrough(fs, "game.rvp|other"), "<none>") << "the patch archive has no such member";
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());

  // The companion's slot is released with the member's.
  Rv::InputStream* s = fs.eopen("game.rvp|rules.cfg");
  ASSERT_NE(s, nullptr);
  s32 inUse = 0;
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) inUse += Rv::rvpManager.slot(i).isInUse() ? 1 : 0;
  // One slot for the patch archive and one for the game archive. A single close of the member's
  // stream has to release both.
  EXPECT_EQ(inUse, 2);
  fs.close(s);
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());

  // The content as stored, without the companion.
  Rv::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent("game.rvp|rules.cfg", content));
  // The member was packed with 3 | 0x80 = 0x83. The added 0x40 marks it as packed against other
  // data, which gives 0xC3.
  EXPECT_EQ(content.methodFlags, 0xC3);
  EXPECT_EQ(content.unpackedSize, s32(patched.size()));
}

TEST(FileSystem_General, Listings) {
  const std::string dir = rvtest::testTempDir();
  std::filesystem::create_directories(dir + "/tree/sub/deep");
  rvtest::writeFile(dir + "/tree/a.txt", "");
  rvtest::writeFile(dir + "/tree/sub/b.txt", "");
  rvtest::writeFile(dir + "/tree/sub/deep/c.txt", "");
  RvTools::RvpWriter writer(1);
  for (const char* name : {"a", "d/b", "d/e/c", "f/g", "fx"}) ASSERT_TRUE(writer.addStored(name, {}));
  ASSERT_TRUE(writer.writeFile(dir + "/x.rvp"));

  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory((dir + "/").c_str());
  Rv::DynamicArray<Rv::String> list;
  using V = std::vector<std::string>;
  struct Case {
    const char* path;
    s32 depth;
    V names;
  };
  // On disk a folder is named only where the depth runs out: depth 2 gives "sub/b.txt" and
  // "sub/deep" but not "sub". In an archive, folders come from the member names and are listed
  // along with their contents, so depth 2 gives both "d" and "d/b". "f" matches whole path parts
  // and does not pick up "fx". An unknown folder in an existing archive is an empty list, not an
  // error.
  const Case cases[] = {
      {"tree", 1, V{"a.txt", "sub"}},
      {"tree/", 2, V{"a.txt", "sub/b.txt", "sub/deep"}},
      {"./tree", 3, V{"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
      {"x.rvp|", 1, V{"a", "d", "f", "fx"}},
      {"x.rvp|", 2, V{"a", "d", "d/b", "d/e", "f", "f/g", "fx"}},
      {"x.rvp|", 3, V{"a", "d", "d/b", "d/e", "d/e/c", "f", "f/g", "fx"}},
      {"x.rvp|d/", 1, V{"b", "e"}},
      {"x.rvp|d", 2, V{"b", "e", "e/c"}},
      {"x.rvp|f", 5, V{"g"}},
      {"x.rvp|nothing", 5, V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs.getFileList(c.path, list, c.depth), 0) << c.path;
    EXPECT_EQ(sorted(list), c.names) << c.path << " depth " << c.depth;
  }
  // Folders of an archive come once, in table order.
  ASSERT_EQ(fs.getFileList("x.rvp|", list, 2), 0);
  // "d" appears just before its first member "d/b" and is not repeated for "d/e/c", which at this
  // depth is cut to "d/e".
  EXPECT_EQ(str(list[0]), "a");
  EXPECT_EQ(str(list[1]), "d");
  EXPECT_EQ(str(list[2]), "d/b");
  EXPECT_EQ(str(list[3]), "d/e");

  // A listing that fails must still empty the list, or the caller would take old names for
  // results.
  list.add(Rv::String("stale"));
  EXPECT_EQ(fs.getFileList("missing", list, 1), 2);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(fs.getFileList("missing.rvp|", list, 1), 2);
}

TEST(FileSystem_General, FullPoolClosesACachedArchive) {
  // 1,024 streams, one held by a cached archive, and a few descriptors for
  // the test itself.
  rlimit limit;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // Raises the soft limit when the hard limit allows it. The structure is updated too, so the
  // check below sees the new value.
  if (limit.rlim_cur < 1100 && limit.rlim_max >= 1100) {
    limit.rlim_cur = 1100;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  ASSERT_GE(limit.rlim_cur, 1100u) << "the test needs 1,100 open files";

  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/plain", "p");
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("m", rvtest::toBytes("member")));
  ASSERT_TRUE(writer.writeFile(dir + "/a.rvp"));

  LocalFileSystem local(1024);
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory((dir + "/").c_str());
  // Reading and closing the member leaves the archive cached, which keeps one of the 1,024 streams
  // occupied.
  EXPECT_EQ(readThrough(fs, "a.rvp|m"), "member");
  Rv::Rvp* cached = nullptr;
  // Slots are global, so the file system is compared as well: another one's cached archive would
  // not free a stream of this pool.
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i)
    if (Rv::rvpManager.slot(i).isCached() && Rv::rvpManager.slot(i).fileSystem() == &fs)
      cached = &Rv::rvpManager.slot(i);
  ASSERT_NE(cached, nullptr);

  std::vector<Rv::InputStream*> open;
  // 1,023 open files and the archive's stream make exactly 1,024, which fills the pool without
  // forcing anything out.
  for (int i = 0; i < 1023; ++i) {
    Rv::InputStream* s = fs.eopen("plain");
    ASSERT_NE(s, nullptr) << i;
    open.push_back(s);
  }
  EXPECT_EQ(fs.openFileStreams(), 1024);
  EXPECT_TRUE(cached->isCached());
  // No stream is free now, so this open succeeds only by closing the cached archive and taking
  // over its stream.
  Rv::InputStream* last = fs.eopen("plain");
  ASSERT_NE(last, nullptr) << "the cached archive was not closed to make room";
  EXPECT_FALSE(cached->isCached());
  EXPECT_EQ(rvtest::readToEnd(*last), "p");
  open.push_back(last);
  // The 1,024 streams now belong to open plain files, which must not be closed behind their users'
  // backs, so the open fails.
  EXPECT_EQ(fs.eopen("plain"), nullptr) << "nothing left to close";
  for (Rv::InputStream* s : open) fs.close(s);
  EXPECT_EQ(fs.openFileStreams(), 0);
}

TEST(FileSystem_General, TwoThreadsReadOneArchive) {
  const std::string dir = rvtest::testTempDir();
  RvTools::RvpWriter writer(2);
  const std::string a = rvtest::textCorpus(20000, 7);
  const std::string b = rvtest::runCorpus(5000, 8);
  // The members cover different read paths: stored bytes come straight from the archive's stream,
  // packed ones pass through an unpacker, and the short one makes opening and closing frequent.
  ASSERT_TRUE(writer.addStored("a", rvtest::toBytes(a)));
  ASSERT_TRUE(writer.addPacked("b", rvtest::toBytes(b), 3 | 0x80));
  ASSERT_TRUE(writer.addStored("c", rvtest::toBytes("short")));
  ASSERT_TRUE(writer.writeFile(dir + "/t.rvp"));
  LocalFileSystem local;
  Rv::FileSystem_General& fs = local.fs;
  fs.setRootDirectory((dir + "/").c_str());

  struct Reader {
    Rv::FileSystem_General* fs;
    const std::string* a;
    const std::string* b;
    std::atomic<int> failures{0};
    int iterations = 400;
    // Static, so that it can be passed to the thread as a plain function with the Reader as its
    // untyped argument.
    static void run(void* p) {
      Reader& r = *static_cast<Reader*>(p);
      for (int i = 0; i < r.iterations; ++i) {
        // Reading 20,000 bytes in pieces of 3,000 takes seven reads, leaving many points where the
        // other thread can open, close or seek in the same archive.
        if (readThrough(*r.fs, "t.rvp|a", 3000) != *r.a) ++r.failures;
        if (readThrough(*r.fs, "t.rvp|b", 1000) != *r.b) ++r.failures;
        if (readThrough(*r.fs, "t.rvp|c") != "short") ++r.failures;
        if (r.fs->eexists("t.rvp|d") != 1) ++r.failures;
      }
    }
  };
  Reader loader{&fs, &a, &b};
  Reader main{&fs, &a, &b};
  Rv::Thread thread;
  ASSERT_TRUE(thread.create(&Reader::run, &loader));
  // The second reader runs on the test's own thread, at the same time as the first.
  Reader::run(&main);
  // Must come before the checks: the thread uses loader, which lives on this stack, and its count
  // is final only after the join.
  thread.join();
  EXPECT_EQ(loader.failures.load(), 0);
  EXPECT_EQ(main.failures.load(), 0);
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i) EXPECT_FALSE(Rv::rvpManager.slot(i).isInUse());
}

TEST(SimpleMemoryFileSystem, FilesArchivesAndListings) {
  // This test does not use LocalFileSystem, so it has to make sure of the archive slots itself.
  ensureArchiveSlots();
  RvTools::RvpWriter writer(1);
  ASSERT_TRUE(writer.addStored("meta/table.cfg", rvtest::toBytes("cfg")));
  ASSERT_TRUE(writer.addPacked("skeleton.bvt", rvtest::toBytes(rvtest::textCorpus(900, 2)), 4));
  // Added with its flags given directly. 0x41 includes 0x40, the bit for data packed against a
  // companion, and this file system has no remaps to supply one, so opening the member must fail.
  ASSERT_TRUE(writer.addRaw({"diff", rvtest::toBytes(std::string(1, '\x40')), 4, 0x41}));
  const std::string archive = build(writer);

  Rv::SimpleMemoryFileSystem fs(4);
  fs.addFile("pkg/table.rvp", archive.data(), s32(archive.size()));
  fs.addFile("pkg/readme", "read me", 7);
  fs.addFile("top", "t", 1);
  EXPECT_EQ(fs.fileCount(), 3);

  EXPECT_EQ(readThrough(fs, "pkg/readme"), "read me");
  EXPECT_EQ(readThrough(fs, "pkg/table.rvp|meta/table.cfg"), "cfg");
  EXPECT_EQ(readThrough(fs, "pkg/table.rvp|skeleton.bvt", 64), rvtest::textCorpus(900, 2));
  EXPECT_EQ(readThrough(fs, "pkg/table.rvp|diff"), "<none>") << "no companion here";
  EXPECT_EQ(readThrough(fs, "pkg/table.rvp|missing"), "<none>");
  EXPECT_EQ(readThrough(fs, "missing"), "<none>");
  EXPECT_EQ(fs.eexists("pkg/table.rvp|meta/table.cfg"), 0);
  // Folders do not count as existing here, either inside an archive or as a prefix of file names
  // such as "pkg". A missing archive is told apart from a missing member by 2 instead of 1.
  EXPECT_EQ(fs.eexists("pkg/table.rvp|meta"), 1);
  EXPECT_EQ(fs.eexists("pkg/other.rvp|x"), 2);
  EXPECT_EQ(fs.eexists("pkg"), 1);
  EXPECT_EQ(fs.size("pkg/table.rvp|skeleton.bvt"), 900);
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  EXPECT_THROW(fs.open("nothing"), Rv::LoadError);

  Rv::FileSystem::FileContent content;
  ASSERT_TRUE(fs.readFileContent("pkg/table.rvp|skeleton.bvt", content));
  EXPECT_EQ(content.methodFlags, 4);
  ASSERT_TRUE(fs.readFileContent("top", content));
  EXPECT_EQ(str(content.data), "t");

  Rv::DynamicArray<Rv::String> list;
  // Folders are derived from the names of the files: "pkg" is listed once although two files start
  // with it.
  EXPECT_EQ(fs.getFileList("", list, 1), 0);
  EXPECT_EQ(sorted(list), (std::vector<std::string>{"pkg", "top"}));
  EXPECT_EQ(fs.getFileList("pkg", list, 1), 0);
  EXPECT_EQ(sorted(list), (std::vector<std::string>{"readme", "table.rvp"}));
  EXPECT_EQ(fs.getFileList("pkg/table.rvp|", list, 2), 0);
  // At depth 2 "meta" and its member both appear, the same rule as for archives in the general
  // file system.
  EXPECT_EQ(sorted(list), (std::vector<std::string>{"diff", "meta", "meta/table.cfg", "skeleton.bvt"}));

  // destroy closes the archives cached from its pool.
  Rv::Rvp* cached = nullptr;
  for (s32 i = 0; i < Rv::rvpManager.size(); ++i)
    if (Rv::rvpManager.slot(i).isCached() && Rv::rvpManager.slot(i).fileSystem() == &fs)
      cached = &Rv::rvpManager.slot(i);
  // The archive must really be cached before destroy, or the check after it would prove nothing.
  ASSERT_NE(cached, nullptr);
  fs.destroy();
  EXPECT_FALSE(cached->isCached());
  EXPECT_EQ(fs.fileCount(), 0);
}
