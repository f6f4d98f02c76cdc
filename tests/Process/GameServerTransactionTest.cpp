// Transactions and the scoreboard service against the stand-in server:
// payloads on the wire, the order of starts, replies matched by id, rows
// read within their reply, and every failure ending in the transaction's
// error with its finish packet and its rows back in the pool.
#include "GameServerTestSupport.h"

#include "Process/PlatformLib/GameServerLog.h"
#include "support/LogCapture.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

namespace {

using namespace gameservertest;
using PlatformLib::GSSBQueryEntry;
using PlatformLib::eScoreboardTaskType;

class GameServerTransactionTest : public GameServerFixture {};

std::string hex(const Bytes& b) { return rvtest::toHex(b.data(), b.size()); }

// The scoreboard payload of the one request the stand-in received: the
// bytes after channel, command, ids and service, the padding cut to n.
Bytes requestPayload(GameServerStandIn& server, std::size_t n) {
  const std::vector<Bytes> requests = packetsOf(server, 84, 1);
  // 19 bytes come before the payload: channel, command, 16 bytes of ids and the service byte at
  // 18. The size is checked before any indexing, and the empty result makes the caller's
  // comparison fail as well.
  if (requests.size() != 1 || requests[0].size() < 19 + n) {
    ADD_FAILURE() << requests.size() << " requests";
    return Bytes();
  }
  const Bytes& r = requests[0];
  EXPECT_EQ(r[18], 83) << "the scoreboard service";
  for (std::size_t i = 19 + n; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << "padding at " << i;
  return Bytes(r.begin() + 19, r.begin() + static_cast<long>(19 + n));
}

struct PayloadCase {
  const char* name;
  GameServerTransaction* (*make)(GameServerTransactionManager*);
  Bytes payload;
};

// The four query types get the same arguments: board 7, user 300, from rank 1, 10 rows. The
// payloads differ in which of them are sent; the user query leaves out rank and row count.
GameServerTransaction* query(GameServerTransactionManager* m, eScoreboardTaskType type) {
  return new GSScoreboardQueryTransaction(m, type, 7, 300, 1, 10);
}

TEST_F(GameServerTransactionTest, PayloadsOnTheWire) {
  // Numbers go out high byte first: board 7 and user 300 (01 2C) in four bytes each, the score
  // 1000 (03 E8) in eight. The second byte tells the requests apart: 0 for friends, 1 for a score,
  // 2 to 5 for the queries.
  const PayloadCase cases[] = {
      {"set score",
       [](GameServerTransactionManager* m) -> GameServerTransaction* {
         return new GSSetScoreTransaction(m, 7, 300, 1000, nullptr);
       },
       {0x01, 0x01, 0, 0, 0, 7, 0, 0, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0x00}},
      {"update friends",
       [](GameServerTransactionManager* m) -> GameServerTransaction* {
         // The list dies with this lambda, before an update can send the transaction, so the
         // transaction must not rely on it. On the wire it is a count, 02, then each name behind
         // its length: 01 'a', 02 'b' 'c'.
         Rv::DynamicArray<Rv::String> friends;
         friends.add("a");
         friends.add("bc");
         return new GSUpdateFriendsTransaction(m, 5, friends);
       },
       {0x01, 0x00, 0, 0, 0, 5, 0x02, 0x01, 'a', 0x02, 'b', 'c'}},
      {"query 2: top from rank 1",
       [](GameServerTransactionManager* m) { return query(m, PlatformLib::SBTT_QueryTop); },
       {0x01, 0x02, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 10}},
      {"query 3: the user",
       [](GameServerTransactionManager* m) { return query(m, PlatformLib::SBTT_QueryUser); },
       {0x01, 0x03, 0, 0, 0, 7, 0, 0, 0x01, 0x2C}},
      {"query 4: friends",
       [](GameServerTransactionManager* m) { return query(m, PlatformLib::SBTT_QueryFriends); },
       {0x01, 0x04, 0, 0, 0, 7, 0, 0, 0x01, 0x2C, 0, 0, 0, 10}},
      {"query 5: around the user",
       [](GameServerTransactionManager* m) { return query(m, PlatformLib::SBTT_QueryAround); },
       {0x01, 0x05, 0, 0, 0, 7, 0, 0, 0x01, 0x2C, 0, 0, 0, 10}},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameServerTransactionManager* m = loggedInManager();
    ASSERT_TRUE(m);
    RCOReference<GameServerTransaction> t(c.make(m));
    ASSERT_TRUE(finish(t));
    EXPECT_FALSE(t->HasError()) << t->GetError();
    EXPECT_EQ(hex(requestPayload(server, c.payload.size())), hex(c.payload));
    waitUntil([&] { return server.finishes() == 1; });
    endCase();
  }
}

TEST_F(GameServerTransactionTest, ASecondStartsOnlyAfterTheFirstsStartReply) {
  GameServerTransactionManager* m = loggedInManager();
  ASSERT_TRUE(m);
  RCOReference<GSSetScoreTransaction> first(new GSSetScoreTransaction(m, 1, 300, 10, nullptr));
  RCOReference<GSSetScoreTransaction> second(new GSSetScoreTransaction(m, 2, 300, 20, nullptr));
  step(kFrame);
  EXPECT_EQ(first->GetStep(), 2);
  EXPECT_EQ(second->GetStep(), 0) << "waits for the starting slot";
  EXPECT_TRUE(m->HasStartingTransaction());
  for (int i = 0; i < 5; ++i) {
    step(kFrame);
    if (first->GetStep() == 2) EXPECT_EQ(second->GetStep(), 0);
  }
  ASSERT_TRUE(finish(first));
  ASSERT_TRUE(finish(second));
  EXPECT_FALSE(first->HasError());
  EXPECT_FALSE(second->HasError());
  EXPECT_NE(first->GetId1(), second->GetId1());
  EXPECT_EQ(server.starts(), 2u);
  EXPECT_EQ(m->GetActiveCount(), 0);
  waitUntil([&] { return server.finishes() == 2; });
  EXPECT_EQ(server.scoresOf(300), 2u);
}

// Errors: each case ends with the transaction's error, and while logged in
// with its finish packet.
struct ErrorCase {
  const char* name;
  GameServerFixture::Fault fault;
  int error;  // 0: none
  bool stillLoggedIn;
};

TEST_F(GameServerTransactionTest, RepliesAndFailuresEndInTheTransactionsError) {
  // -3 is the server's own result passed on, while -1 stands for the lost connection. With the
  // wrong id 2 the transaction must still succeed, so a reply that matches only id 1 may neither
  // finish it nor fail it.
  const ErrorCase cases[] = {
      {"success", [](GameServerStandIn::Faults&) {}, 0, true},
      {"a reply with the right id 1 and a wrong id 2 is dropped",
       [](GameServerStandIn::Faults& f) { f.wrongId2 = true; }, 0, true},
      {"result byte -3", [](GameServerStandIn::Faults& f) { f.requestResult = -3; }, -3, true},
      {"connection closed mid-request", [](GameServerStandIn::Faults& f) { f.closeMidRequest = true; }, -1, false},
      {"connection closed after the start reply", [](GameServerStandIn::Faults& f) { f.closeAfterStartReply = true; },
       -1, false},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameServerTransactionManager* m = loggedInManager(c.fault);
    ASSERT_TRUE(m);
    RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(m, 7, 300, 1000, nullptr));
    ASSERT_TRUE(finish(t));
    EXPECT_EQ(t->HasError() ? t->GetError() : 0, c.error);
    EXPECT_EQ(m->GetActiveCount(), 0);
    EXPECT_FALSE(m->HasStartingTransaction());
    if (c.stillLoggedIn) {
      EXPECT_EQ(connection->GetConnectionState(), 4);
      waitUntil([&] { return server.finishes() == 1; });
    } else {
      idle(*connection);
      EXPECT_EQ(server.finishes(), 0u);
    }
    endCase();
  }
}

TEST_F(GameServerTransactionTest, NotLoggedInIsErrorMinusOneInTheFirstUpdate) {
  // The server runs but Connect is never called, so the error comes from not being logged in, not
  // from a refused connection.
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  GameServerTransactionManager* m = newManager(c);
  RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(m, 7, 300, 1000, nullptr));
  step(kFrame);
  EXPECT_TRUE(t->HasError());
  EXPECT_EQ(t->GetError(), -1);
  EXPECT_TRUE(finish(t));
  EXPECT_EQ(m->GetActiveCount(), 0);
}

