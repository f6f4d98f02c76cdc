// Route tables over generated skeletons: the quickest clip sequences, the
// limits of "no route", skeleton data that makes no edge, the weighted
// tables of SpecialSolution, and an independent all-pairs oracle.
#include "RouteRig.h"

#include "Routing/Array.h"
#include "Values/Number.h"

#include "support/Command.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using routetest::kUnset;
using routetest::RouteTable;
using routetest::Slot;

// States are 64 bits wide so that a query can lie outside 32 bits; slot is the first one of the
// route, -1 for none.
struct Query {
  s64 from;
  s64 to;
  s32 slot;
};

TEST(RouteTables, QuickestFirstClips) {
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    s32 size;
    std::vector<Query> queries;
    std::vector<s32> edgeStarts;  // the resolver's edge records, -1 no edge
  };
  // The size is the highest state of a valid edge plus one, so a state of 1000000 doesn't enlarge
  // it. In the first case 0 -> 2 costs 1 + 1 = 2 s by slots 0 and 1 against 3 s by slot 2, so the
  // answer is slot 0. In the 99-second case the two clips add up to 120 s and make no route,
  // though each is found alone. An unset or negative start ends the list, whereas a bad end costs
  // just its own slot.
  const Case cases[] = {
      {"two short clips beat the long direct one",
       {{0, 1, 1.0f}, {1, 2, 1.0f}, {0, 2, 3.0f}},
       3,
       {{0, 2, 0}, {2, 0, -1}, {1, 1, -1}, {0, 1, 0}, {1, 2, 1}},
       {0, 1, 0}},
      {"of two equal clips between the same states the lower slot",
       {{1, 2, 1.0f}, {2, 1, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}, {2, 0, 1.0f}, {0, 1, 1.0f}},
       3,
       {{0, 1, 3}, {0, 2, 3}},
       {1, 2, 1, 0, 2, 0}},
      {"of two clips between the same states the quicker",
       {{0, 1, 2.0f}, {0, 1, 1.0f}},
       2,
       {{0, 1, 1}},
       {0, 0}},
      {"routes of 99 seconds or more are not found",
       {{0, 1, 60.0f}, {1, 2, 60.0f}},
       3,
       {{0, 2, -1}, {0, 1, 0}, {1, 2, 1}},
       {0, 1}},
      {"a slot with an unset end is no edge, the others keep their slots",
       {{0, kUnset, 1.0f}, {0, 1, 2.0f}, {1, 2, 1.0f}},
       3,
       {{0, 1, 1}, {0, 2, 1}},
       {-1, 0, 1}},
      {"the slots end before the first without a start",
       {{0, 1, 1.0f}, {kUnset, 2, 1.0f}, {1, 2, 1.0f}},
       3,
       {{0, 1, 0}, {1, 2, -1}},
       {0}},
      {"a negative start that is not unset ends the slots",
       {{0, 1, 1.0f}, {-3, 0, 1.0f}, {1, 0, 1.0f}},
       2,
       {{0, 1, 0}, {1, 0, -1}},
       {0}},
      {"a negative end is no edge",
       {{0, 1, 1.0f}, {1, -3, 1.0f}, {1, 0, 1.0f}},
       2,
       {{1, 0, 2}},
       {0, -1, 1}},
      {"a state past the last one is no edge",
       {{0, 1, 1.0f}, {1, 1000000, 1.0f}, {1000000, 0, 1.0f}, {1, 0, 5.0f}},
       2,
       {{1, 0, 3}, {0, 1, 0}},
       {0, -1, -1, 1}},
      {"states run up to 255",
       {{0, 255, 1.0f}, {255, 256, 1.0f}},
       256,
       {{0, 255, 0}, {255, 0, -1}},
       {0, -1}},
      {"a clip back to its own state is no route",
       {{0, 0, 1.0f}, {0, 1, 1.0f}},
       2,
       {{0, 0, -1}, {0, 1, 1}},
       {0, 0}},
      {"queries outside the states answer no route",
       {{0, 1, 1.0f}, {1, 0, 1.0f}},
       2,
       {{0, 500, -1}, {500, 0, -1}, {-1, 0, -1}, {0, -1, -1}, {0, s64(1) << 40, -1}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteTable table(c.slots);
    // ASSERT, because the checks below dereference the pointer.
    ASSERT_NE(table.solution(), nullptr);
    EXPECT_EQ(table.solution()->GetSize(), c.size);
    for (const Query& q : c.queries) {
      EXPECT_EQ(table.solution()->GetSolution(q.from, q.to), q.slot) << q.from << " -> " << q.to;
    }
    // The list's length tells the two kinds of bad slot apart: a slot that is no edge keeps its
    // place as -1, while slots after the end of the list have no record at all.
    std::vector<s32> starts;
    for (s32 i = 0; i < table.r->GetEdgeCount(); ++i) starts.push_back(table.r->Start(i));
    EXPECT_EQ(starts, c.edgeStarts);
  }
}

TEST(RouteTables, SkeletonDataThatMakesNoEdgeIsReported) {
  // Set up before the table, since the message is logged while the table is built.
  rvtest::LogCapture log(log_mechanics_routes);
  RouteTable table({{0, 1, 1.0f}, {1, 1000000, 1.0f}, {0, kUnset, 1.0f}});
  // Two of the three slots make no edge, but an unset end counts as left open and isn't reported;
  // just the state out of range is.
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("r: slot 1 goes from state 1 to 1000000"), std::string::npos) << log.messages[0];
}

