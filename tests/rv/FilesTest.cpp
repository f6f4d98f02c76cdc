// Files of the operating system: file input streams, the file-name
// normaliser, Rv::File, Rv::Directory and Rv::FileOutputStream with its
// replacing mode.
#include "rv/Directory.h"
#include "rv/ErrorHandler.h"
#include "rv/File.h"
#include "rv/FileInputStream.h"
#include "rv/FileOutputStream.h"
#include "rv/FilenameNormalizer.h"
#include "support/ArchiveTestSupport.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Lists a folder by name. A successful open already stands on the first entry, so the name is read
// before findNext moves on. The result is sorted because a directory returns its entries in no
// fixed order.
std::vector<std::string> entries(const std::string& path, bool skipDots) {
  Rv::Directory d;
  std::vector<std::string> names;
  EXPECT_TRUE(d.open(path.c_str(), skipDots));
  while (d.hasEntry()) {
    const Rv::PureString name = d.entryName();
    names.emplace_back(name.data(), std::size_t(name.length()));
    if (!d.findNext()) break;
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string str(const Rv::PureString& s) { return std::string(s.data(), std::size_t(s.length())); }

}  // namespace

TEST(FilenameNormalizer, RelativePathsStartInTheProgramFolder) {
  EXPECT_STREQ(Rv::FilenameNormalizer("data/a.cfg").c_str(), "data/a.cfg");
  // Keeps the folder part of the program path in static state, so it affects every normaliser
  // built afterwards. "/opt/game/bin/pinball" gives the prefix "/opt/game/bin/"; absolute names
  // are not prefixed.
  Rv::FilenameNormalizer::setProgramPath("/opt/game/bin/pinball");
  EXPECT_STREQ(Rv::FilenameNormalizer("data/a.cfg").c_str(), "/opt/game/bin/data/a.cfg");
  EXPECT_STREQ(Rv::FilenameNormalizer("/abs/a.cfg", ".tmp").c_str(), "/abs/a.cfg.tmp");
  const std::string longName(300, 'x');
  const Rv::FilenameNormalizer heap(longName.c_str(), "!");
  // 14 characters of folder with its last slash, 300 of name and 1 of suffix.
  EXPECT_EQ(heap.length(), 14 + 300 + 1);
  EXPECT_EQ(std::string(heap.c_str()), "/opt/game/bin/" + longName + "!");
  // The explicit length 3 keeps the zero byte inside the name. A system call would stop there and
  // open "a" instead, so such a name counts as invalid.
  EXPECT_FALSE(Rv::FilenameNormalizer(Rv::PureString("a\0b", 3)).isValid());
  // This also takes the folder set above out of the static state again, so later relative names
  // stay as they are.
  Rv::FilenameNormalizer::setProgramPath("pinball");  // found through PATH: no folder
  EXPECT_STREQ(Rv::FilenameNormalizer("data/a.cfg").c_str(), "data/a.cfg");
}

TEST(FileInputStream, ReadsSeeksAndKnowsItsSize) {
  const std::string dir = rvtest::testTempDir();
  std::string data;
  // The i / 256 term makes each block of 256 bytes differ from the one before: byte 0 is 0, byte
  // 256 is 1793 mod 256 = 1. Data read from an offset wrong by a whole block therefore cannot
  // match.
  for (int i = 0; i < 40000; ++i) data += char(i * 7 + i / 256);
  rvtest::writeFile(dir + "/f.bin", data);
  Rv::FileInputStream s;
  // The buffer is far smaller than the 40000 bytes of the file, so the content does not fit into
  // it at once.
  s.allocateBuffer_(4096);
  ASSERT_TRUE(s.open((dir + "/f.bin").c_str()));
  EXPECT_EQ(s.areaEnd(), 40000);
  s64 size = 0;
  ASSERT_TRUE(s.getSize(size));
  EXPECT_EQ(size, 40000);
  EXPECT_EQ(rvtest::readToEnd(s, 1000), data);
  // Seeks back after the end was reached; the last 10 bytes must be readable again.
  ASSERT_TRUE(s.seekSet_(39990));
  EXPECT_EQ(rvtest::readToEnd(s, 100), data.substr(39990));
  ASSERT_TRUE(s.seekSet_(5));
  char five[5];
  s.fread(five, 5);
  EXPECT_EQ(std::string(five, 5), data.substr(5, 5));

  // A length of -1 means up to the end of the file: 40000 - 30000 leaves 10000. Sizes and
  // positions then count from the start of the window.
  s.setWindow(30000, -1);
  EXPECT_EQ(s.areaEnd(), 10000);
  EXPECT_EQ(rvtest::readToEnd(s), data.substr(30000));
  // A window of a given length ends there, even for an area set past it.
  s.setWindow(20000, 5000);
  EXPECT_EQ(s.areaEnd(), 5000);
  ASSERT_TRUE(s.getSize(size));
  EXPECT_EQ(size, 5000);
  EXPECT_EQ(rvtest::readToEnd(s, 1000), data.substr(20000, 5000));
  // Position 4000 in the window is byte 24000 of the file. The area set next reaches to 9000, but
  // the window ends at 5000, so only 1000 bytes are left to read.
  ASSERT_TRUE(s.seekSet_(4000));
  s.setArea_(4000, 9000);
  EXPECT_EQ(rvtest::readToEnd(s, 700), data.substr(24000, 1000));
  // Closing forgets the window.
  s.close();
  ASSERT_TRUE(s.open((dir + "/f.bin").c_str()));
  EXPECT_EQ(s.areaEnd(), 40000);

  // open reports failure by its result and lastError, whereas fopen below hands the same failure
  // to the error handler, which here throws.
  EXPECT_FALSE(s.open((dir + "/missing").c_str()));
  EXPECT_EQ(s.lastError().code(), Rv::SysError::NotFound);
  EXPECT_FALSE(s.open(dir.c_str())) << "a folder is not a file";
  s.setErrorHandler(&Rv::throwingErrorHandler);
  EXPECT_THROW(s.fopen((dir + "/missing").c_str()), Rv::LoadError);
}

TEST(File, KindsSizesAndTimes) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/f", "12345");
  ::utimensat(AT_FDCWD, (dir + "/f").c_str(), nullptr, 0);
  struct stat info;
  ASSERT_EQ(::stat((dir + "/f").c_str(), &info), 0);

  Rv::File f((dir + "/f").c_str());
  EXPECT_EQ(f.kind(), Rv::File::kNotExamined);
  ASSERT_TRUE(f.stat());
  EXPECT_EQ(f.kind(), Rv::File::kRegular);
  EXPECT_EQ(f.size(), 5);
  // The time is in whole seconds times 2^24. The nanoseconds of the file time do not appear in the
  // low 24 bits.
  EXPECT_EQ(f.modificationTime(), s64(info.st_mtime) << 24);
  // Cached: the file going away changes nothing until the path is set again.
  std::filesystem::remove(dir + "/f");
  EXPECT_TRUE(f.stat());
  EXPECT_EQ(f.kind(), Rv::File::kRegular);
  // Setting a path drops the cached answer even when the path is the same as before.
  f.setPath((dir + "/f").c_str());
  // stat() tells whether the path could be examined, not whether the file exists. A missing file
  // is a valid answer, so the result is true and the kind has to be checked.
  EXPECT_TRUE(f.stat());
  EXPECT_EQ(f.kind(), Rv::File::kMissing);

  rvtest::writeFile(dir + "/g", "x");
  struct Case {
    std::string path;
    s32 kind;
  };
  const Case cases[] = {
      {dir, Rv::File::kDirectory},
      {dir + "/g", Rv::File::kRegular},
      {dir + "/g/under", Rv::File::kMissing},  // a component that is not a folder
      {dir + "/nothing/here", Rv::File::kMissing},
      {"/dev/null", Rv::File::kOther},
  };
  for (const Case& c : cases) {
    Rv::File file(c.path.c_str());
    EXPECT_TRUE(file.stat()) << c.path;
    EXPECT_EQ(file.kind(), c.kind) << c.path;
  }
  // A path too long for the system cannot be examined.
  Rv::File tooLong((dir + "/" + std::string(5000, 'a')).c_str());
  // The name of 5000 characters is beyond the limits of Linux for a name and for a path. This is
  // an error and not kMissing, since nothing was learned about the file. The second call must not
  // turn the remembered failure into a success.
  EXPECT_FALSE(tooLong.stat());
  EXPECT_EQ(tooLong.kind(), Rv::File::kError);
  EXPECT_FALSE(tooLong.stat());
}

