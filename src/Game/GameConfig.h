#pragma once
// cGameConfig (one global `gGameConfig`): the application-wide settings
// that ship with the game data, read by Init from "game_cfg.rvp|Config.cfg",
// and the preview tables of "preview/Tables.rvp|PreviewTables.cfg". A
// missing file leaves the defaults. The social network's application id is
// read from "SocialAppID".
//
// Stored forms are bounded: the title keeps 128 units, "BOSSCode" 16 bytes
// and "AccessKey" 8 characters (each with a terminator counted in its
// length); longer values are cut with a log line. The access key is never
// logged; it ships empty.
#include "GUI/RTISystem/ClassRTI.h"
#include "Game/PreviewTableInfo.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"

class cGameConfig {
  GUI_ROOT_CLASS(cGameConfig)

 public:
  static constexpr s32 kTitleCapacity = 128;
  static constexpr s32 kBossCodeCapacity = 17;
  static constexpr s32 kAccessKeyCapacity = 9;

  cGameConfig() = default;
  // Deletes the preview records.
  virtual ~cGameConfig();
  cGameConfig(const cGameConfig&) = delete;
  cGameConfig& operator=(const cGameConfig&) = delete;

  // Reads both files through the global file system.
  void Init();
  // Back to the defaults, preview records deleted (tests).
  void Reset();

  void SetTitleName(const Rv::PureString& text);
  void SetFacebookAppID(const Rv::PureString& text);
  void SetBOSSCode(const Rv::PureString& text);
  void SetAccessKey(const Rv::PureString& text);

  GUI_MEMBER(s32, GameVersion, 30)
  Rv::EmbeddedUcs2<kTitleCapacity> m_TitleName;
  u64 m_FacebookAppID = ~u64(0);
  GUI_MEMBER(Rv::String, CompanyID)
  GUI_MEMBER(Rv::String, TitleID)
  GUI_MEMBER(s32, AgeRating, 0)
  GUI_MEMBER(bool, USVersion, false)
  Rv::DynamicArray<cPreviewTableInfo*> m_PreviewTables;
  char m_BOSSCode[kBossCodeCapacity] = {};
  s32 m_BOSSCodeLength = 0;
  GUI_MEMBER(s32, BOSSMaxFileSize, 0)
  GUI_MEMBER(s32, GameID, 0)
  u16 m_AccessKey[kAccessKeyCapacity] = {};
  s32 m_AccessKeyCount = 0;
  GUI_MEMBER(s16, MinDisplayWidth, 1024)
  GUI_MEMBER(s16, MinDisplayHeight, 768)
  GUI_MEMBER(u32, GameServerIP, 0)
  GUI_MEMBER(s32, GameServerPort, 0)
  bool m_Loaded = false;
};

extern cGameConfig gGameConfig;
