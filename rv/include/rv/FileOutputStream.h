#pragma once
// Rv::FileOutputStream: output to a file of the operating system, or to the
// standard output or error.
//
// A write that fails is recorded (lastError(), hasFailed()) and later
// writes are dropped; finish() closes the stream and tells whether every
// write succeeded.
//
// In replacing mode (createReplacing), for files that hold the player's
// data, the bytes go to a temporary file in the same folder; finish() (or
// close()) flushes it to the disk and renames it over the target only when
// every write succeeded, so the old file is never left half written.
#include "rv/OutputStream.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv {

namespace Private {

// The file descriptor of a file stream (-1 when closed).
class FileStreamBase {
 public:
  int descriptor() const { return m_descriptor; }
  bool isOpen() const { return m_descriptor >= 0; }

 protected:
  int m_descriptor = -1;
};

}  // namespace Private

class FileOutputStream : public OutputStream, public Private::FileStreamBase {
 public:
  FileOutputStream() = default;
  // Closes a file still open; in replacing mode the temporary file is
  // discarded (the target stays as it was).
  ~FileOutputStream() override;

  // Creates or truncates the file (permissions 0666 before the process's
  // mask); the path is used as given. False, with the error kept, on
  // failure.
  bool create(const PureString& path);
  // Replacing mode: creates a temporary file next to path (same folder)
  // that finish() renames over path.
  bool createReplacing(const PureString& path);
  // Closes the stream: in replacing mode flushes the temporary file and
  // renames it over the target when nothing failed (and removes it
  // otherwise). False when a write, the flush, the close or the rename
  // failed.
  bool finish();
  // Replacing mode: closes and removes the temporary file; the target is
  // untouched.
  void discard();
  // Removes the temporary files of replacing saves of path that other
  // processes left behind (killed before their rename); those of this
  // process stay. Returns how many were removed.
  static s32 removeStaleTemporaries(const PureString& path);

  // Attach to descriptors 1 and 2 (a file still open is closed first).
  void connectToStandardOutput();
  void connectToStandardError();

  // Closes descriptors above 2 only, and marks the stream closed; in
  // replacing mode the same as finish().
  void close() override;
  // One write attempt; the bytes written (0 on failure, which is recorded).
  s32 writeRaw(const void* data, s32 count) override;
  // Writes until all bytes are written; on standard output and error after
  // the first write. A failure is recorded and ends the call.
  void writeSafe(const void* data, s32 count) override;
  s32 position() override;
  bool seekSet(s32 position) override;
  bool seekCurrent(s32 offset) override;

  const SysError& lastError() const { return m_lastError; }
  bool hasFailed() const { return m_lastError.isError(); }
  bool isReplacing() const { return !m_target.isNull(); }

 private:
  void recordErrno();
  void closeDescriptor();

  SysError m_lastError;
  String m_target;     // replacing mode: the file to replace
  String m_temporary;  // replacing mode: the file written
};

// Standard output and standard error; closed until start-up connects them.
extern FileOutputStream ostr;
extern FileOutputStream estr;

}  // namespace Rv
