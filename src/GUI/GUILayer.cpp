/*
 * Names layers and creates them from configuration files. The descriptor's overrides cast each
 * object to a layer and forward to it, so that a layer can take its entry's name and handle custom
 * entries itself.
 */
#include "GUI/GUILayer.h"

#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(GUI::cGUILayer, "cGUILayer") {
  r.Setter("LayerName", &Self::SetLayerName);
  GUI_PROP(Priority);
}

namespace GUI {

void tGUILayerClassRTI::SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                                      cConfigSerializer* serializer) {
  // Has to come before the base call, which reads the entry's values, so that a "LayerName" among
  // them replaces this name.
  if (cGUILayer* layer = CastObject<cGUILayer>(object)) layer->SetLayerName(node.name);
  tClassRTI::SerializeFrom(object, node.value, childEntries, serializer);
}

void tGUILayerClassRTI::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (cGUILayer* layer = CastObject<cGUILayer>(object)) layer->SerializeCustom(node, serializer);
}

void tGUILayerClassRTI::OnCreated(cObjectPtr object, const Rv::PureString& name, cConfigSerializer*) {
  if (cGUILayer* layer = CastObject<cGUILayer>(object)) layer->SetLayerName(name);
}

void cGUILayer::SetLayerName(const Rv::String& name) {
  // A false result means the text was too long; the layer keeps the cut name.
  if (!m_LayerName.set(name)) {
    log_gui.write(Rv::logWarning, "layer \"%n\": the name is cut at %n bytes", name, kNameCapacity);
  }
}

void cGUILayer::CreateLayersFrom(const Rv::PureString& path, Rv::DynamicArray<Rv::SharedPointer<cGUILayer>>& layers) {
  cConfigSerializer serializer;
  serializer.Create(path);
  for (s32 i = 0; i < serializer.GetCreatedCount(); ++i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    if (cGUILayer* layer = CastObject<cGUILayer>(object)) {
      // The shared pointer keeps the layer alive from here on; other objects get no owner and are
      // deleted below.
      layers.add(Rv::SharedPointer<cGUILayer>(layer));
    } else {
      log_gui.write(Rv::logWarning, "%n: object %n of class %n is no layer", path, i, object.m_Class->GetName());
      object.Delete();
    }
  }
}

}  // namespace GUI
