#pragma once
// The hot-seat save rule. While the table stores or restores one player's
// state at a player change, the engine's user flag "HotseatSaveMode" is set;
// objects whose state all players share (their "SkipHotseat" switch on) then
// write and read nothing.
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"

// The engine is saving or loading one player's state.
inline bool VTIsHotseatSaveMode(VTEngine* engine) {
  return engine && engine->CheckUserFlag(VTStr::Ref("HotseatSaveMode"));
}

// Whether a property goes into the current save: not without its save bit;
// not in a hot-seat save of an object that skips them; else yes.
inline bool VTHotseatSerializable(VTEngine* engine, const VTPropertyDesc& property, bool skipHotseat) {
  if (!property.IsSaved()) return false;
  return !(skipHotseat && VTIsHotseatSaveMode(engine));
}
