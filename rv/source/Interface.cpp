/*
 * Defines the destructor of Interface and one shared global instance.
 */
#include "rv/Interface.h"

namespace Rv {

Interface::~Interface() = default;

Interface emptyInterface;

}  // namespace Rv
