#include "support/LogCapture.h"

namespace rvtest {

LogCapture::LogCapture(Rv::Log& channel) : m_channel(channel) {
  Rv::Log::update();
  m_channel.addSink(this);
}

LogCapture::~LogCapture() {
  // Close the gap, so that the sinks behind this one stay reachable.
  s32 to = 0;
  for (s32 from = 0; from < Rv::Log::kSinkSlots; ++from) {
    Rv::LogSink* sink = m_channel.sink(from);
    if (sink && sink != this) m_channel.setSink(to++, sink);
  }
  while (to < Rv::Log::kSinkSlots) m_channel.setSink(to++, nullptr);
}

void LogCapture::receive(const Rv::LogEvent& event) {
  messages.emplace_back(event.text.data(), size_t(event.text.length()));
}

}  // namespace rvtest
