#pragma once
// AppleUpdatePTSDataProcess: the desktop's data-package check, what
// cUpdatePTSDataProcess::Create makes. Its first step starts a
// PTSDownloader towards the package server of the settings
// (PINBALL_DATA_PACKAGE_URL; none set, or an address the transport
// refuses: the check fails at once, with no request and no file); its second advances the transfer once per update
// and, once the downloader is done, takes the package it installed when
// that is newer than the one in use.
#include <memory>

#include "Process/UpdatePTSDataProcess.h"
#include "rv/String.h"
#include "rv/Types.h"

class PTSDownloader;

class AppleUpdatePTSDataProcess final : public cUpdatePTSDataProcess {
 public:
  // The check's transfer gives up after this many seconds without
  // progress.
  static constexpr s32 kStallSeconds = 60;

  explicit AppleUpdatePTSDataProcess(int currentVersion);
  ~AppleUpdatePTSDataProcess() override;

  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;

  int GetStep() const { return m_Step; }
  const PTSDownloader* GetDownloader() const { return m_Downloader.get(); }

  // The stall limit of the checks made from now on (tests shorten it);
  // 0 puts back kStallSeconds.
  static void SetStallSecondsForTesting(s32 seconds);

 private:
  int m_Step = 0;
  Rv::String m_LibraryFolder;
  std::unique_ptr<PTSDownloader> m_Downloader;
};
