#pragma once
// A data package of the test's members applied to gPTSHandler (the
// archive manager sized first, as the game's start-up does).
#include "support/PTSPackage.h"

#include "Process/PTSHandler.h"

#include "rv/Rvp.h"

namespace rvtest {

inline bool applyPtsPackage(const PTSMembers& members) {
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  const std::vector<u8> bytes = ptsPackage(members);
  return gPTSHandler.CreateFromBuffer(bytes.data(), s32(bytes.size()));
}

// A package of nothing but its version and this Config.cfg (no texts, no
// preview tables for the catalogue).
inline bool applyPtsConfig(const std::string& config) {
  return applyPtsPackage(PTSMembers{{"version.txt", "4\n"}, {"Config.cfg", config}});
}

}  // namespace rvtest
