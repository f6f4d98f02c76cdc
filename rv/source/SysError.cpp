/*
 * Maps errno values to the library's error codes, keeping the raw number.
 */
#include "rv/SysError.h"

#include <cerrno>

namespace Rv {

void SysError::setFromErrno(int number) {
  m_number = number;
  m_code = number == 0 ? None : number == ENOENT ? NotFound : Error;
}

void SysError::setFromErrno() {
  setFromErrno(errno);
}

}  // namespace Rv
