#pragma once
// The demo table's tests of its online side: its own description, and
// player 77 ("Demo") signed in on a local game service of the test's own
// folder.
#include "Game/TableInfo.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"

#include "rv/MemoryInputStream.h"
#include "support/Command.h"
#include "support/TestPaths.h"

#include <string>

namespace flowtest {

// The demo table's description, as its meta file in the sources has it.
inline TableInfo demoDescription() {
  const std::string meta = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/tables/demo/meta/table.cfg");
  Rv::MemoryInputStream stream(meta.data(), s32(meta.size()));
  TableInfo described;
  parseTableCfg(stream, described);
  return described;
}

// The online layer back at its start and the service opened on a folder
// whose player.cfg signs player 77 in (the folder is returned); sign-in
// still has to be asked for.
inline std::string openDemoPlayer() {
  const std::string folder = rvtest::testTempDir();
  rvtest::writeFile(folder + "/player.cfg", "authenticated 1\nid 77\nalias Demo\n");
  GameCenter::reset();
  net.Reset();
  GameCenter::service().open(folder);
  return folder;
}

// The service closed and the online layer back at its start.
inline void closeDemoPlayer() {
  GameCenter::service().close();
  GameCenter::reset();
  net.Reset();
}

}  // namespace flowtest
