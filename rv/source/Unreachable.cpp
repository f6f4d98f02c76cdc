/*
 * Reports a broken assumption on standard error and aborts. Standard output is flushed first,
 * because abort() need not write out what is still buffered.
 */
#include "rv/Unreachable.h"

#include <cstdio>
#include <cstdlib>

namespace Rv {

void unreachable(const char* message, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "unreachable: %s (%s:%d)\n", message ? message : "code that must not run was reached",
               file ? file : "?", line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Rv
