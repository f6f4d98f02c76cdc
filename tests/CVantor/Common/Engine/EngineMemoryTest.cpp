#include "Engine/ObjectPool.h"
#include "Engine/Shutdownable.h"
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTGlobalMemoryHolderManager.h"
#include "Engine/VTPoolThreadCheck.h"
#include "Engine/VTStr.h"
#include "Engine/VTStringPool.h"
#include "Engine/VTUcs2.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Counts of the string pool at construction, compared at the end.
struct PoolBalance {
  s32 live = VTStringPool::Get().GetLiveCount();
  s32 heap = VTStringPool::Get().GetHeapCount();
  ~PoolBalance() {
    EXPECT_EQ(VTStringPool::Get().GetLiveCount(), live);
    EXPECT_EQ(VTStringPool::Get().GetHeapCount(), heap);
  }
};

}  // namespace

TEST(VTStr, CopiesShareNotOwnedTextAndDuplicateOwnedText) {
  PoolBalance balance;
  VTBlockAllocator blocks(256, true);

  // Not-owned sources: a reference to a literal and block text are shared.
  const char* literal = "Flipper";
  VTStr ref = VTStr::Ref(literal);
  VTStr refCopy = ref;
  EXPECT_TRUE(refCopy.IsNotOwned());
  EXPECT_EQ(refCopy.GetText(), literal);

  VTStr carved = blocks.Allocate("Bumper", 6);
  EXPECT_TRUE(carved.IsNotOwned());
  EXPECT_TRUE(blocks.Owns(carved.GetText()));
  EXPECT_EQ(carved.GetText()[6], 0);
  VTStr carvedCopy;
  carvedCopy = carved;
  EXPECT_EQ(carvedCopy.GetText(), carved.GetText());

  // An owned source is duplicated, and the copies are independent.
  VTStr owned;
  owned.Set("Slingshot");
  EXPECT_FALSE(owned.IsNotOwned());
  EXPECT_EQ(owned.GetText()[9], 0);
  {
    VTStr ownedCopy(owned);
    EXPECT_FALSE(ownedCopy.IsNotOwned());
    EXPECT_NE(ownedCopy.GetText(), owned.GetText());
    EXPECT_EQ(ownedCopy, owned);
    ownedCopy.Clear();
    EXPECT_EQ(ownedCopy.GetLength(), 0u);
  }
  EXPECT_EQ(text(owned), "Slingshot");

  // A moved-from handle is empty; the text moved with it.
  const char* before = owned.GetText();
  VTStr moved(std::move(owned));
  EXPECT_EQ(moved.GetText(), before);
  EXPECT_EQ(owned.GetLength(), 0u);
  EXPECT_EQ(owned.GetText(), VTStr::m_Empty);
}

TEST(VTStr, NullSourcesEmptyAndOwnTextIsASafeSource) {
  PoolBalance balance;
  VTStr s;
  s.Set("abc");
  s.Set(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.GetText(), VTStr::m_Empty);
  EXPECT_TRUE(s.IsNotOwned());

  VTStr r = VTStr::Ref(nullptr);
  EXPECT_EQ(r.GetText(), VTStr::m_Empty);
  EXPECT_EQ(VTStr::Ref(nullptr, 5).GetLength(), 0u);

  // A part of the handle's own text: the new text is built before the old
  // cell goes back (the old cell would be reused for the copy otherwise).
  s.Set("Ramp entrance");
  s.Set(s.GetText() + 5, 8);
  EXPECT_EQ(text(s), "entrance");
  s.Set(s.GetText(), 3);
  EXPECT_EQ(text(s), "ent");

  // Set(nullptr, n) gives n zero bytes; UCS-2 text is stored as UTF-8.
  s.Set(nullptr, 3);
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(std::memcmp(s.GetText(), "\0\0\0", 4), 0);
  const u16 units[] = {0x41, 0xE9, 0x20AC};
  s.Set(Rv::PureUcs2(units, 3));
  EXPECT_EQ(text(s), "A\xC3\xA9\xE2\x82\xAC");
}

