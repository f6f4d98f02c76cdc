// The ring buffer of the TCP channel: stretches handed out in order, taken
// back oldest first, wrapping at the end of the storage.
#include "Process/PlatformLib/RingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using PlatformLib::RCOReference;
using PlatformLib::RingBuffer;
using PlatformLib::WriteBuffer;

// Offsets are measured from the first stretch an empty ring hands out.
struct Ring {
  explicit Ring(int size) : ring(size) {
    RCOReference<WriteBuffer> first = ring.GetBuffer(1, 1);
    base = first->GetData();
  }
  RCOReference<WriteBuffer> get(int size, int alignment) { return ring.GetBuffer(size, alignment); }
  long offset(const RCOReference<WriteBuffer>& b) const { return b->GetData() - base; }
  bool inStorage(const RCOReference<WriteBuffer>& b) const {
    return !b->OwnsData() && offset(b) >= 0 && offset(b) + b->GetCapacity() <= ring.GetCapacity();
  }

  RingBuffer ring;
  char* base = nullptr;
};

bool overlap(const RCOReference<WriteBuffer>& a, const RCOReference<WriteBuffer>& b) {
  return a->GetData() < b->GetData() + b->GetCapacity() && b->GetData() < a->GetData() + a->GetCapacity();
}

TEST(RingBuffer, TakesStretchesBackOldestFirst) {
  Ring r(1024);
  RCOReference<WriteBuffer> oldest = r.get(100, 4);
  RCOReference<WriteBuffer> newest = r.get(100, 4);
  EXPECT_EQ(r.offset(oldest), 0) << "the probe was taken back";
  EXPECT_EQ(r.offset(newest), 100);
  EXPECT_EQ(oldest->GetLength(), 0);
  EXPECT_EQ(oldest->GetCapacity(), 100);
  EXPECT_FALSE(oldest->OwnsData());

  // The newest released while the oldest is held: nothing is freed.
  newest.Set(nullptr);
  RCOReference<WriteBuffer> third = r.get(100, 4);
  EXPECT_EQ(r.offset(third), 200);
  EXPECT_EQ(r.ring.GetInUseCount(), 3);

  // The oldest released: it and the newest go at the next request.
  oldest.Set(nullptr);
  RCOReference<WriteBuffer> fourth = r.get(100, 4);
  EXPECT_EQ(r.ring.GetInUseCount(), 2);
  EXPECT_EQ(r.offset(fourth), 300);
}

TEST(RingBuffer, WrapsAtTheEndOfStorageWithItsAlignment) {
  Ring r(64);
  RCOReference<WriteBuffer> a = r.get(30, 4);  // [0, 30)
  RCOReference<WriteBuffer> b = r.get(30, 4);  // [32, 62)
  EXPECT_EQ(r.offset(b), 32);
  a.Set(nullptr);
  RCOReference<WriteBuffer> c = r.get(10, 4);  // no room after b: wraps to 0
  EXPECT_EQ(r.offset(c), 0);
  RCOReference<WriteBuffer> d = r.get(8, 4);  // after c, rounded up to 12
  EXPECT_EQ(r.offset(d), 12);
  EXPECT_TRUE(r.inStorage(d));
  RCOReference<WriteBuffer> e = r.get(16, 4);  // 20..36 would run into b
  EXPECT_TRUE(e->OwnsData());
  EXPECT_EQ(r.ring.GetInUseCount(), 3);
}

// A ring packed full after wrapping has no room, though its free end and
// its oldest stretch meet at the same offset.
TEST(RingBuffer, AFullWrappedRingHandsOutNoStretchOfItsOldest) {
  Ring r(64);
  RCOReference<WriteBuffer> a = r.get(32, 1);
  RCOReference<WriteBuffer> b = r.get(32, 1);
  a.Set(nullptr);
  RCOReference<WriteBuffer> c = r.get(32, 1);
  EXPECT_EQ(r.offset(c), 0);
  RCOReference<WriteBuffer> d = r.get(16, 1);
  EXPECT_TRUE(d->OwnsData());
  EXPECT_FALSE(overlap(d, b));
}

TEST(RingBuffer, ServesFromTheHeapWhatDoesNotFit) {
  RingBuffer ring(262144);
  RCOReference<WriteBuffer> big = ring.GetBuffer(262145, 4);
  EXPECT_TRUE(big->OwnsData());
  EXPECT_EQ(big->GetCapacity(), 262145);
  EXPECT_EQ(big->GetLength(), 0);
  EXPECT_EQ(ring.GetInUseCount(), 0) << "not tracked";
  RCOReference<WriteBuffer> whole = ring.GetBuffer(262144, 4);
  EXPECT_FALSE(whole->OwnsData());
  EXPECT_EQ(ring.GetInUseCount(), 1);
}

TEST(RingBuffer, ClearLeavesHoldersWithEmptyBuffers) {
  RingBuffer ring(256);
  RCOReference<WriteBuffer> held = ring.GetBuffer(16, 4);
  held->WriteUInt32(held->WritePosition(), 7);
  RCOReference<WriteBuffer> grown = ring.GetBuffer(4, 4);
  grown->WriteUInt64(grown->WritePosition(), 7);
  ring.Clear();
  for (const RCOReference<WriteBuffer>& b : {held, grown}) {
    EXPECT_EQ(b->GetData(), nullptr);
    EXPECT_EQ(b->GetLength(), 0);
    EXPECT_EQ(b->GetCapacity(), 0);
  }
  EXPECT_EQ(ring.GetInUseCount(), 0);
}

// A buffer written past its capacity grows into heap storage of its own;
// the ring keeps accounting by the stretch it handed out and never takes
// that storage for its own.
TEST(RingBuffer, AGrownBufferKeepsItsStretchAndItsHeapStorage) {
  Ring r(64);
  RCOReference<WriteBuffer> older = r.get(8, 4);  // held throughout
  RCOReference<WriteBuffer> grown = r.get(16, 4);
  char bytes[40];
  std::memset(bytes, 0x5a, sizeof(bytes));
  grown->Write(grown->WritePosition(), 40, bytes);
  EXPECT_TRUE(grown->OwnsData());
  EXPECT_EQ(grown->GetLength(), 40);
  grown.Set(nullptr);

  RCOReference<WriteBuffer> a = r.get(16, 4);
  RCOReference<WriteBuffer> b = r.get(16, 4);
  EXPECT_TRUE(r.inStorage(a));
  EXPECT_TRUE(r.inStorage(b));
  EXPECT_FALSE(overlap(a, b));
  EXPECT_FALSE(overlap(a, older));
  EXPECT_FALSE(overlap(b, older));
  EXPECT_EQ(r.offset(a), 24) << "after the grown buffer's stretch, still reserved";
  std::memset(bytes, 1, 16);
  a->Write(a->WritePosition(), 16, bytes);
  std::memset(bytes, 2, 16);
  b->Write(b->WritePosition(), 16, bytes);
  EXPECT_EQ(a->GetData()[15], 1);
  EXPECT_EQ(b->GetData()[0], 2);
}

}  // namespace
