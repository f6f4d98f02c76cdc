#pragma once
// What the game-GUI tests share: small reflective classes registered under
// test names (a recording layer, one with the menu's layer interfaces, a
// concrete menu object), the GUI configuration package as the game reads it
// ("gui_cfg_iphone.rvp" in a memory file system, written with the archive
// writer), and a fixture with the shell over one headless context per
// suite and the GUI root initialised with the game's parameter holder.
#include "GUI/GUILayer.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "platform/HeadlessGlContext.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/GuiQuietLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Rv {
struct GlFunctions;
}

namespace qomtest {

// Every call of a test layer, "name:Call", in order, from any thread.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  void note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
    threads.push_back(std::this_thread::get_id());
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
    threads.clear();
  }
  // The thread of the first call with that text (a default id if none).
  std::thread::id threadOf(const std::string& call);
  int count(const std::string& call);
};
Journal& journal();

// A layer that notes its stages.
class cTestQomLayer : public rvtest::GuiQuietLayer {
  GUI_CLASS(cTestQomLayer, rvtest::GuiQuietLayer)

 public:
  void Destroy() override { note("Destroy"); }
  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override { note("Initialize"); }
  void Upload(Rv::UploadRepository&) override { note("Upload"); }
  void PostInitialize() override { note("PostInitialize"); }
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return false; }

  GUI_MEMBER(bool, Active, true)

 protected:
  void note(const char* call);
};

// A layer with both menu interfaces: notes SetOwner and each Render(flags)
// ("name:Render:0x3085"); with Color set it fills a square in the middle of
// the display with that colour in the primary pass before the post effect.
class cTestQomMenuLayer : public cTestQomLayer,
                          public cQOMGUILayerInterface,
                          public tQOMGUIFlaggedRenderable<cTestQomMenuLayer> {
  GUI_CLASS(cTestQomMenuLayer, cTestQomLayer)

 public:
  void SetOwner(cQOMMenuObject* owner) override;
  void OnRender(s32 flags);

  cQOMMenuObject* m_Owner = nullptr;
  GUI_MEMBER(u32, Color, 0)
};

// The smallest concrete menu object.
class cTestQomMenu : public cQOMMenuObject {
  GUI_CLASS(cTestQomMenu, cQOMMenuObject)
};

// One frame of a menu as the main menu draws it: the main frame buffer
// cleared, Process and PreRender, then every primary pass with the flags.
void menuFrame(cQOMMenuObject& menu, s32 flags, f32 dt = 1.0f / 60.0f);

// The GUI configuration package of a phone: members by name.
std::vector<u8> guiPackage(const std::map<std::string, std::string>& members);

// The shell on a headless context (shared by the suite) with the game's
// parameter holder in the GUI root; a memory file system holding the
// package written by setPackage (call it before startGui).
class QomGuiFixture : public ::testing::Test {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The headless context and the display of that size, with the game flow
  // on them (what SetUpTestSuite opens at kWidth x kHeight).
  static void openShell(int width, int height);
  // The display manager made again on that OpenGL table (null: the
  // system's), with the game flow listening to it.
  static void remakeDisplay(const Rv::GlFunctions* gl = nullptr);

 protected:
  void SetUp() override;
  void TearDown() override;
  void setPackage(const std::map<std::string, std::string>& members);
  // GUI::gGUI.Initialize with a new cQOMGUIParamHolder.
  void startGui();
  // Runs the game flow until the change ends (false when it did not).
  bool finishChange();
  // The menu's stages up to postInitialize on this thread, then one
  // Process so that the root takes its layers into its active list.
  void loadMenu(cQOMMenuObject& menu, const char* file);

  static std::unique_ptr<Rv::Platform::HeadlessGlContext> s_Gl;
  Rv::SimpleMemoryFileSystem m_Files;
  std::vector<u8> m_Package;
  Rv::FileSystem* m_SavedFileSystem = nullptr;
};

}  // namespace qomtest
