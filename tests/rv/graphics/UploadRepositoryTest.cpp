// The upload repository (masks, budgets, removal, swap) on graphics
// contexts without a window, and the uploader's load events: no streaming
// at the default memory limit; with a limit, the loader waits while the
// texture registry holds too much and the main thread uploads the finished
// textures newest first.
#include "rv/UploadRepository.h"

#include "rv/graphics/Display.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/LoadEvents_Uploader.h"
#include "rv/Time.h"
#include "support/GraphicsDoubles.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Graphics contexts without a window make no OpenGL calls.
class ContextsTest : public ::testing::Test {
 protected:
  // Registers each context with the journal in the order of creation. That place is the number in
  // entries such as "upload r0 c1", so context(1) shows up as c1.
  void SetUp() override {
    ASSERT_EQ(Rv::gWindow, nullptr);
    for (int i = 0; i < 2; ++i) {
      m_contexts.push_back(std::make_unique<Rv::GraphicsContext>(m_display));
      m_journal.contexts.push_back(m_contexts.back().get());
    }
  }
  Rv::GraphicsContext& context(int i) { return *m_contexts[std::size_t(i)]; }

  // The contexts are built from the display, so it is declared first: members are destroyed in
  // reverse order, and the display outlives them.
  Rv::Display m_display{Rv::DisplayConfig{16, 16}};
  std::vector<std::unique_ptr<Rv::GraphicsContext>> m_contexts;
  rvtest::Journal m_journal;
};

class UploadRepositoryTest : public ContextsTest {
 protected:
  // The base set-up has to run first, because context(0) and context(1) index the vector it fills.
  void SetUp() override {
    ContextsTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      // The repository is handed the object itself, not the pointer that owns it. Holding each
      // resource in a unique_ptr keeps its address fixed while the vector grows.
      m_resources.push_back(std::make_unique<rvtest::RecordingResource>(m_journal, std::string("r").append(std::to_string(i))));
      m_repository.add(*m_resources.back());
    }
    m_repository.addGraphicsContext(context(0));
    m_repository.addGraphicsContext(context(1));
  }
  // Declared before the repository, so the resources are still alive when the repository is
  // destroyed.
  std::vector<std::unique_ptr<rvtest::RecordingResource>> m_resources;
  Rv::UploadRepository m_repository;
};

// The order is part of the contract: one resource goes to both contexts before the next resource
// starts.
const std::vector<std::string> kAllUploads = {"upload r0 c0", "upload r0 c1", "upload r1 c0",
                                              "upload r1 c1", "upload r2 c0", "upload r2 c1"};

TEST_F(UploadRepositoryTest, WithoutLimitEverythingGoesUpInOneCall) {
  EXPECT_TRUE(m_repository.upload(Rv::SmallTime::unlimited(), false));
  EXPECT_EQ(m_journal.entries(), kAllUploads);
  // Mask 3 is binary 11, one bit for each of the two contexts.
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(m_repository.mask(i), 3);
  m_journal.clear();
  // The masks are full by now, so a second call has nothing to do: it reports completion and
  // touches no resource.
  EXPECT_TRUE(m_repository.upload(Rv::SmallTime::unlimited(), false));
  EXPECT_TRUE(m_journal.entries().empty());

  // Removal takes everything off again, the same way.
  EXPECT_TRUE(m_repository.removeFrom(Rv::SmallTime::unlimited()));
  EXPECT_EQ(m_journal.entries(), (std::vector<std::string>{"remove r0 c0", "remove r0 c1", "remove r1 c0",
                                                           "remove r1 c1", "remove r2 c0", "remove r2 c1"}));
  m_journal.clear();
  EXPECT_TRUE(m_repository.removeFrom(Rv::SmallTime::unlimited()));
  EXPECT_TRUE(m_journal.entries().empty());
  for (const auto& r : m_resources) EXPECT_EQ(r->m_nContexts, 0);
}

