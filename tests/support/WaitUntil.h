#pragma once
// Waits on another thread's work (a loader thread, a stand-in server's
// thread, a child process) without a clock: done() is checked again and
// again, with the processor yielded in between, and step() (a frame, a
// manager's update) run before each new check. There is no bound of time or
// of tries: a wait that never ends is ended by CTest's time-out for the
// test, never by a deadline that a slow, loaded machine could pass without
// any fault.
//
//   rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { gameFlow.process(0.01f); });
//   rvtest::waitUntil([&] { return server.openConnections() == 0; });
#include <thread>

namespace rvtest {

template <class Done, class Step>
void runUntil(Done&& done, Step&& step) {
  while (!done()) {
    step();
    std::this_thread::yield();
  }
}

template <class Done>
void waitUntil(Done&& done) {
  while (!done()) std::this_thread::yield();
}

}  // namespace rvtest
