// System start-up and shut-down: the steps in their order, and what each
// leaves behind (main thread, uptime origin, standard streams and their
// buffers, linked log channels and type records, 1,024 open files, 16
// archive slots, the process arguments and program path); archive members
// open through the global file system after start-up.
#include "rv/System.h"

#include "lib/RvpWriter.h"
#include "rv/BufferedOutputStream.h"
#include "rv/FileOutputStream.h"
#include "rv/FileSystem_General.h"
#include "rv/FilenameNormalizer.h"
#include "rv/Log.h"
#include "rv/OutputStream.h"
#include "rv/Rvp.h"
#include "rv/Thread.h"
#include "rv/Time.h"
#include "rv/TypeInfo.h"
#include "support/ArchiveTestSupport.h"
#include "support/Command.h"
#include "support/GraphicsDoubles.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

rvtest::Journal* stepJournal = nullptr;
void recordStep(const char* step) { stepJournal->add(step); }

class StringOutputStream : public Rv::OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override { bytes.append(static_cast<const char*>(data), std::size_t(count)); }
  s32 position() override { return s32(bytes.size()); }
  std::string bytes;
};

std::string str(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

// Records the steps and the graphics services' calls in one journal, and
// leaves the library started afterwards, as the other tests expect.
class SystemTest : public ::testing::Test {
 protected:
  SystemTest() : m_services(m_journal), m_scope(m_services) {
    stepJournal = &m_journal;
    Rv::System::setStepObserverForTesting(&recordStep);
  }
  ~SystemTest() override {
    Rv::System::setStepObserverForTesting(nullptr);
    stepJournal = nullptr;
    const char* arguments[] = {"test_rv"};
    Rv::initializeSystem(1, arguments);
  }
  rvtest::Journal m_journal;
  rvtest::RecordingGraphicsServices m_services;
  rvtest::ScopedGraphicsServices m_scope;
};

TEST_F(SystemTest, StartUpRunsItsStepsInOrder) {
  // Registered by static objects before start-up: unresolved until then.
  Rv::Log channel(Rv::log_rv, "systemtest", Rv::logNotice);
  Rv::TypeInfo root(0x7E0000, "SystemTestRoot");
  Rv::TypeInfo member(0x7E0001, "SystemTestMember", root);
  ASSERT_FALSE(channel.isLinked());
  ASSERT_FALSE(member.isResolved());

  const char* arguments[] = {"games/pinball/game", nullptr, "--table"};
  // The uptime's origin is the start-up: on a clock that stands still, it
  // is zero right after it and counts from there.
  rvtest::ManualClock clock;
  Rv::initializeSystem(3, arguments);
  EXPECT_EQ(m_journal.entries(), (Strings{"mainThread", "uptime", "standardStreams", "logChannels", "typeRecords",
                                          "openFiles", "archiveSlots", "programPath"}));

  EXPECT_TRUE(Rv::isMainThread());
  EXPECT_EQ(Rv::BigTime::uptime().units(), 0);
  clock.advance(0.25);
  EXPECT_NEAR(Rv::BigTime::uptime().seconds(), 0.25, 1e-6);
  EXPECT_EQ(Rv::ostr.descriptor(), 1);
  EXPECT_EQ(Rv::estr.descriptor(), 2);
  EXPECT_EQ(Rv::bostr.target(), &Rv::ostr);
  EXPECT_EQ(Rv::bostr.capacity(), 1024);
  EXPECT_TRUE(Rv::bostr.flushAtEndline());
  EXPECT_EQ(Rv::bestr.target(), &Rv::estr);
  EXPECT_EQ(Rv::bestr.capacity(), 1024);
  EXPECT_FALSE(Rv::bestr.flushAtEndline());
  EXPECT_TRUE(channel.isLinked());
  EXPECT_EQ(channel.parent(), &Rv::log_rv);
  EXPECT_TRUE(member.isResolved());
  EXPECT_TRUE(member.isKindOf(root));
  EXPECT_EQ(Rv::rvpManager.size(), 16);

  // The arguments, viewed in place; argument 0's folder is the program's.
  const auto args = Rv::system.arguments();
  ASSERT_EQ(args.count(), 3);
  EXPECT_EQ(args[0].data(), arguments[0]);
  EXPECT_EQ(str(args[0]), "games/pinball/game");
  EXPECT_TRUE(args[1].isNull());
  EXPECT_EQ(args[1].length(), 0);
  EXPECT_EQ(str(args[2]), "--table");
  EXPECT_EQ(str(Rv::FilenameNormalizer::programDirectory()), "games/pinball/");

  // The same count again keeps the array; no arguments empty it.
  const Rv::PureString* items = Rv::system.arguments().items();
  const char* again[] = {"a", "b", "c"};
  Rv::initializeSystem(3, again);
  EXPECT_EQ(Rv::system.arguments().items(), items);
  EXPECT_EQ(str(Rv::system.arguments()[2]), "c");
  Rv::initializeSystem(0, nullptr);
  EXPECT_EQ(Rv::system.arguments().count(), 0);
  EXPECT_EQ(str(Rv::FilenameNormalizer::programDirectory()), "");
}

TEST_F(SystemTest, StartUpAllowsOneThousandTwentyFourOpenFiles) {
  Rv::initializeSystem(0, nullptr);
  Rv::FileSystem_General& fs = Rv::fileSystem_default;
  ASSERT_EQ(Rv::fileSystem, &fs);
  fs.addMemoryFile("/system-test/file", "x", 1);
  std::vector<Rv::InputStream*> streams;
  for (int i = 0; i < 1024; ++i) {
    streams.push_back(fs.eopen("/system-test/file"));
    ASSERT_NE(streams.back(), nullptr) << i;
  }
  EXPECT_EQ(fs.eopen("/system-test/file"), nullptr);
  for (Rv::InputStream* s : streams) fs.close(s);
  fs.removeMemoryFile("/system-test/file");
}

TEST_F(SystemTest, AfterStartUpArchiveMembersOpenThroughTheFileSystem) {
  const std::string dir = rvtest::testTempDir();
  RvTools::RvpWriter writer(2);
  ASSERT_TRUE(writer.addStored("tables/one.txt", rvtest::toBytes("first table")));
  ASSERT_TRUE(writer.addPacked("tables/two.txt", rvtest::toBytes(std::string(3000, 'z')), 1));
  ASSERT_TRUE(writer.writeFile(dir + "/game.rvp"));

  const char* arguments[] = {"test_rv"};
  Rv::initializeSystem(1, arguments);
  for (const auto& [member, text] :
       std::vector<std::pair<std::string, std::string>>{{"tables/one.txt", "first table"}, {"tables/two.txt", std::string(3000, 'z')}}) {
    Rv::InputStream* s = Rv::fileSystem->eopen(Rv::String((dir + "/game.rvp|" + member).c_str()));
    ASSERT_NE(s, nullptr) << member;
    EXPECT_EQ(rvtest::readToEnd(*s), text);
    Rv::fileSystem->close(s);
  }
  Rv::fileSystem->closeCached();
}

TEST_F(SystemTest, ShutDownRunsItsStepsInOrderAndUnlinksTheRegistries) {
  Rv::Log channel(Rv::log_rv, "systemtest", Rv::logNotice);
  Rv::TypeInfo root(0x7E0010, "SystemTestRoot2");
  Rv::TypeInfo member(0x7E0011, "SystemTestMember2", root);
  Rv::initializeSystem(0, nullptr);
  ASSERT_TRUE(channel.isLinked());
  ASSERT_TRUE(member.isResolved());

  // What waits in the buffers reaches the targets before they are let go.
  StringOutputStream out, err;
  Rv::bostr.setTarget(&out);
  Rv::bestr.setTarget(&err);
  Rv::bostr.writeSafe("pending out", 11);
  Rv::bestr.writeSafe("pending err", 11);

  m_journal.clear();
  Rv::shutdownSystem();
  EXPECT_EQ(m_journal.entries(),
            (Strings{"archives", "fileSystem", "materials", "shutdownMaterials", "textures", "shutdownBitmaps",
                     "standardOutput", "standardError", "typeRecords", "logChannels"}));
  EXPECT_EQ(out.bytes, "pending out");
  EXPECT_EQ(err.bytes, "pending err");
  EXPECT_EQ(Rv::bostr.target(), nullptr);
  EXPECT_EQ(Rv::bostr.capacity(), 0);
  EXPECT_EQ(Rv::bestr.target(), nullptr);
  EXPECT_EQ(Rv::bestr.capacity(), 0);
  EXPECT_EQ(Rv::rvpManager.size(), 0);
  EXPECT_FALSE(channel.isLinked());
  EXPECT_FALSE(member.isResolved());
}

}  // namespace
