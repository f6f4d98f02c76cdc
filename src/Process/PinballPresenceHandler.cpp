/*
 * Makes a process that adds no work of its own and ignores the presence keys given to it.
 */
#include "Process/PinballPresenceHandler.h"

cPinballPresenceHandler::cPinballPresenceHandler() : Process(Rv::String("cPinballPresenceHandler"), true) {}

cPinballPresenceHandler* cPinballPresenceHandler::Create() { return new cPinballPresenceHandler(); }

void cPinballPresenceHandler::SetPresence(const Rv::PureString&) {}
