#pragma once
// Named log channels in a tree.
//
// Every source file that logs declares its own static channel under a
// parent channel. A message is formatted (with %n placeholders) and handed
// to the channel's sinks only when its level reaches the channel's
// effective level: the channel's own level, raised to its parent's. Sinks
// and the effective level are taken from the parent when the tree is
// resolved (Rv::Log::update, at start-up).
//
//   static Rv::Log log_texture(Rv::log_rv, "texture", 1);
//   log_texture.write(Rv::logInfo, "Load texture: %n", path);
//
// Channels are unresolved from construction until update, linked under
// their parents until unlink, and unresolved again until destruction. They
// belong to the main thread; the tree is not locked.
#include "rv/DynamicArray.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class OutputStream;

// 0 DEBUG, 1 NOTICE, 2 INFO, 3 WARNING, 4 ERROR; a level above 4 passes
// nothing.
using LogLevel = int;
inline constexpr LogLevel logDebug = 0;
inline constexpr LogLevel logNotice = 1;
inline constexpr LogLevel logInfo = 2;
inline constexpr LogLevel logWarning = 3;
inline constexpr LogLevel logError = 4;

// "DEBUG", "NOTICE", "INFO", "WARNING", "ERROR".
extern const PureString logLevelEqualWidthStrings[5];

class Log;

struct LogEvent {
  Log* log;
  LogLevel level;
  PureString text;  // the formatted message, valid only during dispatch
};

// A receiver of log events; it gets only events of at least its minimum.
class LogSink {
 public:
  explicit LogSink(LogLevel minimum = logDebug) : m_minimum(minimum) {}
  virtual ~LogSink() = default;

  virtual void receive(const LogEvent& event) = 0;

  LogLevel minimum() const { return m_minimum; }
  void setMinimum(LogLevel minimum) { m_minimum = minimum; }

 private:
  LogLevel m_minimum;
};

// A sink that writes "LEVEL path: text" lines to an output stream, the path
// being the channel names from below the root, joined by '.'.
class StreamLogSink : public LogSink {
 public:
  explicit StreamLogSink(OutputStream& out, LogLevel minimum = logDebug) : LogSink(minimum), m_out(out) {}
  void receive(const LogEvent& event) override;

 private:
  OutputStream& m_out;
};

class Log {
 public:
  static constexpr s32 kSinkSlots = 3;

  // A root channel: no parent, no name.
  explicit Log(LogLevel level = logNotice);
  // A channel under parent (which need not be constructed yet); it waits
  // on the unresolved list until the next update.
  Log(Log& parent, const PureString& name, LogLevel level);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Moves every unresolved channel to the front of its parent's child list
  // and marks it unresolved, then resolves the tree of Rv::log.
  static void update();
  // Takes every channel below Rv::log off its parent and back onto the
  // unresolved list, so that channels can be destroyed in any order.
  static void unlink();

  // Resolves this channel (when unresolved) and then its children: an
  // unresolved channel takes its own level and its parent's sinks; every
  // channel's effective level is raised to its parent's.
  void updateNew();
  // Unlinks the channels below this one, depth first.
  void unlink_();

  // Own level = effective level = level; every descendant's effective
  // level is raised to at least its parent's (lowering never lowers them).
  void setLevel(LogLevel level);
  LogLevel level() const { return m_level; }
  // -1 while unresolved.
  int effectiveLevel() const { return m_effectiveLevel; }
  // Whether a message of this level passes: the channel is resolved and the
  // level reaches its effective level.
  bool isEnabled(LogLevel level) const { return m_effectiveLevel >= 0 && level >= m_effectiveLevel; }

  // Sinks: three slots (a null slot ends the list), then further sinks.
  void setSink(s32 slot, LogSink* sink) { m_sinks[slot] = sink; }
  LogSink* sink(s32 slot) const { return m_sinks[slot]; }
  // Fills the first empty slot, or adds a further sink.
  void addSink(LogSink* sink);
  const DynamicArray<LogSink*>& furtherSinks() const { return m_furtherSinks; }

  // Formats and dispatches a message when its level passes; otherwise no
  // parameter is formatted.
  template <class... P>
    requires(!detail::isParameterArray<P> && ...)
  void write(LogLevel level, const PureString& pattern, const P&... p) {
    if (!isEnabled(level)) return;
    if constexpr (sizeof...(P) == 0) {
      log_(level, pattern, 0, nullptr);
    } else {
      const FormatParameter parameters[] = {FormatParameter(p)...};
      log_(level, pattern, static_cast<s32>(sizeof...(P)), parameters);
    }
  }

  // Formats the message (whatever the level) and dispatches it: the text
  // reaches the sinks as one contiguous block.
  void log_(LogLevel level, const PureString& pattern, s32 count, const FormatParameter* parameters);
  void log_(LogLevel level, const PureString& pattern, const FormatParameter& p1) { log_(level, pattern, 1, &p1); }
  void log_(LogLevel level, const PureString& pattern, const FormatParameter& p1, const FormatParameter& p2) {
    const FormatParameter parameters[] = {p1, p2};
    log_(level, pattern, 2, parameters);
  }
  // Offers the event to the sink slots in order, stopping at the first
  // empty one, and when all three are filled to each further sink.
  void log(const LogEvent& event) const;

  Log* parent() const { return m_parent; }
  const PureString& name() const { return m_name; }
  // The children, newest first.
  Log* firstChild() const { return m_firstChild; }
  Log* nextSibling() const { return m_linked ? m_next : nullptr; }
  bool isLinked() const { return m_linked; }
  // The head of the list of channels not yet linked under their parents.
  static Log* unresolvedList();

 private:
  void removeFromList_();
  void pushUnresolved_();
  void pushChild_(Log* child);

  Log* m_next = nullptr;
  Log* m_previous = nullptr;
  Log* m_parent = nullptr;
  Log* m_firstChild = nullptr;
  Log* m_lastChild = nullptr;
  PureString m_name;
  LogLevel m_level;
  int m_effectiveLevel = -1;
  LogSink* m_sinks[kSinkSlots] = {nullptr, nullptr, nullptr};
  DynamicArray<LogSink*> m_furtherSinks;
  bool m_linked = false;      // on the parent's child list
  bool m_unresolved = false;  // on the unresolved list

  static Log* m_unresolvedList;
};

// The channels of the library, all created with level 1.
extern Log log;             // the root
extern Log log_rv;          // "rv"
extern Log log_rvp;         // "rvp" (package archives)
extern Log log_bitmap;      // "bitmap", under "rv"
extern Log log_bitmap_dds;  // "dds", under "bitmap"
extern Log log_bitmap_rv;   // "rv", under "bitmap"
extern Log log_bitmap_tga;  // "tga", under "bitmap"
extern Log log_scene;       // "scene", under "rv"

}  // namespace Rv
