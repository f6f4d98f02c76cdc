// A frame's worth of routing: chains of replicators, diverters and
// collectors into sinks, and one 32-way fan-out, run without a heap
// allocation once the table is built.
#include "support/AllocationCounter.h"
#include "support/LogicFixture.h"

#include "Engine/VTConnector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Chains of `length` objects: replicator -> diverter (X16, "Value_3") ->
// collector ("Select_03", which emits 3) -> replicator ..., the last one
// into a sink; and a replicator whose 32 outputs each feed a sink.
std::vector<std::string> chainTable(int chains, int length) {
  std::vector<std::string> lines;
  auto id = [](int chain, int k) { return "o" + std::to_string(chain) + "_" + std::to_string(k); };
  for (int c = 0; c < chains; ++c) {
    for (int k = 0; k < length; ++k) {
      const int type = k % 3;  // 0 replicator, 1 diverter, 2 collector
      lines.push_back(id(c, k) + " = obj(" + std::to_string(type) + ", \"" + id(c, k) + "\")");
    }
    lines.push_back("s" + std::to_string(c) + " = obj(3, \"S" + std::to_string(c) + "\")");
    for (int k = 0; k < length; ++k) {
      const std::string next = k + 1 < length ? id(c, k + 1) : "s" + std::to_string(c);
      const int type = k % 3;
      const int nextType = k + 1 < length ? (k + 1) % 3 : 3;
      const char* signal = type == 0 ? "Signal1" : type == 1 ? "Value_3" : "Output";
      const char* slot = nextType == 1 ? "select" : nextType == 2 ? "Select_03" : "input";
      lines.push_back(id(c, k) + ".connect(\"" + signal + "\", " + next + ", \"" + slot + "\")");
    }
  }
  lines.push_back("f = obj(0, \"F\")");
  for (int i = 1; i <= 32; ++i) {
    lines.push_back("f" + std::to_string(i) + " = obj(3, \"F" + std::to_string(i) + "\")");
    lines.push_back("f.connect(\"Signal" + std::to_string(i) + "\", f" + std::to_string(i) + ", \"input\")");
  }
  return lines;
}

const std::vector<std::string> kTypes = {"ReplicatorINT", "DiverterX16", "CollectorX16", "AssertBoxINT"};

TEST(RoutingChain, ChainsDeliverToTheirEnd) {
  rvtest::LogicFixture t(kTypes, chainTable(2, 99));
  ASSERT_TRUE(t.ok());
  t.watch("o0_96", {"Signal2"});
  t.watch("o1_98", {"Output"});
  t.call<s64>("o0_0", "input", 3);
  t.call<s64>("o1_0", "input", 3);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"o0_96.Signal2(3)", "o1_98.Output(3)"}));
}

TEST(RoutingChain, FrameAllocatesNothing) {
  rvtest::LogicFixture t(kTypes, chainTable(10, 100));
  ASSERT_TRUE(t.ok());
  // The inputs of the chains' heads and of the fan-out, as connections
  // reach them.
  std::vector<VTConnector> inputs;
  for (int c = 0; c < 10; ++c) inputs.push_back(VTConnector{t.obj("o" + std::to_string(c) + "_0"), 0, 0});
  inputs.push_back(VTConnector{t.obj("f"), 0, 0});
  const s64 value = 3;
  for (const VTConnector& input : inputs) input._Call(nullptr, &value);
  rvtest::AllocationCounter counter;
  for (int n = 0; n < 10; ++n) {
    for (const VTConnector& input : inputs) input._Call(nullptr, &value);
  }
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
