#pragma once
// cQOMGUILayer: the base of the game's plain GUI layers (the in-game
// overlay, the message-box and skin layers and the like). It knows the menu
// object that owns it (SetOwner, through cQOMGUILayerInterface, before the
// menu loads its layers) and reacts to a new display resolution:
// OnResolutionChanged calls SetResolution, which does nothing unless a
// layer replaces it. The game's menu pages derive from cQOMScreenLayer
// (QOMScreenLayer.h) instead.
#include "GUI/GUILayer.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"

#include "rv/PureString.h"

class cQOMGUILayer : public GUI::cGUILayer, public cQOMGUILayerInterface {
  GUI_ABSTRACT_CLASS(cQOMGUILayer, GUI::cGUILayer)

 public:
  cQOMGUILayer() = default;
  // The name is held in at most 64 bytes (a longer one is cut, logged).
  explicit cQOMGUILayer(const Rv::PureString& name);

  void SetOwner(cQOMMenuObject* owner) override = 0;
  void SetResolution() override {}
  void OnResolutionChanged() override { SetResolution(); }
};
