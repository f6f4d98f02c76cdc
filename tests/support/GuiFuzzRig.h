#pragma once
// What the GUI fuzzers share: a graphics context without a view (it makes
// no OpenGL call, so uploads are bookkeeping only), the tests' parameter
// holder on it, a load repository, and models written in memory with the
// model writer over one plain effect "e.fx".
//
//   static rvtest::GuiFuzzRig* rig = new rvtest::GuiFuzzRig();
//   const std::string model = rvtest::fuzzModel("material quad effect e.fx\nnode m { ... }\n");
//   {
//     rvtest::GuiFuzzInput input(*rig);          // one input's files and library
//     input.files.addFile(Rv::PureString("gui/fuzz.cfg"), data, s32(size));
//     ... movies on input.library ...
//   }                                            // all of it gone again
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "platform/HeadlessGlContext.h"
#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/GuiParamHolderDouble.h"
#include "support/ModelFiles.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace rvtest {

inline const char* const kFuzzEffect =
    "// RVBEGIN vs\nattribute vec3 pos;\nuniform mat4 worldViewProjection;\n"
    "void main() { gl_Position = vec4(pos, 1.0) * worldViewProjection; }\n// RVEND\n"
    "// RVBEGIN fs\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n// RVEND\n"
    "technique t {\n  pass p {\n    VertexShader = compile glsl vs();\n    PixelShader = compile glsl fs();\n  }\n}\n";

// The model file of the text, its materials on "e.fx"; aborts when the
// writer refuses it (the fuzzer's own fixture is broken).
inline std::string fuzzModel(const char* text) {
  const auto effect = [](const std::string& name, std::string& bytes) {
    bytes = kFuzzEffect;
    return name == "e.fx";
  };
  std::string error;
  const std::string bytes = writeQuadModel(text, effect, error);
  if (bytes.empty()) std::abort();
  return bytes;
}

struct GuiFuzzRig {
  GuiFuzzRig() {
    Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
    Rv::TypeInfo::update();
    cClassRTIRegistry::GetInstance().Initialize();
    GUI::log_gui.setLevel(Rv::logError + 1);
    holder.context = &context;
    holder.graphics = &graphics;
  }

  Rv::Platform::HeadlessGlContext window;  // never opened
  Rv::Display display{Rv::DisplayConfig{64, 64}};
  Rv::GraphicsContext context{display, window, Rv::glFunctions()};
  Rv::Graphics graphics{context};
  GuiParamHolderDouble holder;
  Rv::LoadRepository loads;
};

// One input's world: a memory file system in place of the global one and
// a GUI graphics library (read from "gui/gfx/") installed as the GUI's
// environment; on the way out the library, the environment, the textures
// and materials it left and the files go again.
struct GuiFuzzInput {
  explicit GuiFuzzInput(GuiFuzzRig& rig)
      : saved(Rv::fileSystem),
        creator(std::make_unique<GUI::cGUITextCreator>(rig.holder)),
        library(std::make_unique<cGraphicsLib>(rig.holder, *creator)) {
    Rv::fileSystem = &files;
    GUI::gGraphicsEnvironment.m_Holder = &rig.holder;
    GUI::gGraphicsEnvironment.m_GraphicsLib = library.get();
    GUI::gGraphicsEnvironment.m_Initialised = true;
    Rv::Config none;
    library->PreInit(Rv::PureString("gui/gfx/"), none);
  }
  ~GuiFuzzInput() {
    library.reset();
    creator.reset();
    GUI::gGraphicsEnvironment.Clear();
    Rv::bitmapRepository.cleanup();
    Rv::materialRepository.cleanup();
    files.closeCached();
    Rv::fileSystem = saved;
  }
  GuiFuzzInput(const GuiFuzzInput&) = delete;
  GuiFuzzInput& operator=(const GuiFuzzInput&) = delete;

  Rv::SimpleMemoryFileSystem files{8};
  Rv::FileSystem* saved;
  std::unique_ptr<GUI::cGUITextCreator> creator;
  std::unique_ptr<cGraphicsLib> library;
};

}  // namespace rvtest
