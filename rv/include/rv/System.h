#pragma once
// Start-up and shut-down of the base library, around the platform's
// application loop:
//
//   int main(int argc, char** argv) {
//     Rv::initializeSystem(argc, argv);
//     ... the application loop ...
//     Rv::shutdownSystem();
//   }
//
// Start-up, in this order: records the main thread; starts the uptime
// counter; connects Rv::estr and Rv::ostr to standard error and output and
// gives Rv::bostr (flushing at each end of line) and Rv::bestr fresh
// 1,024-byte buffers over them; links the log channels and the type
// records that static objects registered; allows 1,024 open files in the
// global file system; gives the archive manager 16 slots. Then it keeps
// the process arguments and records argument 0 as the program path of
// relative file names.
//
// Shut-down, in this order: destroys the archive manager and the global
// file system, shuts the material and then the texture registry down
// (through Rv::graphicsServices), flushes, detaches and frees Rv::bostr,
// then Rv::bestr, and unlinks the type records and the log channels.
//
// The start and exit callback tables (rv/AtExit.h) are not run by either.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv {

class System {
 public:
  // Start-up's fixed steps (without the arguments).
  void initialize();
  // Shut-down's steps.
  void shutdown();

  // One view per process argument, over the argument's own characters.
  StaticArray<const PureString> arguments() const { return StaticArray<const PureString>(m_arguments); }
  void setArguments(int count, const char* const* arguments);

  // Test support: called with each step's name before the step runs
  // (null: none).
  using StepObserver = void (*)(const char* step);
  static void setStepObserverForTesting(StepObserver observer);

 private:
  DynamicArray<PureString> m_arguments;
};

extern System system;

// System::initialize, then the arguments: the argument array is resized to
// the count (kept when the count is unchanged) and entry i views argument
// i (a null argument gives a null view).
void initializeSystem(int count, const char* const* arguments);
void shutdownSystem();

}  // namespace Rv
