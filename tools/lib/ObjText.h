#pragma once
// The text layer of OBJ files shared by the OBJ readers: lines without
// their comments, split into words, and numbers.
#include <cstddef>
#include <string_view>
#include <vector>

namespace RvTools::obj {

// The words of a line, separated by blanks (space, tab, carriage return,
// vertical tab, form feed).
std::vector<std::string_view> words(std::string_view line);

// A whole word as a number the way C's strtod reads it in the "C" locale,
// whatever the process locale: an optional sign, digits with an optional
// point (".5", "1." and "1.5" alike) and exponent, hexadecimal forms, "inf"
// and "nan". parseDouble takes any such number, finite or not;
// parseLong an integer with an optional sign.
bool parseDouble(std::string_view text, double& value);
bool parseLong(std::string_view text, long& value);

// Calls visit(words) for every line that holds a word once its "#" comment
// is removed, with lineNumber (1-based) set to that line; stops and returns
// false as soon as visit does. Lines end at "\n" ("\r\n" too: the "\r" is
// a blank).
template <class Visit>
bool forEachLine(std::string_view text, std::size_t& lineNumber, Visit visit) {
  lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = words(line);
    if (!w.empty() && !visit(w)) return false;
  }
  return true;
}

}  // namespace RvTools::obj
