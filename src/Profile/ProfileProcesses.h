#pragma once
// The processes that read and write profile.dat in the player's data
// folder (getDocumentPath()). Both do their file work in one update, in
// OnWork, on the main thread.
//
// Load: first removes the temporary files that saves of earlier runs left
// behind when they were cut off; then error -1 when there is no file, the file is empty or the path is
// not a file (the profile keeps its defaults); error 2 when the file is
// above kMaxProfileFileSize (unread) or cannot be read whole (refused).
// Save: makes the folder with its parents, copies a refused profile.dat to
// profile.dat.bad first when asked, then writes the image to a temporary
// file in the same folder, flushes it and renames it over profile.dat.
// Every failure sets an error (kSaveError...), so the profile retries.
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/Process.h"

#include "rv/String.h"
#include "rv/Types.h"

// Larger profile files are refused unread.
inline constexpr s64 kMaxProfileFileSize = s64(16) << 20;

// The error codes of the load process.
inline constexpr int kLoadErrorNoFile = -1;
inline constexpr int kLoadErrorRefused = 2;

// The error codes of the save process.
inline constexpr int kSaveErrorFolder = 1;
inline constexpr int kSaveErrorBadCopy = 2;
inline constexpr int kSaveErrorOpen = 3;
inline constexpr int kSaveErrorWrite = 4;

// getDocumentPath() + "/profile.dat", and the refused file's copy.
Rv::String profileFilePath();
Rv::String profileBadFilePath();

class cPinballLoadProfileProcess : public PlatformLib::Process {
 public:
  static cPinballLoadProfileProcess* Create();

  // The file's bytes; null until loaded, and when there was none.
  const PlatformLib::RCOReference<PlatformLib::DataBuffer>& GetResult() const { return m_Result; }

 protected:
  explicit cPinballLoadProfileProcess(const char* name) : Process(name, true) {}

  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_Result;
};

class cDefaultLoadProfileProcess : public cPinballLoadProfileProcess {
 public:
  cDefaultLoadProfileProcess() : cPinballLoadProfileProcess("cDefaultLoadProfileProcess") {}
  bool OnWork(double dt) override;
};

class cPinballSaveProfileProcess : public PlatformLib::Process {
 public:
  // A save of the image (its bytes in use); the flag is not used. With
  // keepBadFile the profile.dat found refused is copied to profile.dat.bad
  // before it is replaced.
  static cPinballSaveProfileProcess* Create(PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer, bool,
                                            bool keepBadFile = false);

  const PlatformLib::RCOReference<PlatformLib::DataBuffer>& GetBuffer() const { return m_Buffer; }
  bool KeepsBadFile() const { return m_KeepBadFile; }
  // After a failed save: what failed, with the path and the system's reason.
  const Rv::String& GetFailure() const { return m_Failure; }

 protected:
  cPinballSaveProfileProcess(const char* name, PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer,
                             bool keepBadFile)
      : Process(name, true), m_Buffer(static_cast<PlatformLib::RCOReference<PlatformLib::DataBuffer>&&>(buffer)),
        m_KeepBadFile(keepBadFile) {}

  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_Buffer;
  bool m_KeepBadFile;
  Rv::String m_Failure;
};

class cDefaultSaveProfileProcess : public cPinballSaveProfileProcess {
 public:
  cDefaultSaveProfileProcess(PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer, bool keepBadFile);
  bool OnWork(double dt) override;

  // The whole save: 0, or the error code with what failed in `failure`
  // when given.
  static int WriteProfileFile(const PlatformLib::DataBuffer& image, bool keepBadFile, Rv::String* failure = nullptr);
};
