/*
 * Defines the constraint interface's destructor out of line, with default behaviour.
 */
#include "Physics/BallConstraint.h"

namespace Physics {

BallConstraint::~BallConstraint() = default;

}  // namespace Physics
