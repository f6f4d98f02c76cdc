#include "Process/PlatformLib/Service.h"

namespace PlatformLib {

Service::Service(const Rv::String& name, bool registerNow) : Process(name, registerNow) {
  AddRef();
  m_HoldsSelf = true;
  m_Restartable = true;
}

Service::~Service() { m_HoldsSelf = false; }

bool Service::OnCancel(double dt) { return OnStop(dt); }

void Service::OnFinished() {}

void Service::Shutdown_AtExit() {
  if (!m_HoldsSelf) return;
  // A temporary reference keeps the service alive until the flag is clear.
  AddRef();
  m_HoldsSelf = false;
  RemoveRef();
  RemoveRef();  // may delete the service
}

}  // namespace PlatformLib
