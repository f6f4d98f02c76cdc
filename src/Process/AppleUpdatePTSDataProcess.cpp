/*
 * Runs the package check as a small state machine: the first OnWork call validates the address and
 * starts a download, later calls poll it until it fails or finishes. OnWork returns true when the
 * work is over, with SetError called on failure. m_Downloader lives from the first step until the
 * end or a cancel.
 */
#include "Process/AppleUpdatePTSDataProcess.h"

#include "Game/PlatformFunctions.h"
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSDownloader.h"
#include "platform/HttpRequest.h"

#include "rv/StdString.h"

#include <string>

namespace {

// Shared by all checks and copied into the endpoint when a download starts, so a later change does
// not affect a running one.
s32 stallSeconds = AppleUpdatePTSDataProcess::kStallSeconds;

}  // namespace

void AppleUpdatePTSDataProcess::SetStallSecondsForTesting(s32 seconds) {
  stallSeconds = seconds > 0 ? seconds : kStallSeconds;
}

AppleUpdatePTSDataProcess::AppleUpdatePTSDataProcess(int currentVersion) : cUpdatePTSDataProcess(currentVersion) {}

// Defined here because destroying the unique_ptr needs the complete PTSDownloader type, which the
// header only declares.
AppleUpdatePTSDataProcess::~AppleUpdatePTSDataProcess() = default;

bool AppleUpdatePTSDataProcess::OnWork(double) {
  if (m_Step == 0) {
    const OnlineSettings& settings = onlineSettings;
    // Nothing configured, or an address the transport refuses (logged once
    // at start-up): no request and no file.
    const Rv::String& address = settings.dataPackageUrl();
    const std::string url = Rv::toStdString(address);
    if (url.empty() || !Rv::Platform::HttpRequest::isAllowedAddress(url.c_str())) {
      SetError(kErrorNoTransfer);
      return true;
    }
    PTSDownloader::Endpoint endpoint;
    endpoint.url = settings.dataPackageUrl();
    endpoint.caFile = settings.dataPackageCa();
    endpoint.stallSeconds = stallSeconds;
    m_LibraryFolder = getLibraryPath();
    m_Downloader = std::make_unique<PTSDownloader>(endpoint, m_LibraryFolder);
    m_Downloader->download(m_CurrentVersion);
    m_Step = 1;
    return false;
  }
  m_Downloader->update();
  const int status = m_Downloader->status();
  if (status == PTSDownloader::kFailed) {
    m_Downloader.reset();
    SetError(kErrorNoTransfer);
    return true;
  }
  // Neither failed nor done: stay in this step and poll again on the next call.
  if (status != PTSDownloader::kDone) return false;
  const int newVersion = m_Downloader->newVersion();
  // A version that is not newer ends the check without an error and leaves m_Data and m_NewVersion
  // alone.
  if (newVersion > m_CurrentVersion) {
    m_Data = PlatformLib::RCOReference<PlatformLib::DataBuffer>(loadCachedPts(m_LibraryFolder));
    // A package that cannot be read back now is loaded as the cached one
    // at the next start.
    if (m_Data) m_NewVersion = newVersion;
    else log_online.write(Rv::logWarning, "Data package: version %n installed but not readable", newVersion);
  }
  m_Downloader.reset();
  return true;
}

bool AppleUpdatePTSDataProcess::OnCancel(double) {
  // The transfer is told to stop before its object is destroyed; without a downloader a cancel
  // does nothing.
  if (m_Downloader) m_Downloader->stopDownload();
  m_Downloader.reset();
  return true;
}

bool AppleUpdatePTSDataProcess::OnStop(double dt) { return OnCancel(dt); }
