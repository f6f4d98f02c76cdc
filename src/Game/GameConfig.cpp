/*
 * Fills the global settings object from two configuration files. InitClass ties the names used in
 * the files to members or setters, and Init hands each loaded file to the serializer, which works
 * through those ties. The setters fit texts into fixed buffers. The preview records are held by
 * plain pointers that this class owns and must delete itself.
 */
#include "Game/GameConfig.h"

#include "Game/ConfigSerializer.h"
#include "Game/GameLog.h"
#include "Game/GuiClassProperties.h"

#include "rv/Utf8Util.h"

#include <cstring>

// Constructing this object only registers the class; InitClass runs later, when the class
// information is initialized.
tClassRTI<cGameConfig> cGameConfig::s_ClassRTI("cGameConfig", &cGameConfig::InitClass);
cGameConfig gGameConfig;

cGameConfig::~cGameConfig() {
  for (cPreviewTableInfo* preview : m_PreviewTables) delete preview;
}

void cGameConfig::Reset() {
  // Unresolved references leave null slots in the list, which delete accepts. The records must go
  // before the list is emptied, or their pointers would be lost.
  for (cPreviewTableInfo* preview : m_PreviewTables) delete preview;
  m_PreviewTables.removeAll();
  // These values repeat the member initializers in the class, so a changed default has to be
  // changed in both places.
  m_GameVersion = 30;
  m_TitleName.setCount(0);
  m_FacebookAppID = ~u64(0);
  m_CompanyID = Rv::String();
  m_TitleID = Rv::String();
  m_AgeRating = 0;
  m_USVersion = false;
  std::memset(m_BOSSCode, 0, sizeof m_BOSSCode);
  m_BOSSCodeLength = 0;
  m_BOSSMaxFileSize = 0;
  m_GameID = 0;
  std::memset(m_AccessKey, 0, sizeof m_AccessKey);
  m_AccessKeyCount = 0;
  m_MinDisplayWidth = 1024;
  m_MinDisplayHeight = 768;
  m_GameServerIP = 0;
  m_GameServerPort = 0;
  m_Loaded = false;
}

namespace {

// The code points of the UTF-8 text, at most capacity of them; sets cut
// when there were more. Malformed sequences become U+FFFD.
s32 decodeBounded(const Rv::PureString& text, u16* out, s32 capacity, bool& cut) {
  // A null text leaves both pointers null, so the loop is skipped and the result is 0.
  const char* p = text.data();
  const char* end = p ? p + text.length() : p;
  s32 n = 0;
  cut = false;
  while (p && p < end) {
    // The test comes before decoding the next character, so a text of exactly capacity characters
    // is not reported as cut; one more character sets the flag.
    if (n == capacity) {
      cut = true;
      break;
    }
    const s32 c = Rv::Utf8Util::getAndAdvance(p, end);
    // Every code point takes one unit. Those above 0xFFFF do not fit and are replaced too, not
    // split into surrogate pairs.
    out[n++] = (c < 0 || c > 0xFFFF) ? u16(0xFFFD) : u16(c);
  }
  return n;
}

}  // namespace

void cGameConfig::SetTitleName(const Rv::PureString& text) {
  bool cut = false;
  // The count is raised to the full capacity while the decoder writes, then lowered to the number
  // of units it produced.
  m_TitleName.setCount(kTitleCapacity);
  m_TitleName.setCount(decodeBounded(text, m_TitleName.writableData(), kTitleCapacity, cut));
  if (cut) Game::log_game.write(Rv::logWarning, "game configuration: the title is cut at %n characters", kTitleCapacity);
}

void cGameConfig::SetFacebookAppID(const Rv::PureString& text) { m_FacebookAppID = text.asU64(); }

void cGameConfig::SetBOSSCode(const Rv::PureString& text) {
  s32 n = text.length();
  // One of the 17 bytes is kept for the terminator: a text of 20 bytes is stored as 16, with a
  // length of 17.
  if (n > kBossCodeCapacity - 1) {
    Game::log_game.write(Rv::logWarning, "game configuration: BOSSCode is cut at %n bytes", kBossCodeCapacity - 1);
    n = kBossCodeCapacity - 1;
  }
  // Clearing the whole buffer supplies the terminator and removes the tail of a longer earlier
  // code.
  std::memset(m_BOSSCode, 0, sizeof m_BOSSCode);
  if (n > 0) std::memcpy(m_BOSSCode, text.data(), std::size_t(n));
  // An empty text gives length 1, while a code that was never set has length 0.
  m_BOSSCodeLength = n + 1;
}

