// game_server_standin: the tests' stand-in game server as a program, for
// trying the game's online layer against a server on this machine. It
// listens on 127.0.0.1 with a port the system chooses, prints that port as
// its first line, keeps its scoreboard in memory and ends on SIGTERM or
// SIGINT.
//
//   build/test/tests/game_server_standin
//   41733
#include "support/GameServerStandIn.h"

#include <csignal>
#include <cstdio>

int main() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // Blocked before the server's thread starts, so that only sigwait takes them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  rvtest::GameServerStandIn server;
  rvtest::GameServerStandIn::Faults protocol;
  protocol.protocol = true;
  if (!server.start(protocol)) {
    std::fprintf(stderr, "game_server_standin: could not listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  std::fprintf(stderr, "game_server_standin: stopped; %zu connections served, %zu scores held\n",
               server.connectionsAccepted(), server.scoresHeld());
  return 0;
}