TEST(Directory, ListsEntriesWithOrWithoutDots) {
  const std::string dir = rvtest::testTempDir();
  std::filesystem::create_directories(dir + "/sub");
  rvtest::writeFile(dir + "/a", "");
  rvtest::writeFile(dir + "/sub/b", "");
  EXPECT_EQ(entries(dir, true), (std::vector<std::string>{"a", "sub"}));
  EXPECT_EQ(entries(dir, false), (std::vector<std::string>{".", "..", "a", "sub"}));

  Rv::Directory d;
  ASSERT_TRUE(d.open((dir + "/sub").c_str(), true));
  Rv::File f;
  // Joins the opened folder and the entry name into a full path, ready for use in a File.
  d.getEntry(f);
  EXPECT_EQ(str(f.path()), dir + "/sub/b");
  // Stepping past the last entry is a success too. The end shows only in hasEntry(), so a loop has
  // to test both, as entries() does.
  EXPECT_TRUE(d.findNext());
  EXPECT_FALSE(d.hasEntry());
  EXPECT_TRUE(d.entryName().isNull());

  // The root path already ends in a slash, and joining must not add a second one. The object is
  // opened again without a close in between.
  ASSERT_TRUE(d.open("/", true));
  d.getEntry(f);
  EXPECT_EQ(str(f.path()).substr(0, 1), "/");
  EXPECT_NE(str(f.path()).substr(0, 2), "//");

  // The object still stood on an entry of "/". A failed open must not leave that old entry
  // visible.
  EXPECT_FALSE(d.open((dir + "/missing").c_str(), true));
  EXPECT_EQ(d.lastError().code(), Rv::SysError::NotFound);
  EXPECT_FALSE(d.hasEntry());
}

