#pragma once
// cQOMGUIParamHolder: the game's answers to the GUI framework's questions
// (GUI::cGUIParamHolder), and what every menu object shares: the
// configuration cache (installed as gGUIConfigLoader), the menu scene, the
// default layers, the keyboard handlers' root with a focusable dispatcher,
// the colour table of "colors.cfg" and the events of the in-game GUI being
// shown and hidden by the pause menu.
//
// One holder exists: made by the game's GUI services at start-up and
// handed to GUI::gGUI.Initialize, which owns it from then on. The GUI
// packages follow the device class (phone unless started with --tablet):
// "gui_cfg_iphone.rvp|" for configurations and "gui_iphone.rvp|" for fonts
// and graphics, or the "ipad" pair. A missing "colors.cfg" leaves the
// colour table empty and is not reported; an element of its "Colors" that
// is no number is logged and skipped.
//
// Its strings are written in the constructor only, so both threads read
// them freely; the cache locks itself.
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUIParamHolder.h"
#include "Process/PlatformLib/Event.h"
#include "QOM_GUI/Components/QOMDefaultLayersHolder.h"
#include "QOM_GUI/Components/QOMGUIConfigLoader.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/scene/Scene.h"
#include "rv/Types.h"

#include <memory>

class cQOMGUIParamHolder : public GUI::cGUIParamHolder {
 public:
  static constexpr s32 kPathCapacity = 128;
  static constexpr f32 kMinFontScale = 0.5f;
  static constexpr f32 kMaxFontScale = 2.0f;

  cQOMGUIParamHolder();
  ~cQOMGUIParamHolder() override;
  cQOMGUIParamHolder(const cQOMGUIParamHolder&) = delete;
  cQOMGUIParamHolder& operator=(const cQOMGUIParamHolder&) = delete;

  // The one holder while it lives, else null.
  static cQOMGUIParamHolder* Get() { return s_Instance; }

  void PreDestroy() override;
  s32 GetDisplayWidth() const override;
  s32 GetDisplayHeight() const override;
  s32 GetOrientation() const override;
  bool OSRotateDisplay() const override { return true; }
  Rv::GraphicsContext* GetGraphicsContext() const override;
  Rv::Graphics* GetGraphics() const override;
  bool FreeTexturesFromMainMemory() const override { return true; }
  GUI::cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const override { return m_KeyRoot.get(); }
  Rv::PureUcs2 GetText(const Rv::PureString& key) const override;
  Rv::PureUcs2 GetEmptyText() const override;
  f32 GetFontScale() const override;
  Rv::PureString GetConfigPath() const override { return m_ConfigPath.view(); }
  Rv::PureString GetFontPath() const override { return m_FontPath.view(); }
  Rv::PureString GetGFxPath() const override { return m_GFxPath.view(); }
  Rv::PureString GetInitCfgName() const override { return m_InitCfgName.view(); }
  Rv::PureString GetLanguage() const override;
  Rv::LoadRepository& GetLoadRepository() const override;
  Rv::UploadRepository& GetUploadRepository() const override;
  bool IsXOSwitch() const override;
  bool IsMirrored() const override { return m_Mirrored; }
  // The GUI sounds are not loaded yet: nothing is played.
  void PlaySFX(s32) const override {}
  void PlayDefaultStepSFX() const override {}

  // A font scale clamped to the range the GUI accepts.
  static f32 ClampFontScale(f32 scale);
  // Appends the numbers of the configuration's "Colors" (a list, or one
  // value) in order; an element that is no number is logged (naming file)
  // and skipped.
  static void ReadColors(const Rv::Config& config, Rv::DynamicArray<s32>& colors, const Rv::PureString& file);

  cQOMGUIConfigLoader& GetConfigLoader() { return m_ConfigLoader; }
  Rv::Fp::Scene& GetMenuScene() { return m_MenuScene; }
  cQOMDefaultLayersHolder& GetDefaultLayers() { return m_DefaultLayers; }
  GUI::cGUIFocusableKeyboardEventDispatcher& GetFocusableDispatcher() { return m_FocusableDispatcher; }
  const Rv::DynamicArray<s32>& GetColors() const { return m_Colors; }

  PlatformLib::Event<void()> m_OnInGameGUIHidden;
  PlatformLib::Event<void()> m_OnInGameGUIShown;

 private:
  void LoadColors();

  static inline cQOMGUIParamHolder* s_Instance = nullptr;

  Rv::EmbeddedString<kPathCapacity> m_ConfigPath;
  Rv::EmbeddedString<kPathCapacity> m_FontPath;
  Rv::EmbeddedString<kPathCapacity> m_GFxPath;
  Rv::EmbeddedString<kPathCapacity> m_InitCfgName;
  bool m_Mirrored = false;
  std::unique_ptr<GUI::cGUIKeyboardEventDispatcher> m_KeyRoot;
  GUI::cGUIFocusableKeyboardEventDispatcher m_FocusableDispatcher;
  cQOMGUIConfigLoader m_ConfigLoader;
  Rv::Fp::Scene m_MenuScene;
  cQOMDefaultLayersHolder m_DefaultLayers;
  Rv::DynamicArray<s32> m_Colors;
  cGUIConfigLoader* m_PreviousLoader = nullptr;
};
