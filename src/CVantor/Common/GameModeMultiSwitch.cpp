/*
 * Runs an ordered list of rules over an incoming value, each rule pairing an owner with a mode.
 * GameModeMultiSwitchModeList decides whether a rule holds. ProcessInput walks the rules, fires
 * the output of each one that holds until a stop rule ends the walk, and falls back to Else when
 * none held. The registrations at the end give five value types their input slot and outputs.
 */
#include "GameModeMultiSwitch.h"

VTStr GameModeMultiSwitchModeList::GetLabel(unsigned int i) {
  static const char* const labels[N] = {
      "RUN_next",        "RUN_stop",        "NOT_run_next",  "NOT_run_stop",       "PAUSED_next",        "PAUSED_stop",
      "NOT_PAUSED_next", "NOT_PAUSED_stop", "ACTIVAED_next", "ACTIVAED_stop", "NOT_ACTIVATED_next", "NOT_ACTIVATED_stop"};
  return VTStr::Ref(i < N ? labels[i] : "");
}

bool GameModeMultiSwitchModeList::GetControlRun(s32 mode, VTResourceOwnerBase* owner) {
  // Negative modes have to be refused here: -1 / 2 truncates to 0, so mode -1 would otherwise be
  // answered as the running test.
  if (!owner || mode < 0 || mode >= static_cast<s32>(N)) return false;
  const bool running = owner->IsRunning();
  const bool paused = owner->IsPausedAndActivated();
  const bool activated = owner->IsActivated();
  // Neighbouring modes share one test, so this order must follow the label pairs: modes 2 and 3
  // both read tests[1], which is !running.
  const bool tests[N / 2] = {running, !running, paused, !paused, activated, !activated};
  return tests[mode / 2];
}

void GameModeMultiSwitchBase::ProcessInput(const void* value) {
  const s32 n = GetVariantSize() < kMaxRules ? GetVariantSize() : kMaxRules;
  if (n == 0) {
    CallElse(value);
    return;
  }
  bool matched = false;
  for (s32 k = 1; k <= n; ++k) {
    VTResourceOwnerBase* owner = m_owners[k - 1];
    const s32 mode = m_modes[k - 1];
    if (!owner || !GameModeMultiSwitchModeList::GetControlRun(mode, owner)) continue;
    CallSignal(static_cast<unsigned int>(k - 1), value);
    // Odd modes are the stop variants: mode 5 fires its output and ends the walk, while mode 4
    // lets later rules fire too.
    if (mode % 2 == 1) return;
    matched = true;
  }
  if (!matched) CallElse(value);
}

VT_REGISTER(GameModeMultiSwitchBase, "GameModeMultiSwitchBase") {
  VT_PROPERTIES_FROM(resourceOwner_, 1, kMaxRules, VTObjectPVPResourceOwnerBase, 0);
  VT_PROPERTIES_FROM(mode_, 1, kMaxRules, GameModeMultiSwitchModePVP, 0, 0);
  r.SetMaxSize(kMaxRules);
}

VT_REGISTER(GameModeMultiSwitchVOID, "GameModeMultiSwitchVOID") {
  r.Slot("input", &Self::Oninput, "VTVoid");
  r.SignalsFrom(1, "Signal", kMaxRules, "VTVoid");
  r.Signal("Else", "VTVoid");
}

VT_REGISTER(GameModeMultiSwitchBOOL, "GameModeMultiSwitchBOOL") {
  r.Slot("input", &Self::Oninput, "bool");
  r.SignalsFrom(1, "Signal", kMaxRules, "bool");
  r.Signal("Else", "bool");
}

VT_REGISTER(GameModeMultiSwitchINT, "GameModeMultiSwitchINT") {
  r.Slot("input", &Self::Oninput, "Rv::s64");
  r.SignalsFrom(1, "Signal", kMaxRules, "Rv::s64");
  r.Signal("Else", "Rv::s64");
}

VT_REGISTER(GameModeMultiSwitchFLOAT, "GameModeMultiSwitchFLOAT") {
  r.Slot("input", &Self::Oninput, "float");
  r.SignalsFrom(1, "Signal", kMaxRules, "float");
  r.Signal("Else", "float");
}

VT_REGISTER(GameModeMultiSwitchSTRING, "GameModeMultiSwitchSTRING") {
  r.Slot("input", &Self::Oninput, "VTUcs2");
  r.SignalsFrom(1, "Signal", kMaxRules, "VTUcs2");
  r.Signal("Else", "VTUcs2");
}
