#pragma once
// Data packages ("PTSData.rvp") for the tests and the fuzz target, written
// with the archive tool's writer from members the test names.
#include "lib/RvpWriter.h"

#include <map>
#include <string>
#include <vector>

namespace rvtest {

// Member name -> content.
using PTSMembers = std::map<std::string, std::string>;

// A package of version `version` with an English text, one preview table
// (context id 61) and a Config.cfg.
inline PTSMembers ptsMembers(const std::string& version) {
  return PTSMembers{
      {"version.txt", version + "\n"},
      {"PTSText_eng.lst", "<UTF-8>\n[PTS_NAME]{Coming table}\n"},
      {"PreviewTables.cfg", "P = { Class = cPreviewTableInfo ContextID = 61 NameKey = PTS_NAME ComingSoon = 1 }\n"},
      {"Config.cfg",
       "GameHTTPLink = \"https://example.org/game\"\n"
       "GameHTTPIcon = \"https://example.org/icon.png\"\n"
       "FacebookActor = actor\n"
       "StartTip = { Stamp = 3 Quanty = 2 Key = TIP_3 }\n"
       "GameServerIP = 16777343\n"
       "GameServerPort = 9100\n"},
  };
}

// The archive of the members (stored); empty when the writer refuses them.
inline std::vector<u8> ptsPackage(const PTSMembers& members) {
  RvTools::RvpWriter writer;
  for (const auto& [name, content] : members) {
    if (!writer.addStored(name, std::vector<u8>(content.begin(), content.end()))) return {};
  }
  std::vector<u8> bytes;
  if (!writer.build(bytes)) return {};
  return bytes;
}

}  // namespace rvtest
