#include "Process/OnlineLog.h"

#include <cstdio>

Rv::Log log_online(Rv::logInfo);

namespace {

class StandardErrorSink final : public Rv::LogSink {
 public:
  StandardErrorSink() : LogSink(Rv::logInfo) {}
  void receive(const Rv::LogEvent& event) override {
    std::fprintf(stderr, "online: %.*s\n", int(event.text.length()), event.text.data());
  }
};

StandardErrorSink g_standardError;

}  // namespace

void logOnlineToStandardError() {
  log_online.setLevel(Rv::logInfo);
  for (s32 i = 0; i < Rv::Log::kSinkSlots; ++i) {
    if (log_online.sink(i) == &g_standardError) return;
  }
  log_online.addSink(&g_standardError);
}
