// Globals that the application shell owns, for programs without it
// (library shell_stubs; programs that link the shell leave it out).
int iOSOrientation = 0;
