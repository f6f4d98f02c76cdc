#pragma once
// Collecting what a log channel receives, for tests of what code logs.
#include "rv/Log.h"

#include <string>
#include <vector>

namespace rvtest {

// Collects the messages of a log channel (and those below it) while alive.
class LogCapture : public Rv::LogSink {
 public:
  explicit LogCapture(Rv::Log& channel);
  ~LogCapture() override;
  void receive(const Rv::LogEvent& event) override;

  std::vector<std::string> messages;
  // The messages, one a line.
  std::string text() const {
    std::string all;
    for (const std::string& m : messages) all += m + "\n";
    return all;
  }

 private:
  Rv::Log& m_channel;
};

}  // namespace rvtest