void cGameConfig::SetAccessKey(const Rv::PureString& text) {
  bool cut = false;
  std::memset(m_AccessKey, 0, sizeof m_AccessKey);
  // The limit of 8 leaves the ninth unit for the terminator, so a full key ends at index 8 and its
  // count is 9.
  const s32 n = decodeBounded(text, m_AccessKey, kAccessKeyCapacity - 1, cut);
  // The key itself stays out of the log.
  if (cut) Game::log_game.write(Rv::logWarning, "game configuration: the access key is cut at %n characters", kAccessKeyCapacity - 1);
  m_AccessKey[n] = 0;
  m_AccessKeyCount = n + 1;
}

void cGameConfig::InitClass(cClassRTIBase& rti) {
  using C = cGameConfig;
  // The strings must match the names in the data files exactly. Manual properties go through a
  // setter because their text needs bounding or its own conversion. The class information deletes
  // the properties, hence the plain new.
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GameVersion", &C::m_GameVersion));
  rti.AddProperty(new tManualRTIProperty<C>("TitleName", &C::SetTitleName));
  rti.AddProperty(new tManualRTIProperty<C>("SocialAppID", &C::SetFacebookAppID));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("CompanyID", &C::m_CompanyID));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("TitleID", &C::m_TitleID));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("AgeRating", &C::m_AgeRating));
  rti.AddProperty(new tSimpleRTIProperty<C, bool>("USVersion", &C::m_USVersion));
  rti.AddProperty(new tPtrDynamicArrayRTIProperty<C, cPreviewTableInfo>("PreviewTables", &C::m_PreviewTables));
  rti.AddProperty(new tManualRTIProperty<C>("BOSSCode", &C::SetBOSSCode));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("BOSSMaxFileSize", &C::m_BOSSMaxFileSize));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GameID", &C::m_GameID));
  rti.AddProperty(new tManualRTIProperty<C>("AccessKey", &C::SetAccessKey));
  rti.AddProperty(new tSimpleRTIProperty<C, s16>("MinDisplayWidth", &C::m_MinDisplayWidth));
  rti.AddProperty(new tSimpleRTIProperty<C, s16>("MinDisplayHeight", &C::m_MinDisplayHeight));
  rti.AddProperty(new tSimpleRTIProperty<C, u32>("GameServerIP", &C::m_GameServerIP));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GameServerPort", &C::m_GameServerPort));
}

void cGameConfig::Init() {
  Rv::Config* config = nullptr;
  // A result of 0 means the file was loaded; only then is there a configuration to read and
  // release.
  if (cGUIDefaultConfigLoader::TryLoadConfig(Rv::PureString("game_cfg.rvp|Config.cfg"), config, nullptr) == 0) {
    cConfigSerializer serializer;
    serializer.SerializeRoot(*config, this, &s_ClassRTI);
    cGUIDefaultConfigLoader::ReleaseConfig(config);
  }
  // Set whether or not the first file was found, so it tells that Init has run, not that settings
  // were read.
  m_Loaded = true;
  config = nullptr;
  if (cGUIDefaultConfigLoader::TryLoadConfig(Rv::PureString("preview/Tables.rvp|PreviewTables.cfg"), config, nullptr) ==
      0) {
    cConfigSerializer serializer;
    serializer.Create(*config);
    for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
      cObjectPtr object = serializer.GetCreatedObject(i);
      // Only an exact class match makes the cast below valid. A matching object passes to
      // m_PreviewTables, after any records the first file put there.
      if (object.m_Class == &cPreviewTableInfo::s_ClassRTI) {
        m_PreviewTables.add(static_cast<cPreviewTableInfo*>(object.m_Object));
      } else {
        // Only preview records belong in this file.
        object.m_Class->DestroyObject(object);
      }
    }
    cGUIDefaultConfigLoader::ReleaseConfig(config);
  }
}
