// A screen layer seen: its background movie (a model with the camera
// "Cam_GUI", the stereo space "3D_Cam_GUI" and a backdrop quad) and one
// screen (a model with a textured quad, and a translucent plane drawn by
// the screen's handler) on a headless 64 x 64 frame, against its golden
// image. The models are written in the test with the model writer.
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/GraphicsLib.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TestPaths.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a 2 x 2 texture from four RGBA texels given row by row: x = 1, y = 0 takes entry 1, and x
// = 0, y = 1 takes entry 2.
std::string texture(const u8 (&pixels)[4][4]) {
  return rvtest::textureFile(2, [&pixels](int x, int y, u8* p) {
    for (int i = 0; i < 4; ++i) p[i] = pixels[y * 2 + x][i];
  });
}

TEST(ScreenLayerSeen, ABackgroundMovieAndOneScreenMatchTheGolden) {
  Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
  rvtest::registerEffectMaterials();
  // The registry is one instance for the whole process, and another test may have initialized it
  // already.
  if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
  rvtest::LogCapture log(GUI::log_gui);
  rvtest::GuiRig::Options options;
  options.width = options.height = 64;
  rvtest::GuiRig rig(options);
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  // The holder's display size has to agree with the rig's frame. Both are square, so the movie's
  // square ortho camera needs no widening.
  rig.holder().displayWidth = rig.holder().displayHeight = 64;
  rig.addFile("gui/preinit.cfg", "");
  // The camera stands at z 10 and the backdrop at z -1, 11 units apart and inside the 0.1 to 100
  // depth range. The icon of the other model lies at z 0, between the two.
  rig.addFile("gui/gfx/bg.rvm",
              rvtest::writeGuiModel("material back effect gui_textured.fx\nparam textureSampler texture back.rvt\n"
                                    "node background {\n"
                                    "  node Cam_GUI {\n    camera ortho -2 2 -2 2 0.1 100\n    translate 0 0 10\n  }\n"
                                    "  node 3D_Cam_GUI {\n    translate 0 0 5\n  }\n"
                                    "  node backdrop {\n    mesh quad.obj material back\n    scale 1.5 1.5 1\n"
                                    "    translate 0 0 -1\n  }\n"
                                    "}\n"));
  rig.addFile("gui/gfx/screen.rvm",
              rvtest::writeGuiModel("material icon effect gui_textured.fx\nparam textureSampler texture icon.rvt\n"
                                    "node page {\n  node icon {\n    mesh quad.obj material icon\n"
                                    "    scale 0.5 0.5 1\n    translate 1 1 0\n  }\n}\n"));
  // The four blues all differ, so a flipped or transposed texture would change the picture.
  const u8 back[4][4] = {{20, 40, 120, 255}, {20, 40, 160, 255}, {20, 80, 120, 255}, {20, 80, 160, 255}};
  rig.addFile("gui/gfx/back.rvt", texture(back));
  rig.addFile("gui/gfx/icon.rvt", rvtest::rgbwTexture());
  rig.addFile("gui/bg.cfg", "Root = { Class = cGUIRVModelNode File = \"bg.rvm\" }\n");
  rig.addFile("gui/screen.cfg", "Root = { Class = cGUIRVModelNode File = \"screen.rvm\" }\n");
  // The plane's colour is packed as RGBA, here green at alpha 128, and is written into the
  // configuration as the decimal 16711808.
  rig.addFile("gui/layers.cfg",
              "Menu = { Class = cQOMScreenLayer RenderToPrimary = 1 BackgroundMovie = \"bg.cfg\"\n"
              "  Handler = { Class = cTestRecordingScreenLayerHandler }\n"
              "  main = { Movie = \"screen.cfg\" Plane = " + std::to_string(0x00ff0080u) + " } }\n");
  rig.initialize();

  GUI::tGUILayerList layers;
  // The list holds the layers through shared pointers. The raw pointer taken from it below stays
  // valid until the list is emptied at the end.
  GUI::cGUILayer::CreateLayersFrom(Rv::PureString("gui/layers.cfg"), layers);
  ASSERT_EQ(layers.count(), 1);
  auto* layer = dynamic_cast<cQOMScreenLayer*>(layers[0].get());
  ASSERT_TRUE(layer);
  Rv::Fp::Scene scene;
  layer->SetScene(&scene);
  // The test drives the layer's stages by hand. Its own Initialize and Upload come first, then the
  // graphics library and the textures are made ready, and PostInitialize runs last.
  layer->Initialize(rig.holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
  layer->Upload(rig.holder().GetUploadRepository());
  GUI::gGUI.GetGraphicsLib()->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  GUI::gGUI.GetGraphicsLib()->Upload();
  layer->PostInitialize();
  // The layer must be registered with the root before the frames run, since they are what brings
  // the activated screen to its running phase.
  GUI::gGUI.AddGUILayer(layer);
  layer->Activate(Rv::PureString("main"), 0);
  rig.frames(3);
  ASSERT_EQ(layer->GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);

  // The camera of the background movie renders the scene; the stereo
  // space is the movie's "3D_Cam_GUI".
  EXPECT_EQ(scene.activeCamera(), &layer->GetRenderCamera().GetOrthoCamera());
  ASSERT_TRUE(layer->Get3DCameraSpace());
  // Element 14 is the z translation of the column-major matrix, the 5 given to 3D_Cam_GUI in the
  // model.
  EXPECT_NEAR(layer->Get3DCameraSpace()->getWorldMatrix()[14], 5.0f, 1e-5f);

  Rv::Graphics& graphics = *rig.holder().graphics;
  // Saved before the lock and written back after the unlock, so that drawing with the rig's
  // graphics leaves this global as it was found.
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  graphics.lock();
  rig.holder().context->setBackFrameBuffer();
  graphics.setViewport(0, 0, 64, 64);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The scene goes first because the handler's plane is translucent: the layer's pass then blends
  // it over pixels that are already there.
  scene.render(graphics, {});
  QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(layer)->Render(0x3085);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(rvtest::matchesGolden("gui_screen_layer", rvtest::readPixels(64, 64), 64, 64, 8));
  graphics.unlock();
  Rv::Graphics::m_activeGraphics = active;
  // Also true for EXPECTs that failed earlier in the test, so the log is printed for those as well
  // as for a picture that differs.
  if (HasFailure()) {
    ADD_FAILURE() << "the GUI log:\n" << log.text();
  }

  // The root lets go of the layer before it is destroyed. The list is then emptied while the scene
  // still exists, because the scene was declared later and would otherwise be destroyed before the
  // layer.
  GUI::gGUI.RemoveGUILayer(layer);
  layer->Destroy();
  layers.removeAll();
}

}  // namespace