// The budget is tested after the work, so a call with no time still makes progress. Three
// resources on two contexts need six calls. The sixth still returns false although nothing is
// left, and the seventh finds no work and returns true.
TEST_F(UploadRepositoryTest, AZeroBudgetStillUploadsOneEachCall) {
  rvtest::ManualClock clock;  // each upload and removal takes a microsecond of it
  for (const auto& r : m_resources) r->tickPerCall = true;
  std::vector<std::string> seen;
  for (int call = 0; call < 6; ++call) {
    m_journal.clear();
    EXPECT_FALSE(m_repository.upload(Rv::SmallTime(0), true)) << call;
    const std::vector<std::string> entries = m_journal.entries();
    ASSERT_EQ(entries.size(), 1u) << call;
    // The second argument of upload reaches each resource and shows as " free", five characters,
    // at the end of its entry: "upload r0 c0 free" is cut to "upload r0 c0" for the comparison
    // with kAllUploads.
    seen.push_back(entries[0].substr(0, entries[0].size() - 5));  // without " free"
    EXPECT_EQ(entries[0].substr(entries[0].size() - 5), " free");
  }
  EXPECT_EQ(seen, kAllUploads);
  m_journal.clear();
  EXPECT_TRUE(m_repository.upload(Rv::SmallTime(0), true));
  EXPECT_TRUE(m_journal.entries().empty());

  // Removal continues in the same way, one per call.
  for (int call = 0; call < 6; ++call) {
    m_journal.clear();
    EXPECT_FALSE(m_repository.removeFrom(Rv::SmallTime(0)));
    EXPECT_EQ(m_journal.entries().size(), 1u);
  }
  EXPECT_TRUE(m_repository.removeFrom(Rv::SmallTime(0)));
}

// Resources, contexts and masks must change sides together. Were the masks left behind, the full
// masks of r0 to r2 would be read for the new resource and its upload skipped.
TEST_F(UploadRepositoryTest, SwapExchangesEverythingAndNewResourcesStartOffContexts) {
  ASSERT_TRUE(m_repository.upload(Rv::SmallTime::unlimited(), false));
  Rv::UploadRepository other;
  other.addGraphicsContext(context(1));
  rvtest::RecordingResource extra(m_journal, "x");
  other.add(extra);
  m_repository.swap(other);
  EXPECT_EQ(m_repository.nGraphicsContexts(), 1);
  EXPECT_EQ(m_repository.nResources(), 1);
  EXPECT_EQ(m_repository.mask(0), 0);
  EXPECT_EQ(other.nGraphicsContexts(), 2);
  EXPECT_EQ(other.nResources(), 3);
  EXPECT_EQ(other.mask(2), 3);
  m_journal.clear();
  EXPECT_TRUE(m_repository.upload(Rv::SmallTime::unlimited(), false));
  // The entry says c1 although this context is now the first in its repository, because the
  // journal numbers contexts by its own list.
  EXPECT_EQ(m_journal.entries(), (std::vector<std::string>{"upload x c1"}));
  other.removeAllResources();
  EXPECT_EQ(other.nResources(), 0);
  EXPECT_EQ(other.nGraphicsContexts(), 2);
  m_repository.removeFrom(Rv::SmallTime::unlimited());
  // No removal ran for r0 to r2 after their upload, since removeAllResources emptied the list that
  // held them, so their counts are put back by hand.
  for (const auto& r : m_resources) r->m_nContexts = 0;
}

class UploaderTest : public ContextsTest {
 protected:
  UploaderTest() : m_services(m_journal), m_scope(m_services) {
    // The place of a texture in m_services.textures is the index that the load events take, so
    // index 2 means t2 in the journal.
    for (int i = 0; i < 4; ++i) {
      m_textures.push_back(std::make_unique<rvtest::RecordingResource>(m_journal, std::string("t").append(std::to_string(i)), 100));
      m_services.textures.push_back(m_textures.back().get());
    }
  }
  // The uploads in these tests are not followed by a removal, so the counts are reset here before
  // the textures are destroyed.
  void TearDown() override {
    for (const auto& t : m_textures) t->m_nContexts = 0;
  }
  rvtest::RecordingGraphicsServices m_services;
  rvtest::ScopedGraphicsServices m_scope;
  std::vector<std::unique_ptr<rvtest::RecordingResource>> m_textures;
  // Declared last and so destroyed first, while the services and textures still exist.
  Rv::LoadEvents_Uploader m_uploader;
};

