/*
 * Registers the logic tests' own classes with the engine by name.
 */
#include "LogicTable.h"

namespace logictest {

VT_REGISTER(AlarmListener, "AlarmListener") { r.Implements<VTAlarmable>(VTAlarmable::kInterfaceName); }

VT_REGISTER(TimerOwnerProbe, "TimerOwnerProbe") {}

}  // namespace logictest
