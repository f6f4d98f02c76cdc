#pragma once
// cPinballPresenceHandler: rich presence. A process with no work (start,
// work and stop in its first update); SetPresence does nothing on this
// platform. Callers pass "RP_MAINMENU", "RP_TABLE", "RP_LOCALMULTI",
// "RP_LOCAL_SPLIT" and "RP_ONLINEMULTI".
#include "Process/PlatformLib/Process.h"

#include "rv/PureString.h"

class cPinballPresenceHandler : public PlatformLib::Process {
 public:
  static cPinballPresenceHandler* Create();
  virtual void SetPresence(const Rv::PureString& key);

 private:
  cPinballPresenceHandler();
  int m_Presence = 0;
};
