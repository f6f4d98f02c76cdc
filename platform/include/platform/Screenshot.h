#pragma once
// Saves what an OffscreenTarget holds as a PNG file.
#include "platform/OffscreenTarget.h"

namespace Rv::Platform {

// Reads the target on the current context and writes it top row first.
// False when the target is empty or the file cannot be written.
bool saveScreenshot(const OffscreenTarget& target, const char* path);

}  // namespace Rv::Platform
