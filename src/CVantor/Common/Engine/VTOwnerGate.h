#pragma once
// The owner gate of resource interfaces: an interface acts on its resources
// only while its owner runs. An on/off request ("set") made while the owner
// does not run is kept and replayed when the owner resumes; the owner's pause
// keeps the processing state the same way.
#include "Engine/VTResourceInterface.h"

inline bool OwnerRuns(VTResourceInterfaceBase& face) {
  VTResourceOwnerBase* owner = face.GetCachedOwner();
  return owner && owner->IsRunning();
}

// "set": processing switched while the owner runs, otherwise the request
// stored in lastProcessEnabled for Continue.
inline void SwitchProcessing(VTResourceInterfaceBase& face, bool on, bool& lastProcessEnabled) {
  if (!OwnerRuns(face)) {
    lastProcessEnabled = on;
  } else if (on) {
    face.EnableProcess();
  } else {
    face.DisableProcess();
  }
}

// The owner's pause: the processing state is stored and processing stops.
inline void PauseProcessing(VTResourceInterfaceBase& face, bool& lastProcessEnabled) {
  lastProcessEnabled = face.IsEnabled();
  face.DisableProcess();
}
