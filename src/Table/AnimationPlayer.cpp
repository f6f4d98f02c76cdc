/*
 * Turns frame steps into poses on the bound scene nodes. playClip sets the position and the clip's
 * bounds, process advances the position by dt times speed, and updateTimeTo has the iterator apply
 * that pose and, while a blend runs, lays the blended pose over it. An initialize call must come
 * first, since the iterator and the three states work from the instance's bindings. The played
 * clip is -1 from a clip's start until process reaches its end. Clips are given in frames and
 * positions in seconds, so the rate converts between them.
 */
#include "Table/AnimationPlayer.h"

#include "Table/ElementStateIo.h"

#include "ScenePhysics/ModelParticleEmitter.h"

#include "rv/Log.h"
#include "rv/Pointer.h"
#include "rv/scene/Model.h"
#include "rv/scene/Space.h"

namespace Table {

extern Rv::Log log_table;

// Counting from 0 keeps -1 free to mean that a player has not moved since its reset.
s32 AnimationPlayer::gtimeStamp = 0;

AnimationPlayer::AnimationPlayer(Rv::Fp::Animation& animation, const Rv::PureString& nodeName, s32* stamps)
    : m_animation(animation), m_stamps(stamps ? stamps : &gtimeStamp) {
  m_nodeName.set(nodeName);
}

void AnimationPlayer::bound() {
  // The iterator and states are set up from the instance, so this has to run after the bindings
  // are made, even when a missing node left none.
  m_iterator.initialize(m_instance);
  m_clipState.initialize(m_instance);
  m_blendState.initialize(m_instance);
  m_fromState.initialize(m_instance);
  reset();
}

void AnimationPlayer::initialize(Rv::Fp::Model& model) {
  if (m_nodeName.isEmpty()) {
    model.createAnimationInstance(m_animation, m_instance);
  } else {
    m_instance.removeAll();
    m_instance.setTiming(m_animation.length(), m_animation.rate(), m_animation.loopMode());
    Rv::Fp::Space* node = model.findSpaceByName(m_nodeName);
    if (!node) {
      log_table.write(Rv::logError, "no node \"%n\" for an animation player", m_nodeName);
    } else if (m_animation.nodes().count() > 0) {
      const Rv::Fp::Animation::Node& first = m_animation.nodes()[0];
      m_instance.add(*node, first.parameter, first.channel.get());
    }
  }
  bound();
}

void AnimationPlayer::initialize(const Rv::Fp::AnimationBindingTargets& targets) {
  Rv::Fp::createAnimationInstance(m_animation, m_instance, targets);
  bound();
}

void AnimationPlayer::reset() {
  m_playing = 0;
  m_blendFactor = kNoBlend;
  m_blendRate = 0.0f;
  m_endTime = -1.0f;
  // A loop start of -1 alone switches the window off, so the loop end can keep its old value.
  m_loopStart = -1.0f;
  m_presentClip = -1;
  m_playedClip = -1;
  m_timeStamp = -1;
  m_speed = 1.0f;
  m_direct = 1;
}

bool AnimationPlayer::validClip(s32 clip) const {
  if (clip >= 0 && clip < m_animation.clips().count()) return true;
  log_table.write(Rv::logError, "animation clip %n refused: the animation has %n clips", clip,
                  m_animation.clips().count());
  return false;
}

void AnimationPlayer::playClip_(s32 clip) {
  const Rv::Fp::Animation::Clip& c = m_animation.clips()[clip];
  const float rate = m_animation.rate();
  m_presentClip = clip;
  m_playedClip = -1;
  // The sign of the speed picks the end to start from, so setSpeed belongs before playClip. A clip
  // from frame 30 to 60 at rate 30 has bounds 1.0 and 2.0 s and starts at 2.0 when the speed is
  // -1. The loop window is cleared below, so setLoop belongs after playClip.
  updateTimeTo((m_speed >= 0.0f ? c.start : c.end) / rate);
  m_endTime = c.end / rate;
  m_startTime = c.start / rate;
  m_playing = 1;
  m_loopStart = -1.0f;
  stamp();
}

bool AnimationPlayer::playClip(s32 clip) {
  if (!validClip(clip)) return false;
  m_blendFactor = kNoBlend;
  m_blendRate = 0.0f;
  m_direct = 1;
  playClip_(clip);
  return true;
}

bool AnimationPlayer::playClip(s32 clip, float blendTime) {
  // The negated test also sends a NaN blend time down the unblended path, so the division below
  // only sees positive values.
  if (!(blendTime > 0.0f)) return playClip(clip);
  if (!validClip(clip)) return false;
  // The pose on screen: the clip's own, or the blend still running.
  if (m_direct) {
    m_fromState.set(m_iterator.appliedTime());
  } else {
    m_fromState.setInterpolated(0.0f, m_blendState, m_blendState);
  }
  m_blendFactor = 0.0f;
  m_blendRate = 1.0f / blendTime;
  playClip_(clip);
  // This frame still shows the old pose.
  m_fromState.apply();
  return true;
}

bool AnimationPlayer::clipPlayed(s32 clip) {
  if (!validClip(clip)) return false;
  // Present and played clip being equal is the same mark that process leaves when a clip runs out.
  m_presentClip = clip;
  m_playedClip = clip;
  updateTimeTo(m_animation.clips()[clip].end / m_animation.rate());
  stamp();
  return true;
}

void AnimationPlayer::process(float dt) {
  if (!m_playing) return;
  float t = time() + dt * m_speed;
  const bool window = m_loopStart != -1.0f;
  if (m_speed > 0.0f) {
    if (m_endTime != -1.0f) {
      // A window loops only if it ends before the clip does; one that reaches the clip's end lets
      // the clip run out and stop there.
      if (!window || m_loopEnd >= m_endTime) {
        if (window ? t >= m_endTime : t > m_endTime) {
          m_playing = 0;
          t = m_endTime;
          m_endTime = -1.0f;
          m_playedClip = m_presentClip;
        }
      } else if (t >= m_loopEnd) {
        // The overshoot is carried over so that the loop keeps its pace: with a window from 1.0 to
        // 2.0, a position of 2.125 becomes 1.125.
        t = t + m_loopStart - m_loopEnd;
      }
    } else if (window && t >= m_loopEnd) {
      t = t + m_loopStart - m_loopEnd;
    }
  } else {
    if (m_startTime != -1.0f) {
      if (!window || m_loopStart <= m_startTime) {
        if (window ? t <= m_startTime : t < m_startTime) {
          m_playing = 0;
          t = m_startTime;
          m_startTime = -1.0f;
          m_playedClip = m_presentClip;
        }
      } else if (t <= m_loopStart) {
        t = m_loopStart + m_loopEnd - t;
      }
    } else if (window && t <= m_loopStart) {
      t = m_loopStart + m_loopEnd - t;
    }
  }
  updateTimeTo(t);
  // Grows after the pose is applied, so each step shows the factor left by the one before. With a
  // blend time of 0.5 s the rate is 2; steps of 0.125 s show 0, 0.25, 0.5 and 0.75, and the fifth
  // shows the clip alone.
  m_blendFactor += dt * m_blendRate;
}

void AnimationPlayer::updateTimeTo(float t) {
  if (t < m_iterator.requestedTime()) {
    m_iterator.setToAndApply(t);
  } else {
    m_iterator.forwardToAndApply(t);
  }
  if (m_blendFactor < 1.0f) {
    // Reads the clip's pose at the time the iterator has just applied, so the iterator must move
    // first.
    m_clipState.set(m_iterator.appliedTime());
    m_blendState.setInterpolated(m_blendFactor, m_fromState, m_clipState);
    m_blendState.apply();
    m_direct = 0;
  } else {
    m_direct = 1;
  }
  stamp();
}

void AnimationPlayer::removeAnimatableIfPossible(const Rv::Animatable& target) {
  // An object this player does not drive leaves the iterator undisturbed. Otherwise everything
  // built on the bindings is set up again, but without reset, so the playing flag, clip bounds and
  // time stamp stay.
  if (m_instance.removeTarget(target) == 0) return;
  m_iterator.initialize(m_instance);
  m_clipState.initialize(m_instance);
  m_blendState.initialize(m_instance);
  m_fromState.initialize(m_instance);
}

void AnimationPlayer::saveState(Rv::OutputStream& out) const {
  StateIo::writeByte(out, m_playing);
  StateIo::writeBeFloat(out, m_loopStart);
  StateIo::writeBeFloat(out, m_loopEnd);
  StateIo::writeBeFloat(out, m_endTime);
  StateIo::writeBeFloat(out, m_startTime);
  StateIo::writeBeFloat(out, m_speed);
  StateIo::writeBeS32(out, m_presentClip);
  StateIo::writeBeS32(out, m_playedClip);
  StateIo::writeBeFloat(out, time());
}

void AnimationPlayer::loadState(Rv::InputStream& in) {
  m_playing = in.fread_u8();
  m_loopStart = in.fread_be_float();
  m_loopEnd = in.fread_be_float();
  m_endTime = in.fread_be_float();
  m_startTime = in.fread_be_float();
  m_speed = in.fread_be_float();
  m_presentClip = in.fread_be_s32();
  m_playedClip = in.fread_be_s32();
  const float position = in.fread_be_float();
  // The record holds no blend, so a state saved in the middle of one comes back as the clip's own
  // pose.
  m_blendFactor = kNoBlend;
  m_blendRate = 0.0f;
  m_iterator.setToAndApply(position);
  m_direct = 1;
  stamp();
}

// --- The physics' view.

float AnimationPlayer::length() const {
  const float rate = m_instance.rate();
  return rate > 0.0f ? m_instance.length() / rate : 0.0f;
}

s32 AnimationPlayer::findChannel(const Physics::SceneNode& node) const {
  const auto* view = dynamic_cast<const ScenePhysics::ModelSceneNode*>(&node);
  if (!view) return -1;
  // Converted to the Animatable base first, so that the comparison is between pointers of the type
  // the bindings hold.
  const Rv::Animatable* target = &view->space();
  const auto& nodes = m_instance.nodes();
  for (s32 i = 0; i < nodes.count(); ++i) {
    if (nodes[i].target == target) return i;
  }
  return -1;
}

void AnimationPlayer::setToAndApply(float time) {
  m_iterator.setToAndApply(time);
  stamp();
}

void AnimationPlayer::setChannelToAndApply(s32 channel, float time, Physics::SceneNode&) {
  const auto& nodes = m_instance.nodes();
  if (channel < 0 || channel >= nodes.count()) return;
  const Rv::Fp::AnimationInstance::Node& n = nodes[channel];
  // Drives the target bound to the channel, whichever node the caller passes, and leaves the
  // player's own position and time stamp alone. The time is in seconds: 0.5 at rate 30 applies
  // frame 15.
  n.channel->apply(time * m_instance.rate(), *n.target, n.parameter);
}

}  // namespace Table
