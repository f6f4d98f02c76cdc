/*
 * Routes formatted messages from a tree of named channels to sinks. A channel with a parent starts
 * on a global list of unresolved channels; update() moves those channels into their parents' child
 * lists and then passes levels and sinks down from the root. log_ formats a message once and hands
 * it to the channel's own sinks, which were copied from its parent, so delivery needs no walk up
 * the tree.
 */
#include "rv/Log.h"

#include "rv/ArrayOutputStream.h"
#include "rv/CompoundArray.h"
#include "rv/OutputStream.h"

namespace Rv {

const PureString logLevelEqualWidthStrings[5] = {"DEBUG", "NOTICE", "INFO", "WARNING", "ERROR"};

// Constant initialization puts the list head in place before static channels in other files are
// constructed, in whatever order, and push themselves onto it.
constinit Log* Log::m_unresolvedList = nullptr;

Log log(logNotice);
Log log_rv(log, "rv", logNotice);
Log log_rvp(log, "rvp", logNotice);
Log log_bitmap(log_rv, "bitmap", logNotice);
Log log_bitmap_dds(log_bitmap, "dds", logNotice);
Log log_bitmap_rv(log_bitmap, "rv", logNotice);
Log log_bitmap_tga(log_bitmap, "tga", logNotice);
Log log_scene(log_rv, "scene", logNotice);

Log::Log(LogLevel level) : m_level(level) {}

Log::Log(Log& parent, const PureString& name, LogLevel level) : m_parent(&parent), m_name(name), m_level(level) {
  pushUnresolved_();
}

Log::~Log() {
  // Children left behind are detached, so that nothing refers to this
  // channel any more.
  while (Log* child = m_firstChild) {
    child->removeFromList_();
    child->m_parent = nullptr;
  }
  removeFromList_();
}

Log* Log::unresolvedList() { return m_unresolvedList; }

void Log::removeFromList_() {
  if (!m_linked && !m_unresolved) return;
  // A channel is in at most one list. Only a child list has a last pointer to keep, so the flags
  // must stay as they are until the links are mended.
  Log*& first = m_linked ? m_parent->m_firstChild : m_unresolvedList;
  if (m_previous) {
    m_previous->m_next = m_next;
  } else {
    first = m_next;
  }
  if (m_next) {
    m_next->m_previous = m_previous;
  } else if (m_linked) {
    m_parent->m_lastChild = m_previous;
  }
  m_next = m_previous = nullptr;
  m_linked = m_unresolved = false;
}

void Log::pushUnresolved_() {
  m_previous = nullptr;
  m_next = m_unresolvedList;
  if (m_next) m_next->m_previous = this;
  m_unresolvedList = this;
  m_unresolved = true;
}

void Log::pushChild_(Log* child) {
  child->m_previous = nullptr;
  child->m_next = m_firstChild;
  if (m_firstChild) {
    m_firstChild->m_previous = child;
  } else {
    m_lastChild = child;
  }
  m_firstChild = child;
  child->m_linked = true;
}

void Log::update() {
  // Oldest first, so that every child list ends up newest first.
  Log* channel = m_unresolvedList;
  while (channel && channel->m_next) channel = channel->m_next;
  while (channel) {
    // Read first, as removal clears the links.
    Log* older = channel->m_previous;
    if (channel->m_parent) {
      channel->removeFromList_();
      channel->m_parent->pushChild_(channel);
      // -1 makes updateNew() take level and sinks afresh, which replaces sinks added to this
      // channel before it was linked.
      channel->m_effectiveLevel = -1;
    }
    channel = older;
  }
  Rv::log.updateNew();
}

void Log::updateNew() {
  if (m_effectiveLevel == -1) {
    m_effectiveLevel = m_level;
    if (m_parent) {
      for (s32 i = 0; i < kSinkSlots; ++i) m_sinks[i] = m_parent->m_sinks[i];
      m_furtherSinks = m_parent->m_furtherSinks;
    }
  }
  // The parent is done first, so this yields the highest level on the path: own level 1 under a
  // parent at 3 gives 3.
  if (m_parent && m_parent->m_effectiveLevel > m_effectiveLevel) m_effectiveLevel = m_parent->m_effectiveLevel;
  for (Log* child = m_firstChild; child; child = child->m_next) child->updateNew();
}

void Log::unlink() { Rv::log.unlink_(); }

void Log::unlink_() {
  while (Log* child = m_firstChild) {
    // Descendants go first. Parent pointers stay, so update() can rebuild the tree.
    child->unlink_();
    child->removeFromList_();
    child->pushUnresolved_();
  }
}

void Log::setLevel(LogLevel level) {
  m_level = level;
  m_effectiveLevel = level;
  struct Raise {
    static void below(Log* parent) {
      for (Log* child = parent->m_firstChild; child; child = child->m_next) {
        // Only raises: lowering a parent leaves its descendants at their present levels.
        if (child->m_effectiveLevel < parent->m_effectiveLevel) child->m_effectiveLevel = parent->m_effectiveLevel;
        below(child);
      }
    }
  };
  Raise::below(this);
}

void Log::addSink(LogSink* sink) {
  // Slots fill from the front, which lets log() stop at the first empty one.
  for (s32 i = 0; i < kSinkSlots; ++i) {
    if (!m_sinks[i]) {
      m_sinks[i] = sink;
      return;
    }
  }
  m_furtherSinks.add(sink);
}

void Log::log_(LogLevel level, const PureString& pattern, s32 count, const FormatParameter* parameters) {
  CompoundArray<> text;
  ArrayOutputStream<CompoundArray<>> out(text);
  print(out, pattern, count, parameters);
  const s32 length = text.position();
  LogEvent event{this, level, PureString()};
  if (length <= text.head().count()) {
    event.text = PureString(text.head().items(), length);
    log(event);
    return;
  }
  // Text spread over several fragments is joined, since an event carries one contiguous view. It
  // is freed right after delivery, so a sink has to copy what it keeps.
  char* joined = new char[static_cast<std::size_t>(length)];
  text.copyTo(joined);
  event.text = PureString(joined, length);
  log(event);
  delete[] joined;
}

void Log::log(const LogEvent& event) const {
  for (s32 i = 0; i < kSinkSlots; ++i) {
    LogSink* sink = m_sinks[i];
    if (!sink) return;
    if (event.level >= sink->minimum()) sink->receive(event);
  }
  for (LogSink* sink : m_furtherSinks)
    if (sink && event.level >= sink->minimum()) sink->receive(event);
}

void StreamLogSink::receive(const LogEvent& event) {
  const PureString level =
      event.level >= 0 && event.level < 5 ? logLevelEqualWidthStrings[event.level] : PureString("LEVEL");
  print(m_out, level);
  // The path from below the root: collect the names, print them outermost
  // first.
  const Log* chain[32];
  s32 depth = 0;
  // The root ends the walk and is not printed: log_bitmap_dds gives rv.bitmap.dds. Beyond 32
  // levels the outermost names are dropped.
  for (const Log* c = event.log; c && c->parent() && depth < 32; c = c->parent()) chain[depth++] = c;
  print(m_out, " ");
  for (s32 i = depth - 1; i >= 0; --i) {
    print(m_out, chain[i]->name());
    if (i > 0) print(m_out, ".");
  }
  print(m_out, ": %n\n", event.text);
}

}  // namespace Rv
