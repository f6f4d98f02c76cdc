#pragma once
// GUI::gGraphicsEnvironment: the part of the GUI root's state that the
// GUI's graphics objects read when nobody hands it to them (a texture
// handle made by a plane node, a model copy uploading itself): the
// parameter holder, the graphics library, whether the GUI is initialised
// (uploads touch the graphics context only from then on) and the holder's
// FreeTexturesFromMainMemory answer, taken once when the GUI initialises.
//
// The GUI root fills it at the start of its Initialize and clears it when
// it goes; tests that build a graphics library without a root fill it
// themselves. The initialised flag is read from the loader thread too.
#include <atomic>

class cGraphicsLib;

namespace GUI {

class cGUIParamHolder;

struct sGraphicsEnvironment {
  const cGUIParamHolder* m_Holder = nullptr;
  cGraphicsLib* m_GraphicsLib = nullptr;
  std::atomic<bool> m_Initialised{false};
  std::atomic<bool> m_FreeTexturesFromMainMemory{false};

  // Everything back to nothing (no holder, no library, not initialised).
  void Clear() {
    m_Holder = nullptr;
    m_GraphicsLib = nullptr;
    m_Initialised = false;
    m_FreeTexturesFromMainMemory = false;
  }
};

extern sGraphicsEnvironment gGraphicsEnvironment;

}  // namespace GUI