TEST(FileOutputStream, WritesPositionsAndReportsFailure) {
  const std::string dir = rvtest::testTempDir();
  const std::string path = dir + "/out.bin";
  {
    Rv::FileOutputStream out;
    ASSERT_TRUE(out.create(path.c_str()));
    // Eleven bytes are written, then byte 6 is overwritten with W, which leaves the position at 7.
    // Going back 7 reaches 0, where H replaces h.
    out.writeSafe("hello world", 11);
    EXPECT_EQ(out.position(), 11);
    ASSERT_TRUE(out.seekSet(6));
    out.writeSafe("W", 1);
    ASSERT_TRUE(out.seekCurrent(-7));
    out.writeSafe("H", 1);
    EXPECT_TRUE(out.finish());
    EXPECT_FALSE(out.isOpen());
  }
  EXPECT_EQ(rvtest::readFile(path), "Hello World");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask can only be read by setting it, so it is changed for a moment and put back at once. A
  // mask of 022, for example, makes the expected mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);

  // A failed write is recorded, later writes are dropped, finish says so.
  Rv::FileOutputStream full;
  // This Linux device can be opened normally but fails every write with ENOSPC, which gives a full
  // disk without filling one.
  ASSERT_TRUE(full.create("/dev/full"));
  full.writeSafe("x", 1);
  EXPECT_TRUE(full.hasFailed());
  EXPECT_EQ(full.lastError().number(), ENOSPC);
  EXPECT_EQ(full.writeRaw("y", 1), 0);
  EXPECT_FALSE(full.finish());

  Rv::FileOutputStream closed;
  // Writing to a stream that was never opened is recorded as a failure.
  closed.writeSafe("x", 1);
  EXPECT_TRUE(closed.hasFailed());

  EXPECT_FALSE(closed.create((dir + "/no/such/folder/f").c_str()));
  EXPECT_EQ(closed.lastError().code(), Rv::SysError::NotFound);
}

TEST(FileOutputStream, StandardStreamsStayOpen) {
  Rv::FileOutputStream out;
  out.connectToStandardOutput();
  EXPECT_EQ(out.descriptor(), 1);
  // An empty write exercises the stream without putting anything into the test output.
  out.writeSafe("", 0);
  out.close();
  EXPECT_FALSE(out.isOpen());
  // F_GETFD changes nothing and returns -1 if the descriptor is not open. The stream only borrows
  // the standard descriptors; closing them would silence the rest of the process.
  EXPECT_NE(::fcntl(1, F_GETFD), -1) << "descriptor 1 was closed";
  out.connectToStandardError();
  EXPECT_EQ(out.descriptor(), 2);
  out.close();
  EXPECT_NE(::fcntl(2, F_GETFD), -1);
  EXPECT_FALSE(Rv::ostr.isOpen());
  EXPECT_FALSE(Rv::estr.isOpen());
}

