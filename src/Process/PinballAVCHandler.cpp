/*
 * Defines the one chat handler and takes its setting from the player's profile.
 */
#include "Process/PinballAVCHandler.h"

#include "Profile/UserProfile.h"

cPinballAVCHandler gAVCHandler;

void cPinballAVCHandler::Init() { m_Enabled = (userProfile.m_FlagsSection.m_Flags[0] & 1u) != 0; }
