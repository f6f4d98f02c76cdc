#pragma once
// Running a read of outside data that must fail: the stream gets the
// throwing error handler, and the error that reached it is returned.
#include "rv/ErrorHandler.h"
#include "rv/InputStream.h"
#include "rv/SysError.h"

#include <gtest/gtest.h>

namespace rvtest {

// The error the read handed to the stream's error handler; a read that
// comes back fails the current test and gives SysError::None.
template <class F>
Rv::SysError loadErrorOf(Rv::InputStream& stream, F&& read) {
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    read();
  } catch (const Rv::LoadError& error) {
    return error.error();
  }
  ADD_FAILURE() << "the read came back";
  return Rv::SysError();
}

}  // namespace rvtest
