#include "Process/UpdatePTSDataProcess.h"

namespace {

// No transfer is built in: the check ends at once with an error.
class cNoTransferUpdatePTSDataProcess final : public cUpdatePTSDataProcess {
 public:
  using cUpdatePTSDataProcess::cUpdatePTSDataProcess;
  bool OnWork(double) override {
    SetError(kErrorNoTransfer);
    return true;
  }
};

cUpdatePTSDataProcess* createNoTransfer(int currentVersion) {
  return new cNoTransferUpdatePTSDataProcess(currentVersion);
}

cUpdatePTSDataProcess::Factory g_factory = &createNoTransfer;

}  // namespace

cUpdatePTSDataProcess::cUpdatePTSDataProcess(int currentVersion)
    : Process(Rv::String("UpdatePTSDataProcess"), true), m_CurrentVersion(currentVersion), m_NewVersion(currentVersion) {}

cUpdatePTSDataProcess* cUpdatePTSDataProcess::Create(int currentVersion) { return g_factory(currentVersion); }

void cUpdatePTSDataProcess::SetFactory(Factory factory) { g_factory = factory ? factory : &createNoTransfer; }
