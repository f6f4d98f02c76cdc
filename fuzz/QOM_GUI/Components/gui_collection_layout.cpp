// The table collection's texts: bytes up to the first NUL are a collection
// layout configuration, read into a layout creator that then lays out
// catalogues of 0, 7, 23 and 64 tables (groups taken from the bytes) in
// both orientations, from its lists and by the search; every grid stays
// within 10 columns, 10 rows and 64 cells and holds each table at most
// once. The rest is "table_icon.cfg", the icon movie, built over a memory
// file system with one valid icon model and driven as a table icon
// (tables, selection, frames, deselection). No input reads or writes out
// of bounds, leaks or loops.
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "QOM_GUI/Components/CollectionLayoutCreator.h"
#include "QOM_GUI/Components/TableCollection.h"

#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Scene.h"
#include "support/GuiFuzzRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kModel =
    "material quad effect e.fx\n"
    "node icon {\n  node plane {\n    mesh quad.obj material quad\n  }\n"
    "  node area {\n    rectangle 0.2 0.2\n  }\n}\n";

struct Fixture : rvtest::GuiFuzzRig {
  std::string model = rvtest::fuzzModel(kModel);
};

void CheckGrid(const cCollectionLayoutCreator& creator, s32 count) {
  const s32 x = creator.GetX(), y = creator.GetY();
  if (x < 0 || y < 0 || x > cCollectionLayoutCreator::kMaxColumns || y > cCollectionLayoutCreator::kMaxRows ||
      x * y > cCollectionLayoutCreator::kMaxCells) {
    std::abort();
  }
  bool seen[cCollectionLayoutCreator::kMaxCells] = {};
  for (s32 r = 0; r < y; ++r) {
    if (creator.GetRowCount(r) < 0 || creator.GetRowCount(r) > x) std::abort();
    for (s32 c = 0; c < creator.GetRowCount(r); ++c) {
      const s32 i = creator.GetRow(r)[c];
      if (i < 0 || i >= count || seen[i]) std::abort();
      seen[i] = true;
    }
  }
}

void Layouts(const uint8_t* data, size_t size, size_t text) {
  Rv::Config config;
  Rv::TextFileMessages messages;
  config.load(Rv::PureString(reinterpret_cast<const char*>(data), s32(text)), messages);
  cCollectionLayoutCreator creator;
  creator.Load(config);
  sTableInfo tables[cCollectionLayoutCreator::kMaxCells];
  for (s32 i = 0; i < cCollectionLayoutCreator::kMaxCells; ++i) {
    const uint8_t byte = size > 0 ? data[size_t(i) % size] : 0;
    tables[i].m_ContextID = i;
    tables[i].m_GroupID = (byte & 3) == 0 ? s8(-1) : s8(byte >> 5);
  }
  for (s32 count : {0, 7, 23, 64}) {
    for (bool dynamic : {false, true}) {
      for (s32 orientation : {0, 1}) {
        creator.m_UseDynamicMatrix = dynamic;
        creator.m_KeepGroupsInLine = (count & 1) == 0;
        creator.Create(tables, count, orientation, 0.25f + f32(count % 5));
        CheckGrid(creator, count);
      }
    }
  }
  (void)creator.GetMaxSize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  static Fixture* fixture = new Fixture();
  const void* nul = std::memchr(data, 0, size);
  const size_t text = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  Layouts(data, size, text);
  const size_t rest = nul ? text + 1 : size;

  {
    rvtest::GuiFuzzInput input(*fixture);
    input.files.addFile(Rv::PureString("gui/gfx/icon.rvm"), fixture->model.data(), s32(fixture->model.size()));
    input.files.addFile(Rv::PureString("gui/table_icon.cfg"), data + rest, s32(size - rest));
    cGraphicsLib& library = *input.library;
    Rv::Fp::Scene scene;
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(Rv::PureString("table_icon.cfg")));
    if (movie->Initialize(fixture->loads, &library, &scene) && movie->GetRoot()) {
      library.Initialize(false);
      library.Upload();
      GUI::cGUIComponentGroup group;
      auto* icon = new cCollectionIconComponent(&group, movie, 0);
      sTableCollectionClipArea clip;
      group.PostInitialize();
      icon->Activate();
      icon->SetTableID(3, nullptr, &clip);
      icon->OnSelect(0, 1);
      for (int i = 0; i < 4; ++i) icon->Update(1.0f / 60);
      icon->OnDeselect(0, 1);
      icon->SetTableID(-1, nullptr, &clip);
      for (int i = 0; i < 4; ++i) icon->Update(1.0f / 60);
      icon->Deactivated();
    }
    movie.reset();
  }
  return 0;
}
