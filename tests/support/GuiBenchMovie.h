#pragma once
// What the GUI benchmarks that run a movie in the GUI tests' rig share: a
// font made by fontpack (DejaVu Sans at 12 pixels), a model from the tools'
// writer with the project's effects, a white texture, the pre-init
// configuration naming both, and the movie loaded, uploaded and shown.
// Header only; the benchmark defines RV_SOURCE_DIR, RV_FONTPACK and
// RV_BENCH_TEMP_DIR.
//
//   std::string error = rvtest::loadBenchMovie(rig, scene, "labels", modelText, "labels.cfg", movieText, movie);
#include "GUI/GUI.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/EffectMaterialModel.h"
#include "support/GuiRig.h"
#include "support/ModelFiles.h"
#include "support/TextureFileBytes.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace rvtest {

// The file's bytes (support/Command.h's readFile needs the test framework,
// which the benchmarks do not link).
inline std::string readBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty on success; else why it failed. The model is gui/gfx/<name>.rvm,
// its text material "text".
inline std::string loadBenchMovie(GuiRig& rig, Rv::Fp::Scene& scene, const std::string& name,
                                  const std::string& modelText, const std::string& movieName,
                                  const std::string& movieText, Rv::SharedPointer<cGUIRVMovie>& movie) {
  if (!rig.error().empty()) return rig.error();
  Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
  registerEffectMaterials();
  cClassRTIRegistry::GetInstance().Initialize();
  const std::string font = std::string(RV_BENCH_TEMP_DIR) + "/" + name + ".fnt";
  const std::string command = std::string(RV_FONTPACK) + " /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 '" +
                              font + "' --ranges 32-126 > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "fontpack failed";
  std::string why;
  const std::string modelBytes = writeQuadModelWithEffects(modelText, RV_SOURCE_DIR, why);
  if (modelBytes.empty()) return why;
  rig.addFile("gui/fonts/f.fnt", readBenchFile(font));
  rig.addFile("gui/gfx/" + name + ".rvm", modelBytes);
  rig.addFile("gui/gfx/white.rvt", pixelTexture(255, 255, 255));
  rig.addFile("gui/preinit.cfg", "MaterialLib = [ { File = " + name +
                                     ".rvm TextMaterial = text } ]\nFonts = [ { Type = RV File = f.fnt } ]\n");
  rig.addFile("gui/" + movieName, movieText);
  rig.holder().initCfgName = "gui/preinit.cfg";
  rig.initialize();
  cGraphicsLib& lib = *GUI::gGUI.GetGraphicsLib();
  movie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(Rv::PureString(movieName.data(), s32(movieName.size()))));
  if (!movie->Initialize(rig.holder().GetLoadRepository(), &lib, &scene)) return "the movie does not load";
  lib.Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  lib.Upload();
  movie->PostInitialize();
  movie->Show();
  return {};
}

}  // namespace rvtest
