/*
 * Shares parsed configurations between callers by path and counts their users. TryLoadConfig adds
 * a user and ReleaseConfig removes one, but neither frees anything; deletion is left to
 * CloseCached.
 */
#include "QOM_GUI/Components/QOMGUIConfigLoader.h"

thread_local Rv::String cQOMGUIConfigLoader::t_Messages;

cQOMGUIConfigLoader::~cQOMGUIConfigLoader() { CloseCached(true); }

s32 cQOMGUIConfigLoader::TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) {
  Rv::MutexLock lock(m_Mutex);
  out = nullptr;
  // Cleared on each attempt, so a success leaves no old messages behind.
  t_Messages = Rv::String();
  for (sCFGEntry& entry : m_Entries) {
    if (Rv::PureString(entry.m_Path) == path) {
      ++entry.m_RefCount;
      out = entry.m_Config;
      return 0;
    }
  }
  Rv::Config* config = nullptr;
  // The mutex stays held while parsing, so two threads asking for one path cannot both add an
  // entry.
  const s32 result = cGUIDefaultConfigLoader::TryLoadConfig(path, config, fs);
  if (result != 0 || !config) {
    t_Messages = cGUIDefaultConfigLoader::LastMessages();
    // A result of 0 without a configuration becomes 1, so 0 guarantees a usable pointer.
    return result != 0 ? result : 1;
  }
  sCFGEntry entry;
  entry.m_RefCount = 1;
  entry.m_Path = Rv::String(path);
  entry.m_Config = config;
  m_Entries.add(entry);
  out = config;
  return 0;
}

void cQOMGUIConfigLoader::ReleaseConfig(Rv::Config& config) {
  Rv::MutexLock lock(m_Mutex);
  for (sCFGEntry& entry : m_Entries) {
    if (entry.m_Config == &config) {
      if (entry.m_RefCount > 0) --entry.m_RefCount;
      return;
    }
  }
}

Rv::PureString cQOMGUIConfigLoader::LastMessages() const { return t_Messages; }

void cQOMGUIConfigLoader::CloseCached(bool all) {
  Rv::MutexLock lock(m_Mutex);
  // Counts are ignored here: pointers still held by callers become invalid.
  if (all) {
    for (s32 i = m_Entries.count() - 1; i >= 0; --i) {
      delete m_Entries[i].m_Config;
      m_Entries.removeAt(i);
    }
    return;
  }
  for (s32 i = 0; i < m_Entries.count();) {
    if (m_Entries[i].m_RefCount == 0) {
      delete m_Entries[i].m_Config;
      m_Entries.removeAt(i);
    } else {
      // Advance only when nothing was removed, because removal moves the next entry into this
      // index.
      ++i;
    }
  }
}

s32 cQOMGUIConfigLoader::GetEntryCount() const {
  Rv::MutexLock lock(m_Mutex);
  return m_Entries.count();
}

s32 cQOMGUIConfigLoader::GetRefCount(const Rv::PureString& path) const {
  Rv::MutexLock lock(m_Mutex);
  for (const sCFGEntry& entry : m_Entries) {
    if (Rv::PureString(entry.m_Path) == path) return entry.m_RefCount;
  }
  return -1;
}
