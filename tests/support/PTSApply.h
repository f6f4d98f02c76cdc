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

// The default members with another Config.cfg.
inline bool applyPtsConfig(const std::string& config) {
  PTSMembers members = ptsMembers("4");
  members["Config.cfg"] = config;
  return applyPtsPackage(members);
}

}  // namespace rvtest
