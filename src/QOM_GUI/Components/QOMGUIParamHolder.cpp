/*
 * Answers the GUI framework's questions from the game's display, applet, string table and flow
 * manager. The constructor installs the configuration cache, picks the package paths and then
 * reads the colours through both. The destructor puts the previous loader back, and PreDestroy
 * must run earlier, while the GUI root can still unregister the default layers.
 */
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "GUI/GUILog.h"
#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/PlatformFunctions.h"
#include "Game/StringTable.h"

#include "rv/ApplicationState.h"
#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"

namespace {

const char16_t kNotLocalized[] = u"NOT_LOCALIZED_YET";

}  // namespace

cQOMGUIParamHolder::cQOMGUIParamHolder() {
  s_Instance = this;
  // Remembered so that the destructor can restore it.
  m_PreviousLoader = gGUIConfigLoader;
  gGUIConfigLoader = &m_ConfigLoader;
  // Read once, so a later change of text direction does not reach IsMirrored.
  m_Mirrored = !gApplet.IsTextFromLeftToRight();
  const bool phone = applePlatform != 0;
  m_ConfigPath.set(Rv::PureString(phone ? "gui_cfg_iphone.rvp|" : "gui_cfg_ipad.rvp|"));
  m_FontPath.set(Rv::PureString(phone ? "gui_iphone.rvp|" : "gui_ipad.rvp|"));
  m_GFxPath.set(m_FontPath.view());
  m_InitCfgName.format(Rv::PureString("%n%n"), m_ConfigPath.view(), Rv::PureString("preinit.cfg"));

  m_KeyRoot = std::make_unique<GUI::cGUIKeyboardEventDispatcher>();
  m_FocusableDispatcher.m_Priority = 0;
  m_FocusableDispatcher.m_Id = 1;
  m_KeyRoot->AddHandler(&m_FocusableDispatcher, true);

  // Must come after m_ConfigPath is set, since the colour file's path is built from it.
  LoadColors();
}

cQOMGUIParamHolder::~cQOMGUIParamHolder() {
  // The root goes first because it refers to m_FocusableDispatcher, which as a later member would
  // otherwise be destroyed before it.
  m_KeyRoot.reset();
  m_ConfigLoader.CloseCached(true);
  // Restored only if this cache is still the installed loader, so a loader installed since then
  // stays in place.
  if (gGUIConfigLoader == &m_ConfigLoader) gGUIConfigLoader = m_PreviousLoader;
  if (s_Instance == this) s_Instance = nullptr;
}

void cQOMGUIParamHolder::LoadColors() {
  Rv::EmbeddedString<kPathCapacity + 16> path;
  path.format(Rv::PureString("%n%n"), m_ConfigPath.view(), Rv::PureString("colors.cfg"));
  Rv::Config* config = nullptr;
  if (m_ConfigLoader.TryLoadConfig(path.view(), config, nullptr) != 0 || !config) return;
  ReadColors(*config, m_Colors, path.view());
  // Releasing first brings the count down to 0, which lets the prune below delete the entry. The
  // colours are plain numbers already copied out, so nothing refers to the configuration
  // afterwards.
  m_ConfigLoader.ReleaseConfig(*config);
  m_ConfigLoader.CloseCached(false);
}

void cQOMGUIParamHolder::ReadColors(const Rv::Config& config, Rv::DynamicArray<s32>& colors,
                                    const Rv::PureString& file) {
  const Rv::ConfigValue* values = config.find(Rv::PureString("Colors"));
  if (!values) return;
  for (s32 i = 0; i < values->count(); ++i) {
    const Rv::ConfigValue& element = (*values)[i];
    // The string check comes first, so the number test runs only on text. A skipped element leaves
    // no placeholder: "5", "x", "7" gives 5 and 7, and later colours move down one index.
    if (!element.isString() || !element.string().isS32()) {
      GUI::log_gui.write(Rv::logWarning, "%n: Colors: element %n is no number; skipped", file, i);
      continue;
    }
    colors.add(element.string().asS32());
  }
}

// Unregisters and destroys the default layers now instead of leaving it to the member's
// destructor, which would not call the GUI root.
void cQOMGUIParamHolder::PreDestroy() { m_DefaultLayers.destroy(); }

s32 cQOMGUIParamHolder::GetDisplayWidth() const { return displayManager.width(); }

s32 cQOMGUIParamHolder::GetDisplayHeight() const { return displayManager.height(); }

s32 cQOMGUIParamHolder::GetOrientation() const { return iOSOrientation; }

Rv::GraphicsContext* cQOMGUIParamHolder::GetGraphicsContext() const { return displayManager.context(); }

Rv::Graphics* cQOMGUIParamHolder::GetGraphics() const { return displayManager.graphics(); }

Rv::PureUcs2 cQOMGUIParamHolder::GetText(const Rv::PureString& key) const {
  if (StringTable::sInstance) return StringTable::sInstance->getData(key);
  // The length leaves out the terminator: 36 bytes are 18 units, so 17 characters.
  return Rv::PureUcs2(reinterpret_cast<const u16*>(kNotLocalized), s32(sizeof(kNotLocalized) / 2 - 1));
}

Rv::PureUcs2 cQOMGUIParamHolder::GetEmptyText() const {
  if (StringTable::sInstance) return StringTable::sInstance->emptyText();
  return Rv::PureUcs2(reinterpret_cast<const u16*>(u""), 0);
}

f32 cQOMGUIParamHolder::ClampFontScale(f32 scale) {
  // Written as a negated comparison so that a NaN scale also gives the minimum. For example, 0.3
  // becomes 0.5, 1.5 stays and 3 becomes 2.
  if (!(scale >= kMinFontScale)) return kMinFontScale;
  return scale > kMaxFontScale ? kMaxFontScale : scale;
}

f32 cQOMGUIParamHolder::GetFontScale() const { return ClampFontScale(displayManager.scale()); }

Rv::PureString cQOMGUIParamHolder::GetLanguage() const { return gApplet.language(); }

Rv::LoadRepository& cQOMGUIParamHolder::GetLoadRepository() const { return gameFlow.manager().loadRepository(); }

Rv::UploadRepository& cQOMGUIParamHolder::GetUploadRepository() const {
  // Uploads go to the flow manager's pending repository, so the reference should be asked for when
  // needed rather than kept.
  return gameFlow.manager().pendingUploadRepository();
}

bool cQOMGUIParamHolder::IsXOSwitch() const { return gApplet.confirmBackSwapped(); }
