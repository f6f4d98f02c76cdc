#pragma once
// The GUI font tests' rig: a headless context with its graphics, a
// parameter holder whose font folder is the test's own folder, and a font
// storage over them; the GUI log is collected.
#include "GUI/Font/GUIFontStorage.h"

#include "platform/HeadlessGlContext.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"
#include "GUI/GUILog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class FontRig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    // Font files are plain files of the test's folder, opened from the
    // general file system's pool.
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(4);
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_dir = testTempDir();
    m_holder.fontPath = m_dir + "/";
    m_holder.context = m_context.get();
    m_holder.graphics = m_graphics.get();
    m_storage = std::make_unique<GUI::cGUIFontStorage>(m_holder);
  }
  void TearDown() override {
    m_storage.reset();
    Rv::fileSystem = m_savedFileSystem;
  }

  static Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), s32(s.size())); }
  // The font of a name, or null when the storage has none.
  GUI::cGUIBasicFont* font(const std::string& name) const {
    const s32 index = m_storage->ClaimFontIndex(view(name));
    return index >= 0 ? m_storage->GetFont(index) : nullptr;
  }
  std::vector<std::string> messages() const { return m_log.messages; }

  Rv::FileSystem* m_savedFileSystem = nullptr;
  Rv::Platform::HeadlessGlContext m_window;
  GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  GuiParamHolderDouble m_holder;
  std::string m_dir;
  LogCapture m_log{GUI::log_gui};
  std::unique_ptr<GUI::cGUIFontStorage> m_storage;
};

}  // namespace rvtest
