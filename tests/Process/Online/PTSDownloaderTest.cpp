// The download's receive path and its end, fed reply bytes directly in
// chunks of the test's choice (no transfer): the prefix, the configuration
// text, the partial file and what the end of the reply does with it.
#include "Process/PTSDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Process/PlatformLib/DataBuffer.h"
#include "support/Command.h"
#include "support/PtsDownloadSupport.h"

namespace {

using rvtest::pts::exists;
using rvtest::pts::makePackage;
using rvtest::pts::makeReply;
using rvtest::pts::replyText;

// Drives the downloader by hand in place of a transfer: open creates it on a test folder and opens
// its partial file, feed passes reply bytes in chosen chunks, and then either
// connectionDidFinishLoading or didFailWithError ends the reply. A reply is an 8-byte prefix, a
// configuration text and the package bytes; only the last go into the partial file. A good end
// moves that file to the cached name, while other endings delete or keep it and leave the cached
// package alone. The tests read both files from disk after each ending.
class PTSDownloaderReceive : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = rvtest::testTempDir();
    m_tmp = m_folder + "/PTSData.rvp.tmp";
    m_cached = m_folder + "/PTSData.rvp";
  }

  // A downloader with its partial file open, current version 3.
  std::unique_ptr<PTSDownloader> open(int currentVersion = 3) {
    auto d = std::make_unique<PTSDownloader>(PTSDownloader::Endpoint{}, Rv::String(m_folder.c_str()));
    // This must be EXPECT, since an ASSERT returns without a value and cannot be used in a
    // function that returns the downloader.
    EXPECT_TRUE(d->openTemporaryFile(currentVersion));
    return d;
  }

  // Hands bytes over in chunks of the sizes given (the last size repeats).
  static void feed(PTSDownloader& d, const std::string& bytes, const std::vector<size_t>& sizes) {
    size_t at = 0, i = 0;
    while (at < bytes.size()) {
      // The index stops at the last size and the chunk at the bytes left. Sizes 3, 5, 100000 on a
      // reply of 5,200 bytes would give chunks of 3, 5 and 5,192. The list must not be empty.
      const size_t n = std::min(sizes[std::min(i++, sizes.size() - 1)], bytes.size() - at);
      d.didReceiveData(reinterpret_cast<const u8*>(bytes.data() + at), s32(n));
      at += n;
    }
  }

  std::string m_folder, m_tmp, m_cached;
};

TEST_F(PTSDownloaderReceive, AFirstCheckCreatesAnEmptyFileAndSendsOffsetZero) {
  ASSERT_FALSE(exists(m_tmp));
  auto d = open(7);
  EXPECT_EQ(d->offset(), 0);
  EXPECT_TRUE(exists(m_tmp));
  EXPECT_EQ(std::filesystem::file_size(m_tmp), 0u);
  EXPECT_EQ(d->status(), PTSDownloader::kRunning);
  EXPECT_EQ(d->currentVersion(), 7);
  // -1 stands until a package has been accepted.
  EXPECT_EQ(d->newVersion(), -1);
}

