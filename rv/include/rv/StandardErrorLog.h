#pragma once
// A channel's messages as lines on the standard error, for what the player
// should see of a subsystem (its network, its data):
//
//   static Rv::StandardErrorSink s_errors("online");
//   Rv::logToStandardError(log_online, s_errors, Rv::logInfo);   // "online: ..."
#include "rv/Log.h"

namespace Rv {

// Writes each message it receives as one "prefix: text" line.
class StandardErrorSink final : public LogSink {
 public:
  explicit StandardErrorSink(const char* prefix) : m_prefix(prefix) {}
  void receive(const LogEvent& event) override;

 private:
  const char* m_prefix;
};

// Sets the channel's level and the sink's minimum to that level and adds
// the sink to the channel unless it has it already.
void logToStandardError(Log& log, StandardErrorSink& sink, LogLevel level);

}  // namespace Rv
