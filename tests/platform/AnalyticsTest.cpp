// The local analytics client: one JSON line per event in analytics.log
// with a key, counting only without one, one report of a log that cannot
// be written.
#include "platform/Analytics.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Rv::Platform::Analytics;

TEST(Analytics, WritesOneJsonLinePerEventOnlyWithAKey) {
  Analytics analytics;
  const std::string folder = rvtest::testTempDir();
  analytics.startSession("", folder);
  analytics.logEvent("Counted");
  EXPECT_EQ(analytics.eventCount(), 1);
  EXPECT_FALSE(analytics.writing());
  struct stat info {};
  EXPECT_NE(::stat((folder + "/analytics.log").c_str(), &info), 0) << "no file without a key";

  // Restarting the session on the same object keeps the running count: the one event logged
  // without a key plus the two below give 3.
  analytics.startSession("key", folder);
  analytics.logEvent("Game end", {{"Score", "200 - 400"}, {"Quote\"\\\n", "\x01"}});
  analytics.logEvent("Bare");
  EXPECT_EQ(analytics.eventCount(), 3);
  EXPECT_EQ(rvtest::readLines(folder + "/analytics.log"),
            (std::vector<std::string>{
                R"({"event":"Game end","params":{"Score":"200 - 400","Quote\"\\\n":"\u0001"}})",
                R"({"event":"Bare","params":{}})"}));
  ASSERT_EQ(analytics.recent().size(), 3u);
  // Index 0 is the event logged without a key, so the recent list also holds events that never
  // reached the file.
  EXPECT_EQ(analytics.recent()[1].params[0].second, "200 - 400");
  // Python reads every line as JSON.
  rvtest::runPython("import json\nfor l in open(" + rvtest::shellQuote(folder + "/analytics.log") +
                    "): json.loads(l)\n");
}

TEST(Analytics, ALogThatCannotBeWrittenIsReportedOnce) {
  Analytics analytics;
  std::vector<std::string> reports;
  analytics.setLogSink([&](const std::string& line) { reports.push_back(line); });
  analytics.startSession("key", rvtest::testTempDir() + "/missing/folder");
  for (int i = 0; i < 3; ++i) analytics.logEvent("Lost");
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(analytics.eventCount(), 3);
  // With the three events above, this makes kRecentCapacity + 8, so the list must have stopped
  // growing at its capacity.
  for (std::size_t i = 0; i < Analytics::kRecentCapacity + 5; ++i) analytics.logEvent("More");
  EXPECT_EQ(analytics.recent().size(), Analytics::kRecentCapacity);
}

}  // namespace
