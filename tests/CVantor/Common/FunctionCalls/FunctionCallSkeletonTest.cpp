// A table whose rules call a shared sub-graph through function-call nodes,
// built from its skeleton (text form, and binary through the skeleton
// tool), saved while calls are in progress and pending, and run on after
// loading.
#include "Engine/DataBufferIOHandler.h"
#include "FunctionCalls/FunctionCall.h"
#include "CVantor/Common/Engine/classes/FunctionCallClasses.h"
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "Engine/VTEngine.h"
#include "support/Command.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

// Two rules (relays adding 1) call one shared sub-graph, a latch that
// answers ten times its argument when released, through callers of the
// function node "Shared"; the answers go to two score widgets. The right
// caller allows one call at a time and the right rule's second caller has
// no function at all.
const char* const kTable =
    "# Shared sub-graph\n"
    "def build():\n"
    "    setupTypeTable([\n"
    "        \"FunctionCall_INT_INT\",\n"
    "        \"FunctionCaller_INT_INT\",\n"
    "        \"FCLatch\",\n"
    "        \"Relay\",\n"
    "        \"Widget\",\n"
    "    ])\n"
    "    bd = Calls_1\n"
    "    F = obj(0, \"Shared\")\n"
    "    C1 = obj(1, \"LeftCaller\")\n"
    "    C2 = obj(1, \"RightCaller\")\n"
    "    L = obj(2, \"Latch\")\n"
    "    R1 = obj(3, \"LeftRule\")\n"
    "    R2 = obj(3, \"RightRule\")\n"
    "    W1 = obj(4, \"LeftScore\")\n"
    "    W2 = obj(4, \"RightScore\")\n"
    "    C3 = obj(1, \"Orphan\")\n"
    "    C1.Function = F\n"
    "    C2.Function = F\n"
    "    C3.Function = None\n"
    "    C2.maxConcurrency = 0\n"
    "    F.queueType = \"STACK\"\n"
    "    F.queueSize = 4\n"
    "    F.Queue = \"{ }\"\n"
    "    R1.connect(\"out\", C1, \"Call\")\n"
    "    R2.connect(\"out\", C2, \"Call\")\n"
    "    F.connect(\"Called\", L, \"In\")\n"
    "    L.connect(\"out\", F, \"Return\")\n"
    "    C1.connect(\"Return\", W1, \"Add\")\n"
    "    C2.connect(\"Return\", W2, \"Add\")\n"
    "    return bd\n";

enum : u32 { kF, kC1, kC2, kLatch, kR1, kR2, kW1, kW2, kC3, kCount };

bool parseTxt(VTEngine& engine) {
  const std::string table = kTable;
  Rv::MemoryInputStream in(table.data(), static_cast<s32>(table.size()));
  return engine.ParseTxt(in, true);
}

bool parseBin(VTEngine& engine, const std::string& bytes) {
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  return engine.ParseBin(in, true);
}

std::string skelpack() {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/calls_00.py", kTable);
  std::string output;
  const int rc = rvtest::runCommand(rvtest::shellQuote(RV_SKELPACK_TESTCLASSES) + " " +
                                        rvtest::shellQuote(dir + "/calls_00.py") + " " +
                                        rvtest::shellQuote(dir + "/calls.bvt") + " 2>&1",
                                    output);
  EXPECT_EQ(rc, 0) << output;
  return rvtest::readFile(dir + "/calls.bvt");
}

struct Table {
  VTEngine engine{64};
  FunctionCall_INT_INT* f() const { return static_cast<FunctionCall_INT_INT*>(engine.GetObject(kF)); }
  FunctionCaller_INT_INT* caller(u32 i) const { return static_cast<FunctionCaller_INT_INT*>(engine.GetObject(i)); }
  fctest::Latch* latch() const { return static_cast<fctest::Latch*>(engine.GetObject(kLatch)); }
  skeltest::Relay* rule(u32 i) const { return static_cast<skeltest::Relay*>(engine.GetObject(i)); }
  s64 score(u32 i) const { return *static_cast<skeltest::Widget*>(engine.GetObject(i))->GetScore(); }

  void start() {
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
  }
};

