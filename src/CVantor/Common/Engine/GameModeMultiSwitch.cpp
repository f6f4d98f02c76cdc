/*
 * Supplies the labels and state tests of the rule modes and registers the rule fields, slot and
 * signals. RunRules calls GetControlRun to learn whether a rule holds, and itself takes from the
 * mode's parity whether the list stops there.
 */
#include "Engine/GameModeMultiSwitch.h"

VTStr GameModeMultiSwitchModeList::GetLabel(unsigned int i) {
  // The index is the mode's value, so the order must stay in step with the tests in GetControlRun.
  static const char* const labels[N] = {
      "RUN_next",        "RUN_stop",        "NOT_run_next",  "NOT_run_stop",       "PAUSED_next",        "PAUSED_stop",
      "NOT_PAUSED_next", "NOT_PAUSED_stop", "ACTIVAED_next", "ACTIVAED_stop", "NOT_ACTIVATED_next", "NOT_ACTIVATED_stop"};
  return VTStr::Ref(i < N ? labels[i] : "");
}

bool GameModeMultiSwitchModeList::GetControlRun(s32 mode, VTResourceOwnerBase* owner) {
  if (!owner || mode < 0 || mode >= static_cast<s32>(N)) return false;
  const bool running = owner->IsRunning();
  const bool paused = owner->IsPausedAndActivated();
  const bool activated = owner->IsActivated();
  const bool tests[N / 2] = {running, !running, paused, !paused, activated, !activated};
  // Two neighbouring modes share one test: 6 and 7 both halve to 3, which is !paused.
  return tests[mode / 2];
}

VT_REGISTER(GameModeMultiSwitchBase, "GameModeMultiSwitchBase") {
  VT_PROPS_NAMED(resourceOwner_, "resourceOwner_#", 1, kVTNotSaved);
  VT_PROPS_NAMED_AS(mode_, "mode_#", 1, GameModeMultiSwitchModePVP, kVTNotSaved);
  r.SetMaxSize(kMaxRules);
}

// GameModeMultiSwitchVOID ... GameModeMultiSwitchSTRING.
VT_REGISTER_FAMILY(GameModeMultiSwitch, "GameModeMultiSwitch", VTVoid, bool, s64, f32, VTUcs2) {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal", kMaxRules, 1);
  VT_SIG(Else);
}

// Compiled here, with the registration, for every other file that names them.
template class GameModeMultiSwitch<VTVoid>;
template class GameModeMultiSwitch<bool>;
template class GameModeMultiSwitch<s64>;
template class GameModeMultiSwitch<f32>;
template class GameModeMultiSwitch<VTUcs2>;
