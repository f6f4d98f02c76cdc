/*
 * Fills a record for an announced table from configuration entries and completes it once they are
 * all read. Setters check names and paths as they arrive, while work that depends on other entries
 * or on the serializer's file system waits for PostSerialize. The descriptor class receives the
 * serializer's calls and passes them to the record, handling the inline date itself. Icons come
 * from the shared texture registry where possible and are loaded from a file only when it has
 * none.
 */
#include "Game/PreviewTableInfo.h"

#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameLog.h"
#include "Game/TableInfo.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/DataPath.h"
#include "rv/FileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GraphicsContext.h"

namespace {

// Gives a null pointer when the registry has no texture of that name, which LoadIcon takes as the
// cue to look for a file.
Rv::SharedPointer<Rv::Texture> registeredTexture(const Rv::PureString& name) {
  const s32 index = Rv::bitmapRepository.findTexture(name);
  return Rv::SharedPointer<Rv::Texture>(index >= 0 ? Rv::bitmapRepository.texture(index) : nullptr);
}

// A path named by a record: relative and without "..".
bool acceptedPath(const char* key, const Rv::PureString& path) {
  if (Rv::isSafeDataPath(path)) return true;
  Game::log_game.write(Rv::logWarning, "preview table: %n \"%n\" is absolute or leaves its folder; not taken", key,
                       path);
  return false;
}

}  // namespace

// "New" is not among the registered properties, so it arrives here; other such entries go on to
// the record's virtual method.
void cPreviewTableInfoClass::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                             cConfigSerializer* serializer) {
  cPreviewTableInfo* record = CastObject<cPreviewTableInfo>(object);
  if (!record) return;
  if (node.name == Rv::PureString("New")) {
    // An inline date, copied into the record; the object made for it goes.
    if (!serializer || !node.value.isStruct()) {
      if (serializer) serializer->Error(node.name, "expects an inline cDate");
      return;
    }
    cObjectPtr child = serializer->CreateObject(node.name, node.value, &cDate::s_ClassRTI);
    if (child.IsNull()) return;
    const cDate* date = CastObject<cDate>(child);
    if (date) {
      // SetNew copies the date, so it must run before Discard gives up the object that date points
      // into.
      record->SetNew(date);
    } else {
      serializer->Error(node.name, "expects an inline cDate");
    }
    serializer->Discard(child);
    return;
  }
  record->SerializeCustom(node, serializer);
}

void cPreviewTableInfoClass::PostSerialize(cObjectPtr object, cConfigSerializer* serializer) {
  if (cPreviewTableInfo* record = CastObject<cPreviewTableInfo>(object)) record->PostSerialize(serializer);
}

cPreviewTableInfo::~cPreviewTableInfo() = default;

void cPreviewTableInfo::SetIconTexture(const Rv::PureString& name) {
  // The name goes into a fixed buffer of kIconNameCapacity bytes, so 64 bytes fit and 65 are
  // refused, leaving the earlier name in place.
  if (name.length() > kIconNameCapacity) {
    Game::log_game.write(Rv::logWarning, "preview table: the icon name of %n bytes is longer than %n; not taken",
                         name.length(), kIconNameCapacity);
    return;
  }
  // An empty name skips the path check and is stored; the record then gets no icon.
  if (!name.isEmpty() && !acceptedPath("IconTexture", name)) return;
  // Resolved once the record is read (PostSerialize).
  m_IconTextureName.set(name);
}

void cPreviewTableInfo::SetIconTextureUnlocked(const Rv::PureString& name) {
  // Looked up at once and in the registry only, so the texture must be registered before this
  // entry is read.
  m_IconTextureUnlocked = registeredTexture(name);
}

void cPreviewTableInfo::SetSkinPath(const Rv::PureString& path) {
  if (!path.isEmpty() && !acceptedPath("SkinPath", path)) return;
  m_SkinPath = Rv::String(path);
}

void cPreviewTableInfo::SetNew(const cDate* date) {
  m_HasNew = date != nullptr;
  if (!date) return;
  m_New.m_Year = date->m_Year;
  m_New.m_Month = date->m_Month;
  m_New.m_Day = date->m_Day;
}

