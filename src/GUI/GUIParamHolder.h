#pragma once
// GUI::cGUIParamHolder: everything the GUI framework asks of the game,
// which implements it. Exactly one holder exists, handed to the GUI root's
// initialisation; GUI code reaches it through the root each time, and the
// root destroys it (PreDestroy first lets it release what it holds).
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

namespace Rv {
class Graphics;
class GraphicsContext;
class LoadRepository;
class UploadRepository;
}  // namespace Rv

namespace GUI {

class cGUIKeyboardEventDispatcher;

class cGUIParamHolder {
 public:
  virtual ~cGUIParamHolder() = default;

  virtual void PreDestroy() = 0;
  // The display size in pixels.
  virtual s32 GetDisplayWidth() const = 0;
  virtual s32 GetDisplayHeight() const = 0;
  // The display orientation (compared for change only).
  virtual s32 GetOrientation() const = 0;
  // True when the platform rotates the display itself.
  virtual bool OSRotateDisplay() const = 0;
  virtual Rv::GraphicsContext* GetGraphicsContext() const = 0;
  virtual Rv::Graphics* GetGraphics() const = 0;
  // True when texture data may leave main memory once uploaded.
  virtual bool FreeTexturesFromMainMemory() const = 0;
  // The root of the keyboard event handlers.
  virtual cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const = 0;
  // The localised text of a key (always a text).
  virtual Rv::PureUcs2 GetText(const Rv::PureString& key) const = 0;
  virtual Rv::PureUcs2 GetEmptyText() const = 0;
  virtual f32 GetFontScale() const = 0;
  // Folders of the GUI configuration files, the fonts and the GUI
  // graphics; the start-up configuration's name; the language code.
  virtual Rv::PureString GetConfigPath() const = 0;
  virtual Rv::PureString GetFontPath() const = 0;
  virtual Rv::PureString GetGFxPath() const = 0;
  virtual Rv::PureString GetInitCfgName() const = 0;
  virtual Rv::PureString GetLanguage() const = 0;
  virtual Rv::LoadRepository& GetLoadRepository() const = 0;
  virtual Rv::UploadRepository& GetUploadRepository() const = 0;
  // True when the confirm and back buttons are swapped.
  virtual bool IsXOSwitch() const = 0;
  // True for right-to-left layouts.
  virtual bool IsMirrored() const = 0;
  virtual void PlaySFX(s32 id) const = 0;
  virtual void PlayDefaultStepSFX() const = 0;
};

}  // namespace GUI
