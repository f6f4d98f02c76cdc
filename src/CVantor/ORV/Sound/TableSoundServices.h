#pragma once
// Table sounds: the table engine (`VTTable`) owns the direct voice and
// the direct-sound queue of the table's voice-overs (DirectSoundQueue, of
// the table sounds' library: Sound/DirectSoundQueue.h). Its reset empties
// the queue and drops the voice without stopping it; its frame runs
// DirectPositionedSoundBase::CheckStack after the sound groups. Reached
// like TableServices: TableSoundServices::Of(engine) is null for an engine
// that is not a table.
//
// The sound players, groups and music: the table's frame runs the sound
// queue (3) after queues 4, 0 and 2, and, after the display and the
// delayed calls, ProcessTableSounds(table) (Sound/TableSoundFrame.h: the
// sound groups' HandleGroups, then CheckStack). The music switch is the
// table host's (`Table::changeMusic`).
#include "Engine/VTEngine.h"

#include "rv/Types.h"

class DirectSoundQueue;
class TableSoundServices {
 public:
  static TableSoundServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<TableSoundServices>() : nullptr; }

  virtual DirectSoundQueue& GetDirectSounds() = 0;
  // The host fades from the playing music to the audio manager's sound of
  // that id; -1 asks for the table's own music. Nothing for a table
  // without a host.
  virtual void ChangeMusic(s32 sound) = 0;

 protected:
  ~TableSoundServices() = default;
};
