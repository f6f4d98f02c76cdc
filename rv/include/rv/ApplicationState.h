#pragma once
// What the application keeps for the libraries below it: the player's
// documents folder (the engine's and the profile's files) and the
// interface orientation (the gamepad snapshot). The application sets both
// at start-up, the orientation again whenever the display turns; the
// libraries only read them. Set on the main thread before any other
// thread reads them.
#include "rv/PureString.h"
#include "rv/String.h"

// The current interface orientation code: 0 and 2 landscape, 1 and 3
// portrait; 1 at start.
extern int iOSOrientation;

// The application's documents folder without a trailing '/'; empty until
// the application sets it.
Rv::String getDocumentPath();
void setDocumentPath(const Rv::PureString& path);
