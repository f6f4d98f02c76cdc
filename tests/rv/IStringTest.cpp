/*
 * Tests interned strings, whose equal texts share one reference-counted node in a repository. The
 * string tests work on the global repository and watch its node and reference counts while strings
 * are copied, assigned, moved and destroyed. Since that repository may already hold nodes, they
 * compare its node count with the one taken at the start. Shutdown is tried on a local repository,
 * so the global one keeps its nodes.
 */
#include "rv/AtExit.h"
#include "rv/IString.h"
#include "rv/Thread.h"

#include <gtest/gtest.h>

#include <string>

using Rv::IString;
using Rv::PureString;

namespace {

Rv::IStringRepository& repository() { return Rv::istringRepository; }

}  // namespace

TEST(IString, NullEmptyAndSharing) {
  const s32 nodesBefore = repository().nodeCount();
  {
    IString null;
    IString empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.length(), 0);
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(null == PureString());
    EXPECT_FALSE(empty == PureString());
    EXPECT_TRUE(empty == "");

    IString a("istring-test-abc");
    // The second text is longer, but its view stops after 16 characters, so both strings intern
    // the same text and must point at the same node.
    IString b(PureString("istring-test-abcdef", 16));
    EXPECT_EQ(a.data(), b.data());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "istring-test-abc");
    EXPECT_EQ(a.length(), 16);
    EXPECT_TRUE(a.startsWith("istring"));
    EXPECT_TRUE(a.endsWith("abc"));
    EXPECT_EQ(repository().referenceCount("istring-test-abc"), 2);
    {
      // The copy and the assignment each add a reference, 2 + 2 = 4, and the end of the scope
      // gives both back.
      IString c(a);
      IString d;
      d = c;
      EXPECT_EQ(repository().referenceCount("istring-test-abc"), 4);
    }
    EXPECT_EQ(repository().referenceCount("istring-test-abc"), 2);

    // Self-assignment, and assignment from the string's own text, keep the node.
    a = *&a;
    a = a.view();
    EXPECT_TRUE(a == "istring-test-abc");
    EXPECT_EQ(repository().referenceCount("istring-test-abc"), 2);

    // Assigning null releases b's reference, and the set below releases a's, the last one, so the
    // old node goes away.
    b = PureString();
    EXPECT_TRUE(b.isNull());
    a.set("istring-test-other", 18);
    EXPECT_EQ(repository().referenceCount("istring-test-abc"), 0);
    EXPECT_EQ(repository().referenceCount("istring-test-other"), 1);

    // A move hands the reference over: the source becomes null and the count stays at 1.
    IString moved(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(repository().referenceCount("istring-test-other"), 1);
  }
  EXPECT_EQ(repository().nodeCount(), nodesBefore);
}

TEST(IString, RepositoryAddDropRemove) {
  const s32 nodesBefore = repository().nodeCount();
  // Two adds of one text give the same pointer and a count of 2. Each add needs its own release.
  const char* t = repository().add("repo-test", 9);
  EXPECT_EQ(repository().add("repo-test", 9), t);
  EXPECT_EQ(Rv::IStringRepository::lengthOf(t), 9);
  EXPECT_EQ(repository().nodeCount(), nodesBefore + 1);
  repository().drop(t);
  EXPECT_EQ(repository().referenceCount("repo-test"), 1);
  repository().remove(t);
  EXPECT_EQ(repository().referenceCount("repo-test"), 0);
  EXPECT_EQ(repository().nodeCount(), nodesBefore);
}

TEST(IString, RepositoryRegistersItsShutdownAndShutdownFreesEverything) {
  bool found = false;
  for (const Rv::AtCallback& entry : Rv::exitCallbacks())
    if (entry.pointer == &Rv::istringRepository && entry.priority == 10000) found = true;
  EXPECT_TRUE(found);

  Rv::IStringRepository local;
  local.add("one", 3);
  local.add("two", 3);
  local.add("one", 3);
  EXPECT_EQ(local.nodeCount(), 2);
  // Shutdown frees nodes that still have references: here two on "one" and one on "two".
  local.shutdown();
  EXPECT_EQ(local.nodeCount(), 0);
  EXPECT_EQ(local.referenceCount("one"), 0);
  // Usable again afterwards.
  const char* again = local.add("one", 3);
  EXPECT_EQ(local.referenceCount("one"), 1);
  local.drop(again);
  EXPECT_EQ(local.nodeCount(), 0);
}

namespace {

const char* const kNames[] = {"thread-name-a", "thread-name-b", "thread-name-c", "thread-name-d"};

// Each round holds three references to one name, then moves one of them to the next name. With
// only four names, threads keep meeting on the same nodes as counts rise from and fall to zero. 13
// is the length of every name.
void churn(void*) {
  for (int i = 0; i < 3000; ++i) {
    IString name(kNames[i & 3]);
    IString copy(name);
    IString other;
    other = copy;
    other.set(kNames[(i + 1) & 3], 13);
  }
}

}  // namespace

// Two threads create, copy and release the same names at once; every count
// ends at 0 and every node is freed (ASan reports any use after free).
TEST(IString, ConcurrentAddAndDropOfTheSameNames) {
  const s32 nodesBefore = repository().nodeCount();
  Rv::Thread first;
  Rv::Thread second;
  ASSERT_TRUE(first.create(churn, nullptr));
  ASSERT_TRUE(second.create(churn, nullptr));
  // This thread joins in too. The counts are read only after both joins, when nothing changes them
  // any more.
  churn(nullptr);
  first.join();
  second.join();
  for (const char* name : kNames) EXPECT_EQ(repository().referenceCount(name), 0) << name;
  EXPECT_EQ(repository().nodeCount(), nodesBefore);
}