TEST(FileOutputStream, ReplacingWritesATemporaryFileAndRenamesIt) {
  const std::string dir = rvtest::testTempDir();
  const std::string path = dir + "/profile.dat";
  rvtest::writeFile(path, "old profile");
  // Lists the whole folder, so a temporary file left behind shows up whatever its name.
  auto folder = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  {
    Rv::FileOutputStream out;
    ASSERT_TRUE(out.createReplacing(path.c_str()));
    EXPECT_TRUE(out.isReplacing());
    out.writeSafe("new profile", 11);
    EXPECT_EQ(rvtest::readFile(path), "old profile") << "replaced before finish";
    // A rename works only within one file system, hence the temporary file beside its target. The
    // two entries are the old file and the unfinished new one.
    EXPECT_EQ(folder().size(), 2u) << "the temporary file lies in the same folder";
    EXPECT_TRUE(out.finish());
  }
  EXPECT_EQ(rvtest::readFile(path), "new profile");
  EXPECT_EQ(folder(), (std::vector<std::string>{"profile.dat"}));

  // A failed write leaves the old file.
  {
    Rv::FileOutputStream out;
    ASSERT_TRUE(out.createReplacing(path.c_str()));
    out.writeSafe("half", 4);
    ::close(out.descriptor());  // the next write fails
    out.writeSafe(" written", 8);
    EXPECT_TRUE(out.hasFailed());
    // After a failed write finish must remove the temporary file and must not rename it, or half a
    // profile would replace a complete one.
    EXPECT_FALSE(out.finish());
  }
  EXPECT_EQ(rvtest::readFile(path), "new profile");
  EXPECT_EQ(folder(), (std::vector<std::string>{"profile.dat"}));

  // Destroyed without finish: discarded.
  {
    Rv::FileOutputStream out;
    ASSERT_TRUE(out.createReplacing(path.c_str()));
    // The block ends without finish or close, so the destructor decides. It must throw the data
    // away, since nobody confirmed that it was complete.
    out.writeSafe("abandoned", 9);
  }
  EXPECT_EQ(rvtest::readFile(path), "new profile");
  EXPECT_EQ(folder(), (std::vector<std::string>{"profile.dat"}));

  // close() finishes; a new file is created.
  {
    Rv::FileOutputStream out;
    ASSERT_TRUE(out.createReplacing((dir + "/fresh").c_str()));
    out.writeSafe("fresh", 5);
    out.close();
  }
  EXPECT_EQ(rvtest::readFile(dir + "/fresh"), "fresh");
  Rv::FileOutputStream out;
  EXPECT_FALSE(out.createReplacing((dir + "/missing/folder/x").c_str()));
}

TEST(FileOutputStream, StaleTemporariesOfOtherProcessesAreRemoved) {
  const std::string dir = rvtest::testTempDir();
  const std::string path = dir + "/profile.dat";
  // Carries this process's own number, so it may belong to a save still in progress and has to
  // stay.
  const std::string mine = "profile.dat." + std::to_string(::getpid()) + "-3.tmp";
  // Only names of the form target, dot, digits, dash, digits, ".tmp" may go. These miss it in
  // turn: the target itself, another ending, a process part that is no number, an empty counter,
  // another target, text after ".tmp", and the own process number.
  const std::vector<std::string> kept = {"profile.dat", "profile.dat.bad", "profile.dat.x-1.tmp", "profile.dat.12-.tmp",
                                         "other.dat.12-1.tmp", "profile.dat.12-1.tmpx", mine};
  for (const std::string& name : kept) rvtest::writeFile(dir + "/" + name, "x");
  for (const char* name : {"profile.dat.12-1.tmp", "profile.dat.99999999-0.tmp"})
    rvtest::writeFile(dir + "/" + name, "x");
  {
    Rv::FileOutputStream out;  // a save in flight in this process
    // Its temporary file must survive the clean-up, or finish below would have nothing to rename.
    ASSERT_TRUE(out.createReplacing(path.c_str()));
    EXPECT_EQ(Rv::FileOutputStream::removeStaleTemporaries(path.c_str()), 2);
    EXPECT_TRUE(out.finish());
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The open stream adds no name of its own: finish has renamed its temporary file to
  // "profile.dat", which is in the list already.
  std::vector<std::string> expected = kept;
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Rv::FileOutputStream::removeStaleTemporaries((dir + "/missing/profile.dat").c_str()), 0);
}