TEST_F(PTSDownloaderReceive, ThePrefixAndTextAssembleAcrossAnyChunking) {
  const std::string package = makePackage(5000, 1);
  const std::string reply = makeReply(replyText("newVersion", 5, package), package);
  // Prefix and text together. A first chunk of textEnd - 2 stops two bytes short of the package,
  // so the next chunk of 700 brings 2 bytes of text and 698 of package.
  const size_t textEnd = reply.size() - package.size();
  struct Case {
    const char* name;
    std::vector<size_t> sizes;
  } cases[] = {
      {"one byte at a time", {1}},
      {"the prefix split 3 + 5, then everything", {3, 5, 100000}},
      {"the chunk that ends the text carries package bytes", {textEnd - 2, 700, 100000}},
      {"everything at once", {100000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(m_cached);
    auto d = open();
    feed(*d, reply, c.sizes);
    EXPECT_EQ(d->status(), PTSDownloader::kRunning);
    // The partial file has exactly the package's size before the end is signalled: no prefix or
    // text byte went into it, and nothing waits in memory for the end.
    EXPECT_EQ(std::filesystem::file_size(m_tmp), package.size());
    d->connectionDidFinishLoading();
    EXPECT_EQ(d->status(), PTSDownloader::kDone);
    EXPECT_EQ(d->newVersion(), 5);
    EXPECT_FALSE(exists(m_tmp));
    EXPECT_TRUE(rvtest::readFile(m_cached) == package);
  }
}

TEST_F(PTSDownloaderReceive, EndingsOfTheReply) {
  const std::string oldPackage = makePackage(3000, 9);
  const std::string package = makePackage(4000, 2);
  const std::string partial = package.substr(0, 1000);
  const u32 marker = PTSDownloader::kMarker;
  // In the table the partial file is kept when the reply is refused for its marker, its text
  // length or its stated size, so earlier bytes can still be resumed. It is deleted when the
  // status, version, CRC or final length is wrong, or when there is nothing newer to install.
  enum FileAfter { kDeleted, kKept, kInstalled };
  struct Case {
    const char* name;
    std::string reply;
    int current;
    bool resumed;  // the partial file holds the package's first 1,000 bytes
    // The state as a number: 2 where the reply was accepted, even if it brought nothing to
    // install, and 3 where it was refused.
    int status;
    // Stays -1 unless the package passed its checks: a wrong CRC gives -1 although the text says
    // 5, while the complete package that is not newer reports its 3.
    int newVersion;
    FileAfter file;
  } cases[] = {
      {"an 8-byte reply with N = 0: no status", makeReply("", ""), 3, false, 3, -1, kDeleted},
      {"no status", makeReply("version = 5\n", ""), 3, true, 3, -1, kDeleted},
      {"an unknown status", makeReply(replyText("maybe", 5, package), package), 3, false, 3, -1, kDeleted},
      {"noNewVersion", makeReply("status = \"noNewVersion\"\n", ""), 3, true, 2, -1, kDeleted},
      {"a wrong CRC", makeReply(replyText("newVersion", 5, package, 12345), package), 3, false, 3, -1, kDeleted},
      {"a short file", makeReply(replyText("newVersion", 5, package), package.substr(0, 3999)), 3, false, 3, -1,
       kDeleted},
      {"a resumed package", makeReply(replyText("newVersion", 5, package), package.substr(1000)), 3, true, 2, 5,
       kInstalled},
      {"a checked package that is not newer", makeReply(replyText("newVersion", 3, package), package), 3, false, 2,
       3, kDeleted},
      {"a wrong marker", makeReply(replyText("newVersion", 5, package), package, 0xAF173991u), 3, true, 3, -1,
       kKept},
      {"a version that is no number", makeReply(replyText("newVersion", "5x", package), package), 3, false, 3, -1,
       kDeleted},
      {"more package bytes than the size", makeReply(replyText("newVersion", 5, package), package + "x"), 3, false, 3,
       -1, kDeleted},
      {"a size above 64 MiB", makeReply("status = \"newVersion\"\nsize = 67108865\n", package), 3, true, 3, -1,
       kKept},
      {"a negative size", makeReply("status = \"newVersion\"\nsize = -1\n", package), 3, true, 3, -1, kKept},
      {"N above 65,536", makeReply(std::string(10, ' '), package, marker, 65537), 3, true, 3, -1, kKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old package is written again for each case. It has 3,000 bytes against the new one's
    // 4,000, so an untouched file cannot pass for an installed one.
    rvtest::writeFile(m_cached, oldPackage);
    std::filesystem::remove(m_tmp);
    if (c.resumed) rvtest::writeFile(m_tmp, partial);
    auto d = open(c.current);
    // The offset is the size of the partial file found. With 1,000 bytes there, the resumed reply
    // carries only the remaining 3,000, yet size and CRC are checked over all 4,000.
    EXPECT_EQ(d->offset(), c.resumed ? 1000 : 0);
    feed(*d, c.reply, {333});
    d->connectionDidFinishLoading();  // ignored after a refusal
    EXPECT_EQ(d->status(), c.status);
    EXPECT_EQ(d->newVersion(), c.newVersion);
    switch (c.file) {
      case kDeleted:
        EXPECT_FALSE(exists(m_tmp));
        EXPECT_TRUE(rvtest::readFile(m_cached) == oldPackage);
        break;
      case kKept:
        // The same bytes as before the reply, so none of the refused reply's package bytes were
        // appended.
        EXPECT_TRUE(rvtest::readFile(m_tmp) == (c.resumed ? partial : ""));
        EXPECT_TRUE(rvtest::readFile(m_cached) == oldPackage);
        break;
      case kInstalled:
        EXPECT_FALSE(exists(m_tmp));
        EXPECT_TRUE(rvtest::readFile(m_cached) == package);
        break;
    }
  }
}

TEST_F(PTSDownloaderReceive, AFailedTransferKeepsThePartialFile) {
  const std::string package = makePackage(4000, 3);
  auto d = open();
  const std::string reply = makeReply(replyText("newVersion", 5, package), package.substr(0, 1500));
  feed(*d, reply, {100000});
  d->didFailWithError("connection reset");
  EXPECT_EQ(d->status(), PTSDownloader::kFailed);
  // The 1,500 bytes that arrived stay on disk, and a later open would resume from offset 1500.
  EXPECT_TRUE(rvtest::readFile(m_tmp) == package.substr(0, 1500));
  // Data or an end after the failure changes nothing.
  feed(*d, "more", {4});
  // On a running download this call would find 1,500 of 4,000 bytes and delete the file as too
  // short. After a failure it must do nothing, or the bytes to resume from would be lost.
  d->connectionDidFinishLoading();
  EXPECT_EQ(d->status(), PTSDownloader::kFailed);
  EXPECT_EQ(std::filesystem::file_size(m_tmp), 1500u);
}

TEST_F(PTSDownloaderReceive, TheLargestTextIsTaken) {
  const std::string package = makePackage(100, 4);
  std::string text = replyText("newVersion", 5, package);
  // Blank lines fill the text up to exactly the limit without changing its values. One byte more
  // is refused, as the 65,537 case above shows.
  text += std::string(PTSDownloader::kMaxTextLength - text.size(), '\n');
  auto d = open();
  feed(*d, makeReply(text, package), {4096});
  d->connectionDidFinishLoading();
  EXPECT_EQ(d->status(), PTSDownloader::kDone);
  EXPECT_EQ(d->newVersion(), 5);
}

TEST_F(PTSDownloaderReceive, TheCachedPackageIsReadWhole) {
  // Without a cached file the result is null, not an empty buffer.
  EXPECT_EQ(loadCachedPts(Rv::String(m_folder.c_str())), nullptr);
  const std::string package = makePackage(70000, 5);
  rvtest::writeFile(m_cached, package);
  PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer(loadCachedPts(Rv::String(m_folder.c_str())));
  ASSERT_TRUE(buffer);
  // ASSERT, because the next line reads package.size() bytes from the buffer and would run past a
  // shorter one.
  ASSERT_EQ(buffer->GetLength(), s32(package.size()));
  EXPECT_TRUE(std::string(buffer->GetData(), package.size()) == package);
}

}  // namespace
