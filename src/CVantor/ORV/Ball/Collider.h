#pragma once
// Collider: a kinematic body without behaviour of its own. It follows its
// scene node (its velocities derived from the node's motion every frame)
// until its owner switches that off and sets its velocity directly.
#include "Physics/PhysicsBody.h"

class Collider : public Physics::RigidBody {};
