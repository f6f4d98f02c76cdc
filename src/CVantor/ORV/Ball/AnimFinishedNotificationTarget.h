#pragma once
// Animated toys: the table host's animation players and the table's
// animation-finished list, as the mechanisms, their controllers and the
// animation objects use them. A table engine offers them through
// TableAnimationServices::Of(engine).

// The callback through which the table reports clips that ran out
// (`AnimFinishedNotificationTarget`): each frame, after the players were
// advanced, every target registered for a player that stopped playing in
// that advance is asked NeedAnimNotification and, when it answers true,
// told AnimFinished(true); targets of one player in ascending priority,
// ties in registration order.
class AnimFinishedNotificationTarget {
 public:
  virtual bool NeedAnimNotification() = 0;
  virtual void AnimFinished(bool) = 0;

 protected:
  ~AnimFinishedNotificationTarget() = default;
};
