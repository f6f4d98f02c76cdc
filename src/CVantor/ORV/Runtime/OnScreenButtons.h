#pragma once
// OnScreenButtons ("OnScreenButtons"): the table's logic drives one of the
// in-game GUI's five on-screen buttons, the component "Type". The table
// engine keeps one record per component (TableObjectServices: several
// objects may drive one component; the record holds the last change of
// any), and every change goes on at once as the whole record.
//
//   "State" (bool, false; saved in save versions 0 to 5), "On", "Off",
//   "Set": the button on or off, sent with this object's own enabled flag,
//   position and textures.
//   "Enabled" (bool, true), "Enable", "Disable", "SetEnabled"; "Texture",
//   "SetTexture"; "DisabledTexture", "SetDisabledTexture" (VTStr, empty):
//   the field replaced in the table's record of the component, the rest
//   of the record sent as it stands.
//   "Type" (VTOSBList, 2 "Launch"; saved in versions 0 to 5) and
//   "Position" (VTOSBPosList, 0 "Default"): stored only.
//   "Get": raises "State" (bool) with the table's record's state (not the
//   object's own).
//
// Nothing is sent before the object is initialized (while the skeleton
// sets its properties). Initialize keeps the enabled flag and the textures
// as the skeleton gave them; Reset puts them back unsent and switches the
// button off (which sends them). A "Type" outside 0 to 4 names no record:
// the object then changes and sends nothing (logged with its name).
#include "Ball/TableServicesInterface.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Runtime/TableObjectServices.h"

#include "rv/Log.h"
#include "rv/Types.h"

extern Rv::Log log_table_objects;

// The button components: "Left", "Right", "Launch", "Back",
// "Fullscreen Launch" (0 to 4).
class VTOSBList {
 public:
  static constexpr u32 N = 5;
  static VTStr GetLabel(unsigned int i);
  static s64 GetValue(unsigned int i) { return static_cast<s64>(i); }
};

// The button positions: "Default", "Left", "Right", "Top", "Bottom".
class VTOSBPosList {
 public:
  static constexpr u32 N = 5;
  static VTStr GetLabel(unsigned int i);
  static s64 GetValue(unsigned int i) { return static_cast<s64>(i); }
};

using VTOSBListPVP = VTEnumPVP<VTOSBList, s64>;
using VTOSBPosListPVP = VTEnumPVP<VTOSBPosList, s64>;

class OnScreenButtons : public VTTarget {
  VT_TARGET(OnScreenButtons, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD_GET(bool, State, false)
  VT_FIELD_GET(bool, Enabled, true)
  VT_RESET(Enabled)
  VT_FIELD(s64, Type, 2)
  VT_FIELD(s64, Position, 0)
  VT_FIELD_GET(VTStr, Texture)
  VT_RESET(Texture)
  VT_FIELD_GET(VTStr, DisabledTexture)
  VT_RESET(DisabledTexture)
  VT_SIGNAL(bool, State)

  void SetState(const bool& on);
  void SetEnabled(const bool& enabled);
  void SetTexture(const VTStr& texture);
  void SetDisabledTexture(const VTStr& texture);

  void Initialize() override;
  void Reset() override;

  void SlotHandlerOn() { SetState(true); }
  void SlotHandlerOff() { SetState(false); }
  void OnSet(const bool& on) { SetState(on); }
  void SlotHandlerGet();
  void SlotHandlerEnable() { SetEnabled(true); }
  void SlotHandlerDisable() { SetEnabled(false); }
  void OnSetEnabled(const bool& enabled) { SetEnabled(enabled); }
  void OnSetTexture(const VTStr& texture) { SetTexture(texture); }
  void OnSetDisabledTexture(const VTStr& texture) { SetDisabledTexture(texture); }

 private:
  // The table when the object forwards (initialized, a table, a "Type"
  // that names a component); null otherwise.
  TableObjectServices* Target();
};
