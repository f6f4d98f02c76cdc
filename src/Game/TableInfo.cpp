/*
 * Finds installed tables in the file system and builds a catalogue of them. processDir walks a
 * directory, also inside .rvp packages; addTable appends an entry, and set and fill complete it
 * from table.cfg, the icon, the name's voice-over and the how-to-play texts, or the entry is
 * removed again. The scan fills fsTableInfo; lookups use tableInfo, a copy made by
 * refreshFsTableInfo or enumerateTables. Game::services.shell must be there before a scan, and
 * StringTable::sInstance too if the how-to-play texts are to be added.
 */
#include "Game/TableInfo.h"

#include "Game/Applet.h"
#include "Game/GameLog.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "Game/StringTable.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/TextureLoaders.h"
#include "rv/InputStream.h"
#include "rv/Utf8Util.h"

#include <cstring>

Rv::DynamicArray<TableInfo> fsTableInfo;
// The list findTableInfoByContextId searches. It stays as it was after initializeTableInfo, until
// enumerateTables copies the scan's result.
Rv::DynamicArray<TableInfo> tableInfo;
// Goes up by one with each scan or copy below, so an old value shows that the lists may have
// changed; clearTableInfo sets it back to 0.
u32 tableInfoStamp = 0;
s32 gActiveTableID = -1;

