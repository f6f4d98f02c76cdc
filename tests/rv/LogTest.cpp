/*
 * Tests how a tree of log channels resolves levels and sinks, and how a message gets from a
 * channel to its receivers. A new channel first joins a list of unresolved ones; an update links
 * it to its parent, from which it takes sinks and at least the parent's level. A write must pass
 * the channel's effective level and then a sink's minimum, and a recording sink keeps what
 * arrives. The last test works on the library's global channels, so it has to detach its sink and
 * unlink them.
 */
#include "rv/Log.h"

#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Rv::Log;

namespace {

// text is a copy that outlasts the event; data keeps the bare pointer, to be compared with null
// and not read.
struct Received {
  const Log* log;
  Rv::LogLevel level;
  std::string text;
  const char* data;
};

class RecordingSink : public Rv::LogSink {
 public:
  explicit RecordingSink(Rv::LogLevel minimum = Rv::logDebug) : LogSink(minimum) {}
  void receive(const Rv::LogEvent& event) override {
    events.push_back({event.log, event.level, std::string(event.text.data(), size_t(event.text.length())), event.text.data()});
  }
  std::vector<Received> events;
};

// An argument whose formatting is counted.
struct CountedArgument {
  int value;
};
int formatted = 0;

}  // namespace

// Must come before the first write that takes a CountedArgument. The counter goes up only when an
// argument is really formatted, which is how the last test sees that a disabled level formats
// nothing.
template <>
struct Rv::PrintObject<CountedArgument> {
  static void print(Rv::OutputStream& out, const void* object) {
    ++formatted;
    Rv::print(out, "#%n", static_cast<const CountedArgument*>(object)->value);
  }
};

TEST(Log, TreeResolvesLevelsAndSinksFromTheParents) {
  RecordingSink sink;
  Log root(0);
  root.addSink(&sink);
  root.updateNew();
  Log child(root, "child", 1);
  Log grandchild(child, "grandchild", 0);
  Log sibling(root, "sibling", 3);
  EXPECT_EQ(child.effectiveLevel(), -1);  // unresolved until update
  EXPECT_FALSE(child.isEnabled(4));
  EXPECT_EQ(Log::unresolvedList(), &sibling);  // newest first

  Log::update();
  root.updateNew();
  EXPECT_EQ(root.firstChild(), &sibling);  // children newest first
  EXPECT_EQ(sibling.nextSibling(), &child);
  EXPECT_EQ(child.firstChild(), &grandchild);
  EXPECT_EQ(child.effectiveLevel(), 1);
  EXPECT_EQ(grandchild.effectiveLevel(), 1);  // raised to its parent's
  EXPECT_EQ(sibling.effectiveLevel(), 3);
  EXPECT_EQ(grandchild.sink(0), &sink);

  // A raise passes down to descendants that are lower: child goes from 1 to 3 while its own
  // level() stays 1.
  root.setLevel(3);
  EXPECT_EQ(child.effectiveLevel(), 3);
  EXPECT_EQ(grandchild.effectiveLevel(), 3);
  root.setLevel(0);  // lowering never lowers a descendant
  EXPECT_EQ(child.effectiveLevel(), 3);
  EXPECT_EQ(child.level(), 1);

  grandchild.write(Rv::logWarning, "w %n", 1);
  // Below the effective level 3 that stayed after the lowering, so only the warning arrives.
  grandchild.write(Rv::logInfo, "dropped %n", 2);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].log, &grandchild);
  EXPECT_EQ(sink.events[0].level, Rv::logWarning);
  EXPECT_EQ(sink.events[0].text, "w 1");

  // Unlinking puts the channels back on the unresolved list.
  root.unlink_();
  EXPECT_EQ(root.firstChild(), nullptr);
  EXPECT_FALSE(child.isLinked());
  EXPECT_NE(Log::unresolvedList(), nullptr);
  Log::update();  // and update links them again
  EXPECT_TRUE(child.isLinked());
  EXPECT_EQ(child.parent(), &root);
}

TEST(Log, SinkSlotsMinimumsAndFurtherSinks) {
  Log root(0);
  root.updateNew();
  RecordingSink first, third, picky(Rv::logError);
  root.setSink(0, &first);
  root.setSink(2, &third);  // slot 1 stays empty: the list ends there
  root.write(Rv::logInfo, "one");
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(third.events.empty());

  RecordingSink second, further1, further2;
  root.setSink(1, &second);
  root.addSink(&further1);  // all slots taken: a further sink
  root.addSink(&picky);
  root.addSink(&further2);
  EXPECT_EQ(root.furtherSinks().count(), 3);
  // Two digits wide and filled with zeros, 5 prints as 05.
  root.write(Rv::logWarning, "two %n", Rv::fs32(2, Rv::alignZeros, 5));
  EXPECT_EQ(first.events.size(), 2u);
  EXPECT_EQ(second.events.size(), 1u);
  EXPECT_EQ(third.events.size(), 1u);
  EXPECT_EQ(further1.events.size(), 1u);
  EXPECT_EQ(further2.events.size(), 1u);
  EXPECT_TRUE(picky.events.empty());  // below its minimum
  EXPECT_EQ(further2.events[0].text, "two 05");
  root.write(Rv::logError, "three");
  EXPECT_EQ(picky.events.size(), 1u);
}

