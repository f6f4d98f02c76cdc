/*
 * Runs the game's GUI on a headless OpenGL context and records what its layers are asked to do.
 * openShell builds the context, the display and the game flow for a suite; SetUp and TearDown then
 * swap the file system and restart the flow around each test. A test with its own package calls
 * setPackage, then startGui, then loadMenu, and can draw with menuFrame. The results are read from
 * the pixels or from the one journal the test layers share.
 */
#include "QomGuiTestSupport.h"

#include "GUI/GUI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "lib/RvpWriter.h"
#include "rv/FileSystem.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/Rvp.h"
#include "support/WaitUntil.h"

#include <GLES2/gl2.h>

#include <cstdio>

GUI_REGISTER(qomtest::cTestQomLayer, "cTestQomLayer") { GUI_PROP(Active); }
GUI_REGISTER(qomtest::cTestQomMenuLayer, "cTestQomMenuLayer") {
  GUI_PROP(Color);
  r.Interface<cQOMGUILayerInterface>();
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}
GUI_REGISTER(qomtest::cTestQomMenu, "cTestQomMenu") {}

namespace qomtest {

Journal& journal() {
  static Journal j;
  return j;
}

std::thread::id Journal::threadOf(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex);
  // Both lists grow and clear together under the mutex, so index i is the same call in each.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == call) return threads[i];
  }
  return std::thread::id();
}

int Journal::count(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex);
  int n = 0;
  for (const std::string& c : calls) n += c == call ? 1 : 0;
  return n;
}

void cTestQomLayer::note(const char* call) {
  journal().note(std::string(GetLayerName().data(), size_t(GetLayerName().length())) + ":" + call);
}

void cTestQomMenuLayer::SetOwner(cQOMMenuObject* owner) {
  m_Owner = owner;
  note("SetOwner");
}

void cTestQomMenuLayer::OnRender(s32 flags) {
  char text[32];
  std::snprintf(text, sizeof text, "Render:0x%04x", unsigned(flags));
  note(text);
  Rv::Graphics* graphics = displayManager.graphics();
  // Color 0 means the layer only records. Otherwise it draws in a primary pass, but not in the one
  // after the post effect.
  if (!m_Color || !graphics || !(flags & QOMRenderFlags::kPassPrimary) || (flags & QOMRenderFlags::kPassAfterPost)) {
    return;
  }
  const Rv::GlFunctions& gl = Rv::glFunctions();
  const int w = displayManager.width();
  const int h = displayManager.height();
  gl.enable(GL_SCISSOR_TEST);
  // The scissor confines the clear to the middle: on 64 x 48 it covers 32 x 24 pixels starting at
  // (16, 12).
  gl.scissor(w / 4, h / 4, w / 2, h / 2);
  // Red is in the top byte and alpha in the lowest: 0xFF800040 gives 255, 128, 0, 64.
  graphics->setClearColor(Rv::ColorRgba4u8{u8(m_Color >> 24), u8(m_Color >> 16), u8(m_Color >> 8), u8(m_Color)});
  graphics->clear(1);
  // The scissor and clear colour are shared state; left as they were, they would clip and tint
  // later clears.
  gl.disable(GL_SCISSOR_TEST);
  graphics->setClearColor(Rv::ColorRgba4u8{0, 0, 0, 255});
}

void menuFrame(cQOMMenuObject& menu, s32 flags, f32 dt) {
  Rv::Graphics& graphics = *displayManager.graphics();
  graphics.lock();
  displayManager.clearMainFrameBuffer();
  menu.process(dt);
  menu.prerender();
  menu.PreparePrimaryRender(flags);
  menu.RenderSceneToPrimary();
  menu.RenderFlaggedRenderables(flags);
  menu.FinishPrimaryRender(flags);
  menu.RenderGUIToPrimaryAfterPost(flags);
  graphics.unlock();
}

