/*
 * Runs the GUI root from start-up to teardown. Initialize builds the text creator and the graphics
 * library on the holder, then loads the configured layers. Process walks the active list, a second
 * list of shared pointers that is refilled from the full layer list near the end of the call, so
 * layers may be added or removed while it is walked. An orientation change spans calls: Process
 * starts it, ProcessOrientation counts the wait down and completes it. Shutdown takes everything
 * apart, users before what they use.
 */
#include "GUI/GUI.h"

#include "GUI/GraphicsLib.h"
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/Config.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/TextFileMessages.h"

#include <utility>

namespace GUI {

cGUI gGUI;

namespace {

// Outside data read while a layer loads unwinds to the root, which drops
// that layer.
class ScopedThrowingLoads {
 public:
  // Saving the handler found here, instead of assuming a default, lets nested guards each put back
  // what they replaced.
  ScopedThrowingLoads() : m_Saved(Rv::defaultInputStreamErrorHandler) {
    Rv::defaultInputStreamErrorHandler = &Rv::throwingErrorHandler;
  }
  ~ScopedThrowingLoads() { Rv::defaultInputStreamErrorHandler = m_Saved; }
  ScopedThrowingLoads(const ScopedThrowingLoads&) = delete;
  ScopedThrowingLoads& operator=(const ScopedThrowingLoads&) = delete;

 private:
  Rv::InputStreamErrorHandler* m_Saved;
};

}  // namespace

cGUI::cGUI() = default;

// After an explicit Shutdown this finds empty lists and a null holder, so little is left to do.
cGUI::~cGUI() { Shutdown(); }

void cGUI::Shutdown() {
  m_ActiveLayers.removeAll();
  m_Layers.removeAll();
  m_Input.SetKeyboardEventRoot(nullptr);
  // The holder's own layers hide their movies through the graphics library
  // and give back its models: they go before the library does.
  if (m_ParamHolder) {
    // GetParamHolder answers null from here on, while the local pointer keeps the holder until the
    // library and the text creator, both built on it, are gone.
    cGUIParamHolder* holder = m_ParamHolder;
    m_ParamHolder = nullptr;
    holder->PreDestroy();
    m_GraphicsLib.reset();
    m_TextCreator.reset();
    delete holder;
  }
  m_GraphicsLib.reset();
  m_TextCreator.reset();
  if (gGraphicsEnvironment.m_Holder || gGraphicsEnvironment.m_GraphicsLib) gGraphicsEnvironment.Clear();
  m_Initialized = false;
  m_Processing = false;
  m_OrientationChangePending = false;
  m_OrientationChanging = false;
  m_OrientationWait = 0;
  m_FreeTextures = false;
  m_FrameTime = 0;
  m_Orientation = 0;
}

// The holder must not be null: it is used at once.
void cGUI::Initialize(cGUIParamHolder* holder) {
  m_Initialized = true;
  m_ParamHolder = holder;
  m_FreeTextures = holder->FreeTexturesFromMainMemory();
  // The text creator comes first because the graphics library is constructed with a reference to
  // it.
  m_TextCreator = std::make_unique<cGUITextCreator>(*holder);
  m_GraphicsLib = std::make_unique<cGraphicsLib>(*holder, *m_TextCreator);
  gGraphicsEnvironment.m_Holder = holder;
  gGraphicsEnvironment.m_GraphicsLib = m_GraphicsLib.get();
  gGraphicsEnvironment.m_FreeTexturesFromMainMemory = m_FreeTextures;
  gGraphicsEnvironment.m_Initialised = true;

  m_Input.Initialize(*holder);
  m_Orientation = holder->GetOrientation();
  m_OrientationChangePending = false;
  m_OrientationChanging = false;

  Rv::Config config;
  const Rv::PureString file = holder->GetInitCfgName();
  // Without a file name the configuration stays empty, and PreInit still runs with it.
  if (!file.isEmpty()) {
    Rv::TextFileMessages messages(file);
    if (!config.eloadFromFile(file, messages)) {
      log_gui.write(Rv::logWarning, "%n: the GUI's start-up configuration cannot be read: %n", file,
                    messages.text());
      // Drops whatever was read before the failure, so PreInit and the layer lookup see an empty
      // configuration and not half of one.
      config.removeAll();
    }
  }
  m_GraphicsLib->PreInit(holder->GetGFxPath(), config);
  if (Rv::ConfigValue* layers = config.find(Rv::PureString("Layers")); layers && layers->isStruct()) {
    CreateInitialLayers(*layers->structure(), file);
  }

  m_GraphicsLib->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  m_GraphicsLib->Upload();
}

// Works in passes: all objects are sorted into layers and others first, then each layer is loaded,
// and PostInitialize runs only once the failed ones are gone, so a layer never sees one there that
// is about to be dropped.
void cGUI::CreateInitialLayers(Rv::Config& config, const Rv::PureString& file) {
  cConfigSerializer serializer;
  serializer.Create(config, file);
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    if (cGUILayer* layer = CastObject<cGUILayer>(object)) {
      m_Layers.add(Rv::SharedPointer<cGUILayer>(layer));
    } else {
      log_gui.write(Rv::logWarning, "%n: Layers: object %n of class %n is no layer", file, i,
                    object.m_Class->GetName());
      // Nothing takes ownership of an object that is no layer, so it is deleted here, after the
      // message has used its class.
      object.Delete();
    }
  }
  // The index advances only after a successful load. If the second of three layers fails,
  // removeAt(1) moves the third to index 1 and the next pass loads it there.
  for (s32 i = 0; i < m_Layers.count();) {
    cGUILayer* layer = m_Layers[i].get();
    try {
      // Lives inside the try block, so unwinding restores the previous handler before the catch
      // block logs and destroys the layer.
      ScopedThrowingLoads throwing;
      layer->Initialize(m_ParamHolder->GetLoadRepository(), m_GraphicsLib.get());
      layer->Upload(m_ParamHolder->GetUploadRepository());
      ++i;
    } catch (const Rv::LoadError& error) {
      log_gui.write(Rv::logWarning, "%n: Layers: layer \"%n\" cannot be loaded: %n", file, layer->GetLayerName(),
                    error.what());
      // The raw pointer is last used here; removeAt gives up the list's reference to the layer.
      layer->Destroy();
      m_Layers.removeAt(i);
    }
  }
  Rv::bitmapRepository.updateBitmapManagers();
  for (const Rv::SharedPointer<cGUILayer>& layer : m_Layers) layer->PostInitialize();
}

