#include "lib/ObjText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace RvTools::obj {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The "C" locale as an object, for strtod_l: numbers read the same under
// any process locale.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

}  // namespace

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !isBlank(line[j])) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool parseDouble(std::string_view text, double& value) {
  // Words hold no blanks, so strtod's leading white space cannot occur;
  // the copy gives it the terminator it needs.
  if (text.empty() || text.size() > 512 || !cLocale()) return false;
  const std::string word(text);
  char* end = nullptr;
  value = strtod_l(word.c_str(), &end, cLocale());
  return end == word.c_str() + word.size();
}

bool parseLong(std::string_view text, long& value) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && p == end;
}

}  // namespace RvTools::obj
