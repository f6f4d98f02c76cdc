#pragma once
// JSON text for the local logs (analytics.log, social.log): a string with
// quotes, backslashes and control bytes escaped, other bytes as they stand
// (the game's texts are UTF-8).
#include <string>

namespace Rv::Platform {

void appendJsonString(std::string& out, const std::string& text);

}  // namespace Rv::Platform