void cGUI::Process(f32 dt) {
  m_Processing = true;
  m_FrameTime = dt;
  // The pending test keeps a change that is still waiting from being started again, which would
  // reset the wait and prepare the layers twice.
  if (!m_OrientationChangePending && m_ParamHolder && m_ParamHolder->GetOrientation() != m_Orientation) {
    m_OrientationWait = m_ParamHolder->OSRotateDisplay() ? -1.0f : kOrientationWait;
    m_OrientationChangePending = true;
    m_OrientationChanging = true;
    for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) layer->PrepareForOrientationChange();
  }
  // While m_Processing is set, RemoveGUILayer leaves this list alone and AddGUILayer touches only
  // m_Layers, so the loop's list does not change under it.
  for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) layer->Process(dt);
  m_Input.Update(dt, m_Orientation, m_ActiveLayers);
  m_Processing = false;
  RebuildActiveLayers();
  ProcessOrientation(dt);
}

void cGUI::ProcessOrientation(f32 dt) {
  if (m_OrientationChangePending) {
    // The frame that starts the change already counts. With frames of 0.25 the wait goes 0.75,
    // 0.5, 0.25, 0, and the fourth frame forces the layers. The -1 set for a display rotated by
    // the platform is below zero at once, so that change never waits.
    m_OrientationWait -= dt;
    m_OrientationChangePending = false;
    if (m_OrientationWait > 0) {
      for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) {
        if (!layer->IsReadyForOrientationChange()) {
          // One unready layer is enough to wait another frame; m_OrientationChanging stays set, so
          // the change is still completed later.
          m_OrientationChangePending = true;
          return;
        }
      }
    } else {
      for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) {
        if (!layer->IsReadyForOrientationChange()) layer->BeReadyForOrientationChangeNow();
      }
    }
  }
  if (m_OrientationChanging) {
    m_OrientationChanging = false;
    // Read again here because the holder's orientation may have moved on during the wait.
    m_Orientation = m_ParamHolder->GetOrientation();
    for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) layer->ChangeOrientation(m_Orientation);
  }
}

void cGUI::RebuildActiveLayers() {
  // For a layer removed during Process this list may hold the last reference, in which case the
  // layer is destroyed here.
  m_ActiveLayers.removeAll();
  for (const Rv::SharedPointer<cGUILayer>& layer : m_Layers) {
    if (layer->IsActive()) m_ActiveLayers.add(layer);
  }
}

void cGUI::PreRender() {
  for (const Rv::SharedPointer<cGUILayer>& layer : m_ActiveLayers) layer->PreRender();
}

void cGUI::OnResolutionChanged() {
  for (const Rv::SharedPointer<cGUILayer>& layer : m_Layers) layer->OnResolutionChanged();
}

void cGUI::AddGUILayer(cGUILayer* layer) {
  if (!layer) return;
  m_Layers.add(Rv::SharedPointer<cGUILayer>(layer));
  // Insertion of the new last layer: stable, so equal priorities keep the
  // order they were added in.
  for (s32 i = m_Layers.count() - 1; i > 0 && m_Layers[i - 1]->GetPriority() > m_Layers[i]->GetPriority(); --i) {
    std::swap(m_Layers[i - 1], m_Layers[i]);
  }
}

void cGUI::RemoveGUILayer(cGUILayer* layer) {
  if (layer) RemoveGUILayer(layer->GetLayerName());
}

void cGUI::RemoveGUILayer(const Rv::PureString& name) {
  const s32 index = FindGUILayer(name);
  if (index < 0) return;
  // During Process the active list is being walked, so the entry stays and keeps the layer alive
  // until the rebuild.
  if (!m_Processing) {
    for (s32 i = 0; i < m_ActiveLayers.count(); ++i) {
      if (m_ActiveLayers[i]->GetLayerName() == name) {
        m_ActiveLayers.removeAt(i);
        break;
      }
    }
  }
  m_Layers.removeAt(index);
}

s32 cGUI::FindGUILayer(const Rv::PureString& name) const {
  for (s32 i = 0; i < m_Layers.count(); ++i) {
    if (m_Layers[i]->GetLayerName() == name) return i;
  }
  return -1;
}

Rv::SharedPointer<cGUILayer> cGUI::GetGUILayerByName(const Rv::PureString& name) const {
  const s32 index = FindGUILayer(name);
  return index >= 0 ? m_Layers[index] : Rv::SharedPointer<cGUILayer>();
}

}  // namespace GUI
