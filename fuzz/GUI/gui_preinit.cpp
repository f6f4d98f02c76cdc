// Start-up configurations of the GUI graphics library over arbitrary text,
// over a memory file system that holds one valid model, animation, font
// and texture (written in memory with the tools' writers): whatever the
// lists name, the library reads, loads, hands out copies and text objects
// and goes without reading out of bounds or leaking.
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RenderableTextObject.h"

#include "lib/GuiFontWriter.h"
#include "lib/ModelWriter.h"
#include "lib/RvaWriter.h"
#include "platform/HeadlessGlContext.h"
#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "support/GuiParamHolderDouble.h"
#include "support/ModelFiles.h"
#include "support/TextureFileBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The shader pair declares textureSampler, the one parameter that both materials of kModel set;
// TextMat's further parameters have no uniform here.
const char* kEffect =
    "// RVBEGIN vs\nattribute vec3 pos;\nuniform mat4 worldViewProjection;\n"
    "void main() { gl_Position = vec4(pos, 1.0) * worldViewProjection; }\n// RVEND\n"
    "// RVBEGIN fs\nprecision mediump float;\nuniform sampler2D textureSampler;\n"
    "void main() { gl_FragColor = texture2D(textureSampler, vec2(0.5)); }\n// RVEND\n"
    "technique t {\n  pass p {\n    VertexShader = compile glsl vs();\n    PixelShader = compile glsl fs();\n  }\n}\n";

// Both materials name e.fx, the only effect the writer's callback in modelBytes knows, and
// icon.rvt, which the fixture stores under gfx/. The mesh uses plane alone, so TextMat is in the
// file without any geometry.
const char* kModel =
    "material plane effect e.fx\nparam textureSampler texture icon.rvt\n"
    "material TextMat effect e.fx\nparam alpha float 1\nparam color float3 1 1 1\n"
    "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\nparam textureSampler texture icon.rvt\n"
    "node button {\n  node plane {\n    mesh quad.obj material plane\n  }\n}\n";

// Packs kModel with the quad mesh. The callback fills in the effect text whatever the name, but
// its result is true for e.fx alone. Empty output aborts, since a broken fixture would otherwise
// leave the runs without a valid model.
std::string modelBytes() {
  const auto effect = [](const std::string& name, std::string& bytes) {
    bytes = kEffect;
    return name == "e.fx";
  };
  std::string error;
  const std::string bytes = rvtest::writeQuadModel(kModel, effect, error);
  if (bytes.empty()) std::abort();
  return bytes;
}

// The text is parsed first and written only if that succeeded, as the || stops at the first
// failure. The bytes are then copied into a string so that all four fixture files have one type.
std::string animationBytes() {
  RvTools::RvaAnimation animation;
  std::string error;
  std::vector<u8> bytes;
  if (!RvTools::parseRvaText("length 10\nrate 10\nclip in 0 5\nnode 0 0 none\n", animation, error) ||
      !RvTools::writeRva(animation, bytes, error)) {
    std::abort();
  }
  return std::string(bytes.begin(), bytes.end());
}

// A one-glyph font. The coverage needs width times height values, here 2 * 2 = 4, with the two on
// the diagonal set to 255.
std::string fontBytes() {
  RvTools::GuiFontGlyph glyph;
  glyph.code = 'A';
  glyph.advance = 4;
  glyph.width = 2;
  glyph.height = 2;
  glyph.coverage = {255, 0, 0, 255};
  RvTools::GuiFontAtlas atlas;
  std::string error;
  if (!RvTools::packGuiFont({glyph}, 6, atlas, error)) std::abort();
  return RvTools::guiFontFileBytes(atlas);
}

// Red follows x and green follows y: coordinate 0 gives 0 and coordinate 1 gives 200. The factor
// suits this tiny size only, as 2 * 200 would wrap to 144 in a u8.
std::string textureBytes() {
  const std::string bytes = rvtest::textureFile(2, [](int x, int y, u8* p) {
    p[0] = u8(x * 200);
    p[1] = u8(y * 200);
    p[2] = 64;
    p[3] = 255;
  });
  if (bytes.empty()) std::abort();
  return bytes;
}

