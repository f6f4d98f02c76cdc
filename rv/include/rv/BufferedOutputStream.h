#pragma once
// Rv::BufferedOutputStream: a write buffer in front of an Rv::OutputStream.
// Writes that fit are copied inline; only the slow paths (full buffer, end
// of line with the flush-at-end-of-line flag) make virtual calls. It is not
// an Rv::OutputStream itself (the formatter's adapters let it stand in for
// one). Buffered bytes reach the target on flush(); destruction does not
// flush.
//
// Rv::bostr and Rv::bestr are the buffered standard output and standard
// error; they start without buffer and target until the library's start-up
// connects them.
#include "rv/OutputStream.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv {

class BufferedOutputStream {
 public:
  constexpr BufferedOutputStream() = default;
  BufferedOutputStream(OutputStream* target, s32 capacity, bool flushAtEndline);
  virtual ~BufferedOutputStream();
  BufferedOutputStream(const BufferedOutputStream&) = delete;
  BufferedOutputStream& operator=(const BufferedOutputStream&) = delete;

  void setTarget(OutputStream* target) { m_target = target; }
  OutputStream* target() const { return m_target; }
  // A fresh buffer of capacity bytes (what was buffered is dropped).
  void allocateBuffer(s32 capacity);
  void freeBuffer();
  void setFlushAtEndline(bool flush) { m_flushAtEndline = flush; }
  bool flushAtEndline() const { return m_flushAtEndline; }

  s32 capacity() const { return m_capacity; }
  s32 used() const { return m_used; }
  const char* buffered() const { return m_buffer; }

  void writeSafe(const void* data, s32 count) {
    if (count <= m_capacity - m_used) {
      if (m_flushAtEndline) {
        writeWithFlushAtEndline(data, count);
      } else if (count > 0) {
        std::memcpy(m_buffer + m_used, data, static_cast<std::size_t>(count));
        m_used += count;
      }
      return;
    }
    write_(data, count);
  }
  void write(char byte) { writeSafe(&byte, 1); }

  void fill(char byte, s32 count) {
    if (count <= m_capacity - m_used) {
      if (count > 0) {
        std::memset(m_buffer + m_used, byte, static_cast<std::size_t>(count));
        m_used += count;
      }
      return;
    }
    fill_(byte, count);
  }

  // Writes the buffered bytes to the target.
  void flush();
  // The target's position plus what waits in the buffer.
  s32 position() const;
  // Flushes, then positions the target.
  bool seekSet(s32 position) {
    flush();
    return seekSet_(position);
  }

 protected:
  // Fills the buffer to capacity and writes it; a rest smaller than the
  // capacity stays in the buffer, a larger one goes straight to the target.
  virtual void write_(const void* data, s32 count);
  // With a line feed or carriage return in the data, writes the buffer and
  // then the data; otherwise appends the data.
  virtual void writeWithFlushAtEndline(const void* data, s32 count);
  // Fills the free space, writes the full buffer, then hands a rest of at
  // least the capacity to the target's fill or buffers a smaller one.
  virtual void fill_(char byte, s32 count);
  // Forwards to the target's seekSet.
  virtual bool seekSet_(s32 position);

 private:
  void emit(const void* data, s32 count) {
    if (m_target && count > 0) m_target->writeSafe(data, count);
  }

  OutputStream* m_target = nullptr;
  char* m_buffer = nullptr;
  s32 m_capacity = 0;
  s32 m_used = 0;
  bool m_flushAtEndline = false;
};

extern BufferedOutputStream bostr;
extern BufferedOutputStream bestr;

}  // namespace Rv
