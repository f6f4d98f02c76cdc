// Message timers, the pools of messages and timers, and their saved state:
// remaining times survive a save and load, a save leaves the live objects
// as they were.
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"

#include "support/AllocationCounter.h"
#include "support/MessageRig.h"
#include "support/TableDoubles.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTGlobalMemoryHolderManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using rvtest::MessageRig;

namespace {

// Joins an engine and a message rig with helpers to save, load and draw. A state saved from one
// fixture can be loaded into another, whose objects are different ones.
struct Fixture {
  Fixture() : rig(engine) {}
  // The buffer is cut to the bytes written, so two saves can be compared directly and a load sees
  // no trailing zeros.
  std::vector<u8> save() {
    std::vector<u8> bytes(1 << 16);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(engine.Save(out, true));
    bytes.resize(out.GetPosition());
    return bytes;
  }
  // Takes a copy because the handler needs writable memory. With restoreTime the engine takes over
  // the saved time, otherwise it keeps its own.
  bool load(std::vector<u8> bytes, bool restoreTime) {
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    return engine.Load(in, true, restoreTime);
  }
  // Clears the buffer first, so the lit columns come from this message alone. The engine clock
  // stays at t afterwards, which later steps in a test must allow for.
  std::pair<int, int> drawnAt(MsgBase& message, f32 t) {
    engine.SetTime(t);
    rig.device.clearPresentBuffer(0);
    message.Display(rig.display);
    return rig.litColumns();
  }
  MsgBase& queued(s32 i = 0) { return *(*rig.dmi->GetMessages())[i]; }
  // Declared before the rig, which is constructed from it and must be destroyed first.
  VTEngine engine{64};
  MessageRig rig;
};

// Two separate answers, because one is not simply the opposite of the other: a plain TimerBase
// says false to both.
struct Answers {
  bool after, before;
};

// Moves the engine clock and leaves it there.
Answers at(VTEngine& engine, TimerBase& timer, f32 t) {
  engine.SetTime(t);
  return {timer.After(), timer.Before()};
}

// EXPECT_EQ needs this operator to compare the answers, and gtest finds PrintTo by its argument
// type to print them on a failure.
bool operator==(const Answers& a, const Answers& b) { return a.after == b.after && a.before == b.before; }
void PrintTo(const Answers& a, std::ostream* os) { *os << "{after " << a.after << ", before " << a.before << "}"; }

constexpr Answers kRunning{false, true};
constexpr Answers kRunOut{true, false};

TEST(MessageTimers, AnswerAfterBeforeAndLength) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  VTPtr<TimerBase> simple = f.rig.makeSimpleTimer(2.0f, 10.0f);
  EXPECT_EQ(simple->Length(), 2.0f);
  EXPECT_EQ(at(f.engine, *simple, 10.0f), kRunning);
  // Exactly at start plus length, 10 + 2, the timer still runs. It has run out only beyond that.
  EXPECT_EQ(at(f.engine, *simple, 12.0f), kRunning);
  EXPECT_EQ(at(f.engine, *simple, 12.001f), kRunOut);

  VTPtr<TimerBase> endless = f.rig.makeTimer("EndlessTimer");
  EXPECT_EQ(endless->Length(), 1.0e8f);
  // 1.0e9 is ten times the length it reports, so that length is no limit on its running.
  EXPECT_EQ(at(f.engine, *endless, 1.0e9f), kRunning);

  VTPtr<TimerBase> base = f.rig.makeTimer("TimerBase");
  EXPECT_EQ(base->Length(), 0.0f);
  EXPECT_EQ(at(f.engine, *base, 0.0f), (Answers{false, false}));
}

TEST(MessageTimers, AVideoTimerLastsWhileItsAnimationPlays) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  VTPtr<TimerBase> video = f.rig.makeVideoTimer();
  // Six frames at 15 fps.
  EXPECT_FLOAT_EQ(video->Length(), 0.4f);
  EXPECT_EQ(at(f.engine, *video, 0.0f), kRunOut);  // not started: run out already
  f.rig.dmi->Play(f.rig.animation);
  EXPECT_EQ(at(f.engine, *video, 0.0f), kRunning);
  // Of the 0.4 s, 0.3 s leaves the animation playing. The second step makes 0.6 s and passes its
  // end.
  f.rig.device.process(0.3f);
  EXPECT_EQ(at(f.engine, *video, 0.0f), kRunning);
  f.rig.device.process(0.3f);
  EXPECT_EQ(at(f.engine, *video, 0.0f), kRunOut);
  // A message on it swings with the animation's length and ends with it.
  VTPtr<MsgBase> m = f.rig.makeMsg("AB", video, "c", "c");
  EXPECT_FLOAT_EQ(*m->GetLength(), 0.4f);
  EXPECT_TRUE(m->End());
  // One without an animation (only a damaged save gives one) has run out.
  VTPtr<TimerBase> bare = f.rig.makeTimer("VideoTimer");
  EXPECT_EQ(at(f.engine, *bare, 0.0f), kRunOut);
  EXPECT_EQ(bare->Length(), 0.0f);
}