TEST(Log, MessagesReachTheSinkAsOneBlock) {
  Log root(0);
  root.updateNew();
  RecordingSink sink;
  root.addSink(&sink);
  const std::string long1500(1500, 'm');
  root.write(Rv::logInfo, "%n", Rv::PureString(long1500.c_str()));
  root.log_(Rv::logInfo, "open %n", Rv::PureString("a.rvp"));
  root.log_(Rv::logInfo, "close %n, slot: %n", Rv::PureString("a.rvp"), 3);
  root.write(Rv::logInfo, "");
  // Four calls, four events: the 1500 characters are not split, and even an empty message is
  // delivered.
  ASSERT_EQ(sink.events.size(), 4u);
  EXPECT_EQ(sink.events[0].text, long1500);
  EXPECT_EQ(sink.events[1].text, "open a.rvp");
  EXPECT_EQ(sink.events[2].text, "close a.rvp, slot: 3");
  EXPECT_EQ(sink.events[3].text, "");
  EXPECT_NE(sink.events[3].data, nullptr);  // empty, not null
}

TEST(Log, StreamSinkWritesLevelPathAndText) {
  Log root(0);
  root.updateNew();
  rvtest::StringOutputStream out;
  Rv::StreamLogSink sink(out, Rv::logNotice);
  root.addSink(&sink);
  Log outer(root, "bitmap", 0);
  Log inner(outer, "dds", 0);
  Log::update();
  root.updateNew();
  inner.write(Rv::logWarning, "Load texture: %n", "x.dds");
  // The channel's level 0 would let this through; the sink's minimum drops it.
  inner.write(Rv::logDebug, "below the sink's minimum");
  // The path joins the names with a dot and leaves out the root.
  EXPECT_EQ(out.text(), "WARNING bitmap.dds: Load texture: x.dds\n");
  EXPECT_EQ(Rv::logLevelEqualWidthStrings[0], "DEBUG");
  EXPECT_EQ(Rv::logLevelEqualWidthStrings[4], "ERROR");
}

// The library's channels, with the root raised to 5 as the game does at
// start-up: nothing is formatted, nothing is dispatched.
TEST(Log, RootAtLevelFiveFormatsNothing) {
  // Links the channels, so that the parents and levels checked below are resolved.
  Log::update();
  EXPECT_EQ(Rv::log_bitmap_dds.parent(), &Rv::log_bitmap);
  EXPECT_EQ(Rv::log_bitmap.parent(), &Rv::log_rv);
  EXPECT_EQ(Rv::log_scene.parent(), &Rv::log_rv);
  EXPECT_EQ(Rv::log_rvp.parent(), &Rv::log);
  EXPECT_EQ(Rv::log_rvp.name(), "rvp");
  EXPECT_EQ(Rv::log_bitmap_rv.effectiveLevel(), 1);

  RecordingSink sink;
  Rv::log_rvp.addSink(&sink);
  formatted = 0;
  // Shows first that the counter works, with one write and one formatted argument; otherwise the
  // zero below would prove little.
  Rv::log_rvp.write(Rv::logInfo, "open %n", CountedArgument{1});
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].text, "open #1");

  // ERROR has index 4 in the name table, so 5 leaves no level enabled.
  Rv::log.setLevel(5);
  for (Log* channel : {&Rv::log_rv, &Rv::log_rvp, &Rv::log_bitmap, &Rv::log_bitmap_dds, &Rv::log_bitmap_rv,
                       &Rv::log_bitmap_tga, &Rv::log_scene})
    EXPECT_EQ(channel->effectiveLevel(), 5);
  formatted = 0;
  for (Rv::LogLevel level = Rv::logDebug; level <= Rv::logError; ++level)
    Rv::log_rvp.write(level, "close %n, slot: %n", CountedArgument{2}, CountedArgument{3});
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(sink.events.size(), 1u);
  // The sink is a local and the channel a global: left in its slot, the pointer would dangle after
  // the test.
  Rv::log_rvp.setSink(0, nullptr);

  Log::unlink();
  EXPECT_FALSE(Rv::log_rv.isLinked());
  EXPECT_EQ(Rv::log.firstChild(), nullptr);
}
