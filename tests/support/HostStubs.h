#pragma once
// Stand-ins for the application shell's services that the engine uses: a
// host interface with a table of localized strings. (The documents
// directory is the base library's, rv/ApplicationState.h: a test sets it.)
#include "Engine/VTInterface.h"

#include <map>
#include <string>
#include <vector>

namespace rvtest {

// A host interface whose GetString answers from a table: English texts
// when asked for English, localized texts otherwise; keys without an entry
// answer the key. Counts the calls.
class TestHostInterface : public VTInterface {
 public:
  VTUcs2 GetString(const Rv::PureString& key, bool english) override;
  bool IsLocalizationEnabled() override { return localizationEnabled; }
  // The UCS-2 lookup (keys as UTF-8): English only from
  // englishTexts; otherwise from localizedTexts, falling back to
  // englishTexts; the key itself when neither has it.
  VTUcs2 GetStringU16(const Rv::PureUcs2& key, bool englishOnly) override;
  void RegisterStringU16(const Rv::PureUcs2& key) override;

  bool localizationEnabled = true;
  std::map<std::string, std::string> localizedTexts;
  std::map<std::string, std::string> englishTexts;
  int getStringCalls = 0;
  bool lastEnglish = false;
  int getStringU16Calls = 0;
  bool lastEnglishOnly = false;
  // The keys handed to RegisterStringU16, in order.
  std::vector<std::string> registeredStrings;
};

// Installs a host interface as VTInterface::m_Instance for its lifetime
// and puts the previous one back afterwards.
class ScopedHostInterface {
 public:
  explicit ScopedHostInterface(VTInterface* host) : m_previous(VTInterface::m_Instance) {
    VTInterface::m_Instance = host;
  }
  ~ScopedHostInterface() { VTInterface::m_Instance = m_previous; }
  ScopedHostInterface(const ScopedHostInterface&) = delete;
  ScopedHostInterface& operator=(const ScopedHostInterface&) = delete;

 private:
  VTInterface* m_previous;
};

}  // namespace rvtest
