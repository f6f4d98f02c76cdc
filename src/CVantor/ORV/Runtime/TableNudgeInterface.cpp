/*
 * Stores a push from table logic and, when nudge fires, hands over the values held then; an engine
 * without TableServices ignores it.
 */
#include "Runtime/TableNudgeInterface.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"

VT_REGISTER(TableNudgeInterface, "TableNudgeInterface") {
  VT_PROP(X, kVTNotSaved);
  VT_PROP(Y, kVTNotSaved);
  r.Slot("setX", &Self::OnsetX);
  r.Slot("setY", &Self::OnsetY);
  r.Slot("nudge", &Self::SlotHandlernudge);
}

void TableNudgeInterface::SlotHandlernudge() {
  if (TableServices* table = TableServices::Of(GetEngine())) table->Nudge(m_X, m_Y);
}
