/*
 * Emits the code of the routing templates for the display's value types in this one translation
 * unit. The header's specialisations have to be seen first, since they fix the output counts, a
 * registered name and the missing-holder rule.
 */
#include "DotMatrix/DisplayRouting.h"

// Each instantiation registers its node; they stand in
// DotMatrixObjects.cpp's order.
template class Replicator<DMI_AND_Data_Ref>;
template class Replicator<PDMING_Interface>;
template class Case<DMI_AND_Data_Ref>;
template class Case<PDMING>;
template class StateCase<DMI_AND_Data_Ref>;
template class StateCase<PDMING>;
template class StateDiverter<DMI_AND_Data_Ref>;
template class StateDiverter<PDMING>;
template class StateSwitch<DMI_AND_Data_Ref>;
template class CircularRandomSwitch<DMI_AND_Data_Ref>;
template class GameModeSwitch<DMI_AND_Data_Ref>;
template class GameModeSwitch<PDMING>;
template class ReportBox<DMI_AND_Data_Ref>;
template class Reporter<DMI_AND_Data_Ref>;