TEST(VTStringPool, CellClassesAndRecycling) {
  PoolBalance balance;
  struct Case {
    u32 size;
    u32 terminator;
    s32 cellClass;
  };
  const Case cases[] = {
      {1, 1, 0},    {15, 1, 0},   {16, 1, 1},  {31, 1, 1},  {32, 1, 2},   {63, 1, 2},
      {64, 1, 3},   {127, 1, 3},  {128, 1, -1}, {14, 2, 0}, {16, 2, 1},   {126, 2, 3},
      {128, 2, -1}, {0xFFFFFFFFu, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VTStringPool::GetCellClass(c.size, c.terminator), c.cellClass) << c.size << "+" << c.terminator;
  }

  VTStringPool& pool = VTStringPool::Get();
  const s32 heap = pool.GetHeapCount();
  const s32 live = pool.GetLiveCount();

  // 15 bytes take a 16-byte cell, which the next short string reuses.
  VTStr a;
  a.Set(std::string(15, 'a').c_str());
  EXPECT_EQ(pool.GetLiveCount(), live + 1);
  const char* cell = a.GetText();
  a.Clear();
  EXPECT_EQ(pool.GetLiveCount(), live);
  VTStr b;
  b.Set("short");
  EXPECT_EQ(b.GetText(), cell);

  // 16 bytes need a 32-byte cell: not the free 16-byte one.
  a.Clear();
  b.Clear();
  VTStr c;
  c.Set(std::string(16, 'c').c_str());
  EXPECT_NE(c.GetText(), cell);
  EXPECT_EQ(pool.GetHeapCount(), heap);

  // 128 bytes go to the heap.
  VTStr d;
  d.Set(std::string(128, 'd').c_str());
  EXPECT_EQ(pool.GetHeapCount(), heap + 1);
  EXPECT_FALSE(pool.GetAllocator().Owns(d.GetText()));
  d.Clear();
  EXPECT_EQ(pool.GetHeapCount(), heap);

  // UCS-2: 63 units fit a 128-byte cell, 64 units (130 bytes) do not.
  VTUcs2 u;
  u.Set(std::string(63, 'u').c_str());
  EXPECT_EQ(pool.GetHeapCount(), heap);
  u.Set(std::string(64, 'u').c_str());
  EXPECT_EQ(pool.GetHeapCount(), heap + 1);
  EXPECT_EQ(u.GetText()[64], 0);
}

TEST(VTUcs2, BytesWidenAsSignedAndCopiesFollowOwnership) {
  PoolBalance balance;
  VTUcs2 u;
  u.Set("A\xE9", 2);
  ASSERT_EQ(u.GetLength(), 2u);
  EXPECT_EQ(u.GetText()[0], 0x0041);
  EXPECT_EQ(u.GetText()[1], 0xFFE9);
  EXPECT_EQ(u.GetText()[2], 0);

  VTUcs2 copy = u;
  EXPECT_NE(copy.GetText(), u.GetText());
  EXPECT_EQ(copy, u);

  static const u16 units[] = {'x', 'y'};
  VTUcs2 ref = VTUcs2::Ref(units, 2);
  VTUcs2 refCopy = ref;
  EXPECT_EQ(refCopy.GetText(), units);
  EXPECT_EQ(VTUcs2::Ref(nullptr, 3).GetText(), VTUcs2::m_Empty);

  // Own text as source, shorter and (after that) from a part of it.
  u.Set("Multiball", 9);
  u.Set(u.GetText() + 5, 4);
  static const u16 ball[] = {'b', 'a', 'l', 'l'};
  EXPECT_EQ(u, VTUcs2::Ref(ball, 4));
  u.Set(static_cast<const char*>(nullptr));
  EXPECT_EQ(u.GetLength(), 0u);
}

