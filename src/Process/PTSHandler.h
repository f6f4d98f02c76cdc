#pragma once
// PTSHandler (one global `gPTSHandler`): the game's data package,
// "PTSData.rvp", an archive of
//
//   version.txt        first line: the package's version, a decimal integer
//   PTSText_<lang>.lst the package's texts, added to the string table
//   PreviewTables.cfg  cPreviewTableInfo records for the table catalogue
//   Config.cfg         GameHTTPLink, GameHTTPIcon, FacebookActor (texts),
//                      StartTip { Stamp Quanty Key }, GameServerIP and
//                      GameServerPort (integers)
//
// Init takes the game server from the online settings (else the game
// configuration), then the package shipped with the game (through the
// game's file system), then the copy cached in the library folder when it
// is at least as new. Update, once a frame, starts a check for a newer
// package in the first frame after Init and then at most once an hour of
// the online layer's uptime (the process manager's clock), counted from
// the start of the previous check; a newer package that a check brings is
// applied only while the game flow is not changing screens. Every applied
// package fires the changed event.
//
// Packages are outside data. A package without version.txt is refused
// whole; a member that cannot be read or parsed is skipped and the rest
// applied. Config.cfg values of the wrong kind leave their member, and so
// do an address of 0, a port outside 1-65535 and links other than http://
// or https:// (taken as empty). Keys a later package leaves out keep their
// values; the preview records are rebuilt by every package. Main thread
// only.
#include "Game/PreviewTableInfo.h"

#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/TournamentInfo.h"
#include "Process/UpdatePTSDataProcess.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {
class SimpleMemoryFileSystem;
}

class PTSHandler {
 public:
  static constexpr s32 kSourceNone = -1;
  static constexpr s32 kSourceShipped = 0;
  static constexpr s32 kSourceCached = 1;
  static constexpr s32 kSourceDownloaded = 2;
  static constexpr double kCheckInterval = 3600.0;
  static constexpr double kNoCheck = 10000000000.0;
  static constexpr s32 kMaxVersionLine = 1024;

  PTSHandler();
  ~PTSHandler();
  PTSHandler(const PTSHandler&) = delete;
  PTSHandler& operator=(const PTSHandler&) = delete;

  void Init();
  // The shipped package, then the cached one.
  void CreateDefault();
  // "<library>/PTSData.rvp", when at least as new.
  void TryLoadCached();
  // A whole package file through the game's file system; false when it is
  // missing, empty, short or refused. onlyIfNewer: only a package at least
  // as new as the one in use.
  bool LoadFromFile(const Rv::PureString& path, bool onlyIfNewer);
  // A package held in memory (null or empty: nothing); false when refused.
  bool CreateFromBuffer(const unsigned char* data, int size);
  // The package "PTSData.rvp" of fs.
  bool CreateFromFS(Rv::SimpleMemoryFileSystem& fs, bool onlyIfNewer);
  // Applies the package's members and fires the changed event.
  void CreateData(Rv::SimpleMemoryFileSystem& fs);
  void Update(float dt);
  // The first running tournament of the table, or null.
  cTournamentInfo* GetTournamentOfTable(int contextId);

  // Back to the state before Init, records deleted (tests).
  void Reset();

  s32 GetVersion() const { return m_Version; }
  s32 GetSource() const { return m_Source; }
  double GetNextCheck() const { return m_NextCheck; }
  s32 GetPreviewTableCount() const { return m_PreviewTables.count(); }
  cPreviewTableInfo* GetPreviewTable(s32 i) const { return m_PreviewTables[i]; }
  const PlatformLib::RCOReference<cUpdatePTSDataProcess>& GetUpdateProcess() const { return m_UpdateProcess; }
  PlatformLib::Event<void()>& ChangedEvent() { return m_Changed; }
  // Checks started since construction (or Reset).
  s32 GetCheckCount() const { return m_Checks; }

  const Rv::String& GetGameHTTPLink() const { return m_GameHTTPLink; }
  const Rv::String& GetGameHTTPIcon() const { return m_GameHTTPIcon; }
  s32 GetStartTipStamp() const { return m_StartTipStamp; }
  s32 GetStartTipCount() const { return m_StartTipCount; }
  const Rv::String& GetStartTipKey() const { return m_StartTipKey; }
  const Rv::String& GetFacebookActor() const { return m_FacebookActor; }
  u32 GetGameServerIP() const { return m_GameServerIP; }
  s32 GetGameServerPort() const { return m_GameServerPort; }

 private:
  void DeletePreviewTables();
  void LoadPreviewTables(Rv::SimpleMemoryFileSystem& fs);
  void LoadConfig(Rv::SimpleMemoryFileSystem& fs);
  void StartCheck(double uptime);
  void FinishCheck();

  s32 m_Version = -1;
  s32 m_Source = kSourceNone;
  double m_NextCheck = kNoCheck;
  Rv::DynamicArray<cPreviewTableInfo*> m_PreviewTables;
  cTournamentInfo** m_Tournaments = nullptr;
  s32 m_TournamentCount = 0;
  PlatformLib::RCOReference<cUpdatePTSDataProcess> m_UpdateProcess;
  PlatformLib::Event<void()> m_Changed;
  Rv::String m_GameHTTPLink;
  Rv::String m_GameHTTPIcon;
  s32 m_StartTipStamp = 0;
  s32 m_StartTipCount = 0;
  Rv::String m_StartTipKey;
  Rv::String m_FacebookActor;
  u32 m_GameServerIP = 0;
  s32 m_GameServerPort = 0;
  s32 m_Checks = 0;
};

extern PTSHandler gPTSHandler;