// SpecialSolution "s" of two tables over 0 -> 1 (1 s), 1 -> 2 (1 s), 0 -> 2
// (3 s): table 1 makes slot 2 cheap; table 0 weighs slot 1 with 1.5 and
// slot 0 with the smallest 32-bit number, which falls back to the clip time.
TEST(RouteTables, SpecialSolutionPicksItsTableByTheSelector) {
  // ItemN of a weights array is the weight of slot N. Items left unset fall back to the clip's
  // length as well, which is why table 1 can name slot 2 alone.
  const std::string lines =
      "n = obj(3, \"n\")\n"
      "w0 = obj(4, \"w0\")\n"
      "w0.Item0 = -2147483648.0\n"
      "w0.Item1 = 1.5\n"
      "w1 = obj(4, \"w1\")\n"
      "w1.Item2 = 0.5\n"
      "s = obj(2, \"s\")\n"
      "s.solutionSelector = n\n"
      "s.weights_0 = w0\n"
      "s.weights_1 = w1\n"
      "r.specialSolution = s\n";
  RouteTable table({{0, 1, 1.0f}, {1, 2, 1.0f}, {0, 2, 3.0f}}, lines);
  auto* s = table.t.object<SpecialSolution>("s");
  auto* n = table.t.object<IntNumber>("n");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(table.solution(), s);
  // A resolver that is given a route object doesn't create its own.
  EXPECT_EQ(table.t.FindObjectByID(Rv::PureString("r_Solution")), nullptr);
  EXPECT_FLOAT_EQ(s->GetTable(0).Distance(0, 1), 1.0f);  // the clip time
  EXPECT_FLOAT_EQ(s->GetTable(0).Distance(1, 2), 1.5f);  // a weight
  // In table 1 the direct slot 2 costs 0.5 against 1 + 1 = 2 through state 1, so the first clip
  // from 0 to 2 changes from slot 0 to slot 2.
  EXPECT_FLOAT_EQ(s->GetTable(1).Distance(0, 2), 0.5f);
  // Selectors outside the two tables go to the nearest one: 7 takes table 1, -5 takes table 0.
  const struct {
    s64 selector;
    s32 slot;
  } cases[] = {{0, 0}, {1, 2}, {7, 2}, {-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    // Nothing is rebuilt between the cases; the selector is read again at each query.
    n->SetNumber(c.selector);
    EXPECT_EQ(s->GetSolution(0, 2), c.slot);
    EXPECT_EQ(s->GetSize(), 3);
  }
  // The resolver's edges are those of the last pass: the same edges.
  EXPECT_EQ(table.r->GetEdgeCount(), 3);
  EXPECT_EQ(table.r->End(2), 2);
}

TEST(RouteTables, SpecialSolutionWithoutSelectorTakesTableZero) {
  rvtest::LogCapture log(log_mechanics_routes);
  // The weight in table 1 would make slot 2 the answer, so the slot 0 expected below proves that
  // table 0 was used.
  const std::string lines =
      "w1 = obj(4, \"w1\")\n"
      "w1.Item2 = 0.5\n"
      "s = obj(2, \"s\")\n"
      "s.weights_1 = w1\n"
      "r.specialSolution = s\n";
  RouteTable table({{0, 1, 1.0f}, {1, 2, 1.0f}, {0, 2, 3.0f}}, lines);
  ASSERT_NE(table.solution(), nullptr);
  EXPECT_EQ(table.solution()->GetSolution(0, 2), 0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("s: no solutionSelector"), std::string::npos) << log.messages[0];
}

TEST(RouteTables, ASpecialSolutionOfOneTableReadsOnlyItsFirstWeights) {
  // Type 5 is a SpecialSolution of one table. The selector's 3 must come down to table 0, and
  // weights_1 is set although that table lies beyond the size.
  const std::string lines =
      "w0 = obj(4, \"w0\")\n"
      "w0.Item2 = 0.5\n"
      "n = obj(3, \"n\")\n"
      "n.Number = 3\n"
      "s = obj(5, \"s\")\n"
      "s.solutionSelector = n\n"
      "s.weights_0 = w0\n"
      "s.weights_1 = w0\n"
      "r.specialSolution = s\n";
  RouteTable table({{0, 1, 1.0f}, {1, 2, 1.0f}, {0, 2, 3.0f}}, lines);
  auto* s = table.t.object<SpecialSolution>("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetVariantSize(), 1u);
  EXPECT_EQ(s->SelectedTable(), 0);
  // 0.5 for slot 2 beats 1 + 1 through state 1, so the first weights are in effect.
  EXPECT_EQ(s->GetSolution(0, 2), 2);
  EXPECT_EQ(s->GetTable(1).V, 0);  // never built
}

// The python3 that has networkx: the system's (the package installed by
// scripts/setup), else the first on the search path; empty when neither.
std::string pythonWithNetworkx() {
  std::string out;
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    // The exit code of a bare import is the test; what it prints is dropped.
    if (rvtest::runCommand(std::string(python) + " -c 'import networkx' 2>/dev/null", out) == 0) return python;
  }
  return std::string();
}

// 200 random graphs of up to 12 states against networkx's Floyd-Warshall:
// the test dumps each graph's edges (as the resolver weighs them) and every
// answer, and route_oracle.py checks the distances below 99, the pairs
// without a route, and that each first clip starts a quickest route.
TEST(RouteTables, RandomGraphsAgreeWithAnIndependentOracle) {
  const std::string python = pythonWithNetworkx();
  // A missing package skips the test and doesn't fail it.
  if (python.empty()) {
    GTEST_SKIP() << "python3 with networkx is missing (Debian package python3-networkx, installed by scripts/setup)";
  }
  // The fixed seed gives the same graphs on each run, so a failure can be repeated.
  std::mt19937 random(69);
  std::string dump;
  int graphs = 0;
  for (int g = 0; g < 200; ++g) {
    const s32 states = 1 + static_cast<s32>(random() % 12);
    // From no edge at all up to two per state, which leaves many pairs without a route.
    const s32 edges = static_cast<s32>(random() % static_cast<u32>(2 * states + 1));
    std::vector<Slot> slots;
    for (s32 i = 0; i < edges; ++i) {
      // Both ends are drawn freely, so loops on one state and parallel edges occur.
      const s64 from = static_cast<s64>(random() % static_cast<u32>(states));
      const s64 to = static_cast<s64>(random() % static_cast<u32>(states));
      // Lengths are multiples of 1/8 from 0.125 to 20. Sums of these below 99 are exact in 32-bit
      // floats, so equal routes tie exactly and rounding can't make the oracle disagree.
      slots.push_back({from, to, 0.125f * static_cast<f32>(1 + random() % 160)});  // up to 20 s
    }
    RouteTable table(slots);
    Solution* solution = table.solution();
    ASSERT_NE(solution, nullptr);
    // The table's own size, which can differ from states when the highest state has no edge.
    const s32 v = solution->GetSize();
    char line[128];
    dump += "graph " + std::to_string(v) + "\n";
    for (s32 i = 0; i < table.r->GetEdgeCount(); ++i) {
      // Nine significant digits carry a 32-bit float over without loss.
      std::snprintf(line, sizeof line, "edge %d %d %d %.9g\n", i, table.r->Start(i), table.r->End(i),
                    static_cast<double>(table.r->ClipLength(i)));
      dump += line;
    }
    // Pairs without a route and pairs of a state with itself are written too, so that the oracle
    // can check those answers as well.
    for (s32 a = 0; a < v; ++a) {
      for (s32 b = 0; b < v; ++b) {
        std::snprintf(line, sizeof line, "route %d %d %d %.9g\n", a, b, solution->GetSolution(a, b),
                      static_cast<double>(solution->GetRoutes().Distance(a, b)));
        dump += line;
      }
    }
    ++graphs;
  }
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/routes.txt", dump);
  std::string out;
  const std::string script = std::string(RV_SOURCE_DIR) + "/tests/CVantor/ORV/Sensors/route_oracle.py";
  EXPECT_EQ(rvtest::runCommand(python + " " + rvtest::shellQuote(script) + " " + rvtest::shellQuote(dir + "/routes.txt"),
                               out),
            0)
      << out;
  // The script must report the full number of graphs, so one that stops early or reads an
  // incomplete dump fails here even with exit code 0.
  EXPECT_EQ(out, "ok " + std::to_string(graphs) + "\n");
}

}  // namespace
