#pragma once
// The table sounds' share of the table's frame, run by the table after the
// display and the delayed calls: the sound groups' winners play
// (GrouppedSampleInterface::HandleGroups), then the direct-sound queue is
// checked (DirectPositionedSoundBase::CheckStack). The sound players
// themselves run earlier, in the sound queue (3).
#include "Sound/DirectSound.h"
#include "Sound/GrouppedSampleInterface.h"

#include "Engine/VTEngine.h"

inline void ProcessTableSounds(VTEngine& table) {
  GrouppedSampleInterface::HandleGroups(&table);
  DirectPositionedSoundBase::CheckStack(table);
}
