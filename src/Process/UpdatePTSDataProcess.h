#pragma once
// cUpdatePTSDataProcess: one check for a newer data package. It starts
// with the version in use; when it finds a newer package it ends with that
// package's version and bytes, otherwise with neither (an error code when
// the check failed). Create makes the platform's check and starts it; the
// platform's check is replaceable (tests script their own).
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"

class cUpdatePTSDataProcess : public PlatformLib::Process {
 public:
  // The error of a check that could not be made.
  static constexpr int kErrorNoTransfer = -1;

  explicit cUpdatePTSDataProcess(int currentVersion);

  // The platform's check for a package newer than currentVersion, started.
  static cUpdatePTSDataProcess* Create(int currentVersion);
  using Factory = cUpdatePTSDataProcess* (*)(int currentVersion);
  // Replaces what Create makes; null puts back the platform's.
  static void SetFactory(Factory factory);

  int GetCurrentVersion() const { return m_CurrentVersion; }
  int GetNewVersion() const { return m_NewVersion; }
  const PlatformLib::RCOReference<PlatformLib::DataBuffer>& GetData() const { return m_Data; }

 protected:
  int m_CurrentVersion;
  int m_NewVersion;
  PlatformLib::RCOReference<PlatformLib::DataBuffer> m_Data;
};
