/*
 * Collects callbacks for program start and exit in two fixed tables, which the add functions
 * append to and the getters expose as arrays. Entries stay in the order of registration; priority
 * is only stored with them, so ordering by it is up to whoever runs the callbacks.
 */
#include "rv/AtExit.h"

#include "rv/Unreachable.h"

namespace Rv {

namespace {

// Plain data, zero before any static constructor runs, so that static
// objects may register from their constructors.
struct CallbackTable {
  AtCallback entries[128];
  s32 count;
};

// constinit rules out a run-time initializer, which could wipe entries that an earlier constructor
// had registered.
constinit CallbackTable startTable{};
constinit CallbackTable exitTable{};

void add(CallbackTable& table, void (*callback)(void*), void* pointer, int priority) {
  // The limit, 128, is taken from the array itself and so follows a change of its size.
  if (table.count >= static_cast<s32>(sizeof table.entries / sizeof table.entries[0]))
    unreachable("callback table full");
  table.entries[table.count++] = AtCallback{priority, callback, pointer};
}

}  // namespace

void addAtStart(void (*callback)(void*), void* pointer, int priority) { add(startTable, callback, pointer, priority); }
void addAtExit(void (*callback)(void*), void* pointer, int priority) { add(exitTable, callback, pointer, priority); }

StaticArray<const AtCallback> startCallbacks() { return StaticArray<const AtCallback>(startTable.entries, startTable.count); }
StaticArray<const AtCallback> exitCallbacks() { return StaticArray<const AtCallback>(exitTable.entries, exitTable.count); }

}  // namespace Rv
