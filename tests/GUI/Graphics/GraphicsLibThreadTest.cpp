// The graphics library's two phases across the flow manager's threads: a
// menu's start-up configuration is read and its models, animations, fonts
// and textures are loaded on the loader thread while the main thread
// renders another scene every frame; upload, post-initialisation and the
// copies happen on the main thread once the switch has ended.
#include "GUI/Graphics/GuiGraphicsRig.h"

#include "GUI/GUIRVTexture.h"

#include "rv/FlowManager.h"
#include "rv/LoadRepository.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "support/FlowDoubles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class GraphicsLibThreads : public rvtest::GuiGraphicsRig {};

TEST_F(GraphicsLibThreads, TheLoadRunsOnTheLoaderThreadWhileTheMainThreadRenders) {
  // The scene the main thread keeps drawing: a model of its own.
  Rv::Fp::Model shown;
  {
    Rv::LoadRepository repository;
    repository.add(view(dir() + "/gfx/button.rvm"), shown);
    ASSERT_TRUE(repository.load_(nullptr, true));
    Rv::bitmapRepository.loadTextures_(nullptr, false);
  }
  shown.upload(*m_context, false);
  Rv::Fp::Scene scene;
  scene.add(shown);
  scene.setActiveCamera(dynamic_cast<Rv::Fp::Camera*>(shown.findSpaceByName(view("camera"))));
  m_graphics->lock();

  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> loadedOnLoader{false};
  rvtest::Journal journal;
  rvtest::GameStateHooks hooks;
  hooks.addTo([&](Rv::LoadRepository&) {
    preInit("Models = [ { File = button.rvm CopyFlags = 1 CopyMaterial = 1 NoReload = 0 Num = 2 } ]\n"
            "MaterialLib = [ { File = button.rvm TextMaterial = TextMat } ]\n"
            "Animations = [ { File = anim.rva } ]\n"
            "Fonts = [ { Type = RV File = f.fnt } ]\n"
            "Textures = [ icon.rvt ]\n");
    // A movie's nodes register what they name, then the load.
    m_lib->FindAnimNode(view("anim.rva"));
    m_lib->Initialize(false);
    loadedOnLoader = std::this_thread::get_id() != mainThread;
  });
  hooks.initialize([&](Rv::UploadRepository& repository) { m_lib->Upload(repository); });
  auto* menu = new rvtest::TestGameState(journal, "menu", hooks);

  Rv::FlowManager manager;
  manager.addGraphicsContext(*m_context);
  manager.change(*menu);
  int frames = 0;
  s32 result = Rv::FlowManager::kChanging;
  while (manager.isChanging()) {
    result = manager.process();
    m_context->setBackFrameBuffer();
    m_graphics->setViewport(0, 0, 64, 64);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(*m_graphics, {});
    ++frames;
    std::this_thread::yield();
  }
  ASSERT_EQ(result, Rv::FlowManager::kChanged);
  EXPECT_TRUE(loadedOnLoader);
  EXPECT_GT(frames, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // Nothing of the library reached the context from the loader thread.
  EXPECT_FALSE(m_lib->GetModelNode(0).m_Prototype->IsUploaded());
  ASSERT_EQ(m_lib->GetFontStorage().GetFontCount(), 1);
  EXPECT_FALSE(m_lib->GetFontStorage().GetFont(0)->IsUploaded());

  // The main thread's part.
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  m_lib->Upload();
  m_lib->PostInitialize();
  EXPECT_TRUE(m_lib->GetFontStorage().GetFont(0)->IsUploaded());
  EXPECT_TRUE(m_lib->GetTextures()[0]->IsUploaded());
  EXPECT_NE(m_lib->GetTextMaterial(0), nullptr);
  EXPECT_EQ(m_lib->GetAnimation(0)->clips().count(), 2);
  const cGraphicsLib::sModelRef a = m_lib->GetModel(0), b = m_lib->GetModel(0), c = m_lib->GetModel(0);
  EXPECT_TRUE(a.m_Resource->IsUploaded() && b.m_Resource->IsUploaded() && c.m_Resource->IsUploaded());
  EXPECT_TRUE(logged("").empty()) << allLogged();

  delete manager.current();
  scene.remove(shown);
  shown.removeFrom(*m_context);
  m_graphics->unlock();
}

}  // namespace
