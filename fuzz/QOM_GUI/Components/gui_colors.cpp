// The game GUI's own configuration files: bytes up to the first NUL are
// "colors.cfg", read into a colour table; the rest is "layers.cfg", whose
// layers are made through the configuration cache (as the default layers
// are) and, as a menu object's own configuration, into a menu object. No
// input reads or writes out of bounds, leaks or loops; the cache holds
// nothing once pruned. cFuzzQomLayer, a layer with the menu's interfaces,
// is registered here.
#include "GUI/GUILayer.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/QOMGUIConfigLoader.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "rv/Config.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"
#include "support/GuiQuietLayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class cFuzzQomLayer : public rvtest::QuietLayerCalls<GUI::cGUILayer>,
                      public cQOMGUILayerInterface,
                      public tQOMGUIFlaggedRenderable<cFuzzQomLayer> {
  GUI_CLASS(cFuzzQomLayer, GUI::cGUILayer)

 public:
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return false; }
  void OnResolutionChanged() override {}
  void SetOwner(cQOMMenuObject* owner) override { m_Owner = owner; }
  void OnRender(s32 flags) { m_Flags = flags; }

  GUI_MEMBER(bool, Active, true)
  cQOMMenuObject* m_Owner = nullptr;
  s32 m_Flags = 0;
};

class cFuzzQomMenu : public cQOMMenuObject {
  GUI_CLASS(cFuzzQomMenu, cQOMMenuObject)
};

// What the game does with a layer list: every layer asked for its
// interfaces, then destroyed and released.
void useLayers(Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>>& layers, cQOMMenuObject* owner) {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : layers) {
    if (auto* owned = QOMLayerInterface<cQOMGUILayerInterface>(layer.get())) owned->SetOwner(owner);
    if (auto* renderable = QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(layer.get())) {
      renderable->Render(0x3085);
    }
    layer->Destroy();
  }
  layers.removeAll();
}

}  // namespace

GUI_REGISTER(cFuzzQomLayer, "cFuzzQomLayer") {
  GUI_PROP(Active);
  r.Interface<cQOMGUILayerInterface>();
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}
GUI_REGISTER(cFuzzQomMenu, "cFuzzQomMenu") {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  static const bool initialised = (cClassRTIRegistry::GetInstance().Initialize(), GUI::log_gui.setLevel(5), true);
  (void)initialised;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(text, 0, size);
  const std::size_t colorsSize = nul ? std::size_t(static_cast<const char*>(nul) - text) : size;

  {
    Rv::Config config;
    Rv::TextFileMessages messages;
    if (config.load(Rv::PureString(text, s32(colorsSize)), messages)) {
      Rv::DynamicArray<s32> colors;
      cQOMGUIParamHolder::ReadColors(config, colors, Rv::PureString("colors.cfg"));
      const Rv::ConfigValue* values = config.find(Rv::PureString("Colors"));
      if (colors.count() > (values ? values->count() : 0)) std::abort();
    }
  }
  if (!nul) return 0;

  Rv::SimpleMemoryFileSystem fs;
  fs.addFile(Rv::PureString("gui/layers.cfg"), text + colorsSize + 1, s32(size - colorsSize - 1));
  cQOMGUIConfigLoader cache;
  cGUIConfigLoader* saved = gGUIConfigLoader;
  gGUIConfigLoader = &cache;
  Rv::FileSystem* savedFs = Rv::fileSystem;
  Rv::fileSystem = &fs;
  {
    Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
    GUI::cGUILayer::CreateLayersFrom(Rv::PureString("gui/layers.cfg"), layers);
    useLayers(layers, nullptr);
  }
  Rv::Config* config = nullptr;
  if (cache.TryLoadConfig(Rv::PureString("gui/layers.cfg"), config, &fs) == 0 && config) {
    cFuzzQomMenu menu;
    cConfigSerializer serializer;
    serializer.SetFileSystem(&fs);
    serializer.SerializeRoot(*config, cObjectPtr(&menu, menu.GetClass()), Rv::PureString("gui/layers.cfg"));
    Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : menu.GetLayers()) layers.add(layer);
    useLayers(layers, &menu);
    cache.ReleaseConfig(*config);
  }
  cache.CloseCached(false);
  if (cache.GetEntryCount() != 0) std::abort();
  Rv::fileSystem = savedFs;
  gGUIConfigLoader = saved;
  return 0;
}
