#pragma once
// The table engine's part (`VTTable`): players for the table's objects and
// the animation-finished list.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"

#include "Engine/VTEngine.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class TableAnimationServices {
 public:
  // Null when the engine is none or not a table.
  static TableAnimationServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<TableAnimationServices>() : nullptr; }

  // A player of the named animation file (loaded with the table) on the
  // table model, or on the model of that ball; the table host owns it. Null
  // when the table has no such file.
  virtual AnimationPlayer* AddAnimationPlayer(const Rv::PureString& animation) = 0;
  virtual AnimationPlayer* AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) = 0;
  // Enters (player, priority, target) in the animation-finished list; its
  // registration number is the list's size, and the list is re-sorted
  // before its next use (by player, priority, registration number).
  virtual void RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) = 0;

 protected:
  ~TableAnimationServices() = default;
};
