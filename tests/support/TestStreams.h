#pragma once
// Streams for tests: an input source over a byte string that serves reads in
// small pieces, records every request and can fail at a chosen offset; and
// an output stream that collects what it is given.
#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/SysError.h"

#include <cstring>
#include <string>
#include <vector>

namespace rvtest {

class ScriptedInputStream : public Rv::InputStream {
 public:
  // A stream over data whose source delivers at most piece bytes per read
  // (0: everything asked for) and has a buffer of bufferSize bytes.
  explicit ScriptedInputStream(std::string data, s32 bufferSize = 16, s32 piece = 0)
      : m_data(std::move(data)), m_piece(piece) {
    allocateBuffer_(bufferSize);
  }

  // From this source offset on, reads fail with the given error.
  void failAt(s64 offset, Rv::SysError error) {
    m_failAt = offset;
    m_error = error;
  }

  s32 lread(void* memory, s32 count, Rv::SysError& error) override {
    m_requests.push_back(count);
    if (m_position >= m_failAt) {
      error = m_error;
      return 0;
    }
    s64 available = s64(m_data.size()) - m_position;
    if (m_failAt - m_position < available) available = m_failAt - m_position;
    s64 n = count < available ? count : available;
    if (m_piece > 0 && n > m_piece) n = m_piece;
    if (n <= 0) {
      error.set(Rv::SysError::EndOfData, 0);
      return 0;
    }
    std::memcpy(memory, m_data.data() + m_position, size_t(n));
    m_position += n;
    return s32(n);
  }

  bool lseekSet(s64 position, Rv::SysError& error) override {
    m_seeks.push_back(position);
    if (position < 0 || position > s64(m_data.size())) {
      error.set(Rv::SysError::Error, 22);
      return false;
    }
    m_position = position;
    return true;
  }

  const std::vector<s32>& requests() const { return m_requests; }
  const std::vector<s64>& seeks() const { return m_seeks; }
  void clearRecord() {
    m_requests.clear();
    m_seeks.clear();
  }

 private:
  std::string m_data;
  s32 m_piece;
  s64 m_position = 0;
  s64 m_failAt = 0x7FFFFFFFFFFFFFFFll;
  Rv::SysError m_error;
  std::vector<s32> m_requests;
  std::vector<s64> m_seeks;
};

class StringOutputStream : public Rv::OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override {
    m_writes.push_back(count);
    if (count <= 0) return;
    const char* p = static_cast<const char*>(data);
    if (m_position >= m_text.size()) {
      m_text.append(p, size_t(count));
    } else {
      m_text.replace(m_position, size_t(count), p, size_t(count));
    }
    m_position += size_t(count);
  }
  s32 position() override { return s32(m_position); }
  bool seekSet(s32 position) override {
    if (position < 0 || size_t(position) > m_text.size()) return false;
    m_position = size_t(position);
    return true;
  }
  void fill(char byte, s32 count) override {
    m_fills.push_back(count);
    Rv::OutputStream::fill(byte, count);
  }

  const std::string& text() const { return m_text; }
  // The text read as 16-bit units (UCS-2 output).
  std::u16string units() const {
    std::u16string u(m_text.size() / 2, u'\0');
    std::memcpy(u.data(), m_text.data(), u.size() * 2);
    return u;
  }
  const std::vector<s32>& writes() const { return m_writes; }
  const std::vector<s32>& fills() const { return m_fills; }
  void clear() {
    m_text.clear();
    m_position = 0;
    m_writes.clear();
    m_fills.clear();
  }

 private:
  std::string m_text;
  size_t m_position = 0;
  std::vector<s32> m_writes;
  std::vector<s32> m_fills;
};

}  // namespace rvtest
