#pragma once
// Analytics: the usage-analytics client, kept on this machine. With an
// analytics key set by startSession, every event is appended as one JSON
// line ({"event":"<name>","params":{"<key>":"<value>",...}}) to
// analytics.log in the player's data folder; without a key events are only
// counted. Nothing is ever sent anywhere. A log that cannot be opened or
// written is reported once (to the log sink) and the game goes on; the
// events are still counted and kept.
//
//   Rv::Platform::Analytics& analytics = Rv::Platform::Analytics::instance();
//   analytics.startSession("key");                  // writes from now on
//   analytics.logEvent("Game end", {{"Score", "200 - 400"}});
//
// The last kRecentCapacity events are kept in memory (for tests). Main
// thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Rv::Platform {

class Analytics {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;
  using LogSink = std::function<void(const std::string&)>;
  struct Event {
    std::string name;
    Params params;
  };
  static constexpr std::size_t kRecentCapacity = 64;

  // The game's client.
  static Analytics& instance();

  // Starts a session. An empty key: events are counted only. Otherwise the
  // log is folder/analytics.log (an empty folder: the player's data folder,
  // made when missing).
  void startSession(const std::string& key, const std::string& folder = std::string());
  // Ends the session: nothing more is written, the counts stay.
  void endSession();
  bool writing() const { return !m_path.empty(); }
  const std::string& logPath() const { return m_path; }

  void logEvent(const std::string& name, const Params& params = Params());

  long eventCount() const { return m_count; }
  const std::deque<Event>& recent() const { return m_recent; }
  // No session, no counts, nothing kept (tests).
  void reset();
  // Where the one report of a failed log goes (the standard error when
  // unset).
  void setLogSink(LogSink sink) { m_log = std::move(sink); }

  // The event as its log line (without the line feed).
  static std::string jsonLine(const std::string& name, const Params& params);

 private:
  void report(const std::string& line);

  std::string m_path;
  bool m_reported = false;
  long m_count = 0;
  std::deque<Event> m_recent;
  LogSink m_log;
};

}  // namespace Rv::Platform
