// Movie configurations over arbitrary text, over a memory file system that
// holds one valid GUI model (a quad, the dummy "pos_a", the rectangles
// "rect_text" and "rect_hit", written in memory with the model writer) and
// a host movie for linked groups: whatever the tree names, the movie is
// built, shown, processed, cloned, hidden and destroyed without reading
// out of bounds or leaking.
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "lib/ModelWriter.h"
#include "platform/HeadlessGlContext.h"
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
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/GuiFuzzRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kModel =
    "material quad effect e.fx\n"
    "node movie {\n  node quad {\n    mesh quad.obj material quad\n  }\n"
    "  node pos_a {\n    translate 1 1 0\n  }\n"
    "  node rect_text {\n    rectangle 2 1\n  }\n"
    "  node rect_hit {\n    rectangle 1 1\n    translate 0 -1 0\n  }\n}\n";

const char* kHost =
    "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
    "  Slot = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = pos_a }\n}\n";

struct Fixture : rvtest::GuiFuzzRig {
  std::string model = rvtest::fuzzModel(kModel);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  static Fixture* fixture = new Fixture();
  {
    rvtest::GuiFuzzInput input(*fixture);
    Rv::SimpleMemoryFileSystem& files = input.files;
    files.addFile(Rv::PureString("gui/gfx/movie.rvm"), fixture->model.data(), s32(fixture->model.size()));
    files.addFile(Rv::PureString("gui/host.cfg"), kHost, s32(std::char_traits<char>::length(kHost)));
    files.addFile(Rv::PureString("gui/fuzz.cfg"), data, s32(size));
    cGraphicsLib& library = *input.library;
    Rv::Fp::Scene scene;
    Rv::SharedPointer<cGUIRVMovie> host(new cGUIRVMovie(Rv::PureString("host.cfg")));
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(Rv::PureString("fuzz.cfg")));
    if (!host->Initialize(fixture->loads, &library, &scene)) std::abort();
    movie->Initialize(fixture->loads, &library, &scene);
    library.Initialize(false);
    library.Upload();
    host->PostInitialize();
    movie->PostInitialize();
    movie->SetLinkMovie(host);
    host->Show();
    movie->Show();
    host->Process(1.0f / 60);
    movie->Process(1.0f / 60);
    Rv::SharedPointer<cGUIRVMovie> clone(movie->Clone());
    clone->SetLinkMovie(host);
    clone->Show();
    host->Process(1.0f / 60);
    clone->Process(1.0f / 60);
    movie->Hide();
    clone.reset();  // hides as it goes
    host->Hide();
    movie.reset();
    host.reset();
  }
  return 0;
}
