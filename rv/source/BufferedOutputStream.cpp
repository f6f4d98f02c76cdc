/*
 * Gathers small writes in a buffer and hands them to a target stream when the buffer fills, on
 * flush, or at a line end if the flag asks for it. Large writes top up the buffer, flush it and
 * then bypass it, which keeps the bytes in order.
 */
#include "rv/BufferedOutputStream.h"

namespace Rv {

// Constant initialization lets the constructors of other statics use these two objects.
constinit BufferedOutputStream bostr;
constinit BufferedOutputStream bestr;

namespace {

bool hasLineEnd(const void* data, s32 count) {
  return count > 0 && (std::memchr(data, '\n', static_cast<std::size_t>(count)) ||
                       std::memchr(data, '\r', static_cast<std::size_t>(count)));
}

}  // namespace

BufferedOutputStream::BufferedOutputStream(OutputStream* target, s32 capacity, bool flushAtEndline)
    : m_target(target), m_flushAtEndline(flushAtEndline) {
  allocateBuffer(capacity);
}

// Bytes still in the buffer are dropped, not written, so flush before destruction.
BufferedOutputStream::~BufferedOutputStream() { freeBuffer(); }

// The old buffer goes together with its unflushed bytes. A capacity of zero or less leaves the
// stream without a buffer.
void BufferedOutputStream::allocateBuffer(s32 capacity) {
  freeBuffer();
  if (capacity > 0) {
    m_buffer = new char[static_cast<std::size_t>(capacity)];
    m_capacity = capacity;
  }
}

void BufferedOutputStream::freeBuffer() {
  delete[] m_buffer;
  m_buffer = nullptr;
  m_capacity = 0;
  m_used = 0;
}

void BufferedOutputStream::flush() {
  emit(m_buffer, m_used);
  m_used = 0;
}

// Counts waiting bytes as written: a target at 100 with 20 bytes buffered gives 120.
s32 BufferedOutputStream::position() const { return (m_target ? m_target->position() : 0) + m_used; }

void BufferedOutputStream::write_(const void* data, s32 count) {
  if (count <= 0) return;
  const char* p = static_cast<const char*>(data);
  // The caller must pass at least room bytes, since the buffer is filled to the brim without
  // looking at count.
  const s32 room = m_capacity - m_used;
  if (room > 0) {
    std::memcpy(m_buffer + m_used, p, static_cast<std::size_t>(room));
    m_used += room;
    p += room;
    count -= room;
  }
  flush();
  // With capacity 8 and 6 bytes used, a write of 13 puts 2 into the buffer, flushes 8 and emits
  // the other 11 directly; a write of 5 would leave 3 waiting. With no buffer everything is
  // emitted.
  if (count < m_capacity) {
    std::memcpy(m_buffer, p, static_cast<std::size_t>(count));
    m_used = count;
    // A line end in what stays behind is written out now, as the flag asks.
    if (m_flushAtEndline && hasLineEnd(p, count)) flush();
  } else {
    emit(p, count);
  }
}

void BufferedOutputStream::writeWithFlushAtEndline(const void* data, s32 count) {
  if (count <= 0) return;
  if (hasLineEnd(data, count)) {
    // The earlier bytes must reach the target before these do.
    flush();
    emit(data, count);
    return;
  }
  // Without a line end the bytes must fit into the room left; the caller sees to that.
  std::memcpy(m_buffer + m_used, data, static_cast<std::size_t>(count));
  m_used += count;
}

void BufferedOutputStream::fill_(char byte, s32 count) {
  if (count <= 0) return;
  // As in write_, count must be no less than the room left.
  const s32 room = m_capacity - m_used;
  if (room > 0) {
    std::memset(m_buffer + m_used, byte, static_cast<std::size_t>(room));
    m_used += room;
    count -= room;
  }
  flush();
  if (count >= m_capacity) {
    if (m_target) m_target->fill(byte, count);
  } else {
    std::memset(m_buffer, byte, static_cast<std::size_t>(count));
    m_used = count;
  }
}

// Moves only the target. Waiting bytes would land at the new position, so they have to be flushed
// before.
bool BufferedOutputStream::seekSet_(s32 position) { return m_target ? m_target->seekSet(position) : false; }

}  // namespace Rv