TEST_F(GameServerTransactionTest, ALostStartReplyFreesTheStartingSlot) {
  GameServerStandIn::Faults faults;
  faults.dropStartReply = true;
  GameServerTransactionManager* m = loggedInManager(faults);
  ASSERT_TRUE(m);
  RCOReference<GSSetScoreTransaction> lost(new GSSetScoreTransaction(m, 7, 300, 1000, nullptr));
  ASSERT_TRUE(finish(lost));
  EXPECT_EQ(lost->GetError(), -1);
  EXPECT_FALSE(m->HasStartingTransaction()) << "the slot goes with the transaction";
  // No Disconnect is called: the connection falls back to 0 by itself. The new login has to wait
  // for that, since a Connect while logged in changes nothing.
  idle(*connection);
  ASSERT_TRUE(logIn(*connection));
  RCOReference<GSSetScoreTransaction> next(new GSSetScoreTransaction(m, 7, 300, 2000, nullptr));
  ASSERT_TRUE(finish(next));
  EXPECT_FALSE(next->HasError()) << next->GetError();
  // 2000 is the second transaction's score; 1000 would be the lost one's. at(0) throws when there
  // is no row, which also fails the test.
  EXPECT_EQ(server.topRows(7, 1, 1).at(0).score, 2000u);
}

