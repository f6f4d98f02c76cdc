#pragma once
// A GUI parameter holder for tests: every answer is a field the test sets,
// and the sounds the GUI plays are recorded. Texts come from a small map;
// a key it does not hold gives the fallback text, as the game's string
// table does. A test that needs the sounds to really play hands them on
// through onPlay.
#include "GUI/GUIParamHolder.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rvtest {

class GuiParamHolderDouble : public GUI::cGUIParamHolder {
 public:
  void PreDestroy() override { ++preDestroyCalls; }
  s32 GetDisplayWidth() const override { return displayWidth; }
  s32 GetDisplayHeight() const override { return displayHeight; }
  s32 GetOrientation() const override { return orientation; }
  bool OSRotateDisplay() const override { return osRotates; }
  Rv::GraphicsContext* GetGraphicsContext() const override { return context; }
  Rv::Graphics* GetGraphics() const override { return graphics; }
  bool FreeTexturesFromMainMemory() const override { return freeTextures; }
  GUI::cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const override { return keyRoot; }
  Rv::PureUcs2 GetText(const Rv::PureString& key) const override {
    const auto found = texts.find(std::string(key.data(), std::size_t(key.length())));
    const std::u16string& text = found != texts.end() ? found->second : fallback;
    return Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size()));
  }
  Rv::PureUcs2 GetEmptyText() const override { return Rv::PureUcs2(reinterpret_cast<const u16*>(u""), 0); }
  f32 GetFontScale() const override { return fontScale; }
  Rv::PureString GetConfigPath() const override { return view(configPath); }
  Rv::PureString GetFontPath() const override { return view(fontPath); }
  Rv::PureString GetGFxPath() const override { return view(gfxPath); }
  Rv::PureString GetInitCfgName() const override { return view(initCfgName); }
  Rv::PureString GetLanguage() const override { return view(language); }
  Rv::LoadRepository& GetLoadRepository() const override { return *loadRepository; }
  Rv::UploadRepository& GetUploadRepository() const override { return *uploadRepository; }
  bool IsXOSwitch() const override { return xoSwitch; }
  bool IsMirrored() const override { return mirrored; }
  void PlaySFX(s32 id) const override {
    sounds.push_back(id);
    if (onPlay) onPlay(id);
  }
  void PlayDefaultStepSFX() const override { ++stepSounds; }

  s32 displayWidth = 1280;
  s32 displayHeight = 720;
  s32 orientation = 0;
  bool osRotates = false;
  Rv::GraphicsContext* context = nullptr;
  Rv::Graphics* graphics = nullptr;
  bool freeTextures = false;
  GUI::cGUIKeyboardEventDispatcher* keyRoot = nullptr;
  std::map<std::string, std::u16string> texts;
  std::u16string fallback = u"NOT_LOCALIZED_YET";
  f32 fontScale = 1.0f;
  std::string configPath = "gui/";
  std::string fontPath = "gui/fonts/";
  std::string gfxPath = "gui/gfx/";
  std::string initCfgName = "preinit.cfg";
  std::string language = "eng";
  Rv::LoadRepository* loadRepository = nullptr;
  Rv::UploadRepository* uploadRepository = nullptr;
  bool xoSwitch = false;
  bool mirrored = false;

  // Called with each PlaySFX id once it is recorded (null: nothing more).
  std::function<void(s32)> onPlay;

  // What the GUI asked for.
  mutable std::vector<s32> sounds;
  mutable int stepSounds = 0;
  int preDestroyCalls = 0;

 private:
  static Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), s32(s.size())); }
};

}  // namespace rvtest
