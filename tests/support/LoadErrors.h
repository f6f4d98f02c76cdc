#pragma once
// Running a read of outside data that must fail: the stream gets the
// throwing error handler, and the error that reached it is returned. A load
// that must be refused as corrupt data gives the refusal's text.
#include "rv/ErrorHandler.h"
#include "rv/InputStream.h"
#include "rv/SysError.h"

#include <gtest/gtest.h>

#include <string>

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

// The text of the corrupt-data Rv::LoadError the load threw (a table's
// initialization, say); a load that comes back fails the current test and
// gives "".
template <class F>
std::string refusalOf(F&& load) {
  try {
    load();
  } catch (const Rv::LoadError& error) {
    EXPECT_EQ(error.error().code(), Rv::SysError::CorruptData);
    return std::string(error.what().data(), size_t(error.what().length()));
  }
  ADD_FAILURE() << "the table was accepted";
  return std::string();
}

}  // namespace rvtest