TEST(VTBlockAllocator, BumpAllocationBlocksAndOversizedRequests) {
  VTBlockAllocator blocks(64, false);
  u8* a = static_cast<u8*>(blocks.AllocateMemory(5));
  u8* b = static_cast<u8*>(blocks.AllocateMemory(1));
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(blocks.GetBlockCount(), 1);
  EXPECT_EQ(blocks.GetUsed(), 12u);
  EXPECT_EQ(blocks.GetAllocatedBytes(), 12);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 4, 0u);

  // 52 bytes fit exactly; the next byte opens a new block and leaves no
  // room for anything in the old one.
  u8* c = static_cast<u8*>(blocks.AllocateMemory(52));
  EXPECT_EQ(c - a, 12);
  EXPECT_EQ(blocks.GetBlockCount(), 1);
  u8* d = static_cast<u8*>(blocks.AllocateMemory(1));
  EXPECT_EQ(blocks.GetBlockCount(), 2);
  EXPECT_EQ(blocks.GetUsed(), 4u);
  EXPECT_FALSE(d >= a && d < a + 64);
  EXPECT_EQ(blocks.GetBlockBytes(), 128);

  // A request larger than a block gets a block of its own size; the current
  // block keeps serving.
  u8* big = static_cast<u8*>(blocks.AllocateMemory(100));
  std::memset(big, 0xAB, 100);
  EXPECT_EQ(blocks.GetBlockCount(), 3);
  EXPECT_EQ(blocks.GetBlockBytes(), 128 + 100);
  EXPECT_TRUE(blocks.Owns(big + 99));
  u8* e = static_cast<u8*>(blocks.AllocateMemory(4));
  EXPECT_EQ(e - d, 4);

  // Aligned requests pad the start (the padding counts as allocated).
  u8* g = static_cast<u8*>(blocks.AllocateMemory(4));
  const s32 allocated = blocks.GetAllocatedBytes();
  u8* f = static_cast<u8*>(blocks.AllocateAligned(8, 8));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f) % 8, 0u);
  EXPECT_EQ(f - g, 8);
  EXPECT_EQ(blocks.GetAllocatedBytes(), allocated + 12);
  EXPECT_EQ(blocks.GetAllocationCount(), 8);

  blocks.DeleteAll();
  EXPECT_EQ(blocks.GetBlockCount(), 0);
  EXPECT_EQ(blocks.GetAllocationCount(), 0);
  EXPECT_EQ(blocks.GetBlockBytes(), 0);
  EXPECT_EQ(blocks.GetAllocatedBytes(), 0);
  EXPECT_EQ(blocks.GetUsed(), 0u);
}

TEST(VTBlockAllocator, StringsWithAndWithoutTerminator) {
  VTBlockAllocator withZero(1024, true);
  VTStr s = withZero.Allocate("Lamp", 4);
  EXPECT_EQ(text(s), "Lamp");
  EXPECT_EQ(s.GetText()[4], 0);
  EXPECT_EQ(withZero.GetAllocatedBytes(), 8);

  VTUcs2 u = withZero.AllocateUcs2("a\xFF", 2);
  EXPECT_EQ(u.GetText()[0], 'a');
  EXPECT_EQ(u.GetText()[1], 0xFFFF);
  EXPECT_EQ(u.GetText()[2], 0);
  EXPECT_TRUE(u.IsNotOwned());
  const u16 units[] = {0x263A};
  VTUcs2 v = withZero.AllocateUcs2(units, 1);
  EXPECT_EQ(v.GetText()[0], 0x263A);
  EXPECT_NE(v.GetText(), units);
  EXPECT_EQ(withZero.AllocateUcs2(static_cast<const u16*>(nullptr), 4).GetText(), VTUcs2::m_Empty);

  VTBlockAllocator noZero(1024, false);
  VTStr t = noZero.Allocate(nullptr, 4);
  EXPECT_EQ(t.GetLength(), 4u);
  EXPECT_EQ(noZero.GetAllocatedBytes(), 4);

  VTStr name = VTBlockAllocator::GetGlobalAllocator().Format("%n%n", Rv::PureString("Item"), 12);
  EXPECT_EQ(text(name), "Item12");
  EXPECT_TRUE(VTBlockAllocator::GetGlobalAllocator().Owns(name.GetText()));
}

namespace {
struct PoolRow : PooledObject<PoolRow> {
  s64 score = 7;
  char name[20] = {};
};
}  // namespace

TEST(ObjectPool, FreedCellsComeBackLastInFirstOut) {
  ObjectPool pool(24, 16);
  void* a = pool.Alloc(24);
  void* b = pool.Alloc(24);
  EXPECT_EQ(pool.GetLiveCount(), 2);
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.GetLiveCount(), 0);
  EXPECT_EQ(pool.Alloc(24), b);
  EXPECT_EQ(pool.Alloc(24), a);
  pool.Free(a);
  pool.Free(b);
  pool.Shutdown();
  EXPECT_EQ(pool.GetFreeCount(), 0);
  EXPECT_EQ(pool.GetLiveCount(), 0);

  // A pooled class recycles its own cells.
  ObjectPool& rows = PooledObject<PoolRow>::GetObjectPool();
  EXPECT_EQ(rows.GetObjectSize(), static_cast<s32>(sizeof(PoolRow)));
  const s32 live = rows.GetLiveCount();
  PoolRow* first = new PoolRow();
  EXPECT_EQ(first->score, 7);
  EXPECT_EQ(rows.GetLiveCount(), live + 1);
  delete first;
  EXPECT_EQ(rows.GetLiveCount(), live);
  PoolRow* second = new PoolRow();
  EXPECT_EQ(second, first);
  delete second;
}

