#pragma once
// Rv::Fp::AnimationInstance: an animation bound to one model. Each node
// holds the target the channel sets (not owned), the parameter and a shared
// reference to the animation's channel.
//
// Binding follows one rule, which the model's binding operations apply
// with the model's tables (createAnimationInstance and
// addToAnimationInstance below):
// - a node whose target is below 0x100000 binds to that entry of the
//   model's animatable list;
// - any other node binds to every animatable of the list whose category is
//   the target and whose name is the node's interned name, and after those
//   to every joint node of the model that matches the same way; each match
//   is taken through its animatableForward, which may name another object
//   (a joint's skeleton) and change the parameter.
// A node that matches nothing is skipped. So is a node without a channel,
// which would set nothing, and a node whose index lies outside the list,
// which is logged.
//
// Targets must outlive the instance; an owner that removes a target removes
// its nodes first (removeTarget). Iterators and states follow the node
// list: after a change, initialise them again.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv {
class Animatable;
}

namespace Rv::Fp {

class Animation;

class AnimationInstance {
 public:
  // Every node has a target and a channel.
  struct Node {
    Animatable* target = nullptr;
    s32 parameter = 0;
    SharedPointer<AnimationChannel_float> channel;
  };

  AnimationInstance() = default;

  // Appends a node holding a reference to the channel. A null channel adds
  // nothing.
  void add(Animatable& target, int parameter, AnimationChannel_float* channel);
  // Releases every node.
  void removeAll() { m_nodes.removeAll(); }
  // Removes the nodes that set this target; returns how many.
  s32 removeTarget(const Animatable& target);

  f32 length() const { return m_length; }
  f32 rate() const { return m_rate; }
  u32 loopMode() const { return m_loopMode; }
  void setTiming(f32 length, f32 rate, u32 loopMode) {
    m_length = length;
    m_rate = rate;
    m_loopMode = loopMode;
  }

  const DynamicArray<Node>& nodes() const { return m_nodes; }
  DynamicArray<Node>& nodes() { return m_nodes; }

 private:
  f32 m_length = 0.0f;
  f32 m_rate = 1.0f;
  u32 m_loopMode = 0;
  DynamicArray<Node> m_nodes;
};

// The model's tables that binding looks at: its animatable list (the
// indices of animation files) and its joint nodes (type id 0x1030).
struct AnimationBindingTargets {
  StaticArray<Animatable* const> animatables;
  StaticArray<Animatable* const> joints;
};

// Empties the instance, copies the animation's length, rate and loop mode
// and binds the animation's nodes.
void createAnimationInstance(const Animation& animation, AnimationInstance& instance,
                             const AnimationBindingTargets& targets);
// Binds the animation's nodes, in order, after the instance's own.
void addToAnimationInstance(const Animation& animation, AnimationInstance& instance,
                            const AnimationBindingTargets& targets);

}  // namespace Rv::Fp
