// Many connections side by side against one stand-in server (the "load"
// entries, ctest -L load): each client logs in, sets 10 scores, asks for
// the top rows and disconnects, all under one process manager. The number
// of clients is RV_LOAD_CLIENTS (default 32, at most 256). Each phase has
// a budget of updates (the stand-in settles after each), past which the
// run fails naming the clients still pending; the wall clock the run took
// is printed, never checked (speed is the benchmarks' matter). Also the
// stand-in as a program, end to end.
#include "GameServerTestSupport.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace gameservertest;
using PlatformLib::SBTT_QueryTop;

constexpr int kScoresPerClient = 10;

int clientCount() {
  const char* setting = std::getenv("RV_LOAD_CLIENTS");
  const int n = setting ? std::atoi(setting) : 32;
  return n < 1 ? 1 : n > 256 ? 256 : n;
}

// Sockets the process holds. Other descriptors come and go with threads
// this test does not own (the sanitizer's among them), so only sockets
// tell whether a connection was left open.
int openSockets() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(dir)) {
      char target[64] = {};
      const std::string path = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t len = readlink(path.c_str(), target, sizeof target - 1);
      if (len > 0 && std::string_view(target, static_cast<std::size_t>(len)).starts_with("socket:")) ++n;
    }
    closedir(dir);
  }
  return n;
}

struct Client {
  std::string name;
  GameServerConnection* connection = nullptr;
  GameServerTransactionManager* manager = nullptr;
  bool loses = false;  // its connection is closed at its first request
  bool reachedLogin = false;
  std::vector<RCOReference<GSSetScoreTransaction>> scores;
  RCOReference<GSScoreboardQueryTransaction> query;
};

class GameServerLoad : public GameServerFixture {
 public:
  // Pumps until every client satisfies done; past the update budget,
  // fails naming the clients still pending.
  bool phase(const char* what, const std::function<bool(Client&)>& done) {
    for (int update = 0; update < 200000; ++update) {
      std::string pending;
      for (Client& c : clients) {
        if (!done(c)) pending += (pending.empty() ? "" : ", ") + c.name;
      }
      if (pending.empty()) return true;
      if (update == 199999) {
        ADD_FAILURE() << what << ": clients still pending after " << update << " updates: " << pending;
        return false;
      }
      pumpOnce(kFrame);
      for (Client& c : clients) c.reachedLogin |= c.connection->GetConnectionState() == 4;
    }
    return false;
  }

  void run(bool halfLose) {
    const int n = clientCount();
    const auto began = std::chrono::steady_clock::now();
    GameServerStandIn::Faults faults;
    for (int i = 0; i < n; ++i) {
      Client c;
      c.name = "player" + std::to_string(i);
      c.loses = halfLose && i % 2 == 1;
      if (c.loses) faults.closeMidRequestFor.push_back(c.name);
      clients.push_back(c);
    }
    ASSERT_TRUE(startServer(faults));
    const int sockets = openSockets();
    for (Client& c : clients) {
      c.connection = newConnection();
      c.manager = newManager(c.connection);
      connect(*c.connection, c.name, std::to_string(1000 + c.name.size()));
    }
    ASSERT_TRUE(phase("log in", [](Client& c) { return c.connection->GetConnectionState() == 4; }));

    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      const int user = static_cast<int>(c.connection->GetServerUserId());
      for (int board = 1; board <= kScoresPerClient; ++board) {
        const unsigned long long score = 1000ull * (i + 1) + static_cast<unsigned long long>(board);
        c.scores.emplace_back(new GSSetScoreTransaction(c.manager, board, user, score, nullptr));
      }
    }
    ASSERT_TRUE(phase("set scores", [](Client& c) {
      for (auto& t : c.scores) {
        if (!t->IsFinished()) return false;
      }
      return true;
    }));

