#pragma once
// GUI::cGUI: the root of the GUI, one global instance GUI::gGUI. It owns
// the layers (kept sorted by Priority, smallest first; equal priorities
// keep the order they were added in), the input, the graphics library and
// the text creator, and runs them once a frame from the game's menu
// objects: Process, then PreRender. It asks the game for everything else
// through the parameter holder, which it owns.
//
// Each frame the root processes the active layers, then updates the input
// (which reaches the active layers), then rebuilds the active list from
// the layers that are active now: a layer added or activated during a
// frame takes part from the next frame on.
//
// Orientation: when the holder's orientation differs from the layers',
// every active layer is asked to prepare; when the platform rotates the
// display itself the change happens in the same frame, otherwise the
// layers get up to a second (of summed frame times) to report ready
// before the ones that are not are made ready; then every active layer
// changes orientation.
//
// Initialize reads the holder's start-up configuration: the graphics
// library's part, and a "Layers" struct whose objects become the first
// layers (loaded, uploaded and post-initialised in their order). A missing
// configuration, an object that is no layer and a configuration the
// serializer cannot read are logged; the GUI starts with what remains.
#include "GUI/GUIInput.h"
#include "GUI/GUILayer.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

#include <memory>

class cGraphicsLib;

namespace GUI {

class cGUIParamHolder;
class cGUITextCreator;

class cGUI {
 public:
  // The wait for layers to get ready for an orientation change.
  static constexpr f32 kOrientationWait = 1.0f;

  cGUI();
  virtual ~cGUI();
  cGUI(const cGUI&) = delete;
  cGUI& operator=(const cGUI&) = delete;

  // Once at start-up; the root owns the holder from then on.
  void Initialize(cGUIParamHolder* holder);
  // What the destructor does, leaving the root as constructed: the layers
  // go, then the graphics library and the text creator, then the holder
  // (PreDestroy first).
  void Shutdown();

  void Process(f32 dt);
  void PreRender();
  void OnResolutionChanged();

  // A null layer is ignored.
  void AddGUILayer(cGUILayer* layer);
  void RemoveGUILayer(cGUILayer* layer);
  void RemoveGUILayer(const Rv::PureString& name);
  s32 FindGUILayer(const Rv::PureString& name) const;
  Rv::SharedPointer<cGUILayer> GetGUILayerByName(const Rv::PureString& name) const;

  void SetControllerDeviceIndex(s32 index) { m_Input.SetControllerDeviceIndex(index); }

  cGUIParamHolder* GetParamHolder() const { return m_ParamHolder; }
  cGUIInput& GetInput() { return m_Input; }
  cGraphicsLib* GetGraphicsLib() const { return m_GraphicsLib.get(); }
  cGUITextCreator* GetTextCreator() const { return m_TextCreator.get(); }
  bool IsInitialized() const { return m_Initialized; }
  bool FreeTexturesFromMainMemory() const { return m_FreeTextures; }
  bool IsProcessing() const { return m_Processing; }
  bool IsOrientationChangePending() const { return m_OrientationChangePending; }
  f32 GetFrameTime() const { return m_FrameTime; }
  // The frame time the game sets before it renders.
  void SetFrameTime(f32 dt) { m_FrameTime = dt; }
  s32 GetOrientation() const { return m_Orientation; }
  const tGUILayerList& GetLayers() const { return m_Layers; }
  const tGUILayerList& GetActiveLayers() const { return m_ActiveLayers; }

 private:
  void CreateInitialLayers(Rv::Config& config, const Rv::PureString& file);
  void RebuildActiveLayers();
  void ProcessOrientation(f32 dt);

  tGUILayerList m_Layers;
  tGUILayerList m_ActiveLayers;
  cGUIInput m_Input;
  cGUIParamHolder* m_ParamHolder = nullptr;
  bool m_Processing = false;
  f32 m_OrientationWait = 0;
  bool m_FreeTextures = false;
  bool m_OrientationChangePending = false;
  // A change was started and not finished yet.
  bool m_OrientationChanging = false;
  bool m_Initialized = false;
  f32 m_FrameTime = 0;
  s32 m_Orientation = 0;
  // Made by Initialize: both need the holder.
  std::unique_ptr<cGUITextCreator> m_TextCreator;
  std::unique_ptr<cGraphicsLib> m_GraphicsLib;
};

extern cGUI gGUI;

}  // namespace GUI
