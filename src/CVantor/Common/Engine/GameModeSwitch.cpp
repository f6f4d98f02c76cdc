#include "Engine/GameModeSwitch.h"

// GameModeSwitchNG_VOID ... GameModeSwitchNG_STRING.
VT_REGISTER_FAMILY(GameModeSwitchNG, "GameModeSwitchNG_", VTVoid, s64, f32, VTUcs2) {
  VT_PROP(resource_owner, GameModeSwitchDetail::kOwnerFlags<V>);
  r.Slot("input", &Self::Oninput);
  VT_SIG(running);
  VT_SIG(paused);
  VT_SIG(notRunning);
}

// GameModeSwitchVOID, GameModeSwitchINT, GameModeSwitchFLOAT,
// GameModeSwitchSTRING (each instantiation registers its member), and the
// three-way switches, compiled here with their registration for every
// other file that names them.
template class GameModeSwitch<VTVoid>;
template class GameModeSwitch<s64>;
template class GameModeSwitch<f32>;
template class GameModeSwitch<VTUcs2>;
template class GameModeSwitchNG<VTVoid>;
template class GameModeSwitchNG<s64>;
template class GameModeSwitchNG<f32>;
template class GameModeSwitchNG<VTUcs2>;
