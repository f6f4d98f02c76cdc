/*
 * Registers both caller classes and marks the base one abstract.
 */
#include "FunctionCallStubs.h"

VT_REGISTER(FunctionCallerBase, "FunctionCallerBase") { r.Abstract(); }

namespace rvtest {

VT_REGISTER(TestFunctionCaller, "FunctionCaller") {}

}  // namespace rvtest
