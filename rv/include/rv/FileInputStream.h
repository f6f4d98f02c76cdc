#pragma once
// Rv::FileInputStream: an input stream over a file of the operating system.
// The whole file (or the window set on it) is the area; reads take the
// bytes at the stream's source position (plus the base offset), so seeking
// costs nothing until the next read. The stream reads through whatever buffer it has been given (the
// general file system gives its pool streams 16 KB).
#include "rv/InputStream.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class FileInputStream : public InputStream {
 public:
  FileInputStream() = default;
  ~FileInputStream() override;

  // Opens the file for reading (the path normalised, rv/FilenameNormalizer.h)
  // and makes the whole file the area; false, with the error in
  // lastError(), when it cannot be opened or is a directory. An open file is
  // closed first.
  bool open(const PureString& path);
  // The same; a failure goes to the stream's error handler.
  void fopen(const PureString& path);
  // Closes the file and forgets the window; the buffer stays.
  void close();
  bool isOpen() const { return m_descriptor >= 0; }
  int descriptor() const { return m_descriptor; }

  // The size of the window: the file's size less the base offset, at most
  // the window's length; false when the system cannot tell (the error in
  // lastError()).
  bool getSize(s64& size);

  // The part of the file the stream reads (a file stored inside another):
  // the bytes before its position 0, and its length (negative: to the end
  // of the file). No read goes past the window's end, whatever area is set
  // on the stream. (0, -1), as after open, is the whole file.
  void setWindow(s64 offset, s64 length);
  s64 baseOffset() const { return m_baseOffset; }

  s32 lread(void* memory, s32 count, SysError& error) override;
  bool lseekSet(s64 position, SysError& error) override;
  void lsetWholeArea() override;

 private:
  int m_descriptor = -1;
  s64 m_baseOffset = 0;
  s64 m_windowLength = -1;  // negative: to the end of the file
  s64 m_fileSize = 0;  // when opened
};

}  // namespace Rv
