/*
 * Checks how errno values map to error codes while the number itself is kept, and that fatal
 * errors end the process with their message.
 */
#include "rv/SysError.h"
#include "rv/Time.h"
#include "rv/Unreachable.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SysError, SetFromErrno) {
  struct Case {
    int number, code;
  };
  const Case cases[] = {{0, Rv::SysError::None}, {2, Rv::SysError::NotFound}, {13, Rv::SysError::Error},
                        {5, Rv::SysError::Error}};
  for (const Case& c : cases) {
    // No case uses the number 99, so a value left over from construction would show.
    Rv::SysError e(4, 99);
    e.setFromErrno(c.number);
    EXPECT_EQ(e.code(), c.code) << c.number;
    EXPECT_EQ(e.number(), c.number);
  }
  Rv::SysError e;
  errno = EACCES;
  e.setFromErrno();
  EXPECT_EQ(e, Rv::SysError(Rv::SysError::Error, EACCES));
}

TEST(UnreachableDeathTest, AbortsWithMessage) {
  // This style runs the death test in a freshly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Rv::unreachable("flow object cannot be entered"), "unreachable: flow object cannot be entered");
  EXPECT_DEATH(Rv::daysSinceEpoch(2000, 13, 1), "month out of range");
}

}  // namespace