namespace {

constexpr s32 kMaxLine = 1024;

// UTF-8 to UCS-2; malformed sequences and code points above 0xFFFF become
// U+FFFD.
Rv::Ucs2 decodeUtf8(const Rv::PureString& text) {
  Rv::Ucs2 out;
  // A code point takes at least one byte and becomes one unit, so the byte length is room enough;
  // n then counts the units really used.
  out.allocate(text.length());
  const char* p = text.data();
  const char* end = p ? p + text.length() : p;
  s32 n = 0;
  while (p && p < end) {
    const s32 c = Rv::Utf8Util::getAndAdvance(p, end);
    out.writableData()[n++] = (c < 0 || c > 0xFFFF) ? u16(0xFFFD) : u16(c);
  }
  Rv::Ucs2 result(out.data(), n);
  return result;
}

void setColor(const Rv::PureString& text, f32 (&color)[3]) {
  const u32 rgb = u32(text.asS32());
  color[0] = f32((rgb >> 16) & 0xFF) / 255.0f;
  color[1] = f32((rgb >> 8) & 0xFF) / 255.0f;
  color[2] = f32(rgb & 0xFF) / 255.0f;
}

// The index of a "<prefix>NN=" line (two decimal digits), -1 otherwise.
s32 twoDigitIndex(const Rv::PureString& line, s32 prefixLength) {
  // With the 17-byte prefix "systemachievement", the line "systemachievement07=5" has its digits
  // at 17 and 18 and '=' at 19, so it needs at least 20 bytes and gives 7.
  if (line.length() < prefixLength + 3) return -1;
  const char a = line[prefixLength];
  const char b = line[prefixLength + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9' || line[prefixLength + 2] != '=') return -1;
  return (a - '0') * 10 + (b - '0');
}

void setAchievement(s32 (&ids)[TableInfo::kAchievements], const Rv::PureString& line, s32 prefixLength,
                    const char* kind) {
  const s32 index = twoDigitIndex(line, prefixLength);
  if (index < 0) return;
  if (index >= TableInfo::kAchievements) {
    Game::log_game.write(Rv::logWarning, "table description: %n achievement %n is beyond the last (%n); dropped",
                         kind, index, TableInfo::kAchievements - 1);
    return;
  }
  ids[index] = line.sub(prefixLength + 3).asS32();
}

// value is set on a match and otherwise left as it was.
bool startsWith(const Rv::PureString& line, const char* key, Rv::PureString& value) {
  const Rv::PureString k(key);
  if (!line.startsWith(k)) return false;
  value = line.sub(k.length());
  return true;
}

Rv::Ucs2 decorated(const Rv::PureUcs2& name, bool glyphFirst) {
  Rv::Ucs2 out;
  out.allocate(name.length() + 2);
  u16* p = out.writableData();
  if (glyphFirst) {
    *p++ = TableInfo::kIconGlyph;
    *p++ = ' ';
  }
  if (name.length() > 0) std::memcpy(p, name.data(), sizeof(u16) * std::size_t(name.length()));
  p += name.length();
  if (!glyphFirst) {
    *p++ = ' ';
    *p++ = TableInfo::kIconGlyph;
  }
  return out;
}

// The engine version a table declares: a decimal number from 1 to the
// largest the table engine takes; anything else runs as the default.
u32 engineVersion(const Rv::PureString& value) {
  u64 version = 0;
  s32 digits = 0;
  // At most eleven digits are read, so the u64 cannot overflow. A longer number, or one like 12a,
  // leaves digits short of the length and is refused.
  while (digits < value.length() && digits <= 10 && value[digits] >= '0' && value[digits] <= '9') {
    version = version * 10 + u64(value[digits] - '0');
    ++digits;
  }
  if (digits > 0 && digits == value.length() && version >= 1 && version <= 0x7FFFFFFF) return u32(version);
  Game::log_game.write(Rv::logWarning, "table description: vantorVersion=%n is no engine version; %n used", value,
                       TableInfo::kDefaultEngineVersion);
  return TableInfo::kDefaultEngineVersion;
}

}  // namespace

TableInfo::TableInfo() { setDefaults(); }

// Paths and the icon are left alone: addTable sets skinPath before parseTableCfg calls this, and
// it has to survive.
void TableInfo::setDefaults() {
  name = Rv::Ucs2();
  packName = Rv::Ucs2();
  description = Rv::Ucs2();
  shortName = Rv::String("TABLE");
  contextId = group = guiIndex = guiGroup = leaderboardAllTime = -1;
  appVersion = 1;
  version = 0;
  vantorVersion = kDefaultEngineVersion;
  gfxVersion = 0;
  for (f32& c : skinColor1) c = 1;
  for (f32& c : skinColor2) c = 1;
  hideForMirror.removeAll();
  for (s32& id : systemAchievements) id = -1;
  for (s32& id : friendsAchievements) id = -1;
  highScoreCount = 0;
  plungerCount = 0;
}

Rv::String TableInfo::gameDataPathCommon() const {
  // No length cap: install paths are often longer than any fixed buffer.
  Rv::String path;
  path.format("%ngame", basePath);
  return path;
}

Rv::String TableInfo::gameDataPathPlatform() const { return gameDataPathCommon(); }

// Cuts the text up to the next colon off rest: "a:b" gives "a" and leaves "b". The last token
// leaves rest empty, and further calls return empty tokens.
Rv::PureString NextToken(Rv::PureString& rest) {
  const s32 colon = rest.firstIndexOf(':');
  if (colon < 0) {
    const Rv::PureString token = rest;
    rest = rest.sub(rest.length());
    return token;
  }
  const Rv::PureString token = rest.sub(0, colon);
  rest = rest.sub(colon + 1);
  return token;
}

// Reads key=value lines in any order. For plain values a later line replaces an earlier one, while
// hideForMirror, high scores and plungers collect. Unknown keys are passed over. No key here is
// the beginning of another, so the order of the tests does not matter.
void parseTableCfg(Rv::InputStream& stream, TableInfo& info, const Rv::PureString& source) {
  info.setDefaults();
  const Rv::PureString language = gApplet.language();
  const Rv::PureString fallback = gApplet.fallbackLanguage();
  bool descriptionStored = false;
  bool versionGiven = false;
  Rv::String bytes;
  while (stream.readLine(bytes, kMaxLine)) {
    Rv::PureString line = bytes;
    // Drops a UTF-8 byte order mark, which would otherwise hide the key behind it.
    if (line.length() >= 3 && u8(line[0]) == 0xEF && u8(line[1]) == 0xBB && u8(line[2]) == 0xBF) line = line.sub(3);
    // The shortest key, "name=", has five bytes.
    if (line.length() < 5) continue;
    Rv::PureString value;
    if (startsWith(line, "name=", value)) {
      info.name = decodeUtf8(value);
    } else if (startsWith(line, "shortName=", value)) {
      info.shortName = value;
    } else if (startsWith(line, "packName=", value)) {
      info.packName = decodeUtf8(value);
    } else if (startsWith(line, "description_", value)) {
      const s32 equals = value.firstIndexOf('=');
      if (equals < 0) continue;
      const Rv::PureString lineLanguage = value.sub(0, equals);
      const Rv::PureString text = value.sub(equals + 1);
      // The current language replaces whatever is stored; the fallback is taken just when nothing
      // is. So it does not matter which of the two languages comes first in the file.
      if (lineLanguage == language) {
        info.description = decodeUtf8(text);
        descriptionStored = true;
      } else if (lineLanguage == fallback && !descriptionStored) {
        info.description = decodeUtf8(text);
        descriptionStored = true;
      }
    } else if (startsWith(line, "contextId=", value)) {
      info.contextId = value.asS32();
    } else if (startsWith(line, "groupId=", value)) {
      info.group = value.asS32();
    } else if (startsWith(line, "guiIndex=", value)) {
      info.guiIndex = value.asS32();
    } else if (startsWith(line, "guiGroup=", value)) {
      info.guiGroup = value.asS32();
    } else if (startsWith(line, "leaderboardId_allTime=", value)) {
      info.leaderboardAllTime = value.asS32();
    } else if (startsWith(line, "leaderboardId_weekly=", value) || startsWith(line, "leaderboardId_multi=", value) ||
               startsWith(line, "leaderboardId_bestOneMin=", value) || startsWith(line, "leaderboardId_speed=", value)) {
      // Kept by the online services, not by the catalogue.
    } else if (startsWith(line, "hideForMirror=", value)) {
      info.hideForMirror.add(Rv::String(value));
    } else if (startsWith(line, "achievementNFriends", value)) {
      setAchievement(info.friendsAchievements, line, 19, "friends");
    } else if (startsWith(line, "systemachievement", value)) {
      setAchievement(info.systemAchievements, line, 17, "system");
    } else if (startsWith(line, "appVersion=", value)) {
      info.appVersion = value.asS32();
    } else if (startsWith(line, "version=", value)) {
      info.version = value.asS32();
    } else if (startsWith(line, "vantorVersion=", value)) {
      // Set even when the value is refused, as engineVersion has logged that already.
      versionGiven = true;
      info.vantorVersion = engineVersion(value);
    } else if (startsWith(line, "gfxVersion=", value)) {
      info.gfxVersion = value.asU32();
    } else if (startsWith(line, "skinColor1=", value)) {
      setColor(value, info.skinColor1);
    } else if (startsWith(line, "skinColor2=", value)) {
      setColor(value, info.skinColor2);
    } else if (startsWith(line, "highScore=", value)) {
      const s32 colon = value.firstIndexOf(':');
      if (colon < 0) {
        Game::log_game.write(Rv::logWarning, "table description: a high score without ':' is ignored");
      } else if (info.highScoreCount == TableInfo::kHighScores) {
        Game::log_game.write(Rv::logWarning, "table description: more than %n high scores; dropped",
                             TableInfo::kHighScores);
      } else {
        TableInfo::HighScore& entry = info.highScores[info.highScoreCount++];
        // "ABCD:5000" keeps ABC and the score 5000; "AB:70" keeps two initials, and initialsLength
        // says so.
        const s32 n = colon < 3 ? colon : 3;
        std::memset(entry.initials, 0, sizeof entry.initials);
        if (n > 0) std::memcpy(entry.initials, value.data(), std::size_t(n));
        entry.initialsLength = n;
        entry.score = value.sub(colon + 1).asS64();
      }
    } else if (startsWith(line, "plunger=", value)) {
      if (info.plungerCount == TableInfo::kPlungers) {
        Game::log_game.write(Rv::logWarning, "table description: more than %n plunger entries; dropped",
                             TableInfo::kPlungers);
        continue;
      }
      Rv::PureString rest = value;
      const Rv::PureString name = NextToken(rest);
      // The zone: four numbers, a rectangle on the screen (fractions).
      f32 zone[4] = {};
      bool valid = true;
      // One bad field makes valid false for good, and the fields after it read as 0. The range
      // test also refuses NaN, for which both comparisons are false.
      for (f32& v : zone) {
        const Rv::PureString field = NextToken(rest);
        valid = valid && field.isFloat();
        v = valid ? field.asFloat() : 0.0f;
        valid = valid && v >= 0.0f && v <= 1.0f;
      }
      // The first two numbers are treated as a corner and the last two as a size:
      // 0.75:0.5:0.5:0.25 fails because 0.75 + 0.5 is 1.25. A fifth number leaves rest non-empty
      // and fails too.
      valid = valid && rest.length() == 0 && zone[0] + zone[2] <= 1.0f && zone[1] + zone[3] <= 1.0f;
      if (!valid) {
        Game::log_game.write(Rv::logWarning,
                             "table description of '%n': the plunger line '%n' is not a zone of four numbers "
                             "inside 0..1; skipped",
                             source, value);
        continue;
      }
      TableInfo::Plunger& entry = info.plungers[info.plungerCount++];
      s32 n = name.length();
      if (n > TableInfo::kPlungerNameCapacity) {
        Game::log_game.write(Rv::logWarning, "table description: a plunger name is cut at %n bytes",
                             TableInfo::kPlungerNameCapacity);
        n = TableInfo::kPlungerNameCapacity;
      }
      std::memset(entry.name, 0, sizeof entry.name);
      if (n > 0) std::memcpy(entry.name, name.data(), std::size_t(n));
      entry.nameLength = n;
      for (s32 i = 0; i < 4; ++i) entry.values[i] = zone[i];
    }
  }
  // Done after the loop, because name= may be the last line of the file.
  if (info.packName.isEmpty()) info.packName = info.name;
  if (info.description.isEmpty()) info.description = info.name;
  if (!versionGiven) {
    Game::log_game.write(Rv::logInfo, "table description: no vantorVersion=, the table runs as engine version %n",
                         TableInfo::kDefaultEngineVersion);
  }
}

// Gives the texture already in the repository under this name, or loads it and adds it. Null means
// no file system, no file or unreadable data; fill then skips the table.
Rv::SharedPointer<Rv::Texture> loadTexture(Rv::FileSystem* fs, const Rv::PureString& name) {
  const s32 index = Rv::bitmapRepository.findTexture(name);
  if (index >= 0) {
    if (Rv::Texture* texture = Rv::bitmapRepository.texture(index)) return Rv::SharedPointer<Rv::Texture>(texture);
  }
  if (!fs) return nullptr;
  Rv::InputStream* stream = fs->eopen(name);
  if (!stream) return nullptr;
  const char* error = nullptr;
  Rv::Texture* texture = nullptr;
  try {
    // A short or corrupt file ends this icon's load, not the scan.
    Rv::ThrowingReads reads(*stream);
    texture = Rv::BitmapLoader::sloadTexture(*stream, nullptr, nullptr, &error);
  } catch (const Rv::LoadError&) {
    texture = nullptr;
  }
  fs->close(stream);
  if (!texture) return nullptr;
  texture->m_name = name;
  Rv::SharedPointer<Rv::Texture> shared(texture);
  Rv::bitmapRepository.add(*texture, false);
  return shared;
}

// Runs after parseTableCfg, as the decorated names are made from info.name. The icon comes first:
// without it the function returns before the paths, the voice and the texts are set up.
bool fill(TableInfo& info, Rv::FileSystem* fs, const Rv::PureString& base, const Rv::PureString& meta,
          const Rv::PureString& sound, const Rv::PureString& graphics) {
  Rv::String iconName;
  iconName.format("%nicon.rvt", meta);
  info.icon = loadTexture(fs, iconName);
  if (!info.icon) {
    Game::log_game.write(Rv::logWarning, "tables: %n has no readable icon; the table is skipped", iconName);
    return false;
  }
  info.iconsLoaded = true;
  info.basePath = base;
  info.soundPath = sound;
  info.graphicsPath = graphics;
  info.iconName = decorated(info.name, true);
  info.nameIcon = decorated(info.name, false);
  Rv::String voice;
  voice.format("%nvo_table_name", base);
  info.nameVoiceOver = Game::services.shell->audioLoadWave(voice, 0);
  if (StringTable::sInstance) {
    Rv::String htp;
    htp.format("%nHTP", base);
    // The result is not used: a table without how-to-play texts is still listed. Sorting here
    // keeps the texts in the bisected part.
    StringTable::sInstance->addFile(fs, htp, true, false);
  }
  return true;
}

bool set(TableInfo& info, Rv::FileSystem* fs, const Rv::PureString& base, const Rv::PureString& meta,
         const Rv::PureString& sound, const Rv::PureString& graphics) {
  Rv::String cfg;
  cfg.format("%ntable.cfg", meta);
  Rv::InputStream* stream = fs ? fs->eopen(cfg) : nullptr;
  if (!stream) {
    Game::log_game.write(Rv::logWarning, "tables: %n cannot be read", cfg);
    return false;
  }
  parseTableCfg(*stream, info, cfg);
  fs->close(stream);
  return fill(info, fs, base, meta, sound, graphics);
}

namespace {

// For "./A.rvp" and '|' base is "./A.rvp|" and meta "./A.rvp|meta/"; for a plain directory the
// separator is '/'.
void addTable(const Rv::PureString& path, char separator) {
  Rv::String base, meta, sound, graphics, skin;
  const char sep[2] = {separator, 0};
  base.format("%n%n", path, Rv::PureString(sep));
  meta.format("%nmeta/", base);
  sound.format("%nsfx/", base);
  graphics.format("%ngfx/", base);
  skin.format("%nmeta/skin/", base);
  TableInfo& info = fsTableInfo.add();
  info.skinPath = skin;
  // A failed entry is the last one, so remove takes back just that. set adds nothing to
  // fsTableInfo, which keeps the reference info valid until here.
  if (!set(info, Rv::fileSystem, base, meta, sound, graphics)) fsTableInfo.remove();
}

bool existsIn(const Rv::PureString& path, const char* member) {
  Rv::String name;
  name.format("%n%n", path, Rv::PureString(member));
  return Rv::fileSystem->exists(name);
}

}  // namespace

void processDir(const Rv::PureString& dir) {
  if (!Rv::fileSystem) return;
  Rv::DynamicArray<Rv::String> entries;
  if (Rv::fileSystem->getFileList(dir, entries, 1) != 0) return;
  for (const Rv::String& entry : entries) {
    Rv::String path;
    path.format("%n/%n", dir, entry);
    if (path.endsWith(Rv::PureString(".rvp"))) {
      Rv::String base;
      base.format("%n|", path);
      bool listed = false;
      for (const TableInfo& info : fsTableInfo) {
        if (info.basePath == base) {
          listed = true;
          break;
        }
      }
      if (!listed && existsIn(path, "|meta/table.cfg")) {
        addTable(path, '|');
      } else if (existsIn(path, "|marker.cfg")) {
        Rv::String package;
        package.format("%n|package", path);
        processDir(package);
      }
    } else if (existsIn(path, "/meta/table.cfg")) {
      addTable(path, '/');
    }
    // The first table of a context id wins.
    if (fsTableInfo.count() > 1) {
      // Just the newest entry is compared, as the earlier ones passed this test when they were
      // added. Tables without contextId= all have -1, so the first of them stays and later ones
      // are dropped.
      const s32 last = fsTableInfo.count() - 1;
      for (s32 i = 0; i < last; ++i) {
        if (fsTableInfo[i].contextId == fsTableInfo[last].contextId) {
          Game::log_game.write(Rv::logWarning, "tables: %n repeats the context id %n; dropped",
                               fsTableInfo[last].basePath, fsTableInfo[last].contextId);
          fsTableInfo.remove();
          break;
        }
      }
    }
  }
}

void readFsTableInfo() {
  // The order sets the priority: a table in the current directory beats one with the same context
  // id in the library or caches path.
  processDir(Rv::PureString("."));
  processDir(getLibraryPath());
  processDir(getLibraryCachesPath());
  Rv::bitmapRepository.cleanup();
  if (Rv::fileSystem) Rv::fileSystem->closeCached();
}

// Neither clears fsTableInfo nor fills tableInfo; enumerateTables has to follow before lookups
// find anything new.
void initializeTableInfo() {
  readFsTableInfo();
  ++tableInfoStamp;
}

void refreshFsTableInfo() {
  fsTableInfo.removeAll();
  readFsTableInfo();
  tableInfo = fsTableInfo;
  ++tableInfoStamp;
}

void enumerateTables(bool) {
  tableInfo = fsTableInfo;
  ++tableInfoStamp;
}

// The index is into tableInfo and holds until the list is next replaced or cleared; -1 when no
// table has the id.
s32 findTableInfoByContextId(s32 id) {
  for (s32 i = 0; i < tableInfo.count(); ++i) {
    if (tableInfo[i].contextId == id) return i;
  }
  return -1;
}

void clearTableInfo() {
  fsTableInfo.removeAll();
  tableInfo.removeAll();
  tableInfoStamp = 0;
}
