/*
 * Answers string lookups from two maps the test fills, noting each call and its language flag
 * first; keys not found go to the base class.
 */
#include "support/HostStubs.h"
#include "support/TestBytes.h"

namespace rvtest {

VTUcs2 TestHostInterface::GetString(const Rv::PureString& key, bool english) {
  ++getStringCalls;
  lastEnglish = english;
  const std::string k(key.data(), static_cast<std::size_t>(key.length()));
  // Only the chosen map is searched: a key with just an English text misses when english is false.
  const std::map<std::string, std::string>& table = english ? englishTexts : localizedTexts;
  const auto it = table.find(k);
  if (it == table.end()) return VTInterface::GetString(key, english);
  VTUcs2 text;
  text.Set(it->second.data(), static_cast<u32>(it->second.size()));
  return text;
}

VTUcs2 TestHostInterface::GetStringU16(const Rv::PureUcs2& key, bool englishOnly) {
  ++getStringU16Calls;
  lastEnglishOnly = englishOnly;
  const std::string k = utf8(key);
  // end() means "not found yet", so an English-only call skips straight to the second lookup.
  auto it = localizedTexts.end();
  if (!englishOnly) it = localizedTexts.find(k);
  if (it == localizedTexts.end()) {
    it = englishTexts.find(k);
    if (it == englishTexts.end()) return VTInterface::GetStringU16(key, englishOnly);
  }
  VTUcs2 text;
  text.Set(it->second.data(), static_cast<u32>(it->second.size()));
  return text;
}

void TestHostInterface::RegisterStringU16(const Rv::PureUcs2& key) { registeredStrings.push_back(utf8(key)); }

}  // namespace rvtest
