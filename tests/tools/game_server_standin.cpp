// game_server_standin: the tests' stand-in game server as a program, for
// trying the game's online layer against a server on this machine. It
// listens on 127.0.0.1 with a port the system chooses, prints that port as
// its first line, keeps its scoreboard in memory and ends on SIGTERM,
// SIGINT or the command quit.
//
//   build/test/tests/game_server_standin
//   41733
//
// Commands on standard input, one a line, each answered with one line (or
// a count and that many lines); the end of standard input only ends the
// commands:
//
//   score BOARD USER NAME SCORE  a score in the store as if USER (a number)
//                                named NAME had set it; "ok"
//   board BOARD                  the count of its rows, then "rank user name
//                                score" for each, best first
//   submitted                    the count of scores clients reported, then
//                                "board user score" for each, in order
//   logins                       the count of handshakes, then "name
//                                login-key session-key" for each
//   friends NAME                 the count of friends NAME's client sent
//                                last, then one name a line
//   friend_updates               how many friends lists clients sent
//   close                        closes every connection; "ok"
//   quit                         ends the server
#include "support/GameServerStandIn.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The answer to one command line; quit is set by "quit".
std::string answer(rvtest::GameServerStandIn& server, const std::string& line, bool& quit) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::ostringstream out;
  if (command == "score") {
    unsigned long board = 0, user = 0;
    unsigned long long score = 0;
    std::string name;
    if (!(in >> board >> user >> name >> score)) return "error score BOARD USER NAME SCORE";
    server.addScore(static_cast<std::uint32_t>(board), static_cast<std::uint32_t>(user), name, score);
    return "ok";
  }
  if (command == "board") {
    unsigned long board = 0;
    if (!(in >> board)) return "error board BOARD";
    const auto rows = server.topRows(static_cast<std::uint32_t>(board), 1, 0xFFFFFFFFu);
    out << rows.size();
    for (const auto& row : rows) out << "\n" << row.rank << " " << row.userId << " " << row.name << " " << row.score;
    return out.str();
  }
  if (command == "submitted") {
    const auto all = server.submissions();
    out << all.size();
    for (const auto& s : all) out << "\n" << s.board << " " << s.userId << " " << s.score;
    return out.str();
  }
  if (command == "logins") {
    const auto logins = server.logins();
    const auto keys = server.sessionKeys();
    out << logins.size();
    for (std::size_t i = 0; i < logins.size(); ++i) {
      out << "\n" << logins[i].first << " " << logins[i].second << " " << (i < keys.size() ? keys[i] : "-");
    }
    return out.str();
  }
  if (command == "friends") {
    std::string name;
    if (!(in >> name)) return "error friends NAME";
    const auto names = server.friendsOf(server.userId(name));
    out << names.size();
    for (const auto& n : names) out << "\n" << n;
    return out.str();
  }
  if (command == "friend_updates") return std::to_string(server.friendUpdates());
  if (command == "close") {
    server.closeAllConnections();
    return "ok";
  }
  if (command == "quit") {
    quit = true;
    return "ok";
  }
  return "error unknown command";
}

}  // namespace

int main() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // Blocked before the server's thread starts, so that only the signal
  // descriptor takes them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::fprintf(stderr, "game_server_standin: no signal descriptor\n");
    return 1;
  }
  rvtest::GameServerStandIn server;
  rvtest::GameServerStandIn::Faults protocol;
  protocol.protocol = true;
  if (!server.start(protocol)) {
    std::fprintf(stderr, "game_server_standin: could not listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  std::string pending;
  bool commands = true, quit = false;
  while (!quit) {
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {commands ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) break;
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n <= 0) {
      commands = false;
      continue;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end = pending.find('\n'); end != std::string::npos && !quit; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      std::printf("%s\n", answer(server, line, quit).c_str());
      std::fflush(stdout);
    }
    // A line longer than any command is no command.
    if (pending.size() > 4096) pending.clear();
  }
  server.stop();
  close(signalFd);
  std::fprintf(stderr, "game_server_standin: stopped; %zu connections served, %zu scores held\n",
               server.connectionsAccepted(), server.scoresHeld());
  return 0;
}
