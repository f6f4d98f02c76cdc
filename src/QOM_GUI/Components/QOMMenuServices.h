#pragma once
// What the menus ask of the online services, which sit above the GUI:
// whether the player is online, the data package's start tip, the audio and
// video chat handler's start and the avatar textures' clean-up. The online
// layer installs its answers with SetQOMMenuServices; without them nobody
// is online, there is no start tip and the other steps do nothing.
#include "rv/String.h"
#include "rv/Types.h"

class cQOMMenuServices {
 public:
  virtual ~cQOMMenuServices() = default;
  virtual bool IsUserOnline() const { return false; }
  // The start tip the data package announces: its id, its show count and
  // its text (a key of the string table or the text itself); false when it
  // announces none.
  virtual bool GetStartTip(s32& /*id*/, s32& /*showCount*/, Rv::String& /*text*/) const { return false; }
  virtual void InitChat() {}
  virtual void ClearNonUsedAvatarTextures() {}
};

// The installed services (the defaults above when none or null).
cQOMMenuServices& QOMMenuServices();
void SetQOMMenuServices(cQOMMenuServices* services);
