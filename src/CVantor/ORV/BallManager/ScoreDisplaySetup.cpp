/*
 * Checks that a score display setup has its required messages and, on request, hands the setup to
 * the ball manager. Initialize only validates; OnsetActive looks the manager up on each call and
 * leaves the rebuilding of the texts to ActivateSetup.
 */
#include "BallManager/ScoreDisplaySetup.h"

#include "BallManager/BallManager.h"
#include "BallManager/LoadRefusal.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"

VT_REGISTER(HotSeatHandler, "HotSeatHandler") { VT_SIG(loaded); }

VT_REGISTER(ScoreDisplaySetup, "ScoreDisplaySetup") {
  VT_PROP_AS(pointsMsg, VTObjectPVPMessage, kVTSaved);
  VT_PROP_AS(playersMsg, VTObjectPVPMessage, kVTSaved);
  VT_PROP_AS(ScoreSpeedMessage, VTObjectPVPMessage, kVTSaved);
  VT_PROP_AS(BestOneMinute, VTObjectPVPMessage, kVTSaved);
  VT_PROP_AS(ballsLeftMsg, VTObjectPVPMessage, kVTSaved);
  r.Slot("setActive", &Self::OnsetActive);
  VT_SIG(setupActivating);
  VT_SIG(setupActivated);
}

void ScoreDisplaySetup::Initialize() {
  // RefuseObject throws, so a setup lacking several messages is reported for the first one only,
  // in the order points, players, balls left.
  if (!m_pointsMsg) RefuseObject(*this, "the score display setup has no points message");
  if (!m_playersMsg) RefuseObject(*this, "the score display setup has no players message");
  if (!m_ballsLeftMsg) RefuseObject(*this, "the score display setup has no balls-left message");
}

void ScoreDisplaySetup::OnsetActive() {
  if (!m_engine) return;
  auto* manager = static_cast<BallManager*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("BallManager")));
  if (manager) manager->ActivateSetup(this);
}
