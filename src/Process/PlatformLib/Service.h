#pragma once
// Service: a long-lived process that restarts itself. After a stop or a
// cancel it goes to PS_Idle and its own state machine starts it again (in
// the same update when its prerequisites work), so it never finishes until
// Shutdown. Its stop hook serves for cancelling too.
//
// A service holds a reference to itself from construction, so it lives
// after the manager lets go of it; Shutdown_AtExit drops that reference
// (deleting the service when nobody else holds it).
//
//   class FriendsHandler : public PlatformLib::Service {
//    public:
//     FriendsHandler() : Service("FriendsHandler", true) {}
//     bool OnWork(double dt) override;
//   };
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/Shutdownable.h"

namespace PlatformLib {

class Service : public Process, public Shutdownable {
 public:
  Service(const Rv::String& name, bool registerNow);
  ~Service() override;

  bool OnCancel(double dt) override;
  void OnFinished() override;
  void Shutdown_AtExit() override;

  bool HoldsSelfReference() const { return m_HoldsSelf; }

 private:
  // The self-reference: one count on this object while set. Kept as a flag
  // so that a service destroyed while it is still set (a static or a
  // directly deleted one) does not release itself a second time.
  bool m_HoldsSelf = false;
};

}  // namespace PlatformLib
