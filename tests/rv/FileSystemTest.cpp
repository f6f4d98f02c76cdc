// The abstract file system: what the base class does itself (size through
// getInformation, no content reads) and the global pointer.
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file system that knows one file, "a.bin", of 123 bytes.
class OneFileSystem : public Rv::FileSystem {
 public:
  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>& list, s32) override {
    list.add(Rv::String("a.bin"));
    return 0;
  }
  // Counts its calls so that a test can prove that size() took its answer from here. A name it
  // does not know is no error at this level: it comes back with exists 0 and size 0.
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& information) override {
    ++informationCalls;
    information.exists = name == Rv::PureString("a.bin") ? 1 : 0;
    information.size = information.exists ? 123 : 0;
  }
  bool exists(const Rv::PureString& name) override { return name == Rv::PureString("a.bin"); }
  // The sense is the reverse of exists(): 0 means found and 1 means missing, so "b.bin" gives 1.
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  Rv::InputStream* open(const Rv::PureString&) override { return nullptr; }
  Rv::InputStream* eopen(const Rv::PureString&) override { return nullptr; }
  void close(Rv::InputStream*) override {}
  void destroy() override {}
  void closeCached() override {}

  int informationCalls = 0;
};

}  // namespace

TEST(FileSystem, SizeGoesThroughGetInformation) {
  OneFileSystem fs;
  EXPECT_EQ(fs.errorHandler(), Rv::defaultInputStreamErrorHandler);
  EXPECT_EQ(fs.size("a.bin"), 123);
  EXPECT_EQ(fs.informationCalls, 1);

  // A missing file goes to the error handler, which does not return.
  fs.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    fs.size("missing.bin");
    FAIL() << "size of a missing file returned";
  } catch (const Rv::LoadError& e) {
    EXPECT_EQ(e.error(), Rv::SysError(Rv::SysError::NotFound, 0));
    // The text is built from data and length, so the check does not lean on a terminator.
    EXPECT_EQ(std::string(e.what().data(), std::size_t(e.what().length())), "no such file: missing.bin");
  }
  // Null does not leave the stream without a handler; it brings the default back.
  fs.setErrorHandler(nullptr);
  EXPECT_EQ(fs.errorHandler(), Rv::defaultInputStreamErrorHandler);
}

TEST(FileSystem, BaseReadsNoContent) {
  OneFileSystem fs;
  Rv::FileSystem::FileContent content;
  // All three fields start with leftovers, so the test sees that the base method clears them even
  // though it returns false.
  content.data = "stale";
  content.unpackedSize = 5;
  content.methodFlags = 0x83;
  EXPECT_FALSE(fs.readFileContent("a.bin", content));
  EXPECT_TRUE(content.data.isEmpty());
  EXPECT_EQ(content.unpackedSize, 0);
  EXPECT_EQ(content.methodFlags, 0);
}

TEST(FileSystem, GlobalPointer) {
  // The pointer is process-wide and fs lives on this stack. Without the restore at the end it
  // would dangle for later tests. The checks between are EXPECT, which carry on after a failure,
  // so the restore is still reached.
  Rv::FileSystem* const saved = Rv::fileSystem;
  OneFileSystem fs;
  Rv::fileSystem = &fs;
  EXPECT_TRUE(Rv::fileSystem->exists("a.bin"));
  EXPECT_EQ(Rv::fileSystem->eexists("b.bin"), 1);
  Rv::fileSystem = saved;
}
