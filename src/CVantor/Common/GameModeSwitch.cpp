/*
 * Registers the two-way and three-way game mode switches for four value types each. The decisions
 * are made in the header's Oninput templates, which raise signals by number. These blocks
 * therefore have to list their signals in the order of the matching enum, and a new value type
 * needs both a class in the header and a block here.
 */
#include "GameModeSwitch.h"

VT_REGISTER(GameModeSwitchVOID, "GameModeSwitchVOID") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 0);
  r.Slot("input", &Self::Oninput, "VTVoid");
  // First place makes this index 0, kSignalRunning; notRunning follows as index 1.
  r.Signal("running", "VTVoid");
  r.Signal("notRunning", "VTVoid");
}

VT_REGISTER(GameModeSwitchINT, "GameModeSwitchINT") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  // Slot and signals name the same type because Oninput passes the received address on without
  // converting the value.
  r.Slot("input", &Self::Oninput, "Rv::s64");
  r.Signal("running", "Rv::s64");
  r.Signal("notRunning", "Rv::s64");
}

VT_REGISTER(GameModeSwitchFLOAT, "GameModeSwitchFLOAT") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  r.Slot("input", &Self::Oninput, "float");
  r.Signal("running", "float");
  r.Signal("notRunning", "float");
}

VT_REGISTER(GameModeSwitchSTRING, "GameModeSwitchSTRING") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  r.Slot("input", &Self::Oninput, "VTUcs2");
  r.Signal("running", "VTUcs2");
  r.Signal("notRunning", "VTUcs2");
}

VT_REGISTER(GameModeSwitchNG_VOID, "GameModeSwitchNG_VOID") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 0);
  r.Slot("input", &Self::Oninput, "VTVoid");
  r.Signal("running", "VTVoid");
  // The three-way enum gives paused index 1 and moves notRunning to 2, so swapping these lines
  // would send a paused owner's value out of the wrong signal.
  r.Signal("paused", "VTVoid");
  r.Signal("notRunning", "VTVoid");
}

VT_REGISTER(GameModeSwitchNG_INT, "GameModeSwitchNG_INT") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  r.Slot("input", &Self::Oninput, "Rv::s64");
  r.Signal("running", "Rv::s64");
  r.Signal("paused", "Rv::s64");
  r.Signal("notRunning", "Rv::s64");
}

VT_REGISTER(GameModeSwitchNG_FLOAT, "GameModeSwitchNG_FLOAT") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  r.Slot("input", &Self::Oninput, "float");
  r.Signal("running", "float");
  r.Signal("paused", "float");
  r.Signal("notRunning", "float");
}

VT_REGISTER(GameModeSwitchNG_STRING, "GameModeSwitchNG_STRING") {
  VT_PROPERTY(resource_owner, VTObjectPVPResourceOwnerBase, 2);
  r.Slot("input", &Self::Oninput, "VTUcs2");
  r.Signal("running", "VTUcs2");
  r.Signal("paused", "VTUcs2");
  r.Signal("notRunning", "VTUcs2");
}