TEST_F(UploaderTest, NothingIsStreamedAtTheDefaultLimit) {
  EXPECT_EQ(m_uploader.memoryLimit(), Rv::LoadEvents_Uploader::kNoLimit);
  EXPECT_EQ(m_uploader.wait(), 0x6000);
  m_services.textureBytes = 1 << 30;
  // The test has a single thread, so a wait here would never end: nobody could lower textureBytes.
  m_uploader.onTextureLoadBegin(1);  // does not wait
  m_uploader.onTextureLoadFinished(1);
  EXPECT_EQ(m_uploader.nPending(), 0);
  Rv::GraphicsContext* contexts[] = {&context(0)};
  m_uploader.uploadTextures(Rv::StaticArray<Rv::GraphicsContext* const>(contexts));
  EXPECT_TRUE(m_journal.entries().empty());
}

// The textures finish as 0, 2, 1 and go up as 1, 2, 0. Each one is completed on both contexts and
// freed before the next starts, with a bitmap manager update ahead of each.
TEST_F(UploaderTest, FinishedTexturesGoUpNewestFirstAndLeaveMainMemory) {
  m_uploader.setMemoryLimit(1000);
  m_uploader.onTextureLoadFinished(0);
  m_uploader.onTextureLoadFinished(2);
  m_uploader.onTextureLoadFinished(1);
  EXPECT_EQ(m_uploader.nPending(), 3);
  Rv::GraphicsContext* contexts[] = {&context(0), &context(1)};
  m_uploader.uploadTextures(Rv::StaticArray<Rv::GraphicsContext* const>(contexts));
  EXPECT_EQ(m_journal.entries(),
            (std::vector<std::string>{"updateBitmapManagers", "upload t1 c0", "upload t1 c1", "free t1",
                                      "updateBitmapManagers", "upload t2 c0", "upload t2 c1", "free t2",
                                      "updateBitmapManagers", "upload t0 c0", "upload t0 c1", "free t0"}));
  EXPECT_EQ(m_uploader.nPending(), 0);
  // The uploaded list holds texture indices in the order of upload, not of loading: 1, 2, 0.
  EXPECT_EQ(m_uploader.uploaded().count(), 3);
  EXPECT_EQ(m_uploader.uploaded()[0], 1);
  EXPECT_EQ(m_uploader.uploaded()[2], 0);

  // A new switch empties the pending list and clears stop, not the
  // uploaded list.
  m_uploader.onTextureLoadFinished(3);
  m_uploader.setStop(true);
  m_uploader.initialize();
  EXPECT_EQ(m_uploader.nPending(), 0);
  EXPECT_FALSE(m_uploader.isStopped());
  EXPECT_EQ(m_uploader.uploaded().count(), 3);
}

TEST_F(UploaderTest, TheLoaderWaitsWhileTooMuchTextureDataIsInMainMemory) {
  m_uploader.setMemoryLimit(250);
  // The default of 0x6000 is 24 times as long; the short wait keeps twenty rounds quick.
  m_uploader.setWait(0x400);  // about 61 us
  for (int round = 0; round < 20; ++round) {
    m_services.textureBytes = 300;
    // Undoes the stop of an odd round, which would otherwise let the next loader straight through.
    m_uploader.setStop(false);
    std::atomic<bool> through{false};
    std::thread loader([&] {
      m_uploader.onTextureLoadBegin(0);
      through = true;
    });
    // The loader measures at least twice before anything changes.
    while (m_services.sizeQueries < 2) std::this_thread::yield();
    // A second measurement means the loader found 300 over the limit of 250, waited once and came
    // back, so it is inside the loop and not merely slow to start.
    EXPECT_FALSE(through);
    if (round % 2 == 0) {
      m_services.textureBytes = 249;  // the main thread freed enough
    } else {
      // The size stays at 300 in this branch, so stop is the one thing that can release the
      // loader.
      m_uploader.setStop(true);
    }
    loader.join();
    EXPECT_TRUE(through);
    // Reset after the join, when no loader is running that could still count. A leftover value of
    // 2 would end the next round's spin before its loader had measured.
    m_services.sizeQueries = 0;
  }
}

}  // namespace
