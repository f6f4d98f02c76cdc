// The counter objects' occurrence test: which counts from 0 to 10 pass each
// expression (named by its label, as a table writes it) with the limits 3,
// -3, 2 and 0; values without a label never pass.
#include "Values/VTExpressionList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace {

// The counts from first to 10 inclusive: from(4) gives 4 to 10. A start above 10 gives the empty
// set.
std::set<s64> from(s64 first) {
  std::set<s64> counts;
  for (s64 c = first; c <= 10; ++c) counts.insert(c);
  return counts;
}

// The counts from 0 to last inclusive: upTo(2) gives 0, 1 and 2. The tested counts end at 10, so
// last must not exceed that.
std::set<s64> upTo(s64 last) {
  std::set<s64> counts;
  for (s64 c = 0; c <= last; ++c) counts.insert(c);
  return counts;
}

TEST(CounterTest, PassingCountsPerExpressionAndLimit) {
  struct Case {
    const char* label;
    s64 limit;
    std::set<s64> passes;  // of the counts 0 to 10
  };
  // The limit stands on the left of the operator: ">= Occurrence" with 3 means 3 >= count and
  // passes 0 to 3. For the mod test a count of 0 does not pass, although 0 is divisible by 3, and
  // -3 behaves like 3.
  const Case cases[] = {
      {"First Occurrence (=)", 3, {3}},
      {"First Occurrence (=)", -3, {}},
      {"First Occurrence (=)", 2, {2}},
      {"First Occurrence (=)", 0, {0}},
      {"Every Occurrence (mod)", 3, {3, 6, 9}},
      {"Every Occurrence (mod)", -3, {3, 6, 9}},
      {"Every Occurrence (mod)", 2, {2, 4, 6, 8, 10}},
      {"Every Occurrence (mod)", 0, {}},  // no division by 0
      {">= Occurrence", 3, upTo(3)},
      {">= Occurrence", -3, {}},
      {">= Occurrence", 2, {0, 1, 2}},
      {">= Occurrence", 0, {0}},
      {"> Occurrence", 3, upTo(2)},
      {"> Occurrence", -3, {}},
      {"> Occurrence", 2, {0, 1}},
      {"> Occurrence", 0, {}},
      {"< Occurrence", 3, from(4)},
      {"< Occurrence", -3, from(0)},
      {"< Occurrence", 2, from(3)},
      {"< Occurrence", 0, from(1)},
      {"<= Occurrence", 3, from(3)},
      {"<= Occurrence", -3, from(0)},
      {"<= Occurrence", 2, from(2)},
      {"<= Occurrence", 0, from(0)},
  };
  // One provider serves all rows; its failure flag describes the latest parse, so it is checked
  // right after each one.
  VTExpressionPVP provider;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << " limit " << c.limit);
    const int expression = provider.ParseValue(nullptr, c.label);
    // Stops the test here, because an expression that failed to parse passes no count and would
    // satisfy the rows that expect an empty set.
    ASSERT_FALSE(provider.HasParseFailed());
    std::set<s64> passes;
    for (s64 count = 0; count <= 10; ++count) {
      if (VTExpressionList::Evaluate(expression, count, c.limit)) passes.insert(count);
    }
    EXPECT_EQ(passes, c.passes);
  }
}

TEST(CounterTest, ValuesWithoutALabelNeverPass) {
  VTExpressionPVP provider;
  const int unknown = provider.ParseValue(nullptr, "Never Occurrence");
  // 6 is the first number after the six labels, which have the values 0 to 5. An expression
  // outside that range has to be rejected for the limits and counts below, not treated as the
  // nearest known test.
  for (int expression : {unknown, static_cast<int>(0x80000000u), 255, 6, -1}) {
    for (s64 limit : {3, -3, 2, 0}) {
      for (s64 count = 0; count <= 10; ++count) {
        EXPECT_FALSE(VTExpressionList::Evaluate(expression, count, limit))
            << expression << " limit " << limit << " count " << count;
      }
    }
  }
}

TEST(CounterTest, EveryOccurrenceAtTheEndsOfTheRange) {
  const s64 most = std::numeric_limits<s64>::max();
  const s64 least = std::numeric_limits<s64>::min();
  // The highest s64 is a multiple of -1 and of itself. The lowest one has the magnitude 2^63, one
  // more than the highest, so the highest cannot be a multiple of it; that magnitude does not fit
  // into an s64, so it cannot be formed by negating the limit. In the last line the count is
  // negative and does not pass, and computing the lowest value % -1 directly would overflow.
  EXPECT_TRUE(VTExpressionList::Evaluate(VTExpressionList::kEveryOccurrence, most, -1));
  EXPECT_TRUE(VTExpressionList::Evaluate(VTExpressionList::kEveryOccurrence, most, most));
  EXPECT_FALSE(VTExpressionList::Evaluate(VTExpressionList::kEveryOccurrence, most, least));
  EXPECT_FALSE(VTExpressionList::Evaluate(VTExpressionList::kEveryOccurrence, least, -1));
}

}  // namespace