struct RowsCase {
  const char* name;
  GameServerFixture::Fault fault;
  std::vector<std::uint32_t> users;  // of the rows kept, in order
};

TEST_F(GameServerTransactionTest, QueryRowsAreReadWithinTheirReply) {
  // cutRow counts from 0, so 1 spoils the row of user 402. 403 must still be read, so a bad row is
  // dropped alone and reading goes on at the next. Rows announced but not held add nothing.
  const RowsCase cases[] = {
      {"three rows", [](GameServerStandIn::Faults&) {}, {401, 402, 403}},
      {"the second row cut", [](GameServerStandIn::Faults& f) { f.cutRow = 1; }, {401, 403}},
      {"more rows announced than held", [](GameServerStandIn::Faults& f) { f.extraRows = true; }, {401, 402, 403}},
      {"an extra length of 200", [](GameServerStandIn::Faults& f) { f.longExtra = true; }, {401, 402, 403}},
  };
  // The pool is shared by all users of this row type in the program, so live rows are compared
  // with the count before the query, not with 0.
  ObjectPool& pool = PooledObject<GSSBQueryEntry>::GetObjectPool();
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameServerTransactionManager* m = loggedInManager(c.fault);
    ASSERT_TRUE(m);
    server.addScore(7, 401, "first", 900);
    server.addScore(7, 402, "second", 800);
    server.addScore(7, 403, "third", 700);
    const s32 live = pool.GetLiveCount();
    {
      // The query lives in an inner block so that this reference is gone before the pool is
      // counted again.
      RCOReference<GSScoreboardQueryTransaction> q(
          new GSScoreboardQueryTransaction(m, PlatformLib::SBTT_QueryTop, 7, 300, 1, 10));
      ASSERT_TRUE(finish(q));
      EXPECT_FALSE(q->HasError());
      std::vector<std::uint32_t> users;
      for (int i = 0; i < q->GetEntryCount(); ++i) users.push_back(q->GetEntry(i)->m_UserId);
      EXPECT_EQ(users, c.users);
      // With the second row cut this is live + 2: the row object taken for 402 must not stay out
      // of the pool.
      EXPECT_EQ(pool.GetLiveCount(), live + q->GetEntryCount()) << "rows that did not read went back";
      if (q->GetEntryCount() > 0) {
        const GSSBQueryEntry& top = *q->GetEntry(0);
        EXPECT_EQ(top.m_Rank, 1u);
        EXPECT_EQ(std::string(top.m_Name.View().data(), static_cast<std::size_t>(top.m_Name.View().length())),
                  "first");
        EXPECT_EQ(top.m_Score, 900u);
        // Picks the fourth case by its address, so that case has to stay at index 3 of the table.
        const bool longExtra = &c == &cases[3];
        EXPECT_EQ(top.m_ExtraLength, longExtra ? 64 : 0);
        if (longExtra) EXPECT_EQ(static_cast<unsigned char>(top.m_Extra[63]), 63);
      }
    }
    EXPECT_EQ(pool.GetLiveCount(), live) << "the rows go back with the query";
    endCase();
  }
}

TEST_F(GameServerTransactionTest, AFriendsListOver255SendsTheFirst255) {
  GameServerTransactionManager* m = loggedInManager();
  ASSERT_TRUE(m);
  rvtest::LogCapture capture(PlatformLib::log_game_server);
  Rv::DynamicArray<Rv::String> friends;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("friend" + std::to_string(i));
    friends.add(Rv::String(names.back().c_str()));
  }
  RCOReference<GSUpdateFriendsTransaction> t(new GSUpdateFriendsTransaction(m, 300, friends));
  ASSERT_TRUE(finish(t));
  EXPECT_FALSE(t->HasError());
  // friend0 to friend254 remain: the count on the wire is a single byte, so 255 is the most it can
  // hold.
  names.resize(255);
  EXPECT_EQ(server.friendsOf(300), names);
  bool logged = false;
  for (const std::string& message : capture.messages) logged |= message.find("300") != std::string::npos;
  EXPECT_TRUE(logged) << "the cut is logged";
}

TEST_F(GameServerTransactionTest, AnExtraOver64BytesKeepsItsFirst64) {
  GameServerTransactionManager* m = loggedInManager();
  ASSERT_TRUE(m);
  RCOReference<PlatformLib::WriteBuffer> extra(new PlatformLib::WriteBuffer());
  const Bytes bytes = pattern(100);
  extra->Write(extra->WritePosition(), 100, reinterpret_cast<const char*>(bytes.data()));
  RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(m, 7, 300, 5, extra));
  // The buffer is shared by reference, so cutting it in place to 64 bytes would show up here as a
  // changed length.
  EXPECT_EQ(extra->GetLength(), 100) << "the caller's buffer is left as it is";
  ASSERT_TRUE(finish(t));
  const std::vector<GameServerStandIn::Row> rows = server.topRows(7, 1, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].extra, Bytes(bytes.begin(), bytes.begin() + 64));
}

}  // namespace
