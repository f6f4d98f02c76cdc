#include "support/HostStubs.h"

namespace rvtest {

VTUcs2 TestHostInterface::GetString(const Rv::PureString& key, bool localized) {
  ++getStringCalls;
  lastLocalized = localized;
  const std::string k(key.data(), static_cast<std::size_t>(key.length()));
  const std::map<std::string, std::string>& table = localized ? localizedTexts : englishTexts;
  const auto it = table.find(k);
  if (it == table.end()) return VTInterface::GetString(key, localized);
  VTUcs2 text;
  text.Set(it->second.data(), static_cast<u32>(it->second.size()));
  return text;
}

}  // namespace rvtest
