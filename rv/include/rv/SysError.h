#pragma once
// The error record that streams and file systems fill in: a code of the
// library and the system's error number.

namespace Rv {

class SysError {
public:
  enum Code : int {
    None = 0,        // no error
    EndOfData = 1,   // a read returned nothing
    Error = 2,       // an error; the number tells which when it is not 0
    NotFound = 3,    // no such file or directory
    CorruptData = 4  // a check of stored data failed
  };

  constexpr SysError() = default;
  constexpr SysError(int code, int number) : m_code(code), m_number(number) {}

  // Number 0 gives None, 2 (no such file or directory) NotFound, any other
  // number Error.
  void setFromErrno(int number);
  // The same with the calling thread's current error number.
  void setFromErrno();

  constexpr void set(int code, int number = 0) {
    m_code = code;
    m_number = number;
  }
  constexpr void clear() { set(None, 0); }

  constexpr int code() const { return m_code; }
  constexpr int number() const { return m_number; }
  constexpr bool isError() const { return m_code != None; }

  constexpr bool operator==(const SysError&) const = default;

private:
  int m_code = None;
  int m_number = 0;
};

}  // namespace Rv
