#include "rv/BufferedOutputStream.h"
#include "rv/OutputStream.h"

#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::StringOutputStream;

TEST(OutputStream, FillWritesInChunksOf1024) {
  StringOutputStream out;
  out.fill('x', 2500);
  EXPECT_EQ(out.text(), std::string(2500, 'x'));
  EXPECT_EQ(out.writes(), (std::vector<s32>{1024, 1024, 452}));
  out.fill('y', 0);
  EXPECT_EQ(out.text().size(), 2500u);
  EXPECT_EQ(out.writeRaw("ab", 2), 2);
  EXPECT_EQ(out.position(), 2502);
}

TEST(BufferedOutputStream, FlushesAtEndOfLine) {
  StringOutputStream target;
  Rv::BufferedOutputStream out(&target, 16, true);
  out.writeSafe("abc", 3);
  EXPECT_EQ(target.text(), "");
  EXPECT_EQ(out.position(), 3);
  out.writeSafe("abc\n", 4);
  EXPECT_EQ(target.text(), "abcabc\n");
  EXPECT_EQ(out.used(), 0);
  out.writeSafe("x\ry", 3);  // a carriage return ends a line too
  EXPECT_EQ(target.text(), "abcabc\nx\ry");
  // A long write whose tail, kept in the buffer, ends a line: written out.
  out.writeSafe("0123456789abcdefgh\n", 19);
  EXPECT_EQ(target.text(), "abcabc\nx\ry0123456789abcdefgh\n");
  EXPECT_EQ(out.used(), 0);
}

TEST(BufferedOutputStream, BuffersUntilFullAndPassesLargeWritesThrough) {
  StringOutputStream target;
  Rv::BufferedOutputStream out(&target, 8, false);
  out.writeSafe("abc\n", 4);
  EXPECT_EQ(target.text(), "");  // no end-of-line flushing
  out.writeSafe("defgh", 5);     // fills to 8, writes, keeps "h"
  EXPECT_EQ(target.text(), "abc\ndefg");
  EXPECT_EQ(out.used(), 1);
  target.clear();
  out.writeSafe("0123456789abcdefghij", 20);  // the rest (13) is not smaller than 8: straight through
  EXPECT_EQ(target.writes(), (std::vector<s32>{8, 13}));
  EXPECT_EQ(target.text(), "h0123456789abcdefghij");
  EXPECT_EQ(out.used(), 0);

  target.clear();
  out.fill('-', 3);
  EXPECT_EQ(out.used(), 3);
  out.fill('=', 20);  // 5 into the buffer, flush, 15 to the target's fill
  EXPECT_EQ(target.text(), "---=====" + std::string(15, '='));
  EXPECT_EQ(target.fills(), (std::vector<s32>{15}));
  out.fill('+', 10);  // 8 fill the buffer, flush, 2 stay
  EXPECT_EQ(out.used(), 2);
  out.flush();
  EXPECT_EQ(target.text(), "---=====" + std::string(15, '=') + std::string(10, '+'));

  EXPECT_TRUE(out.seekSet(0));
  out.writeSafe("X", 1);
  out.flush();
  EXPECT_EQ(target.text().substr(0, 2), "X-");
}

TEST(BufferedOutputStream, WithoutTargetOrBuffer) {
  Rv::BufferedOutputStream out;
  out.writeSafe("dropped", 7);  // nowhere to go: nothing happens
  out.fill(' ', 3);
  out.flush();
  EXPECT_EQ(out.position(), 0);
  StringOutputStream target;
  out.setTarget(&target);
  out.writeSafe("direct", 6);  // no buffer: straight to the target
  EXPECT_EQ(target.text(), "direct");
  out.allocateBuffer(4);
  out.writeSafe("ab", 2);
  EXPECT_EQ(out.position(), 8);
  out.flush();
  EXPECT_EQ(target.text(), "directab");
  EXPECT_EQ(Rv::bostr.target(), nullptr);
}
