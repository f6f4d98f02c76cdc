// Saved state as the means to continue a game: an engine saved mid-run and
// loaded into a fresh engine built from the same skeleton runs on exactly
// as the original does.
#include "Engine/DataBufferIOHandler.h"
#include "StateClasses.h"
#include "Engine/VTEngine.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tickers of different periods feed counters (which make dynamic notes and
// keep values of every provider kind); the third ticker starts disabled and
// is switched on and off by the others.
const char kTable[] =
    "setupTypeTable([\n"
    "    \"Ticker\",\n"
    "    \"Counter\",\n"
    "])\n"
    "bd = Determinism\n"
    "t1 = obj(0, \"t1\")\n"
    "t2 = obj(0, \"t2\")\n"
    "t3 = obj(0, \"t3\")\n"
    "c1 = obj(1, \"c1\")\n"
    "c2 = obj(1, \"c2\")\n"
    "t1.Period = 0.3\n"
    "t2.Period = 0.7\n"
    "t3.Period = 0.11\n"
    "t3.processEnabled = False\n"
    "t1.connect(\"alarm\", c1, \"Add\")\n"
    "t2.connect(\"alarm\", t3, \"Toggle\")\n"
    "t3.connect(\"alarm\", c2, \"Add\")\n"
    "c2.connect(\"three\", t3, \"Disable\")\n";

constexpr f32 kFrame = 1.0f / 60.0f;

struct Table {
  VTEngine engine{64};
  Table() {
    Rv::MemoryInputStream in(kTable, static_cast<s32>(sizeof(kTable) - 1));
    EXPECT_TRUE(engine.ParseTxt(in, true));
    engine.SetSaveVersion(16);
    engine.AddToLoadRepository("", "");
    engine.PreInitialize();
    engine.InitializeGeometry();
    engine.Initialize();
    engine.PostInitialize();
    engine.Reset();
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.ProcessQueue(kVTProcessTimers, kFrame);
      engine.SetTime(engine.GetTime() + kFrame);
    }
  }
  std::vector<u8> save() {
    std::vector<u8> bytes(65536);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(engine.Save(out, true));
    bytes.resize(out.GetPosition());
    return bytes;
  }
  bool load(std::vector<u8> bytes) {
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    return engine.Load(in, true, true);
  }
  s64 fired(int i) { return *static_cast<statetest::Ticker*>(engine.GetObject(static_cast<u32>(i)))->GetFired(); }
};

}  // namespace

TEST(Determinism, AnEngineLoadedMidRunRunsOnByteForByteLikeTheOriginal) {
  Table original;
  original.run(150);
  const std::vector<u8> midRun = original.save();

  Table copy;
  EXPECT_NE(copy.save(), midRun);
  ASSERT_TRUE(copy.load(midRun));
  EXPECT_EQ(copy.save(), midRun);
  // The counter's notes (dynamic objects) came back shared as they were.
  auto* c1 = static_cast<statetest::Counter*>(copy.engine.GetObject(3));
  ASSERT_GT(c1->GetNotes()->count(), 1);
  const Rv::DynamicArray<VTPtr<statetest::Note>>& notes = *c1->GetNotes();
  EXPECT_EQ(notes[notes.count() - 1].Get(), c1->GetSecond()->Get());
  EXPECT_TRUE(*(*c1->GetSecond())->GetInner());
  for (int step = 0; step < 6; ++step) {
    original.run(47);
    copy.run(47);
    ASSERT_EQ(copy.save(), original.save()) << "after step " << step;
  }
  // The table did something worth comparing: every ticker fired, and the
  // third one was switched on and off again.
  EXPECT_GT(original.fired(0), 10);
  EXPECT_GT(original.fired(1), 3);
  EXPECT_GT(original.fired(2), 3);
  EXPECT_EQ(original.engine.GetTime(), copy.engine.GetTime());
}
