#pragma once
// The installed tables: every folder or package archive that holds a table
// description "meta/table.cfg", found by a scan at start-up. fsTableInfo is
// what the last scan found, tableInfo what the game uses; tableInfoStamp
// moves whenever tableInfo is replaced or a revalidation is asked for.
//
// The description is UTF-8 text, one "key=value" a line (see
// parseTableCfg). A table's icon "meta/icon.rvt" is loaded with the scan,
// its name voice-over "vo_table_name" registered with the audio manager,
// and its how-to-play texts ("HTP") merged into the global string table.
// The first table of a context id wins; a table without its icon is
// skipped. An archive holding "marker.cfg" is a package of packages: the
// tables under its "package" folder are scanned too. Main thread only.
#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

struct TableInfo {
  static constexpr s32 kAchievements = 15;
  static constexpr s32 kHighScores = 10;
  static constexpr s32 kPlungers = 10;
  static constexpr s32 kPlungerNameCapacity = 128;
  static constexpr u16 kIconGlyph = 0xF000;

  struct HighScore {
    s32 initialsLength = 0;  // as written (only the first 3 bytes are kept)
    char initials[3] = {};
    s64 score = 0;
  };
  struct Plunger {
    s32 nameLength = 0;  // the stored bytes (at most 128)
    char name[kPlungerNameCapacity] = {};
    f32 values[4] = {};
  };

  // The package path and "|", or the folder path and "/".
  Rv::String basePath;
  Rv::String soundPath;
  Rv::String graphicsPath;
  Rv::Ucs2 name;
  Rv::Ucs2 packName;
  Rv::Ucs2 description;
  // The icon glyph, a space and the name; the name, a space and the glyph.
  Rv::Ucs2 iconName;
  Rv::Ucs2 nameIcon;
  Rv::String shortName;
  s32 contextId = -1;
  s32 group = -1;
  s32 guiIndex = -1;
  s32 guiGroup = -1;
  s32 leaderboardAllTime = -1;
  s32 appVersion = 1;
  s32 version = 0;
  // The table engine's version ("vantorVersion="): a number from 1 to
  // 2^31 - 1 (the default for none or anything else).
  static constexpr u32 kDefaultEngineVersion = 1;
  u32 vantorVersion = kDefaultEngineVersion;
  u32 gfxVersion = 0;
  Rv::String skinPath;
  f32 skinColor1[3] = {1, 1, 1};
  f32 skinColor2[3] = {1, 1, 1};
  Rv::SharedPointer<Rv::Texture> icon;
  bool iconsLoaded = false;
  Rv::DynamicArray<Rv::String> hideForMirror;
  s32 systemAchievements[kAchievements];
  s32 friendsAchievements[kAchievements];
  // The audio manager's id of the table's "vo_table_name", -1 for none.
  s32 nameVoiceOver = -1;
  HighScore highScores[kHighScores];
  s32 highScoreCount = 0;
  Plunger plungers[kPlungers];
  s32 plungerCount = 0;

  TableInfo();
  // The description defaults (what parseTableCfg starts from).
  void setDefaults();

  // base + "game": where the table's skeleton is looked for.
  Rv::String gameDataPathCommon() const;
  Rv::String gameDataPathPlatform() const;
};

extern Rv::DynamicArray<TableInfo> fsTableInfo;
extern Rv::DynamicArray<TableInfo> tableInfo;
extern u32 tableInfoStamp;
// The context id of the table being played or chosen, -1 for none.
extern s32 gActiveTableID;

// Scans, then moves the stamp.
void initializeTableInfo();
// processDir on ".", the library folder and the caches folder; then drops
// unreferenced textures and closes the cached archives.
void readFsTableInfo();
// Scans again into an empty fsTableInfo and makes it tableInfo.
void refreshFsTableInfo();
// Copies fsTableInfo into tableInfo and moves the stamp.
void enumerateTables(bool unused);
inline void enumerateTables_process() {}
// The index in tableInfo of the first table of that context id, or -1.
s32 findTableInfoByContextId(s32 id);
// Drops every table and resets the stamp (tests, shut-down).
void clearTableInfo();

// Scans the entries of one folder (or "archive|folder") of the global file
// system.
void processDir(const Rv::PureString& dir);
// Reads meta + "table.cfg" and completes the record; false (logged) when
// the description or the icon cannot be read.
bool set(TableInfo& info, Rv::FileSystem* fs, const Rv::PureString& base, const Rv::PureString& meta,
         const Rv::PureString& sound, const Rv::PureString& graphics);
// Reads a description into the record (after setting its defaults).
// Source names the description in log lines. A "plunger=" line whose zone
// is not four numbers, each in 0..1, with x + width and y + height at most
// 1, is skipped (logged); the other lines are kept.
void parseTableCfg(Rv::InputStream& stream, TableInfo& info,
                   const Rv::PureString& source = Rv::PureString("a table"));
// Icon, paths, decorated names, voice-over and how-to-play texts; false
// (logged) without the icon.
bool fill(TableInfo& info, Rv::FileSystem* fs, const Rv::PureString& base, const Rv::PureString& meta,
          const Rv::PureString& sound, const Rv::PureString& graphics);
// A texture of the registry by name (one more reference), or read from the
// file and registered; null when the file cannot be read.
Rv::SharedPointer<Rv::Texture> loadTexture(Rv::FileSystem* fs, const Rv::PureString& name);
// The text of rest up to the next ':' (all of it without one); rest moves
// behind the ':'.
Rv::PureString NextToken(Rv::PureString& rest);
