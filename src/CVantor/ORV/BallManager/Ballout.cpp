/*
 * Gathers the table's drains into one list ordered by priority and triggers them when a ball ends.
 * DrainList gets the objects from the type manager and ranks them by GetBPriority; TriggerAll then
 * goes through the virtual TriggerBallout, so it reaches only what an earlier Collect found.
 */
#include "BallManager/Ballout.h"
#include "BallManager/LoadRefusal.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include "rv/PureString.h"

VT_REGISTER(BalloutBase, "BalloutBase") {}

VT_REGISTER(Ballout, "Ballout") {
  VT_PROP(Priority, kVTSaved);
  VT_SIG(ballout);
}

VT_REGISTER(OwnedBallout, "OwnedBallout") {
  VT_PROP(owner, kVTSaved);
  r.Signal(Self::ownerBallout, "Ballout");
}

s32 Ballout::GetBPriority() { return Low32(m_Priority); }

void OwnedBallout::TriggerBallout() {
  if (m_owner && m_owner->IsActivated()) Raise(ownerBallout);
}

s32 OwnedBallout::GetBPriority() { return m_owner ? Low32(m_owner->GetPriority()) : BalloutBase::GetBPriority(); }

void OwnedBallout::PreInitialize() {
  if (!m_owner) RefuseObject(*this, "names no \"owner\"");
}

// --- The drain list.

void DrainList::Collect(VTEngine& engine) {
  m_drains.removeAll();
  VTTypeManager::Iterator it = engine.GetTypeManager().GetIterator(Rv::PureString("BalloutBase"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) m_drains.add(static_cast<BalloutBase*>(object));
  // An empty list would give quickSort an upper bound of -1, and a single drain needs no sorting.
  // Priorities 5, -1, 9 end up as 9, 5, -1.
  if (m_drains.count() > 1) {
    m_drains.quickSort(0, m_drains.count() - 1,
                       [](BalloutBase* a, BalloutBase* b) { return a->GetBPriority() > b->GetBPriority(); });
  }
}

void DrainList::TriggerAll() {
  for (s32 i = 0; i < m_drains.count(); ++i) m_drains[i]->TriggerBallout();
}
