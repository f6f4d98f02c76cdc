#pragma once
// The fatal stop for paths that must never run: an operation a class does
// not support, an impossible case, an error handler that has nowhere to go.

namespace Rv {

// Prints "unreachable: <message> (<file>:<line>)" to standard error and
// aborts the process. Never returns.
[[noreturn]] void unreachable(const char* message = nullptr, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE());

}  // namespace Rv