TEST(MessageState, ATimerKeepsItsTimeLeftThroughASaveAndALoad) {
  Fixture a;
  ASSERT_TRUE(a.rig.ok);
  a.engine.SetTime(10.0f);
  a.rig.dmi->AddMsg(a.rig.makeMsg(MessageRig::letters(40), a.rig.makeSimpleTimer(4.0f, 10.0f), "l", "u", a.rig.clip));
  // Saved 1.5 s after the start, with 2.5 s of the 4 s left.
  a.engine.SetTime(11.5f);
  const std::vector<u8> bytes = a.save();
  for (bool restoreTime : {true, false}) {
    SCOPED_TRACE(restoreTime);
    Fixture b;
    ASSERT_TRUE(b.rig.ok);
    b.engine.SetTime(100.0f);
    ASSERT_TRUE(b.load(bytes, restoreTime));
    // Without restoring the time, the loading engine stays at 100, and the start time has to
    // become 98.5 to keep the age of 1.5 s.
    const f32 now = restoreTime ? 11.5f : 100.0f;
    ASSERT_EQ(b.engine.GetTime(), now);
    ASSERT_EQ(b.rig.dmi->GetMessages()->count(), 1);
    MsgBase& m = b.queued();
    TimerBase& timer = **m.GetTimer();
    EXPECT_EQ(rvtest::toString(timer.GetDesc()->name), "SimpleTimer");
    // The two probes lie 0.01 s on either side of the 2.5 s left.
    EXPECT_EQ(at(b.engine, timer, now + 2.49f), kRunning);
    EXPECT_EQ(at(b.engine, timer, now + 2.51f), kRunOut);
    // The message goes on with its age: half way through its swing 1 s
    // later, laid out again.
    EXPECT_EQ(*m.GetStartTime(), now - 1.5f);
    EXPECT_EQ(m.fullWidth, 160.0f);
    // The age is then 1.5 + 0.5 = 2 s, half of the timer's 4 s.
    EXPECT_EQ(b.drawnAt(m, now + 0.5f), std::make_pair(10, 108));
  }
}

TEST(MessageState, ASaveLeavesTheLiveMessagesAndTimersAsTheyWere) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  f.engine.SetTime(10.0f);
  f.rig.dmi->AddMsg(f.rig.makeMsg(MessageRig::letters(40), f.rig.makeSimpleTimer(4.0f, 10.0f), "l", "u", f.rig.clip));
  f.rig.dmi->AddMsg(f.rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 0));
  MsgBase& swinging = f.queued(0);
  MsgBase& scrolled = f.queued(1);
  // Drawing before the first save also aligns the scrolled message, so its layout is settled in
  // both saves that are compared.
  const std::pair<int, int> swingBefore = f.drawnAt(swinging, 12.0f);
  const std::pair<int, int> scrollBefore = f.drawnAt(scrolled, 12.0f);
  // The draws left the clock at 12, so it goes back to the time of the save.
  f.engine.SetTime(11.5f);
  const std::vector<u8> first = f.save();
  // The saved form holds start times relative to the engine time. The live objects must still hold
  // the absolute ones after the save.
  EXPECT_EQ(*swinging.GetStartTime(), 10.0f);
  EXPECT_EQ(*static_cast<SimpleTimer&>(**swinging.GetTimer()).GetStart(), 10.0f);
  EXPECT_EQ(*scrolled.GetStartTime(), 10.0f);
  EXPECT_EQ(f.drawnAt(swinging, 12.0f), swingBefore);
  EXPECT_EQ(f.drawnAt(scrolled, 12.0f), scrollBefore);
  EXPECT_EQ(at(f.engine, **swinging.GetTimer(), 13.9f), kRunning);
  EXPECT_FALSE(scrolled.End());
  // Saving again at the same time gives the same bytes.
  f.engine.SetTime(11.5f);
  // The bytes depend on the engine time, and the probe at 13.9 had moved it. Hence the clock is
  // set again just before.
  EXPECT_EQ(f.save(), first);
}

TEST(MessageState, AScrolledMessageSavedBeforeItsFirstDrawIsCentredAfterTheLoad) {
  // Its vertical offset is not saved: restored unaligned, it is centred.
  Fixture a;
  ASSERT_TRUE(a.rig.ok);
  a.rig.dmi->AddMsg(a.rig.makeScrolled(MessageRig::letters(20), -4.0f, "", 3));
  const std::vector<u8> bytes = a.save();
  Fixture b;
  ASSERT_TRUE(b.rig.ok);
  ASSERT_TRUE(b.load(bytes, true));
  ASSERT_EQ(b.rig.dmi->GetMessages()->count(), 1);
  b.drawnAt(b.queued(), 2.0f);
  // A text 7 dots high centred in 32 rows starts at (32 - 7) / 2 = 12.5. The offset of 3 would
  // make it 15.5, the row expected below for the aligned message.
  EXPECT_EQ(*b.queued().GetPosY(), 12.5f);
  EXPECT_FLOAT_EQ(*static_cast<ScrolledMsg&>(b.queued()).GetFullTime(), 4.0f);
  // Aligned before the save, it keeps its row.
  a.drawnAt(a.queued(), 1.0f);
  Fixture c;
  ASSERT_TRUE(c.rig.ok);
  ASSERT_TRUE(c.load(a.save(), true));
  EXPECT_EQ(*c.queued().GetPosY(), 15.5f);
}

