#include "Engine/GameModeSwitch.h"

#include <type_traits>

namespace {

// The owner is saved in the typed switches only.
template <class V>
constexpr s32 kOwnerFlags = std::is_same_v<V, VTVoid> ? kVTNotSaved : kVTSaved;

}  // namespace

// GameModeSwitchVOID, GameModeSwitchINT, GameModeSwitchFLOAT, GameModeSwitchSTRING.
VT_REGISTER_FAMILY(GameModeSwitch, "GameModeSwitch", VTVoid, s64, f32, VTUcs2) {
  VT_PROP(resource_owner, kOwnerFlags<V>);
  r.Slot("input", &Self::Oninput);
  VT_SIG(running);
  VT_SIG(notRunning);
}

// GameModeSwitchNG_VOID ... GameModeSwitchNG_STRING.
VT_REGISTER_FAMILY(GameModeSwitchNG, "GameModeSwitchNG_", VTVoid, s64, f32, VTUcs2) {
  VT_PROP(resource_owner, kOwnerFlags<V>);
  r.Slot("input", &Self::Oninput);
  VT_SIG(running);
  VT_SIG(paused);
  VT_SIG(notRunning);
}

// Compiled here, with the registration, for every other file that names them.
template class GameModeSwitch<VTVoid>;
template class GameModeSwitch<s64>;
template class GameModeSwitch<f32>;
template class GameModeSwitch<VTUcs2>;
template class GameModeSwitchNG<VTVoid>;
template class GameModeSwitchNG<s64>;
template class GameModeSwitchNG<f32>;
template class GameModeSwitchNG<VTUcs2>;
