#pragma once
// The table's debugging tools, made from its skeleton like any other
// object and connected by it.
//
// DebugKeys ("DebugKeys"): binds a key name ("Key") and a controller key
// sequence ("xbox36_key_sequence_ABXYUDLR") to the signals "pressed" and
// "released". At its initialization the key name is upper-cased (a to z
// only) and the key registers with its table (VTTable::RegisterDebugKey):
// always under its sequence (also an empty one), and a second time under
// its name when the name starts with a space or a decimal digit. The
// table presses the registered key its host reports, once per frame
// (Press): an enabled key then emits "pressed" and at once "released", a
// disabled one nothing. Its processing queue (1) is never run: the
// processable part is only the key's enable switch.
//
// TableDebugInterface ("TableDebugInterface"): the engine's debugging
// switches as slots: "om" opens the operator menu (without the reset and
// the commit of the table's own opening), "setPause" / "pauseToggle" the
// debug pause (pausing dumps the engine's state), "setGodMode" /
// "toggleGodMode" the god mode, "setSpeed" the time scale, "debugSave" /
// "debugLoad" the debug save of the running game (VTTable::DebugSave).
// "dump", "OMG", "reloadVT" and "reloadVT_and_LoadLastSave" are accepted
// and do nothing here; its two signals are never raised.
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class VTTable;

// What the table presses.
class DebugKeysBase {
 public:
  virtual ~DebugKeysBase() = default;
  virtual void Press() = 0;
};

class DebugKeys : public VTProcessableTarget, public DebugKeysBase {
  VT_TARGET(DebugKeys, VTProcessableTarget)
  VT_FIELD(VTStr, Key)
  VT_FIELD(VTStr, xbox36_key_sequence_ABXYUDLR)
  VT_SIGNAL(VTVoid, pressed)
  VT_SIGNAL(VTVoid, released)

  void Initialize() override;
  void Reset() override { VTProcessableTarget::Reset(); }
  void Press() override;

};

class TableDebugInterface : public VTTarget {
  VT_TARGET(TableDebugInterface, VTTarget)
  VT_SIGNAL(s64, GOD_SaveTheBall)
  VT_SIGNAL(s64, GOD_NotSaveTheBall)

  void Initialize() override;

  void Ondump() {}
  void Onom();
  void OnsetPause(const bool& on);
  void OnsetGodMode(const bool& on);
  void OnpauseToggle();
  void OntoggleGodMode();
  void OnsetSpeed(const f32& speed);
  void OndebugSave();
  void OndebugLoad();
  void OnOMG(const s64&) {}
  void OnreloadVT() {}
  void OnreloadVT_and_LoadLastSave() {}

 private:
  VTTable* m_table = nullptr;
};
