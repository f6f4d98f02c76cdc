#pragma once
// VTTextInputStream: the line reader of the text skeleton, over an
// Rv::InputStream, with a line buffer of 10240 bytes.
#include "rv/InputStream.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class VTTextInputStream {
 public:
  static constexpr s32 kLineCapacity = 10240;

  explicit VTTextInputStream(Rv::InputStream& stream) : m_stream(stream) {}
  VTTextInputStream(const VTTextInputStream&) = delete;
  VTTextInputStream& operator=(const VTTextInputStream&) = delete;

  // The next line, without its '\n' and with every '\r' dropped, as a view
  // into the reader's buffer (valid until the next call). True for a line
  // ended by '\n' and for a non-empty last line ended by the end of the
  // input; false (and an empty view) at the end of the input, and for a
  // line longer than the buffer (HasOverflowed) or a failing stream
  // (HasFailed), after which the reader reads nothing more.
  bool ReadLine(Rv::PureString& line);

  bool HasOverflowed() const { return m_overflowed; }
  bool HasFailed() const { return m_failed; }

 private:
  // Refills the chunk; false at the end of the input or on an error.
  bool Fill();

  Rv::InputStream& m_stream;
  s32 m_chunkPosition = 0;
  s32 m_chunkEnd = 0;
  bool m_ended = false;
  bool m_overflowed = false;
  bool m_failed = false;
  char m_chunk[4096];
  char m_line[kLineCapacity];
};
