#pragma once
// The table's service objects (Runtime/: the nudge, display-handler,
// settings, legality, high-score and on-screen-button objects): what they
// ask of the table engine (`VTTable`) and its host beyond TableServices,
// GameFlowServices and GameStateServices. Reached like those:
// TableObjectServices::Of(engine) is null for an engine that is not a
// table, and the objects then do nothing. The neutral answers are those of
// a table without a host, display, ball manager, operator menu or profile.
//
// The on-screen buttons: five components (0 Left, 1 Right, 2 Launch, 3 Back,
// 4 Fullscreen Launch), each placed at one of five positions (0 Default,
// 1 Left, 2 Right, 3 Top, 4 Bottom). The table keeps one record per
// component (OSBState) and hands every change to the in-game GUI's
// OSBInterface, registered with the engine interface under
// "OSBInterface" (none registered: the record alone changes).
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

using OSBComponent = s32;
using OSBPosition = s32;

struct OSBState {
  OSBState() = default;
  OSBState(bool on, bool isEnabled, OSBPosition at, const VTStr& tex, const VTStr& disabledTex)
      : state(on), enabled(isEnabled), position(at), texture(tex), disabledTexture(disabledTex) {}
  bool state = false;    // shown and active
  bool enabled = false;  // accepts touches
  OSBPosition position = 0;
  VTStr texture;
  VTStr disabledTexture;
};

class OSBInterface : public VTComponentInterface {
 public:
  static constexpr const char* kComponentInterfaceType = "OSBInterface";
  static constexpr OSBComponent kComponents = 5;

  // The interface the GUI registered; null when there is none.
  static OSBInterface* Find() {
    VTInterface* host = VTInterface::m_Instance;
    return host ? host->GetComponentInterface<OSBInterface>() : nullptr;
  }

  VTStr GetComponentInterfaceType() override { return VTStr::Ref(kComponentInterfaceType); }
  // Shows one button of the table engine's as the state says.
  virtual void SetOSBComponentState(VTEngine* engine, OSBComponent component, const OSBState& state) = 0;
  // The state the GUI holds for the component; the base holds none (off,
  // disabled, default position, no textures).
  virtual void GetOSBComponentState(VTEngine* /*engine*/, OSBComponent /*component*/, OSBState& state) {
    state = OSBState();
  }
};
