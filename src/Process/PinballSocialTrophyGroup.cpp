/*
 * Fills a trophy group from its configuration block and keeps the picture paths it uses inside the
 * data folder. ID and TextureName arrive through the registered properties, while the Trophies
 * array goes through SerializeCustom to ReadTrophies. Both picture sources pass
 * AcceptTrophyPicture before a path is stored or loaded.
 */
#include "Process/PinballSocialTrophyGroup.h"

#include "Events/AppleKorvelEvent.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/OnlineLog.h"

#include "rv/DataPath.h"

// An empty path is accepted without a log line, since it just means that no picture was named. The
// key serves only to tell the two callers apart in the log.
bool AcceptTrophyPicture(const char* key, const Rv::PureString& path) {
  if (path.isEmpty() || Rv::isSafeDataPath(path)) return true;
  log_online.write(Rv::logWarning, "trophy list: %n \"%n\" is absolute or leaves its folder; no picture",
                   Rv::PureString(key), path);
  return false;
}

void cPinballSocialTrophyGroupRTIClass::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                                        cConfigSerializer* serializer) {
  cPinballSocialTrophyGroup* group = CastObject<cPinballSocialTrophyGroup>(object);
  if (group && node.name == Rv::PureString("Trophies") && node.value.isArray()) {
    group->ReadTrophies(node.value, serializer);
  }
}

// TextureName is bound to a setter rather than to a field, so reading the configuration also
// checks the path and loads the picture.
GUI_REGISTER(cPinballSocialTrophyGroup, "cPinballSocialTrophyGroup") {
  GUI_PROP(ID);
  r.Setter("TextureName", &Self::SetTextureName);
}

// Defined here because the header only forward-declares cGUIRVTexture, and delete needs the
// complete type to run its destructor.
cPinballSocialTrophyGroup::~cPinballSocialTrophyGroup() { delete m_Texture; }

Rv::Texture* cPinballSocialTrophyGroup::GetTexture() const { return m_Texture ? m_Texture->GetTexture() : nullptr; }

void cPinballSocialTrophyGroup::SetTextureName(const Rv::String& path) {
  if (!AcceptTrophyPicture("TextureName", path)) return;
  if (!m_Texture) m_Texture = new cGUIRVTexture();
  m_Texture->Create(path, true);
}

void cPinballSocialTrophyGroup::ReadTrophies(const Rv::ConfigValue& list, cConfigSerializer* serializer) {
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* block = list[i].structure();
    if (!block) continue;
    // A missing key or a null value becomes an empty, non-null string, so the conversions below
    // need no null checks.
    const auto text = [&](const char* key) {
      const Rv::ConfigValue* value = (*block)[key];
      if (!value) return Rv::PureString("", 0);
      const Rv::PureString s = serializer ? serializer->GetValueText(*value) : value->string();
      return s.isNull() ? Rv::PureString("", 0) : s;
    };
    sTrophyEntry entry;
    entry.m_SystemID = text("SystemID").asS32();
    entry.m_Name.set(CutUtf8(text("Name"), entry.m_Name.capacity()));
    entry.m_Desc.set(CutUtf8(text("Desc"), entry.m_Desc.capacity()));
    // The path is judged as it is kept.
    const Rv::PureString texture = CutUtf8(text("Texture"), entry.m_Texture.capacity());
    // A refused path leaves m_Texture empty, but the trophy is still added with its other fields.
    if (AcceptTrophyPicture("Texture", texture)) entry.m_Texture.set(texture);
    m_Trophies.add(entry);
  }
}
