/*
 * Parse makes two passes over one token array: the first cuts the line into views, the second
 * merges numbers split at "." and compacts the array in place. No text is copied, so the tokens
 * are usable only while the line's characters stay put.
 */
#include "Engine/VTTokenizer.h"

#include "Engine/VTUtil.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDelimiter(char c) {
  return c == ',' || c == '.' || c == '=' || c == '[' || c == ']' || c == '(' || c == ')' || c == '#';
}

// A quoted token ends before its closing quote, so in "1".5 the 1 and the "." do not touch and
// stay apart.
bool touches(const Rv::PureString& a, const Rv::PureString& b) { return a.data() + a.length() == b.data(); }

// Correct only for views that touch, because the result is a's start with both lengths added.
Rv::PureString joined(const Rv::PureString& a, const Rv::PureString& b) {
  return Rv::PureString(a.data(), a.length() + b.length());
}

}  // namespace

void VTTokenizer::Parse(const Rv::PureString& line) {
  m_tokens.removeAll();
  const char* text = line.data();
  const s32 n = line.length();
  s32 i = 0;
  while (i < n) {
    const char c = text[i];
    if (isBlank(c)) {
      ++i;
    } else if (c == '"' || c == '\'') {
      const s32 start = i + 1;
      s32 end = start;
      while (end < n && text[end] != c) ++end;
      m_tokens.add(Rv::PureString(text + start, end - start));
      i = end < n ? end + 1 : n;
    } else if (isDelimiter(c)) {
      m_tokens.add(Rv::PureString(text + i, 1));
      ++i;
    } else {
      const s32 start = i;
      while (i < n && !isBlank(text[i]) && !isDelimiter(text[i])) ++i;
      m_tokens.add(Rv::PureString(text + start, i - start));
    }
  }

  // Rejoin numbers around "." tokens, in place.
  const s32 count = m_tokens.count();
  s32 out = 0;
  for (s32 k = 0; k < count; ++k) {
    Rv::PureString token = m_tokens[k];
    if (token == Rv::PureString(".")) {
      // The left neighbour is the merged output so far. For 1.2.3 the first "." yields 1.2, which
      // is no longer numeric, so the second "." takes only the 3 and the tokens are 1.2 and .3.
      if (out > 0 && IsNumeric(m_tokens[out - 1]) && touches(m_tokens[out - 1], token)) {
        token = joined(m_tokens[out - 1], token);
        --out;
      }
      if (k + 1 < count && IsNumeric(m_tokens[k + 1]) && touches(token, m_tokens[k + 1])) {
        token = joined(token, m_tokens[k + 1]);
        ++k;
      }
    }
    // out never exceeds k, so this write cannot destroy a token that is still to be read.
    m_tokens[out++] = token;
  }
  while (m_tokens.count() > out) m_tokens.remove();
}