std::vector<u8> guiPackage(const std::map<std::string, std::string>& members) {
  RvTools::RvpWriter writer;
  // The map is sorted, so members are written in name order whatever order the test listed them
  // in.
  for (const auto& [name, text] : members) {
    EXPECT_TRUE(writer.addStored(name, std::vector<u8>(text.begin(), text.end()))) << writer.error();
  }
  std::vector<u8> bytes;
  EXPECT_TRUE(writer.build(bytes)) << writer.error();
  return bytes;
}

std::unique_ptr<Rv::Platform::HeadlessGlContext> QomGuiFixture::s_Gl;

void QomGuiFixture::SetUpTestSuite() { openShell(kWidth, kHeight); }

void QomGuiFixture::openShell(int width, int height) {
  // Sets a size only when there is none yet, so a later suite keeps the existing one.
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  s_Gl = std::make_unique<Rv::Platform::HeadlessGlContext>();
  Rv::Platform::HeadlessGlConfig config;
  config.width = width;
  config.height = height;
  ASSERT_TRUE(s_Gl->open(config)) << s_Gl->error();
  Rv::graphicsServices = &Rv::graphicsServices_rendering;
  Rv::gWindow = s_Gl.get();
  ASSERT_TRUE(displayManager.initialize(width, height));
  gameFlow.initialize();
}

void QomGuiFixture::remakeDisplay(const Rv::GlFunctions* gl) {
  displayManager.deactivate();
  ASSERT_TRUE(gl ? displayManager.initialize(kWidth, kHeight, *gl) : displayManager.initialize(kWidth, kHeight));
  gameFlow.initialize();
}

void QomGuiFixture::TearDownTestSuite() {
  gameFlow.shutdown();
  displayManager.deactivate();
  // The window pointer refers to the context s_Gl owns, so it is cleared before the context goes.
  Rv::gWindow = nullptr;
  s_Gl.reset();
}

void QomGuiFixture::SetUp() {
  ASSERT_TRUE(s_Gl && displayManager.graphics()) << "no headless context";
  journal().clear();
  // TearDown shuts the flow down after each test, so it has to be started again here.
  gameFlow.initialize();
  m_SavedFileSystem = Rv::fileSystem;
  Rv::fileSystem = &m_Files;
}

void QomGuiFixture::TearDown() {
  gameFlow.shutdown();
  GUI::gGUI.Shutdown();
  Rv::rvpManager.closeCached(1 << 20);
  m_Files.closeCached();
  // Put back only after the GUI is down and the cached files are closed, as those were opened
  // through the test's file system.
  Rv::fileSystem = m_SavedFileSystem;
}

void QomGuiFixture::setPackage(const std::map<std::string, std::string>& members) {
  // Cached files are closed and the old entry removed before m_Package is replaced, because the
  // entry was added with a pointer to those bytes.
  m_Files.closeCached();
  Rv::rvpManager.closeCached(1 << 20);
  m_Files.removeFile(Rv::PureString("gui_cfg_iphone.rvp"));
  m_Package = guiPackage(members);
  m_Files.addFile(Rv::PureString("gui_cfg_iphone.rvp"), m_Package.data(), s32(m_Package.size()));
}

void QomGuiFixture::startGui() { GUI::gGUI.Initialize(new cQOMGUIParamHolder()); }

void QomGuiFixture::loadMenu(cQOMMenuObject& menu, const char* file) {
  menu.CreateFrom(Rv::PureString(file));
  // Zero is the success value; on anything else the later stages are not run.
  ASSERT_EQ(menu.addTo(gameFlow.manager().loadRepository()), 0);
  menu.initialize(gameFlow.manager().pendingUploadRepository());
  menu.upload();
  menu.postInitialize();
  menu.process(1.0f / 60.0f);
}

bool QomGuiFixture::finishChange() {
  rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { gameFlow.process(0.01f); });
  return true;
}

}  // namespace qomtest
