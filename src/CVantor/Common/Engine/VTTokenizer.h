#pragma once
// VTTokenizer: splits one line of the text skeleton (or a property's text
// value) into tokens, views into the line:
// - ' ' and '\t' separate tokens and are dropped;
// - a token that starts with '"' or '\'' runs to the next occurrence of the
//   same quote (or to the end of the line); the quotes are not part of it,
//   and blanks and delimiters inside are kept;
// - each of , . = [ ] ( ) # is a token of its own;
// - any other run of characters up to a blank or a delimiter is one token
//   (quotes inside it are ordinary characters, braces are no delimiters).
// Numbers are then rejoined: a "." token joins a numeric token right before
// it (an optional '-' and digits, IsNumeric), and a numeric token right
// after it joins too, so -1.5, 2. and .5 are single tokens. Only tokens
// that touch in the line are joined.
//
// Parse replaces the previous tokens; the storage is kept, so a warm
// tokenizer does not allocate.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class VTTokenizer {
 public:
  VTTokenizer() { m_tokens.reserve(16); }

  void Parse(const Rv::PureString& line);

  s32 GetCount() const { return m_tokens.count(); }
  // Token i; the null string when i is out of range.
  Rv::PureString Get(s32 i) const { return i >= 0 && i < m_tokens.count() ? m_tokens[i] : Rv::PureString(); }
  const Rv::PureString& operator[](s32 i) const { return m_tokens[i]; }

 private:
  Rv::DynamicArray<Rv::PureString> m_tokens;
};
