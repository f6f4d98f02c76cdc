// The skin configurations: bytes up to the first NUL are
// "skin_handlers.cfg", read into the skin handler, whose changers then
// find their materials, load two skins (a table with a skin folder in the
// memory file system, and the default look) and fade for a while; the rest
// is the tablet skin layer's "skin.cfg", read as the movie reader reads it
// (its objects made and released). No input reads or writes out of
// bounds, leaks or loops.
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/SkinMaterials.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool neverChanging() { return false; }

// A blend material, a coloured one and a tablet one, registered once.
void materials() {
  static bool made = false;
  if (made) return;
  made = true;
  const auto make = rvtest::addSkinMaterial;
  constexpr u32 f = Rv::EffectMaterial::kFloat, t = Rv::EffectMaterial::kTexture;
  Rv::EffectMaterial* blend =
      make("menu", {{"a", f}, {"b", f}, {"tex2", t}, {"tex3", t}, {"tex1", t}, {"tw1", f}, {"tw2", f}, {"tw3", f}});
  auto* own = new Rv::PlaneTexture();
  own->m_name = Rv::String(Rv::PureString("gui/gfx/a.rvt"));
  blend->parameters[4].texture = own;
  make("gui_skin_lamp", {{"skinColor1", Rv::EffectMaterial::kFloat3}, {"skinColor2", Rv::EffectMaterial::kFloat3}});
  make("dj_body", {{"textureSampler", t}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  static const bool initialised = [] {
    cClassRTIRegistry::GetInstance().Initialize();
    GUI::log_gui.setLevel(5);
    TableInfo table;
    table.contextId = 7;
    table.skinPath = Rv::String(Rv::PureString("skin/"));
    tableInfo.add(table);
    gTableInfoHolder.Init();
    materials();
    return true;
  }();
  (void)initialised;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(text, 0, size);
  const std::size_t handlersSize = nul ? std::size_t(static_cast<const char*>(nul) - text) : size;

  Rv::SimpleMemoryFileSystem fs;
  static const char kNotATexture[] = "not a texture file";
  fs.addFile(Rv::PureString("gui/skin_handlers.cfg"), text, s32(handlersSize));
  fs.addFile(Rv::PureString("skin/a.rvt"), kNotATexture, s32(sizeof kNotATexture));
  fs.addFile(Rv::PureString("skin/body.rvt"), kNotATexture, s32(sizeof kNotATexture));
  Rv::FileSystem* savedFs = Rv::fileSystem;
  Rv::fileSystem = &fs;

  gGUISkinHandler.Shutdown();
  gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
  gGUISkinHandler.Initialize(Rv::PureString("gui/skin_handlers.cfg"));
  gGUISkinHandler.UpdateMaterials(true);
  for (s32 skin : {7, -1, 8}) {
    gGUISkinHandler.SetGuiSkin(skin);
    for (int i = 0; i < 40; ++i) gGUISkinHandler.Process(1.0f / 60.0f);
  }
  if (auto* tablet = gGUISkinHandler.GetHandler<cTabletDJTextureChanger>()) {
    gGUISkinHandler.RefreshGUISkin(7);
    if (tablet->GetLoadedSet()) tablet->ApplyTextureSet(tablet->GetLoadedSet());
    tablet->SetDefaultTextures();
  }
  gGUISkinHandler.UpdateMaterials(true);
  gGUISkinHandler.Shutdown();

  if (nul) {
    fs.addFile(Rv::PureString("gui/skin.cfg"), text + handlersSize + 1, s32(size - handlersSize - 1));
    cConfigSerializer serializer;
    serializer.SetFileSystem(&fs);
    serializer.Create(Rv::PureString("gui/skin.cfg"));
    for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
      cObjectPtr object = serializer.GetCreatedObject(i);
      object.Delete();
    }
  }
  Rv::bitmapRepository.cleanup();
  Rv::fileSystem = savedFs;
  return 0;
}
