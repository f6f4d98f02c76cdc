#pragma once
// Table::AnimationPlayer: plays the clips of one model animation on the
// table's model (or on one ball's model): the moving parts of mechanisms,
// bumper and slingshot animations, the animated springs.
//
// The position is the iterator's time in seconds. A clip plays from its
// start to its end (from its end to its start at a negative speed) and
// then stops on its last pose; a loop window (loop start >= 0) wraps the
// position inside the clip. playClip with a blend time cross-fades from
// the pose on screen (the clip's own pose, or the blended one when a blend
// is still running) to the clip's pose, the blend factor growing by dt x
// rate each frame; 100 means no blend.
//
// Every move of a player's position takes the next value of its stamp
// counter as the player's time stamp (-1: unchanged since the last reset).
// A table host gives its players a counter of its own, so that two tables
// played side by side (on two threads) neither share nor restart each
// other's; a player made without one counts on gtimeStamp. The host resets
// its counter with its players and before it loads their states, and
// writes only the players that moved, ordered by stamp, so that where
// players share nodes the one changed last wins again after a load.
//
// The host's player also stands behind the physics' view of a player (the
// animated spring drives its node through it).
#include "Physics/PhysicsAnimationPlayer.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/AnimationState.h"

namespace Rv {
class Animatable;
namespace Fp {
class Model;
}
}  // namespace Rv

namespace Table {

class AnimationPlayer : public Physics::AnimationPlayer {
 public:
  static constexpr float kNoBlend = 100.0f;
  // The stamp of the next move of players made without a counter.
  static s32 gtimeStamp;

  // animation: not owned, outlives the player. nodeName: empty for the
  // whole model; otherwise the animation's first channel drives that node.
  // stamps: the counter of the next move's stamp (gtimeStamp when null);
  // not owned, outlives the player.
  explicit AnimationPlayer(Rv::Fp::Animation& animation, const Rv::PureString& nodeName = Rv::PureString(),
                           s32* stamps = nullptr);
  AnimationPlayer(const AnimationPlayer&) = delete;
  AnimationPlayer& operator=(const AnimationPlayer&) = delete;

  // Binds the animation to the model's nodes, starts the iterator and
  // resets. A named node the model does not have binds nothing (logged).
  void initialize(Rv::Fp::Model& model);
  // The same over binding tables given as they are.
  void initialize(const Rv::Fp::AnimationBindingTargets& targets);

  // Not playing, no blend, no clip, no bounds, speed 1, stamp -1; the pose
  // stays.
  void reset();
  // Plays a clip from its first pose at once. A clip the animation does not
  // have is refused with a log line (false).
  bool playClip(s32 clip);
  // Plays a clip, blending from the pose on screen over blendTime seconds
  // (no blend for a blend time <= 0).
  bool playClip(s32 clip, float blendTime);
  // Shows the clip's end pose as if it had been played, without playing.
  bool clipPlayed(s32 clip);
  void process(float dt);
  // Drops every binding to that object and restarts over the rest.
  void removeAnimatableIfPossible(const Rv::Animatable& target);

  // The stream record (big-endian): playing (1 byte); loop start, loop end,
  // end time, start time, speed (floats); present clip, played clip
  // (int32); position (float). 33 bytes.
  static constexpr s32 kStateBytes = 33;
  void saveState(Rv::OutputStream& out) const;
  void loadState(Rv::InputStream& in);

  // Moves to a time and applies the pose (blended while a blend runs).
  void updateTimeTo(float t);

  // --- Physics::AnimationPlayer.
  float length() const override;
  s32 findChannel(const Physics::SceneNode& node) const override;
  void setToAndApply(float time) override;
  void setChannelToAndApply(s32 channel, float time, Physics::SceneNode& node) override;

  // --- State.
  const Rv::Fp::Animation& animation() const { return m_animation; }
  Rv::Fp::Animation& animation() { return m_animation; }
  const Rv::Fp::AnimationInstance& instance() const { return m_instance; }
  float time() const { return m_iterator.requestedTime(); }
  bool playing() const { return m_playing != 0; }
  float loopStart() const { return m_loopStart; }
  float loopEnd() const { return m_loopEnd; }
  // A loop window inside the present clip (start -1: none).
  void setLoop(float start, float end) {
    m_loopStart = start;
    m_loopEnd = end;
  }
  float endTime() const { return m_endTime; }
  float startTime() const { return m_startTime; }
  float speed() const { return m_speed; }
  void setSpeed(float speed) { m_speed = speed; }
  float blendFactor() const { return m_blendFactor; }
  float blendRate() const { return m_blendRate; }
  s32 presentClip() const { return m_presentClip; }
  s32 playedClip() const { return m_playedClip; }
  s32 timeStamp() const { return m_timeStamp; }
  bool direct() const { return m_direct != 0; }

 private:
  bool validClip(s32 clip) const;
  void playClip_(s32 clip);
  void bound();
  void stamp() { m_timeStamp = (*m_stamps)++; }

  Rv::Fp::Animation& m_animation;
  s32* m_stamps;
  Rv::String m_nodeName;
  Rv::Fp::AnimationInstance m_instance;
  Rv::Fp::AnimationIterator m_iterator;
  u8 m_playing = 0;
  float m_loopStart = -1.0f;
  float m_loopEnd = -1.0f;
  float m_endTime = -1.0f;
  float m_startTime = -1.0f;
  float m_speed = 1.0f;
  float m_blendFactor = kNoBlend;
  float m_blendRate = 0.0f;
  s32 m_presentClip = -1;
  s32 m_playedClip = -1;
  s32 m_timeStamp = -1;
  Rv::Fp::AnimationState m_clipState;
  Rv::Fp::AnimationState m_blendState;
  Rv::Fp::AnimationState m_fromState;
  u8 m_direct = 1;
};

}  // namespace Table
