// Globals that the application shell owns, for programs without it.
int iOSOrientation = 0;
