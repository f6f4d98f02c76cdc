/*
 * Moves a position towards its target and turns it into an animation pose and a body velocity. The
 * player and the node must be set before postInitialize, which looks up the channel from both.
 * Each process call then advances the fall, derives m_velocity, poses the node and copies the
 * node's pose into the body matrix.
 */
#include "Physics/AnimatedSpring.h"

#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

#include "rv/Matrix3x4.h"

#include <cmath>
#include <limits>

using Rv::Matrix3x4c_float;
using Rv::Vector3_float;

AnimatedSpring::AnimatedSpring() = default;

void AnimatedSpring::initialize() {
  m_targetPosition = 0.0f;
  m_position = 0.0f;
  m_pushSpeed = 0.0f;
  m_releaseVelocity = 0.0f;
}

void AnimatedSpring::setTargetPosition(float position) {
  m_targetPosition = position;
  if (position > m_position) {
    m_position = position;
    m_pushSpeed = 0.0f;
    m_releaseVelocity = 0.0f;
    // Without this the velocity of the last fall step would stay until the next process.
    m_velocity = Vector3_float();
  }
}

float AnimatedSpring::releaseTime() const {
  // position - v t - a t^2 / 2 = target.
  const float distance = m_position - m_targetPosition;
  const float v = m_releaseVelocity;
  const float a = m_acceleration;
  if (a != 0.0f) {
    const float discriminant = v * v + 2.0f * a * distance;
    if (discriminant >= 0.0f) {
      // The root that is reached first. From rest, with acceleration 16 and distance 0.5, the
      // discriminant is 16 and t = 4 / 16 = 0.25 s.
      const float t = (std::sqrt(discriminant) - v) / a;
      if (t >= 0.0f) return t;
    }
  } else if (v > 0.0f) {
    return distance / v;
  }
  return std::numeric_limits<float>::infinity();
}

void AnimatedSpring::postInitialize() {
  m_channel = m_player && m_springNode ? m_player->findChannel(*m_springNode) : -1;
}

void AnimatedSpring::reset() {}

void AnimatedSpring::process(float h) {
  // Falling: the step that holds the time to the target, dv / a (dv the
  // speed the fall gains on the way), ends the fall there and pushes for
  // that time only. (dv is a speed: compared with h itself, the spring
  // would fall past its target.)
  if (m_targetPosition < m_position) {
    const float t = releaseTime();
    float step = h;
    if (h >= t) {
      m_position = m_targetPosition;
      m_releaseVelocity = 0.0f;
      step = t;
    } else {
      m_position -= h * m_releaseVelocity + h * h * m_acceleration * 0.5f;
      m_releaseVelocity += h * m_acceleration;
    }
    // The steps add up to the fall time whatever h is: 0.25 s at acceleration 16 and strength 4
    // gives 4 * 0.25 * 4 = 4. The clamp keeps a negative acceleration from giving a NaN root.
    m_pushSpeed += std::sqrt(m_acceleration > 0.0f ? m_acceleration : 0.0f) * step * m_strength;
  } else {
    // The step after the landing comes here, so the push lasts through the landing step and then
    // stops.
    m_position = m_targetPosition;
    m_pushSpeed = 0.0f;
    m_releaseVelocity = 0.0f;
  }
  if (!m_springNode) return;
  m_velocity = m_springNode->worldMatrix().getColumn(0) * m_pushSpeed;
  if (m_player && m_channel >= 0) {
    // The position is a fraction of the animation, so it is scaled by the length.
    m_player->setChannelToAndApply(m_channel, m_position * m_player->length(), *m_springNode);
  }
  Matrix3x4c_float pose(m_springNode->worldMatrix());
  // The body's translation is kept without m_additionalPosition; the two together give the node's
  // place.
  pose.setTranslation(pose.getTranslation() - m_additionalPosition);
  m_matrix = pose;
}

void AnimatedSpring::actualize() {
  if (m_player) m_player->setToAndApply(m_position * m_player->length());
}

void AnimatedSpring::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  using namespace Physics::StateIo;
  RigidBodyBase::saveState(scene, out);
  const float values[6] = {m_strength, m_acceleration, m_targetPosition, m_position, m_pushSpeed, m_releaseVelocity};
  for (float value : values) writeBigEndianFloat(out, value);
}

void AnimatedSpring::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  float* const fields[6] = {&m_strength, &m_acceleration, &m_targetPosition,
                            &m_position, &m_pushSpeed,    &m_releaseVelocity};
  for (float* field : fields) *field = in.fread_be_float();
  actualize();
}
