#pragma once

#include <string>

// Where the tests find the sources, the build and the tools. The folders are
// compiled into one file of the test support (TestPaths.cpp), not into every
// test source, so that a clone in another folder compiles the same test
// objects and shares a compiler cache with this one.
namespace rvtest {
const char* sourceDir();
const char* binaryDir();
const char* toolsDir();
}  // namespace rvtest

#define RV_SOURCE_DIR (::rvtest::sourceDir())
#define RV_BINARY_DIR (::rvtest::binaryDir())
#define RV_TOOLS_DIR (::rvtest::toolsDir())
// The skeleton tool built with the engine tests' own classes.
#define RV_SKELPACK_TESTCLASSES (std::string(RV_BINARY_DIR) + "/tests/skelpack_testclasses")
