#pragma once
// Score texts and stored game state: what the ball manager's score
// display and its per-player state slots use of the dot-matrix display and
// of the table engine beyond GameFlowServices.
//
// The dot-matrix display's objects as the ball manager writes its texts to
// them: a runtime message (`MsgBase`), a message template (`Message`) and a
// dot-matrix interface (`DMInterface`) derive from these. The ball manager
// finds them on the objects that its own and the score display setups'
// references name (by dynamic_cast); an object that is none of them shows
// nothing. Runtime messages are engine objects held counted
// (VTPtr<VTTarget>).
#include "Engine/VTUcs2.h"

class ScoreTextMessage {
 public:
  virtual void SetText(const VTUcs2&) = 0;
  // No timer: the message stays until its interface is cleared.
  virtual void ClearTimer() = 0;

 protected:
  ~ScoreTextMessage() = default;
};