void expectBuilt(const Table& t) {
  ASSERT_EQ(t.engine.GetObjectCount(), static_cast<s32>(kCount));
  EXPECT_EQ(*t.caller(kC1)->GetFunction(), t.f());
  EXPECT_EQ(*t.caller(kC2)->GetFunction(), t.f());
  EXPECT_EQ(*t.caller(kC3)->GetFunction(), nullptr);
  EXPECT_EQ(*t.caller(kC2)->GetmaxConcurrency(), 0);
  EXPECT_EQ(*t.f()->GetqueueType(), kFCQueueStack);
  EXPECT_EQ(*t.f()->GetqueueSize(), 4);
  EXPECT_TRUE(t.f()->GetQueue()->isEmpty());
}

std::vector<u8> save(VTEngine& engine) {
  std::vector<u8> bytes(16384);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(engine.Save(out, true));
  bytes.resize(out.GetPosition());
  return bytes;
}

bool load(VTEngine& engine, std::vector<u8> bytes) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  return engine.Load(in, true, true);
}

// Runs the calls of the table to their end: the left call in progress and
// the right call pending, each answered in turn.
void finish(Table& t) {
  EXPECT_EQ(t.f()->GetCallInProgress()->caller, t.caller(kC1));
  ASSERT_EQ(t.f()->GetQueue()->count(), 1);
  EXPECT_EQ((*t.f()->GetQueue())[0].value, 10);
  EXPECT_EQ(*t.latch()->GetValue(), 5);
  t.latch()->OnRelease(VTVoid());
  EXPECT_EQ(t.score(kW1), 50);
  // The pending right call has started on the sub-graph.
  EXPECT_EQ(t.f()->GetCallInProgress()->caller, t.caller(kC2));
  EXPECT_EQ(*t.latch()->GetValue(), 10);
  t.latch()->OnRelease(VTVoid());
  EXPECT_EQ(t.score(kW2), 100);
  EXPECT_EQ(t.f()->GetCallInProgress()->caller, nullptr);
  EXPECT_TRUE(t.f()->GetQueue()->isEmpty());
  EXPECT_EQ(*t.caller(kC1)->GetCalled(), 0);
  EXPECT_EQ(*t.caller(kC2)->GetCalled(), 0);
}

}  // namespace

TEST(FunctionCallTable, SharedSubGraphAcrossSaveAndLoad) {
  Table running;
  ASSERT_TRUE(parseTxt(running.engine));
  expectBuilt(running);
  running.start();
  running.rule(kR1)->OnIn(4);  // C1 calls with 5: the sub-graph holds it
  running.rule(kR2)->OnIn(9);  // C2 calls with 10: pending
  running.rule(kR2)->OnIn(20);  // refused: C2 allows one call at a time
  running.caller(kC3)->OnCall(1);  // no function: refused
  EXPECT_EQ(*running.caller(kC2)->GetCalled(), 1);
  EXPECT_EQ(*running.caller(kC3)->GetCalled(), 0);
  const std::vector<u8> state = save(running.engine);

  // The running table goes on.
  finish(running);

  // A table built from the same skeleton, loaded mid-call, runs on alike;
  // so does one built from the binary skeleton.
  Table text;
  ASSERT_TRUE(parseTxt(text.engine));
  text.start();
  ASSERT_TRUE(load(text.engine, state));
  EXPECT_EQ(*text.caller(kC1)->GetCalled(), 1);
  EXPECT_EQ(*text.latch()->GetHeld(), true);
  finish(text);

  Table binary;
  ASSERT_TRUE(parseBin(binary.engine, skelpack()));
  expectBuilt(binary);
  binary.start();
  ASSERT_TRUE(load(binary.engine, state));
  finish(binary);

  // Without the saved calls (the table's start state) the loaded table is
  // idle.
  Table fresh;
  ASSERT_TRUE(parseTxt(fresh.engine));
  fresh.start();
  const std::vector<u8> idle = save(fresh.engine);
  ASSERT_TRUE(load(text.engine, idle));
  EXPECT_EQ(text.f()->GetCallInProgress()->caller, nullptr);
  EXPECT_TRUE(text.f()->GetQueue()->isEmpty());
  EXPECT_EQ(*text.caller(kC1)->GetFunction(), text.f());
}