TEST(MessagePools, ADestroyedMessageGivesBothBlocksToTheNext) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  ObjectPool& messages = PooledObject<Msg>::GetObjectPool();
  ObjectPool& timers = PooledObject<SimpleTimer>::GetObjectPool();
  EXPECT_EQ(messages.GetObjectSize(), s32(sizeof(Msg)));
  EXPECT_EQ(timers.GetObjectSize(), s32(sizeof(SimpleTimer)));
  VTPtr<MsgBase> m = f.rig.makeMsg("AB", f.rig.makeSimpleTimer(1.0f, 0.0f), "c", "c");
  // Kept as addresses to compare. They must not be dereferenced once the message is released.
  const void* messageBlock = m.Get();
  const void* timerBlock = m->GetTimer()->Get();
  // The pools are shared by the whole process and may hold blocks from other tests, so only
  // differences in the counts are checked.
  const s32 liveMessages = messages.GetLiveCount(), liveTimers = timers.GetLiveCount();
  const s32 freeMessages = messages.GetFreeCount(), freeTimers = timers.GetFreeCount();
  // This releases the last pointer to the message, and the message holds the last one to its
  // timer, so both blocks return to their pools.
  m.Set(nullptr);
  EXPECT_EQ(messages.GetLiveCount(), liveMessages - 1);
  EXPECT_EQ(timers.GetLiveCount(), liveTimers - 1);
  EXPECT_EQ(messages.GetFreeCount(), freeMessages + 1);
  EXPECT_EQ(timers.GetFreeCount(), freeTimers + 1);
  VTPtr<MsgBase> next = f.rig.makeMsg("BA", f.rig.makeSimpleTimer(1.0f, 0.0f), "c", "c");
  // The block freed last is handed out first, so the same addresses come back.
  EXPECT_EQ(next.Get(), messageBlock);
  EXPECT_EQ(next->GetTimer()->Get(), timerBlock);
  // Each pooled class has its clean-up with the global memory holder.
  VTGlobalMemoryHolderManager& holder = VTGlobalMemoryHolderManager::Get();
  for (auto cleanup : {&Msg::CleanupGlobalMemory, &ScrolledMsg::CleanupGlobalMemory, &EndlessTimer::CleanupGlobalMemory,
                       &SimpleTimer::CleanupGlobalMemory, &VideoTimer::CleanupGlobalMemory}) {
    bool found = false;
    for (s32 i = 0; i < holder.GetCount(); ++i) found = found || holder.GetCleanup(i) == cleanup;
    EXPECT_TRUE(found);
  }
}

TEST(MessagePools, MessagesComeAndGoWithoutHeapAllocationOnceWarm) {
  Fixture f;
  ASSERT_TRUE(f.rig.ok);
  // The texts are converted outside the cycle, so the conversion is not counted as an allocation
  // of the messages.
  const VTUcs2 wide = MessageRig::ucs2(MessageRig::letters(40));
  const VTUcs2 scrolling = MessageRig::ucs2(MessageRig::letters(10));
  const VTUcs2 narrow = MessageRig::ucs2("ABA");
  // One round queues each kind of message, runs three frames and clears the queue. The frames fall
  // at 0, 0.3 and 0.6 s, so the last one is past the simple timer's 0.5 s and a message running
  // out is covered too.
  auto cycle = [&](int round) {
    const f32 t = static_cast<f32>(round);
    f.engine.SetTime(t);
    f.rig.dmi->AddMsg(f.rig.makeMsg(wide, f.rig.makeSimpleTimer(0.5f, t), "l", "c", f.rig.clip, "wide"));
    f.rig.dmi->AddMsg(f.rig.makeScrolled(scrolling, -0.5f, VTUcs2(), 0));
    f.rig.dmi->AddMsg(f.rig.makeMsg(narrow, f.rig.makeTimer("EndlessTimer"), "c", "d", nullptr, "endless"));
    f.rig.dmi->AddMsg(f.rig.makeMsg(narrow, f.rig.makeVideoTimer(), "r", "u", nullptr, "video"));
    for (int frame = 0; frame < 3; ++frame) {
      f.engine.SetTime(t + 0.3f * static_cast<f32>(frame));
      f.rig.dmi->ProcessDMI();
      f.rig.dmi->Display(f.rig.display);
    }
    // The endless message would otherwise stay queued, and each round would need more blocks than
    // the last.
    f.rig.dmi->Clear();
  };
  // Four rounds let the pools and other storage grow to their working size before counting starts.
  // The counted rounds go on from 4, so engine time keeps moving forward.
  for (int round = 0; round < 4; ++round) cycle(round);
  rvtest::AllocationCounter counter;
  for (int round = 4; round < 12; ++round) cycle(round);
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
