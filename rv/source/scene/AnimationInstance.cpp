/*
 * Connects an animation's channels to the objects they drive. Each animation node is resolved
 * either by position in a list or by category and name, and every match becomes an instance node
 * holding plain pointers. Targets and channels must therefore outlive the instance or be removed
 * from it first.
 */
#include "rv/scene/AnimationInstance.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/Animation.h"
#include "rv/graphics/AnimationLog.h"

namespace Rv::Fp {

void AnimationInstance::add(Animatable& target, int parameter, AnimationChannel_float* channel) {
  if (!channel) return;
  Node& node = m_nodes.add();
  node.target = &target;
  node.parameter = parameter;
  node.channel = channel;
}

s32 AnimationInstance::removeTarget(const Animatable& target) {
  s32 removed = 0;
  // Runs backwards so that removing an entry does not shift those still to be visited.
  for (s32 i = m_nodes.count() - 1; i >= 0; --i) {
    if (m_nodes[i].target == &target) {
      m_nodes.removeAt(i);
      ++removed;
    }
  }
  return removed;
}

namespace {

void bindByName(const Animation::Node& node, StaticArray<Animatable* const> candidates, AnimationInstance& instance) {
  const u32 category = static_cast<u32>(node.target);
  // The search does not stop at the first match, so one animation node can drive several objects
  // of the same category and name.
  for (Animatable* candidate : candidates) {
    if (!candidate || candidate->animatableCategory() != category || !(candidate->animatableName() == node.name))
      continue;
    // A fresh copy for each candidate: if animatableForward changes it, the change reaches add()
    // but not the next candidate.
    int parameter = node.parameter;
    Animatable* target = candidate->animatableForward(parameter);
    if (target) instance.add(*target, parameter, node.channel.get());
  }
}

}  // namespace

void addToAnimationInstance(const Animation& animation, AnimationInstance& instance,
                            const AnimationBindingTargets& targets) {
  DynamicArray<AnimationInstance::Node>& nodes = instance.nodes();
  // Only an estimate, since a node can be skipped or bound several times.
  nodes.reserve(nodes.count() + animation.nodes().count());
  for (const Animation::Node& node : animation.nodes()) {
    if (!node.channel) continue;
    // The field has two meanings: below the first category it is an index into the animatables,
    // otherwise it is a category to search by name.
    if (node.target < static_cast<s32>(kFirstAnimatableCategory)) {
      // Targets below zero are refused when the file is read.
      if (node.target >= targets.animatables.count() || !targets.animatables[node.target]) {
        log_animation.write(logWarning, "animation \"%n\": target %n is not in the model's list of %n; node skipped",
                            animation.loadableName().view(), node.target, targets.animatables.count());
        continue;
      }
      instance.add(*targets.animatables[node.target], node.parameter, node.channel.get());
    } else {
      bindByName(node, targets.animatables, instance);
      bindByName(node, targets.joints, instance);
    }
  }
}

void createAnimationInstance(const Animation& animation, AnimationInstance& instance,
                             const AnimationBindingTargets& targets) {
  // Clearing first makes this a replacement, while addToAnimationInstance() on its own appends to
  // the existing nodes.
  instance.removeAll();
  instance.setTiming(animation.length(), animation.rate(), animation.loopMode());
  addToAnimationInstance(animation, instance, targets);
}

}  // namespace Rv::Fp
