#pragma once
// UserProfile: the player's settings and progress, one global object
// (userProfile) made of sections and stored whole as profile.dat in the
// player's data folder.
//
// File (little-endian): u32 L (the bytes after offset 8), u32 CRC-32 of
// those L bytes, u32 marker, then the sections to offset 8 + L. The marker
// 0xFFFFFFFF marks the sectioned form; any other value is the version of
// the legacy form, which LegacyLoad reads. A file whose CRC is wrong and
// whose first u32 is at most 255 is a legacy file without the header.
//
// Loading happens once, through a load process started by init(); the
// first process() after it finished applies the bytes. A file that cannot
// be right is refused as a whole: one log line with the reason, defaults
// everywhere, the profile counts as corrupt (isCorrupt, once), sensitive
// data is cleared, the next write is forced and the refused file is kept as
// profile.dat.bad before the first save replaces it.
//
// Writes are requested with write() and coalesced by a timer (5 s after
// start-up, each request one second more, each save three more); a save
// that fails is retried. Nothing is saved before the load result has been
// applied, and terminate() saves a pending write at once. writeNow() saves
// at once and answers whether profile.dat then holds the current values;
// one that fails leaves the old file and keeps the write pending.
#include "Profile/ProfileProcesses.h"
#include "Profile/ScoreListHandler.h"
#include "Profile/UserProfileAASection.h"
#include "Profile/UserProfileSection.h"
#include "Profile/UserProfileSettingsSections.h"
#include "Profile/UserProfileTablesSection.h"

#include "Process/PlatformLib/DataBuffer.h"

#include "rv/PureUcs2.h"
#include "rv/Types.h"

class UserProfile : public ScoreListHandler {
 public:
  static constexpr int kMaxSections = 20;
  static constexpr u32 kSectionedMarker = 0xFFFFFFFFu;
  // Legacy files without the header have a version of at most this.
  static constexpr u32 kMaxHeaderlessVersion = 255;
  static constexpr int kLegacyTableCount = 45;

  UserProfile();
  ~UserProfile() override;

  // Every section to its defaults; the pending list empty and changed;
  // sensitive data cleared; default local high scores for every table.
  void setDefaultValues();
  // Once: starts the load process.
  void init();
  // Once per frame after rendering: applies a finished load, collects a
  // finished save, pushes the volumes to the audio manager and runs the
  // write timer.
  void process(float dt);
  // Requests a write one more second away; false when no write will follow
  // (the profile was invalidated).
  bool write();
  // Writes the file now: true when profile.dat holds the current values.
  // False, with the write kept pending (retried by the timer and by the
  // next request), when the load result has not been applied yet, the
  // profile was invalidated, or the save failed (the old file stays).
  bool writeNow();
  // Writes now (the argument is not used).
  void forceWrite(bool);
  void write_(bool);
  // At the application's end: applies a finished load and saves a pending
  // write at once (not through the process manager). False when a save was
  // due and failed.
  bool terminate();

  // Parses a file image; false when it was refused (the profile then holds
  // its defaults and counts as corrupt).
  bool setValuesFrom(const void* data, int length);
  // The legacy form after its marker (or its leading version).
  void LegacyLoad(int version, DataBufferIOHandler& h);

  // The file image of the current values (the sections then count as
  // saved); null, logged, when it would be larger than a file the profile
  // reads back.
  PlatformLib::RCOReference<PlatformLib::DataBuffer> CreateFileImage();

  // No profile write in this run any more; sensitive data goes.
  void invalidate();
  void clearSensitiveData();
  // True once after a corrupt load.
  bool isCorrupt();
  void ChangeUserID(long long id);
  void setDefaultVolumes() { m_SFXSection.ResetToDefault(); }
  // Adds to the local high scores of table node `table` (0 to 63; others
  // are logged and change nothing).
  void AddLocalHighScore(int table, const Rv::PureUcs2& name, long long score);
  void SetDefaultLocalHighscores() { m_TablesSection.SetDefaultLocalHighscores(); }
  bool checkStartTip(int tip, int maxCount) { return m_AASection.CheckStartTip(tip, maxCount); }

  int GetSectionCount() const { return m_SectionCount; }
  UserProfileSection* GetSection(int i) const { return m_Sections[i]; }
  UserProfileSection* FindSection(u16 id) const;

  bool IsInitialised() const { return m_Initialised; }
  bool IsInvalidated() const { return m_Invalidated; }
  bool IsLoadApplied() const { return m_LoadApplied; }
  bool HasLoadNotice() const { return m_LoadNotice; }
  bool AreScoresNotComparable() const { return m_ScoresNotComparable; }
  bool IsWritePending() const { return m_WritePending; }
  bool IsForceWrite() const { return m_ForceWrite; }
  bool KeepsBadFile() const { return m_KeepBadFile; }
  float GetWriteTimer() const { return m_WriteTimer; }
  // Saves are failing (a read-only or full data folder): the progress is
  // not kept. The text names the file and the reason; the first failure is
  // written to standard error once, until a save succeeds again.
  bool IsSaveFailing() const { return m_SaveFailing; }
  const Rv::String& GetSaveFailure() const { return m_SaveFailure; }

  UserProfileTablesSection m_TablesSection;
  UserProfileFlagsSection<1> m_FlagsSection{2};
  UserProfileArcadeFXSection m_ArcadeFXSection;
  UserProfileSFXSection m_SFXSection;
  UserProfile3DSettingsSection m_3DSection;
  UserProfileTableHUDSection m_TableHUDSection;
  UserProfileControlSection m_ControlSection;
  UserProfileAASection m_AASection;

 private:
  void addSection(UserProfileSection* section);
  // The refusal of a file image: log, defaults, corrupt.
  bool refuse(const char* reason);
  bool loadSections(DataBufferIOHandler& h);
  void applyLoadResult();
  void collectSaveResult();
  void cancelSave();

  bool m_Initialised = false;
  UserProfileSection* m_Sections[kMaxSections] = {};
  int m_SectionCount = 0;
  bool m_Invalidated = false;
  bool m_LoadNotice = false;
  bool m_ScoresNotComparable = false;
  bool m_Corrupt = false;
  bool m_ForceWrite = false;
  bool m_WritePending = false;
  float m_WriteTimer = 5.0f;
  // The load result has been applied: saves may replace the file.
  bool m_LoadApplied = false;
  // The file found was refused: copy it to profile.dat.bad before the first
  // save replaces it.
  bool m_KeepBadFile = false;
  bool m_SaveFailing = false;
  Rv::String m_SaveFailure;
};

extern UserProfile userProfile;
extern PlatformLib::RCOReference<cPinballLoadProfileProcess> gLoadProcess;
extern PlatformLib::RCOReference<cPinballSaveProfileProcess> gSaveProcess;

// Called by the frame loop just before UserProfile::process; does nothing.
class UserProfileReader {
 public:
  void process() {}
};
extern UserProfileReader userProfileReaders[4];
