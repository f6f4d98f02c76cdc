#pragma once
// Dot-matrix display: what the table engine (`VTTable`) and the display
// classes (DotMatrix/: `DotMatrix`, the display interfaces, `Event`) need
// of each other. The display library lies above the table runtime, so
// each side reaches the other through these.
//
// The table keeps the display's table-wide state (DotMatrixTableState): the
// interface list, highest priority first (the interfaces enter and leave it
// themselves, DotMatrix/DMInterfaceList.h), the interface shown last, the
// subtitles switch and the event directory (events enter themselves when
// they initialize). A table offers it through
// DotMatrixTableServices::Of(engine)->GetDotMatrixState(); an engine that is
// no table, or a table without it, answers null and the display objects
// then show nothing.
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTMap.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class DMInterfaceBase;  // DotMatrix/DMInterfaceBase.h
struct DMICompare;      // DotMatrix/DMInterfaceBase.h
class Event;            // DotMatrix/Event.h
class DotMatrixDevice;  // Dotmatrix/DotMatrixDevice.h

struct DotMatrixTableState {
  VTSortedArray<DMInterfaceBase*, DMICompare> interfaces;
  DMInterfaceBase* current = nullptr;
  bool subtitles = false;
  VTMap<VTStr, Event*> events;
};

class DotMatrixTableServices {
 public:
  static DotMatrixTableServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<DotMatrixTableServices>() : nullptr; }

  virtual DotMatrixTableState* GetDotMatrixState() = 0;
  // The platform number of the running device: 4 on phones, 5 on tablets.
  virtual s32 GetPlatform() = 0;

  // The event of that name in the directory; null when there is none.
  Event* GetEvent(const Rv::PureString& name) {
    DotMatrixTableState* state = GetDotMatrixState();
    return state ? state->events.FindValue(VTStr::Ref(name), nullptr) : nullptr;
  }

  // The display language: the text of the string key "LANG_LANG" as UTF-8,
  // in English unless the engine's localize flag is set and the host
  // enables localization.
  static VTStr GetDMLanguage(VTEngine& engine) {
    VTInterface* host = VTInterface::m_Instance;
    const Rv::PureString key("LANG_LANG");
    VTUcs2 text;
    if (host) {
      text = host->GetString(key, !(engine.GetLocalize() && host->IsLocalizationEnabled()));
    } else {
      text.Set(key.data(), static_cast<u32>(key.length()));
    }
    Rv::EmbeddedString<1024> utf8;
    utf8.setAsUtf8(text);
    VTStr language;
    language.Set(utf8.view());
    return language;
  }

 protected:
  ~DotMatrixTableServices() = default;
};
