/*
 * Routes the making of a package check through one replaceable function pointer, which starts out
 * as the desktop download.
 */
#include "Process/UpdatePTSDataProcess.h"

#include "Process/AppleUpdatePTSDataProcess.h"

namespace {

// The desktop's check: a download from the package server of the settings.
cUpdatePTSDataProcess* createDownload(int currentVersion) { return new AppleUpdatePTSDataProcess(currentVersion); }

cUpdatePTSDataProcess::Factory g_factory = &createDownload;

}  // namespace

// Both versions start equal, so GetNewVersion reports the version in use until a check records
// another.
cUpdatePTSDataProcess::cUpdatePTSDataProcess(int currentVersion)
    : Process(Rv::String("UpdatePTSDataProcess"), true), m_CurrentVersion(currentVersion), m_NewVersion(currentVersion) {}

cUpdatePTSDataProcess* cUpdatePTSDataProcess::Create(int currentVersion) { return g_factory(currentVersion); }

void cUpdatePTSDataProcess::SetFactory(Factory factory) { g_factory = factory ? factory : &createDownload; }
