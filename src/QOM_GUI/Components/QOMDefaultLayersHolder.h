#pragma once
// cQOMDefaultLayersHolder: the layers of "layers.cfg" (under the GUI
// configuration folder) that stay alive across menus. The first main menu
// that finds them not initialised builds them; they stay registered with
// the GUI root until the parameter holder's PreDestroy. A missing
// "layers.cfg" leaves the holder empty.
#include "GUI/GUILayer.h"

#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv {
class LoadRepository;
class UploadRepository;
}  // namespace Rv

class cQOMDefaultLayersHolder {
 public:
  // Loader thread.
  void addTo(Rv::LoadRepository& repository);
  void initialize(Rv::UploadRepository& repository);
  // Main thread.
  void postInitialize();
  void destroy();

  bool IsInitialized() const { return m_Initialized; }
  s32 GetLayerCount() const { return m_Layers.count(); }
  // The first held layer of the class or one derived from it, or null.
  Rv::SharedPointer<GUI::cGUILayer> FindLayer(const cClassRTIBase* layerClass) const;
  template <class Layer>
  Rv::SharedPointer<Layer> FindLayer() const {
    Rv::SharedPointer<GUI::cGUILayer> layer = FindLayer(&Layer::s_ClassRTI);
    return Rv::SharedPointer<Layer>(static_cast<Layer*>(layer.get()));
  }

 private:
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> m_Layers;
  bool m_Initialized = false;
};
