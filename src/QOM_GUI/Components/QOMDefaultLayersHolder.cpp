/*
 * Takes the shared layers through their life in fixed steps. addTo creates and initialises them,
 * initialize uploads their resources, and postInitialize finishes them and registers them with the
 * GUI root; the graphics library goes through the same steps alongside. destroy unregisters and
 * empties the holder, after which it can be built again.
 */
#include "QOM_GUI/Components/QOMDefaultLayersHolder.h"

#include "GUI/GraphicsLib.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"

#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"

void cQOMDefaultLayersHolder::addTo(Rv::LoadRepository& repository) {
  cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib();
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    Rv::EmbeddedString<256> path;
    // The configuration path ends in its own separator, so the name is appended directly.
    path.format(Rv::PureString("%nlayers.cfg"), holder->GetConfigPath());
    if (Rv::fileSystem && Rv::fileSystem->exists(path.view())) GUI::cGUILayer::CreateLayersFrom(path.view(), m_Layers);
  }
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) layer->Initialize(repository, graphics);
  if (graphics) graphics->Initialize(false);
}

void cQOMDefaultLayersHolder::initialize(Rv::UploadRepository& repository) {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) layer->Upload(repository);
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->Upload(repository);
}

void cQOMDefaultLayersHolder::postInitialize() {
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->PostInitialize();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    layer->PostInitialize();
    // The root is given a plain pointer, so destroy must unregister each layer before m_Layers
    // lets go of it.
    GUI::gGUI.AddGUILayer(layer.get());
  }
  m_Initialized = true;
}

void cQOMDefaultLayersHolder::destroy() {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
  }
  m_Layers.removeAll();
  m_Initialized = false;
}

Rv::SharedPointer<GUI::cGUILayer> cQOMDefaultLayersHolder::FindLayer(const cClassRTIBase* layerClass) const {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    // Layers are tested in list order, so the first match hides later ones.
    if (layer->GetClass()->IsInstanceOf(layerClass)) return layer;
  }
  return Rv::SharedPointer<GUI::cGUILayer>();
}