// The files, and a graphics context without a view: it makes no OpenGL
// call, so uploads are bookkeeping only.
struct Fixture {
  // The body runs after the member initialisers, so the four byte strings are complete when their
  // files are added. The package manager is sized only if it still has no slots. The holder gets
  // pointers into this very object, so a Fixture must not be copied or moved once built.
  Fixture() {
    Rv::TypeInfo::update();
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(4);
    GUI::log_gui.setLevel(Rv::logError + 1);
    files.addFile(Rv::PureString("gfx/button.rvm"), model.data(), s32(model.size()));
    files.addFile(Rv::PureString("gfx/anim.rva"), animation.data(), s32(animation.size()));
    files.addFile(Rv::PureString("gfx/icon.rvt"), texture.data(), s32(texture.size()));
    files.addFile(Rv::PureString("fonts/f.fnt"), font.data(), s32(font.size()));
    holder.gfxPath = "gfx/";
    holder.fontPath = "fonts/";
    holder.context = &context;
    holder.graphics = &graphics;
  }

  // Members are built in declaration order, which matters here: context takes display and window,
  // and graphics takes context, so each must stay below what it uses.
  std::string model = modelBytes(), animation = animationBytes(), font = fontBytes(), texture = textureBytes();
  Rv::SimpleMemoryFileSystem files{8};
  Rv::Platform::HeadlessGlContext window;  // never opened
  Rv::Display display{Rv::DisplayConfig{64, 64}};
  Rv::GraphicsContext context{display, window, Rv::glFunctions()};
  Rv::Graphics graphics{context};
  rvtest::GuiParamHolderDouble holder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  // Built on the first input that passes the size limit, then shared by all later ones and never
  // deleted, so its destructors do not run at exit.
  static Fixture* fixture = new Fixture();
  Rv::Config config;
  Rv::TextFileMessages messages;
  // Text that is no configuration ends the run here, before any global is changed, so this return
  // has nothing to restore.
  if (!config.load(Rv::PureString(reinterpret_cast<const char*>(data), s32(size)), messages)) return 0;

  Rv::FileSystem* saved = Rv::fileSystem;
  Rv::fileSystem = &fixture->files;
  {
    // The creator is declared before the library that is given it, so it is destroyed after it.
    // The environment still points at both holder and library while they go, and is cleared only
    // after this scope.
    GUI::cGUITextCreator creator(fixture->holder);
    cGraphicsLib library(fixture->holder, creator);
    GUI::gGraphicsEnvironment.m_Holder = &fixture->holder;
    GUI::gGraphicsEnvironment.m_GraphicsLib = &library;
    GUI::gGraphicsEnvironment.m_Initialised = true;
    library.PreInit(Rv::PureString("gfx/"), config);
    // The result is ignored: the valid model is looked up even when the input's lists never name
    // it.
    library.FindModelNode(Rv::PureString("button.rvm"));
    library.Initialize(false);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    library.Upload();
    library.PostInitialize();
    // Both copies are held at once, so the second cannot be the first one handed out again after a
    // release. Each must exist and be distinct, and each is given back.
    for (s32 i = 0; i < library.GetModelNodeCount(); ++i) {
      const cGraphicsLib::sModelRef a = library.GetModel(i), b = library.GetModel(i);
      if (!a.m_Resource || !b.m_Resource || a.m_Resource == b.m_Resource) std::abort();
      library.ReleaseModel(a);
      library.ReleaseModel(b);
    }
    for (s32 i = 0; i < library.GetAnimationNodeCount(); ++i) {
      if (!library.GetAnimation(i)) std::abort();
    }
    for (s32 i = 0; i < library.GetTextMaterialCount(); ++i) library.GetTextMaterial(i);
    // Index 0 is asked for even when the input gave no text material. The object is released while
    // the library still lives.
    library.GetTextObject(0, false)->Release();
  }
  // The library is gone by now, so nothing of it outlives the repositories' cleanup. The fixture's
  // file system stays installed until its cached files are closed; then the saved one returns, and
  // the next input starts without this one's textures and materials.
  GUI::gGraphicsEnvironment.Clear();
  Rv::bitmapRepository.cleanup();
  Rv::materialRepository.cleanup();
  fixture->files.closeCached();
  Rv::fileSystem = saved;
  return 0;
}
