#pragma once
// Registration tables for start and exit callbacks. Registrants record a
// callback with its pointer and a priority; nothing here runs them (the
// library's start-up and shut-down run their own fixed steps).
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv {

struct AtCallback {
  int priority;
  void (*callback)(void* pointer);
  void* pointer;
};

// Each table holds 128 entries; registering more stops the program.
void addAtStart(void (*callback)(void* pointer), void* pointer, int priority);
void addAtExit(void (*callback)(void* pointer), void* pointer, int priority);

// The entries recorded so far, in registration order.
StaticArray<const AtCallback> startCallbacks();
StaticArray<const AtCallback> exitCallbacks();

}  // namespace Rv
