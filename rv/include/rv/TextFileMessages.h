#pragma once
// Rv::TextFileMessages: the messages of a text reader, collected with the
// file name and the line at which each was found. The readers advance
// line() as they consume line feeds.
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class TextFileMessages {
 public:
  TextFileMessages() = default;
  explicit TextFileMessages(const PureString& fileName) : m_fileName(fileName) {}

  const String& fileName() const { return m_fileName; }
  void setFileName(const PureString& name) { m_fileName = name; }

  // The current line; 0 or less means no line.
  s32 line() const { return m_line; }
  s32& line() { return m_line; }
  void setLine(s32 line) { m_line = line; }

  // Every message so far, each ending in a line feed.
  const String& text() const { return m_text; }
  bool isEmpty() const { return m_text.isEmpty(); }

  // Appends "file:line: message\n", or "file: message\n" when there is no
  // line.
  void add(const PureString& message);

  // Clears the file name, the line and the text.
  void destroy();

 private:
  String m_fileName;
  s32 m_line = 0;
  String m_text;
};

}  // namespace Rv
