#pragma once
// Usage metrics, driven by data. "game_cfg.rvp|metric_events.cfg" holds
// cMetricEventListener objects; each registers on the event of one GUI
// event class and turns every such event into one analytics event
// (AppleKorvelEvent): a name and up to six named parameters read from the
// event's properties and formatted by type and format.
//
//   Listener {
//     Class = "cMetricEventListener"
//     Event = "cPinballSingleGameEndEvent"
//     EventName = "Game end"
//     ConcatFirstParam = 0     // 1: parameter 0's value fills "%n" of the name
//     ParamList = {
//       Score = { Property = "Score"  Type = 1  Format = 1  Low = 0  High = 1000 }
//     }
//   }
//
// Types: 0 bool, 1 32-bit integer, 2 64-bit integer, 3 float, 4 8-bit text,
// 5 UCS-2 text. Formats: bool 0 "TRUE"/"FALSE"; integers 0 the decimal
// value, 1 a power-of-two range "a - b", 2 a linear range; float 0; texts 3
// the text, 4 the text as a string-table key, replaced by its localised
// text. UCS-2 becomes at most 256 bytes of UTF-8; every value is cut to 64
// bytes (whole UTF-8 sequences).
//
//   gMetricSystem.Init();          // start-up
//   gMetricSystem.SessionStart();
//
// Main thread only: events are raised and handled synchronously.
#include "GUI/RTISystem/ClassRTI.h"
#include "QOM_GUI/Components/GUIEvents.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cRTIProperty;

// The listeners' descriptor: it reads the "ParamList" block.
class cMetricEventListenerRTIClass : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

class cMetricEventListener {
  GUI_FAMILY_ROOT_CLASS(cMetricEventListener, cMetricEventListenerRTIClass)

 public:
  static constexpr s32 kValueCapacity = 64;
  static constexpr s32 kUcs2Capacity = 256;

  struct sEventParam {
    Rv::EmbeddedString<64> m_Name;
    // The event class's property named by "Property" (null: none).
    cRTIProperty* m_Property = nullptr;
    Rv::EmbeddedString<64> m_PropertyName;
    u8 m_Type = 0;
    s8 m_Format = 0;
    s32 m_Low = 0;
    s32 m_High = 0;
  };

  cMetricEventListener() = default;
  virtual ~cMetricEventListener();
  cMetricEventListener(const cMetricEventListener&) = delete;
  cMetricEventListener& operator=(const cMetricEventListener&) = delete;

  virtual void OnEvent(cObjectPtr event);

  // "Event": the class's event is listened to from now on (an earlier one
  // no more); a name of no event class listens to nothing.
  void SetEvent(const Rv::PureString& className);
  // Forgets the event class without unregistering (the program's end).
  void Detach() { m_EventClass = nullptr; }
  // "EventName": at most 64 bytes.
  void SetEventName(const Rv::PureString& name);
  // Reads the entries of a "ParamList" block; entries that are not blocks
  // are skipped.
  void SerializeParamList(const Rv::ConfigValue& list, cConfigSerializer* serializer);

  // The parameter's value for the event, formatted (empty: no value).
  Rv::EmbeddedString<kValueCapacity> GetValueFrom(const sEventParam& param, cObjectPtr event) const;

  const Rv::DynamicArray<sEventParam>& GetParams() const { return m_Params; }
  tEventEmitterRTIClass* GetEventClass() const { return m_EventClass; }
  Rv::PureString GetEventName() const { return m_EventName.view(); }

 private:
  void Unregister();
  void ResolveProperty(sEventParam& param) const;

  Rv::EmbeddedString<64> m_EventName;
  GUI_MEMBER(bool, ConcatFirstParam, false)
  Rv::DynamicArray<sEventParam> m_Params;
  tEventEmitterRTIClass* m_EventClass = nullptr;
};

class MetricSystem {
 public:
  static constexpr const char* kConfigPath = "game_cfg.rvp|metric_events.cfg";

  MetricSystem() = default;
  // At the program's end the event classes' descriptors may already be
  // gone: the listeners are deleted without unregistering (nothing is
  // raised any more).
  ~MetricSystem();
  MetricSystem(const MetricSystem&) = delete;
  MetricSystem& operator=(const MetricSystem&) = delete;

  // Loads the listeners of the configuration (through the file system; null
  // is the global one; another path for tests). A missing or unreadable
  // file leaves none.
  void Init(Rv::FileSystem* fs = nullptr, const Rv::PureString& path = Rv::PureString(kConfigPath));
  void SessionStart() {}
  // The table host's own metric calls: taken and not used (metrics reach
  // the analytics client through the listeners only).
  void AddMetricEvent(const Rv::PureString& name, const Rv::FormatParameter* key1 = nullptr,
                      const Rv::FormatParameter* value1 = nullptr, const Rv::FormatParameter* key2 = nullptr,
                      const Rv::FormatParameter* value2 = nullptr, const Rv::FormatParameter* key3 = nullptr,
                      const Rv::FormatParameter* value3 = nullptr, const Rv::FormatParameter* key4 = nullptr,
                      const Rv::FormatParameter* value4 = nullptr) {
    static_cast<void>(name), static_cast<void>(key1), static_cast<void>(value1), static_cast<void>(key2);
    static_cast<void>(value2), static_cast<void>(key3), static_cast<void>(value3), static_cast<void>(key4);
    static_cast<void>(value4);
  }
  // Deletes every listener.
  void Clear();

  s32 GetListenerCount() const { return m_Listeners.count(); }
  cMetricEventListener* GetListener(s32 i) const { return m_Listeners[i]; }

 private:
  Rv::DynamicArray<cMetricEventListener*> m_Listeners;
};

extern MetricSystem gMetricSystem;
