#pragma once
// ScoreDisplaySetup ("ScoreDisplaySetup"): the message templates from which
// the ball manager builds its score texts on the dot-matrix display: the
// score ("pointsMsg"), the current player ("playersMsg"), the ball number
// ("ballsLeftMsg") and, in a single-player game with detailed score
// feedback, the scoring speed ("ScoreSpeedMessage") and the best one-minute
// score ("BestOneMinute"). A table may hold several and switch between
// them: "setActive" puts this one in force (the ball manager's
// "ScoreDisplaySetup") and rebuilds the texts. "setupActivating" and
// "setupActivated" bracket every rebuild.
//
// Safe form: the ball manager writes into the points, players and
// balls-left messages without asking, so a setup that lacks one of them is
// refused at load (Rv::LoadError naming the setup); the two feedback
// messages may be none.
//
// HotSeatHandler ("HotSeatHandler"): the ball manager raises "loaded" on
// every such object when it has brought back the next player's table at a
// hot-seat turn change, so that the table's rules can bring their own
// displays, lamps and toys in line with it.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"

// References to message templates; until that class is part of the table
// they resolve to any object.
class VTObjectPVPMessage : public VTObjectPVP<VTTarget> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(Message,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("Message"); }
};

class ScoreDisplaySetup : public VTTarget {
  VT_TARGET(ScoreDisplaySetup, VTTarget)
  VT_FIELD(VTTarget*, pointsMsg, nullptr)
  VT_FIELD(VTTarget*, playersMsg, nullptr)
  VT_FIELD(VTTarget*, ScoreSpeedMessage, nullptr)
  VT_FIELD(VTTarget*, BestOneMinute, nullptr)
  VT_FIELD(VTTarget*, ballsLeftMsg, nullptr)
  VT_SIGNAL(VTVoid, setupActivating)
  VT_SIGNAL(VTVoid, setupActivated)

  // This setup becomes the table's ball manager's "ScoreDisplaySetup"
  // (which rebuilds the texts when the ball manager has its "DMI").
  void OnsetActive();

  void Initialize() override;

  // For the ball manager's rebuild.
  void RaiseActivating() { Raise(setupActivating); }
  void RaiseActivated() { Raise(setupActivated); }
};

class HotSeatHandler : public VTTarget {
  VT_TARGET(HotSeatHandler, VTTarget)
  VT_SIGNAL(VTVoid, loaded)

  void RaiseLoaded() { Raise(loaded); }
};
