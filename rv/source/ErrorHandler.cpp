/*
 * Turns a failed read into a stop or an exception. Callers use fail(), which passes the error to
 * onError(); that must not return, so one handler ends in unreachable() and the other throws a
 * LoadError.
 */
#include "rv/ErrorHandler.h"

#include "rv/Unreachable.h"

#include <cstdio>
#include <cstring>

namespace Rv {

// Constant initialization lets constructors of globals in other files use these, whatever order
// those files are initialized in.
constinit NullInputStreamErrorHandler nullInputStreamErrorHandler;
constinit InputStreamErrorHandler* defaultInputStreamErrorHandler = &nullInputStreamErrorHandler;
constinit ThrowingErrorHandler throwingErrorHandler;

void InputStreamErrorHandler::fail(const SysError& error, const PureString& what) {
  onError(error, what);
  unreachable("an input error handler returned");
}

void NullInputStreamErrorHandler::onError(const SysError& error, const PureString& what) {
  char message[256];
  std::snprintf(message, sizeof message, "input error: %.*s (code %d, system error %d)", static_cast<int>(what.length()),
                what.data() ? what.data() : "", error.code(), error.number());
  unreachable(message);
}

LoadError::LoadError(const SysError& error, const PureString& what) : m_error(error) {
  // The text is cut to the array and gets no terminating NUL; m_length alone tells where it ends.
  const s32 n = what.length() < static_cast<s32>(sizeof m_what) ? what.length() : static_cast<s32>(sizeof m_what);
  if (n > 0) std::memcpy(m_what, what.data(), static_cast<std::size_t>(n));
  m_length = n > 0 ? n : 0;
}

void ThrowingErrorHandler::onError(const SysError& error, const PureString& what) { throw LoadError(error, what); }

}  // namespace Rv
