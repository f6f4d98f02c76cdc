#pragma once
// Stand-ins for the application shell's services that the engine uses: a
// host interface with a table of localized strings (and, in
// support/DocumentPathStub.h, the documents directory).
#include "Engine/VTInterface.h"
#include "support/DocumentPathStub.h"

#include <map>
#include <string>

namespace rvtest {

// A host interface whose GetString answers from a table: localized texts
// when asked localized, English texts otherwise; keys without an entry
// answer the key. Counts the calls.
class TestHostInterface : public VTInterface {
 public:
  VTUcs2 GetString(const Rv::PureString& key, bool localized) override;
  bool IsLocalizationEnabled() override { return localizationEnabled; }

  bool localizationEnabled = true;
  std::map<std::string, std::string> localizedTexts;
  std::map<std::string, std::string> englishTexts;
  int getStringCalls = 0;
  bool lastLocalized = false;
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
