/*
 * Collects messages about a text file, one per line, as name:line: message, or without the number
 * when the line is not positive.
 */
#include "rv/TextFileMessages.h"

namespace Rv {

void TextFileMessages::add(const PureString& message) {
  String line;
  if (m_line > 0) {
    line.format("%n:%n: %n\n", m_fileName, m_line, message);
  } else {
    line.format("%n: %n\n", m_fileName, message);
  }
  m_text += line;
}

void TextFileMessages::destroy() {
  m_fileName.free();
  m_line = 0;
  m_text.free();
}

}  // namespace Rv
