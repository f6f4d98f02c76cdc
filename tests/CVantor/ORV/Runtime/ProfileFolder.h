#pragma once
// The player's profile for the table runtime's tests that reach its file:
// profile.dat in a folder of the test's own (XDG_DATA_HOME pointed there,
// and the shell's documents folder set from it), the profile's load result applied (a fresh folder has no file:
// the defaults), and a guard under which that folder cannot be written,
// also for a test run as root (whose file-system rights then are nobody's).
#include "Game/PlatformFunctions.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"

#include "support/Command.h"

#include <cstdlib>
#include <string>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabletest {

// Makes root the player's data root (XDG_DATA_HOME), so that the documents
// folder lies under it, and applies the profile's load; answers the
// documents folder.
inline std::string UseProfileFolder(const std::string& root) {
  ::chmod(root.c_str(), 0755);
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  setUpDocumentPath();
  const Rv::String path = getDocumentPath();
  const std::string docs(path.data(), static_cast<size_t>(path.length()));
  ::chmod(docs.c_str(), 0755);
  if (!userProfile.IsInitialised()) userProfile.init();
  for (int i = 0; i < 10 && !userProfile.IsLoadApplied(); ++i) {
    PlatformLib::gProcessManager.Update();
    userProfile.process(0.0f);
  }
  return docs;
}

// The same in a folder of the test's own.
inline std::string UseProfileFolder() { return UseProfileFolder(rvtest::testTempDir()); }

// Pumps the profile, a minute a pass, until its pending write has started,
// then until the save has finished. Every write request of the process's
// earlier tests put the profile's one write timer a second further away, so
// a pass of a tenth of a second could run out of passes when a whole suite
// runs in one process.
inline void FlushProfile() {
  for (int i = 0; i < 1000 && userProfile.IsWritePending(); ++i) {
    PlatformLib::gProcessManager.Update();
    userProfile.process(60.0f);
  }
  for (int i = 0; i < 50; ++i) {
    PlatformLib::gProcessManager.Update();
    userProfile.process(0.0f);
  }
}

inline std::string ProfileFile(const std::string& docs) { return rvtest::readFile(docs + "/profile.dat"); }

// The profile read again from its file, as at the game's next start.
inline bool ReloadProfile(const std::string& docs) {
  const std::string bytes = ProfileFile(docs);
  return userProfile.setValuesFrom(bytes.data(), static_cast<int>(bytes.size()));
}

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : m_folder(folder) {
    ::chmod(m_folder.c_str(), 0555);
    if (::geteuid() == 0) {
      ::setfsuid(65534);
      m_dropped = true;
    }
  }
  ~ReadOnlyFolder() {
    if (m_dropped) ::setfsuid(0);
    ::chmod(m_folder.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string m_folder;
  bool m_dropped = false;
};

}  // namespace tabletest