TEST(ObjectPool, AReserveMakesItsCellsAtOnce) {
  ObjectPool pool(24, 2);
  void* held = pool.Alloc(24);
  // Five cells in all: the one held and four free ones, made now.
  pool.Reserve(5);
  EXPECT_EQ(pool.GetLiveCount(), 1);
  EXPECT_EQ(pool.GetFreeCount(), 4);
  pool.Reserve(3);  // it has that many already
  EXPECT_EQ(pool.GetFreeCount(), 4);
  // Taken and given back, the reserved cells cost the heap nothing.
  rvtest::AllocationCounter counter;
  void* cells[4];
  for (void*& c : cells) c = pool.Alloc(24);
  EXPECT_EQ(pool.GetFreeCount(), 0);
  for (void* c : cells) pool.Free(c);
  pool.Free(held);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 5);
  pool.Shutdown();
}

namespace {
struct Probe : Shutdownable {
  int shutdowns = 0;
  void Shutdown() override { ++shutdowns; }
};
}  // namespace

TEST(Shutdownable, ListFollowsConstructionAndDestruction) {
  Rv::DynamicArray<Shutdownable*>& list = ShutdownHandler::Get();
  const s32 before = list.count();
  Probe* a = new Probe();
  Probe* b = new Probe();
  ASSERT_EQ(list.count(), before + 2);
  EXPECT_EQ(list[before], a);
  EXPECT_EQ(list[before + 1], b);
  delete a;
  ASSERT_EQ(list.count(), before + 1);
  EXPECT_EQ(list[before], b);
  {
    Probe c;
    ShutdownHandler::UnRegister(&c);
    ShutdownHandler::UnRegister(&c);  // not listed any more: ignored
    EXPECT_EQ(list.count(), before + 1);
  }  // its destructor's unregistering is ignored too
  EXPECT_EQ(list.count(), before + 1);
  delete b;
  EXPECT_EQ(list.count(), before);

  // The string pool's cleanup is registered once, at program start.
  VTGlobalMemoryHolderManager& manager = VTGlobalMemoryHolderManager::Get();
  s32 found = 0;
  for (s32 i = 0; i < manager.GetCount(); ++i) found += manager.GetCleanup(i) == &VTStringPool::CleanupGlobalMemory;
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(VTStringPool::m_GMHRegistered);
}

TEST(VTStringPool, ShutdownReleasesEverything) {
  // Run in a pool that nothing else holds strings of.
  VTStringPool pool;
  char* cell = pool.Alloc(10, 1);
  char* heap = pool.Alloc(200, 1);
  pool.Free(cell, 10, 1);
  EXPECT_EQ(pool.GetFreeCount(0), 1);
  EXPECT_EQ(pool.GetLiveCount(), 1);
  EXPECT_EQ(pool.GetHeapCount(), 1);
  pool.Free(heap, 200, 1);
  pool.Shutdown();
  EXPECT_EQ(pool.GetFreeCount(0), 0);
  EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 0);
  EXPECT_EQ(pool.GetLiveCount(), 0);
  EXPECT_EQ(pool.GetHeapCount(), 0);
  EXPECT_EQ(pool.Alloc(0, 1)[0], 0);  // the static empty buffer
}

#ifndef NDEBUG
TEST(VTPoolThreadCheckDeathTest, SecondThreadDuringAClaimStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread loader([] { VTPoolThreadCheck::Claim(); });
        loader.join();
        VTStr s;
        s.Set("main thread");
      },
      "second thread");

  // The claiming thread itself may use the pools, and after the release
  // everyone may.
  std::thread loader([] {
    VTPoolClaim claim;
    EXPECT_TRUE(VTPoolThreadCheck::IsClaimedByCaller());
    VTStr s;
    s.Set("loader thread");
  });
  loader.join();
  EXPECT_FALSE(VTPoolThreadCheck::IsClaimed());
  VTStr s;
  s.Set("main thread");
}
#endif