// The stored day itself still counts: a date of 5 March is new through that day in UTC and no
// longer on 6 March.
bool cPreviewTableInfo::IsNew() const { return m_HasNew && m_New >= todayUtc(); }

void cPreviewTableInfo::ParseColor(const Rv::PureString& text, f32 (&color)[3]) {
  // A single whole number is taken as packed channels: 16711680 is 0xFF0000 and gives 1, 0, 0. A
  // lone "1" therefore means blue 1/255, not full red.
  if (text.isS64()) {
    const u32 rgb = text.asU32();
    color[0] = f32((rgb >> 16) & 0xFF) / 255.0f;
    color[1] = f32((rgb >> 8) & 0xFF) / 255.0f;
    color[2] = f32(rgb & 0xFF) / 255.0f;
    return;
  }
  Rv::ConstString rest = text;
  // Each pass skips leading blanks, reads up to the next space or tab and moves on, so "0.5 0.25
  // 1" fills the three channels in order.
  for (f32& c : color) {
    s32 line = 0;
    rest.removeLeading_wsnlhc(line);
    s32 n = 0;
    while (n < rest.length() && rest[n] != ' ' && rest[n] != '\t') ++n;
    c = rest.sub(0, n).asFloat();
    rest.advance(n);
  }
}

void cPreviewTableInfo::LoadIcon(cConfigSerializer* serializer) {
  m_IconTexture.reset();
  const Rv::PureString name = m_IconTextureName.view();
  if (name.isEmpty()) return;
  m_IconTexture = registeredTexture(name);
  if (m_IconTexture) return;
  Rv::FileSystem* own = serializer ? serializer->GetFileSystem() : nullptr;
  // A file in the configuration's own file system wins; the game data path is then not tried, even
  // if that file fails to load.
  if (own && own->exists(name)) {
    m_IconTexture = loadTexture(own, name);
  } else if (Rv::fileSystem) {
    Rv::String path;
    path.format("%n%n", gApplet.gameDataPath(), name);
    if (Rv::fileSystem->exists(path)) m_IconTexture = loadTexture(Rv::fileSystem, path);
  }
  if (!m_IconTexture) return;
  // Made here: known by the record's name, and on the display at once.
  m_IconTexture->m_name = Rv::String(name);
  Rv::bitmapRepository.updateBitmapManagers();
  if (Rv::GraphicsContext* context = displayManager.context()) m_IconTexture->upload(*context, false);
}

void cPreviewTableInfo::PostSerialize(cConfigSerializer* serializer) {
  LoadIcon(serializer);
  // Done after reading because ContextID may come later in the configuration than GUIIndex.
  if (m_GUIIndex == -1) m_GUIIndex = m_ContextID;
  if (!m_SkinPath.isEmpty()) {
    Rv::String path;
    // The two parts are joined with no separator between them, so the data path has to bring its
    // own. The setter checked the relative path before this prefix went on. Running this twice on
    // one record would add the prefix twice.
    path.format("%n%n", gApplet.gameDataPath(), m_SkinPath);
    m_SkinPath = path;
  }
}

// GUI_PROP entries are plain properties, while those given a Setter go through the methods above
// for their checks, lookups or colour parsing.
GUI_REGISTER(cPreviewTableInfo, "cPreviewTableInfo") {
  GUI_PROP(ContextID);
  GUI_PROP(GroupID);
  GUI_PROP(GUIIndex);
  GUI_PROP(GuiGroup);
  r.Setter("IconTexture", &Self::SetIconTexture);
  r.Setter("IconTextureUnlocked", &Self::SetIconTextureUnlocked);
  GUI_PROP(NameKey);
  GUI_PROP(DescriptionKey);
  GUI_PROP(PackageName);
  GUI_PROP(PackageDesc);
  GUI_PROP(UpdatetoVersion);
  GUI_PROP(AllTimeLBID);
  GUI_PROP(WeeklyLBID);
  GUI_PROP(MultiLBID);
  GUI_PROP(ComingSoon);
  r.Setter("SkinColor1", &Self::SetSkinColor1);
  r.Setter("SkinColor2", &Self::SetSkinColor2);
  r.Setter("SkinPath", &Self::SetSkinPath);
  GUI_PROP(RequiredAppVersion);
  GUI_PROP(FeaturesKey);
  GUI_PROP(TrailerURL);
}
