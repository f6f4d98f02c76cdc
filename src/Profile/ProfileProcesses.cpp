/*
 * Reads and writes the profile file as one block of bytes, without looking at what they mean. Each
 * process does its whole job in a single OnWork call that returns true on success and failure
 * alike, so callers must look at the error code. A save goes through WriteProfileFile, whose steps
 * run in a fixed order: folder, copy of the refused file, then replacement of the profile.
 */
#include "Profile/ProfileProcesses.h"

#include "Profile/ProfileLog.h"

#include "platform/UserFolders.h"

#include "rv/ApplicationState.h"
#include "rv/FileInputStream.h"
#include "rv/FileOutputStream.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Copies the file at from over the file at to, replacing it whole. A file
// at from that cannot be opened leaves nothing to copy (true).
bool copyFile(const Rv::String& from, const Rv::String& to) {
  // The source is opened first, so a missing one leaves an earlier copy at the target untouched.
  Rv::FileInputStream in;
  if (!in.open(from)) return true;
  Rv::FileOutputStream out;
  if (!out.createReplacing(to)) return false;
  char chunk[16384];
  for (;;) {
    // A full chunk means there may be more: 40000 bytes arrive as 16384, 16384 and 7232, while
    // exactly 32768 bytes need a third read that returns nothing. A failed write also leaves the
    // loop, and finish then gives the result.
    const s32 n = in.read(chunk, static_cast<s32>(sizeof chunk));
    if (n > 0) out.writeSafe(chunk, n);
    if (n == static_cast<s32>(sizeof chunk) && !out.hasFailed()) continue;
    // A short read is the end of the file, or a read error.
    if (n < static_cast<s32>(sizeof chunk) && in.lastError().code() != Rv::SysError::EndOfData &&
        in.lastError().isError()) {
      // Discarding keeps a half-read copy from replacing the file at the target.
      out.discard();
      return false;
    }
    break;
  }
  return out.finish();
}

}  // namespace

Rv::String profileFilePath() {
  Rv::String path = getDocumentPath();
  path += Rv::PureString("/profile.dat");
  return path;
}

Rv::String profileBadFilePath() {
  Rv::String path = profileFilePath();
  path += Rv::PureString(".bad");
  return path;
}

// --- Load.

cPinballLoadProfileProcess* cPinballLoadProfileProcess::Create() { return new cDefaultLoadProfileProcess(); }

bool cDefaultLoadProfileProcess::OnWork(double) {
  const Rv::String path = profileFilePath();
  // Saves cut off by the end of an earlier run leave their temporary files.
  Rv::FileOutputStream::removeStaleTemporaries(path);
  Rv::FileInputStream in;
  s64 size = 0;
  if (!in.open(path) || !in.getSize(size) || size < 1) {
    SetError(kLoadErrorNoFile);
    return true;
  }
  // The limit is tested before the buffer is allocated, and it also makes the narrowing to int
  // below lossless, since 16 MiB is 16777216.
  if (size > kMaxProfileFileSize) {
    log_profile.write(Rv::logWarning, "%n refused: %n bytes, above the limit of %n", path, size,
                            kMaxProfileFileSize);
    SetError(kLoadErrorRefused);
    return true;
  }
  const int length = static_cast<int>(size);
  PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(length));
  if (in.read(buffer->GetData(), length) != length) {
    log_profile.write(Rv::logWarning, "%n refused: cannot be read whole", path);
    SetError(kLoadErrorRefused);
    return true;
  }
  // Stored only after a complete read, so GetResult stays null on each error path above.
  m_Result = std::move(buffer);
  return true;
}

// --- Save.

cPinballSaveProfileProcess* cPinballSaveProfileProcess::Create(PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer,
                                                               bool, bool keepBadFile) {
  return new cDefaultSaveProfileProcess(std::move(buffer), keepBadFile);
}

cDefaultSaveProfileProcess::cDefaultSaveProfileProcess(PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer,
                                                       bool keepBadFile)
    : cPinballSaveProfileProcess("cDefaultSaveProfileProcess", std::move(buffer), keepBadFile) {}

bool cDefaultSaveProfileProcess::OnWork(double) {
  m_Failure = Rv::String();
  // Without a buffer the save fails with kSaveErrorWrite and m_Failure stays empty; the profile
  // then supplies a general text.
  const int error = m_Buffer ? WriteProfileFile(*m_Buffer, m_KeepBadFile, &m_Failure) : kSaveErrorWrite;
  if (error != 0) SetError(error);
  return true;
}

int cDefaultSaveProfileProcess::WriteProfileFile(const PlatformLib::DataBuffer& image, bool keepBadFile,
                                                 Rv::String* failure) {
  // Logged, and kept for the player's notice: what, where and why.
  auto fail = [&](int code, const char* what, const Rv::String& path, int number) {
    const Rv::PureString reason(number != 0 ? std::strerror(number) : "unknown error");
    log_profile.write(Rv::logWarning, "%n %n: %n", Rv::PureString(what), path, reason);
    if (failure) failure->format("%n %n: %n", Rv::PureString(what), path, reason);
    return code;
  };
  const Rv::String folder = getDocumentPath();
  // Cleared so that a failure which sets no errno is reported as "unknown error" and not with the
  // reason of some earlier call.
  errno = 0;
  if (!Rv::Platform::makeUserFolder(folder)) return fail(kSaveErrorFolder, "cannot make the folder", folder, errno);
  const Rv::String path = profileFilePath();
  errno = 0;
  // Must come before the profile is replaced. If the copy fails the save stops here, so the
  // refused file is still in place for the next try.
  if (keepBadFile && !copyFile(path, profileBadFilePath()))
    return fail(kSaveErrorBadCopy, "cannot keep the refused profile as", profileBadFilePath(), errno);
  Rv::FileOutputStream out;
  if (!out.createReplacing(path)) return fail(kSaveErrorOpen, "cannot write", path, out.lastError().number());
  out.writeSafe(image.GetData(), image.GetLength());
  if (!out.finish()) return fail(kSaveErrorWrite, "cannot save", path, out.lastError().number());
  return 0;
}
