#pragma once
// Error handlers of the input streams and file systems. An operation that
// cannot go on (an exact read that comes up short, a file that cannot be
// opened) hands its error to the handler, and the handler does not return.
//
// - Rv::NullInputStreamErrorHandler, the default, stops the program through
//   Rv::unreachable: right for data the program itself ships and expects.
// - Rv::ThrowingErrorHandler throws Rv::LoadError. It is the handler for
//   loading outside data: the entry point of one load installs it, catches
//   Rv::LoadError (there and nowhere else) and reports that the load
//   failed.
#include "rv/PureString.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv {

class InputStreamErrorHandler {
 public:
  constexpr InputStreamErrorHandler() = default;
  virtual ~InputStreamErrorHandler() = default;

  // Receives the error and a short description of what failed. It must not
  // return: stop the program or unwind.
  virtual void onError(const SysError& error, const PureString& what) = 0;

  // Calls onError; should an implementation return after all, the program
  // stops here.
  [[noreturn]] void fail(const SysError& error, const PureString& what);
};

class NullInputStreamErrorHandler : public InputStreamErrorHandler {
 public:
  constexpr NullInputStreamErrorHandler() = default;
  // Prints the error and stops the program.
  void onError(const SysError& error, const PureString& what) override;
};

extern NullInputStreamErrorHandler nullInputStreamErrorHandler;
// The handler new streams start with; initially &nullInputStreamErrorHandler.
extern InputStreamErrorHandler* defaultInputStreamErrorHandler;

// The one exception type of outside-data loads.
class LoadError {
 public:
  LoadError(const SysError& error, const PureString& what);

  const SysError& error() const { return m_error; }
  PureString what() const { return PureString(m_what, m_length); }

 private:
  SysError m_error;
  s32 m_length = 0;
  char m_what[128];
};

class ThrowingErrorHandler : public InputStreamErrorHandler {
 public:
  constexpr ThrowingErrorHandler() = default;
  // Throws Rv::LoadError.
  void onError(const SysError& error, const PureString& what) override;
};

extern ThrowingErrorHandler throwingErrorHandler;

}  // namespace Rv
