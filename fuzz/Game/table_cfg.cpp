// Table descriptions, and the game configuration files read by the
// configuration serializer: any bytes stay within the records' bounds.
// The first byte chooses: even a table description, odd a configuration
// (filled into the game configuration, then created object by object).
#include "Game/GameConfig.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/Config.h"
#include "rv/MemoryInputStream.h"
#include "rv/TextFileMessages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (std::size_t(1) << 20)) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const s32 length = s32(size - 1);
  if ((data[0] & 1) == 0) {
    TableInfo info;
    Rv::MemoryInputStream stream(text, length);
    parseTableCfg(stream, info);
    if (info.highScoreCount < 0 || info.highScoreCount > TableInfo::kHighScores) __builtin_trap();
    if (info.plungerCount < 0 || info.plungerCount > TableInfo::kPlungers) __builtin_trap();
    for (s32 i = 0; i < info.highScoreCount; ++i) {
      if (info.highScores[i].initialsLength < 0 || info.highScores[i].initialsLength > 3) __builtin_trap();
    }
    for (s32 i = 0; i < info.plungerCount; ++i) {
      if (info.plungers[i].nameLength < 0 || info.plungers[i].nameLength > TableInfo::kPlungerNameCapacity)
        __builtin_trap();
    }
    if (info.description.isEmpty() && !info.name.isEmpty()) __builtin_trap();
    cTableInfoBase entry;
    entry.AddDataSource(info);
    if (entry.GetAchivementNum() < 0 || entry.GetAchivementNum() > TableInfo::kAchievements) __builtin_trap();
    return 0;
  }
  Rv::Config config;
  Rv::TextFileMessages messages;
  if (!config.load(Rv::PureString(text, length), messages)) return 0;
  {
    cGameConfig game;
    cConfigSerializer serializer;
    serializer.SerializeRoot(config, cObjectPtr(&game, &cGameConfig::s_ClassRTI));
    if (game.m_TitleName.count() > cGameConfig::kTitleCapacity) __builtin_trap();
    if (game.m_BOSSCodeLength > cGameConfig::kBossCodeCapacity) __builtin_trap();
    if (game.m_AccessKeyCount > cGameConfig::kAccessKeyCapacity) __builtin_trap();
  }
  cConfigSerializer serializer;
  serializer.Create(config);
  // Objects referenced by a list belong to the caller; lists are cleared
  // of them before everything goes.
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    if (object.m_Class == &cGameConfig::s_ClassRTI) {
      auto* game = static_cast<cGameConfig*>(object.m_Object);
      for (cPreviewTableInfo*& preview : game->m_PreviewTables) {
        for (s32 j = 0; j < serializer.GetCreatedCount(); ++j) {
          if (serializer.GetCreatedObject(j).m_Object == preview) preview = nullptr;
        }
      }
    }
  }
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    object.m_Class->DestroyObject(object);
  }
  return 0;
}