    for (Client& c : clients) {
      if (c.loses) continue;
      c.query = RCOReference<GSScoreboardQueryTransaction>(new GSScoreboardQueryTransaction(
          c.manager, SBTT_QueryTop, 1, static_cast<int>(c.connection->GetServerUserId()), 1, 10));
    }
    ASSERT_TRUE(phase("query", [](Client& c) { return !c.query || c.query->IsFinished(); }));

    for (Client& c : clients) c.connection->Disconnect();
    ASSERT_TRUE(phase("disconnect", [](Client& c) { return c.connection->GetConnectionState() == 0; }));

    // What each client got, and what the stand-in holds.
    const std::vector<GameServerStandIn::Row> top = server.topRows(1, 1, 10);
    for (Client& c : clients) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(c.reachedLogin);
      const std::uint32_t user = c.connection->GetServerUserId();
      EXPECT_EQ(server.userId(c.name), user);
      if (c.loses) {
        EXPECT_EQ(server.scoresOf(user), 0u);
        for (auto& t : c.scores) EXPECT_EQ(t->GetError(), -1);
        continue;
      }
      EXPECT_EQ(server.scoresOf(user), static_cast<std::size_t>(kScoresPerClient));
      for (auto& t : c.scores) EXPECT_FALSE(t->HasError()) << t->GetError();
      ASSERT_TRUE(c.query);
      EXPECT_FALSE(c.query->HasError());
      ASSERT_EQ(c.query->GetEntryCount(), static_cast<int>(top.size()));
      for (std::size_t r = 0; r < top.size(); ++r) {
        const PlatformLib::GSSBQueryEntry& e = *c.query->GetEntry(static_cast<int>(r));
        EXPECT_EQ(e.m_Rank, top[r].rank);
        EXPECT_EQ(e.m_UserId, top[r].userId);
        EXPECT_EQ(e.m_Score, top[r].score);
      }
    }
    const std::size_t kept = halfLose ? static_cast<std::size_t>(n - n / 2) : static_cast<std::size_t>(n);
    EXPECT_EQ(server.scoresHeld(), kept * kScoresPerClient);
    waitUntil([&] { return server.openConnections() == 0; });
    // At most those held before the clients came: a left-over connection
    // would add one.
    EXPECT_LE(openSockets(), sockets) << "every connection's socket is closed";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%d clients: %.2f s of wall clock\n", n, seconds);
    for (Client& c : clients) c.query = nullptr;
  }

  std::vector<Client> clients;
};

TEST_F(GameServerLoad, ManyClientsSideBySide) { run(false); }

TEST_F(GameServerLoad, HalfLoseTheirConnectionMidRequest) { run(true); }

// The program: its port on the first line, a client served, SIGTERM ends it.
class GameServerProgram : public GameServerFixture {};

TEST_F(GameServerProgram, ServesAClientAndEndsOnSigterm) {
  const std::string program = std::string(RV_BINARY_DIR) + "/tests/game_server_standin";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0) << program;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string line;
  char ch = 0;
  pollfd p{out[0], POLLIN, 0};
  while (line.size() < 16 && poll(&p, 1, -1) == 1 && read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  const int port = std::atoi(line.c_str());
  ASSERT_GT(port, 0) << "first line: " << line;

  GameServerConnection* c = newConnection();
  GameServerTransactionManager* m = newManager(c);
  c->Connect(htonl(INADDR_LOOPBACK), htons(static_cast<unsigned short>(port)), "Orvy2", 0, "ab", "7");
  settle(*c);
  EXPECT_EQ(c->GetConnectionState(), 4);
  RCOReference<GSSetScoreTransaction> set(new GSSetScoreTransaction(m, 3, 300, 77, nullptr));
  finish(set);
  RCOReference<GSScoreboardQueryTransaction> q(new GSScoreboardQueryTransaction(m, SBTT_QueryTop, 3, 300, 1, 5));
  finish(q);
  ASSERT_EQ(q->GetEntryCount(), 1);
  EXPECT_EQ(q->GetEntry(0)->m_Score, 77u);
  c->Disconnect();
  idle(*c);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // A program that does not end on SIGTERM hangs here until CTest's
  // time-out for the test.
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
