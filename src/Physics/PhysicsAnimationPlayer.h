#pragma once
// What the physics needs of the table host's animation players: an
// animation of known length whose channels pose scene nodes. The animated
// spring body drives its node through one. The table host's player
// implements this; the physics keeps a pointer only.
#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

namespace Physics {

class AnimationPlayer {
 public:
  virtual ~AnimationPlayer() = default;

  // The animation's length in seconds (its frames divided by its rate).
  virtual float length() const = 0;
  // The channel that poses the node, or -1 when none does.
  virtual s32 findChannel(const SceneNode& node) const = 0;
  // Sets every channel to the time and applies each to its node.
  virtual void setToAndApply(float time) = 0;
  // Sets one channel to the time and applies it to the node.
  virtual void setChannelToAndApply(s32 channel, float time, SceneNode& node) = 0;
};

}  // namespace Physics
