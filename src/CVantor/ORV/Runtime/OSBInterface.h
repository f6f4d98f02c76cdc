#pragma once
// The on-screen buttons' GUI as the table engine tells it the state of a
// button (the in-game GUI layer registers it with the host interface as
// the component "OSBInterface"; a program without one only keeps the
// states, which travel with the stored game).
#include "Runtime/StoredState.h"

#include "Engine/VTInterface.h"
#include "Engine/VTStr.h"

#include "rv/Types.h"

class VTTable;

class OSBInterface : public VTComponentInterface {
 public:
  static constexpr const char* kComponentInterfaceType = "OSBInterface";

  VTStr GetComponentInterfaceType() override { return VTStr::Ref(kComponentInterfaceType); }
  // Button component (0 to 4) of that table now has that state.
  virtual void SetOSBComponentState(VTTable& table, s32 component, const StoredState::Button& state) = 0;
};
