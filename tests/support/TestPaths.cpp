/*
 * Hands out folder paths that build macros fix at compile time.
 */
#include "support/TestPaths.h"

namespace rvtest {
const char* sourceDir() { return RV_TEST_SOURCE_DIR; }
const char* binaryDir() { return RV_TEST_BINARY_DIR; }
const char* toolsDir() { return RV_TEST_BINARY_DIR "/tools"; }
}  // namespace rvtest
