/*
 * Prints log events to standard error behind a prefix, and attaches such a sink to a log.
 */
#include "rv/StandardErrorLog.h"

#include <cstdio>

namespace Rv {

void StandardErrorSink::receive(const LogEvent& event) {
  std::fprintf(stderr, "%s: %.*s\n", m_prefix, int(event.text.length()), event.text.data());
}

void logToStandardError(Log& log, StandardErrorSink& sink, LogLevel level) {
  log.setLevel(level);
  sink.setMinimum(level);
  for (s32 i = 0; i < Log::kSinkSlots; ++i) {
    // A repeated call only updates the levels and does not add the sink twice.
    if (log.sink(i) == &sink) return;
  }
  log.addSink(&sink);
}

}  // namespace Rv
