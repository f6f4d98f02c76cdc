#pragma once
// cQOMGUIConfigLoader: a cache in front of the default configuration loader,
// installed as gGUIConfigLoader by the game's parameter holder, so that a
// configuration file read by several layers of one menu is parsed once
// while the menu is built.
//
// Entries are keyed by the path exactly as asked for (case-sensitive) and
// counted: every successful load adds a user, every release gives one
// back. An entry nobody uses stays until CloseCached(false) prunes it
// (the menus do so after their post-initialisation); CloseCached(true)
// drops everything. Every load goes through the cache, so every
// configuration handed out is released through it: nothing is freed twice
// and nothing leaks.
//
// The cache is used from the flow manager's loader thread (menus are built
// there) and from the main thread; each operation holds the cache's mutex
// for its whole duration.
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/Mutex.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cQOMGUIConfigLoader : public cGUIDefaultConfigLoader {
 public:
  struct sCFGEntry {
    s32 m_RefCount = 0;
    Rv::String m_Path;
    Rv::Config* m_Config = nullptr;
  };

  cQOMGUIConfigLoader() = default;
  // Deletes every configuration still held.
  ~cQOMGUIConfigLoader() override;
  cQOMGUIConfigLoader(const cQOMGUIConfigLoader&) = delete;
  cQOMGUIConfigLoader& operator=(const cQOMGUIConfigLoader&) = delete;

  // 0 with the cached (or newly read and cached) configuration; otherwise
  // the default loader's result, with nothing cached.
  s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) override;
  // One user less; a configuration the cache does not hold is left alone.
  void ReleaseConfig(Rv::Config& config) override;
  // The messages of this thread's last failed load.
  Rv::PureString LastMessages() const override;
  // all: every entry goes; otherwise the entries nobody uses.
  void CloseCached(bool all);

  // For checks: the number of entries, and the users of a path (-1 when it
  // is not cached).
  s32 GetEntryCount() const;
  s32 GetRefCount(const Rv::PureString& path) const;

 private:
  mutable Rv::Mutex m_Mutex;
  Rv::DynamicArray<sCFGEntry> m_Entries;
  // Per thread: a load on the other thread never replaces the text a
  // caller is reading.
  static thread_local Rv::String t_Messages;
};
