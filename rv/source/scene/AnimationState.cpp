/*
 * Evaluates an animation instance into a flat byte buffer, blends two such buffers, and writes one
 * to the animated targets. initialize must come first, since it stores the instance and sizes the
 * buffer; without an instance the other steps do nothing. One cursor passes through the channels
 * in node order, so that order fixes the layout.
 */
#include "rv/scene/AnimationState.h"

#include "rv/scene/AnimationInstance.h"
#include "rv/graphics/AnimationLog.h"
#include "rv/Pointer.h"

namespace Rv::Fp {

void AnimationState::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  s32 size = 0;
  for (const AnimationInstance::Node& node : instance.nodes()) size += node.channel->stateSize();
  if (size != m_buffer.count()) m_buffer.allocate(size);
}

void AnimationState::set(float seconds) {
  if (!m_instance) return;
  const float t = seconds * m_instance->rate();
  Pointer state(m_buffer.data(), m_buffer.count());
  for (const AnimationInstance::Node& node : m_instance->nodes()) node.channel->getState(t, state);
}

void AnimationState::setInterpolated(float f, const AnimationState& a, const AnimationState& b) {
  if (!m_instance) return;
  // Channels read a and b at the same offsets as the destination, so differing sizes leave this
  // state unchanged.
  if (a.m_buffer.count() != m_buffer.count() || b.m_buffer.count() != m_buffer.count()) {
    log_animation.write(logError, "animation states of different layouts (%n, %n and %n bytes) are not blended",
                        m_buffer.count(), a.m_buffer.count(), b.m_buffer.count());
    return;
  }
  Pointer dest(m_buffer.data(), m_buffer.count());
  ConstPointer pa(a.m_buffer.data(), a.m_buffer.count());
  ConstPointer pb(b.m_buffer.data(), b.m_buffer.count());
  for (const AnimationInstance::Node& node : m_instance->nodes()) node.channel->interpolateState(dest, f, pa, pb);
}

void AnimationState::apply() const {
  if (!m_instance) return;
  ConstPointer state(m_buffer.data(), m_buffer.count());
  for (const AnimationInstance::Node& node : m_instance->nodes())
    node.channel->applyState(state, *node.target, node.parameter);
}

}  // namespace Rv::Fp
