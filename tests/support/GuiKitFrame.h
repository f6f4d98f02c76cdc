#pragma once
// What the suites over the menus' data kit share (the packages the build
// made beside the game: gui_cfg_iphone.rvp, gui_iphone.rvp, txt.rvp):
//
//   KitPackages::open(rig.holder());   // in SetUpTestSuite, before initialize
//   ... KitPackages::close();          // in TearDownTestSuite
//   auto pixels = drawKitFrame(scene, rig.holder(), 180, 320);
//
// open reads the packages where the game reads them (the build folder,
// through the game's own file system) and points the holder at them;
// drawKitFrame draws a scene through the kit's portrait camera (Cam_GUI's
// frame: 4.5 x 8 units seen from z 10) into the back frame buffer.
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiParamHolderDouble.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace rvtest {

struct KitPackages {
  static void open(GuiParamHolderDouble& holder) {
    savedFolder() = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    for (const char* package : {"gui_cfg_iphone.rvp", "gui_iphone.rvp", "txt.rvp"}) {
      if (!std::filesystem::exists(package)) ADD_FAILURE() << "the kit's package " << package << " is not built";
    }
    // Archives and streams as the game's start-up makes them.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    savedFiles() = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    holder.configPath = "gui_cfg_iphone.rvp|";
    holder.fontPath = holder.gfxPath = "gui_iphone.rvp|";
    holder.initCfgName = "gui_cfg_iphone.rvp|preinit.cfg";
  }
  static void close() {
    if (!savedFiles()) return;
    Rv::fileSystem = savedFiles();
    savedFiles() = nullptr;
    std::filesystem::current_path(savedFolder());
  }
  static std::filesystem::path& savedFolder() {
    static std::filesystem::path folder;
    return folder;
  }
  static Rv::FileSystem*& savedFiles() {
    static Rv::FileSystem* files = nullptr;
    return files;
  }
};

// halfWidth and halfHeight widen the view (8 x 8 units, 4 and 4, show a
// landscape and a portrait screen whole).
inline std::vector<u8> drawKitFrame(Rv::Fp::Scene& scene, GuiParamHolderDouble& holder, s32 width, s32 height,
                                    f32 halfWidth = 2.25f, f32 halfHeight = 4.0f) {
  Rv::Fp::OrthoCamera camera;
  Rv::Fp::OrthoFrustum frustum;
  frustum.set(-halfWidth, halfWidth, -halfHeight, halfHeight, 1, 20);
  camera.set(frustum);
  Rv::Matrix_float at;
  at[14] = 10;
  camera.setMatrix(at);
  scene.setActiveCamera(&camera);
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  std::vector<u8> pixels = renderGuiFrame(scene, *holder.context, *holder.graphics, width, height);
  holder.graphics->unlock();
  Rv::Graphics::m_activeGraphics = active;
  scene.setActiveCamera(nullptr);
  return pixels;
}

}  // namespace rvtest
