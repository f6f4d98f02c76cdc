// Linked into the game when it is built with the sanitizers, for the tests
// that run it: SDL terminates its EGL display when its last window closes,
// which makes Mesa unload its driver, and leaks inside the driver would then
// be reported from an unknown module that the leak suppressions cannot
// name. A headless display, opened once before main and never terminated,
// keeps the driver loaded for the whole process.
#include "platform/HeadlessGlContext.h"

namespace {

struct KeepGlDriverLoaded {
  KeepGlDriverLoaded() {
    Rv::Platform::HeadlessGlContext gl;
    if (gl.open()) gl.close();
  }
};

const KeepGlDriverLoaded g_keepDriver;

}  // namespace
