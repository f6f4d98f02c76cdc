/*
 * Turns GUI events into analytics events as a configuration file directs. Init has the listeners
 * created from the file; while they are read, SetEvent registers each on an event class and
 * SerializeParamList collects its parameters. When the event is raised, OnEvent has GetValueFrom
 * read and format each parameter it needs through the property resolved earlier, then sends the
 * result. A listener's registration and its resolved properties both depend on m_EventClass, so
 * they are renewed together whenever the class changes.
 */
#include "Events/MetricSystem.h"

#include "Events/AppleKorvelEvent.h"
#include "Events/ConfigObjects.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/PureUcs2.h"

#include <algorithm>
#include <limits>
#include <type_traits>

MetricSystem gMetricSystem;

namespace {

constexpr s64 kMaxS64 = std::numeric_limits<s64>::max();

// The parameter types and formats the listeners read, and the values kept
// for one outside them.
constexpr s32 kLastType = 5;
constexpr s32 kLastFormat = 4;
constexpr u8 kNoType = 0xFF;
constexpr s8 kNoFormat = -1;

// The property's value as T, from a getter function or a plain member.
template <class T>
bool readAs(cRTIProperty* property, cObjectPtr event, T& out) {
  // The casts match only a property declared with exactly this T; nothing is converted. A caller
  // that accepts several types must therefore try each one, and out stays untouched when false is
  // returned.
  if (auto* function = dynamic_cast<tRTIFunctionProperty<T()>*>(property)) {
    out = function->Invoke(event);
    return true;
  }
  // Only numbers and Rv::String are also read from plain members; string views such as
  // Rv::PureString and Rv::PureUcs2 come from getters alone.
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Rv::String>) {
    if (auto* member = dynamic_cast<tRTIPropertyBase<T>*>(property)) {
      out = member->GetProperty(event);
      return true;
    }
  }
  return false;
}

// Tries the 64-bit type, then the 32-bit one, and widens the result. This is why parameter types 1
// and 2 can share a case in GetValueFrom.
bool readInteger(cRTIProperty* property, cObjectPtr event, s64& out) {
  s64 wide = 0;
  s32 narrow = 0;
  if (readAs(property, event, wide)) {
    out = wide;
    return true;
  }
  if (readAs(property, event, narrow)) {
    out = narrow;
    return true;
  }
  return false;
}

// Accepts a property of type Rv::String or a getter returning a view; the view's text goes into
// out, so callers handle one type.
bool readText(cRTIProperty* property, cObjectPtr event, Rv::String& out) {
  Rv::PureString view;
  if (readAs(property, event, out)) return true;
  if (!readAs(property, event, view)) return false;
  out = Rv::String(view);
  return true;
}

// Power of two (1) or linear (2) buckets above high; at or below high the
// configured range. A bound that would pass the 64-bit range stops there.
void rangeOf(s64 value, s32 format, s32 low, s32 high, s64& a, s64& b) {
  if (value <= high) {
    a = low;
    b = high;
    return;
  }
  // Doubles from high until the next doubling reaches the value: with high 1000, 5000 gives 4000
  // to 8000, while 2000 still gives 1000 to 2000. Testing a against half the maximum first keeps a
  // * 2 from overflowing. The caller ensures high is above 0, since doubling 0 would loop forever.
  if (format == 1) {
    a = high;
    while (a <= kMaxS64 / 2 && a * 2 < value) a *= 2;
    b = a <= kMaxS64 / 2 ? a * 2 : kMaxS64;
  } else {
    // Subtracting 1 keeps a value on a boundary in the lower bucket: with high 1000, 2500 gives
    // 2000 to 3000, but 2000 gives 1000 to 2000. A high of 0 would divide by zero here.
    const s64 k = (value - 1) / high;
    a = k * high;
    b = a <= kMaxS64 - high ? a + high : kMaxS64;
  }
}

void setCut(Rv::EmbeddedString<cMetricEventListener::kValueCapacity>& out, const Rv::PureString& text) {
  out.set(CutUtf8(text, out.capacity()));
}

// A text of the string table, as UTF-8 (empty without a GUI).
void localise(Rv::EmbeddedString<cMetricEventListener::kValueCapacity>& out, const Rv::PureString& key) {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The larger buffer holds the converted text first, so that the cut to the value's size is made
  // by setCut, at a sequence boundary.
  Rv::EmbeddedString<cMetricEventListener::kUcs2Capacity> utf8;
  if (holder) utf8.setAsUtf8(holder->GetText(key));
  setCut(out, utf8.view());
}

}  // namespace

// ParamList is a nested block and no registered setter, so it is read here; any other node that
// arrives is reported as an error if there is a serializer.
void cMetricEventListenerRTIClass::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                                   cConfigSerializer* serializer) {
  cMetricEventListener* listener = CastObject<cMetricEventListener>(object);
  if (!listener) return;
  if (node.name == Rv::PureString("ParamList")) {
    listener->SerializeParamList(node.value, serializer);
  } else if (serializer) {
    serializer->Error(node.name, "is no property of cMetricEventListener");
  }
}

GUI_REGISTER(cMetricEventListener, "cMetricEventListener") {
  r.Setter("Event", &Self::SetEvent);
  r.Setter("EventName", &Self::SetEventName);
  GUI_PROP(ConcatFirstParam);
}

cMetricEventListener::~cMetricEventListener() { Unregister(); }

// A non-null m_EventClass means that this listener is registered. Resetting it makes a second call
// harmless, and after Detach the destructor no longer touches the event class.
void cMetricEventListener::Unregister() {
  if (m_EventClass) m_EventClass->GetEvent().UnregisterEventHandler(this);
  m_EventClass = nullptr;
}

// An unknown name and a class without an event both end as a null m_EventClass, because
// dynamic_cast passes null through. The parameters are resolved again at the end, as their
// property pointers belong to the previous class; this also lets ParamList come before Event in
// the file.
void cMetricEventListener::SetEvent(const Rv::PureString& className) {
  Unregister();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(className);
  m_EventClass = dynamic_cast<tEventEmitterRTIClass*>(rti);
  if (!m_EventClass) {
    GUI::log_gui.write(Rv::logWarning, "metrics: \"%n\" is no event class; the listener never fires", className);
  } else {
    m_EventClass->GetEvent().RegisterEventHandler<cMetricEventListener, &cMetricEventListener::OnEvent>(this);
  }
  for (s32 i = 0; i < m_Params.count(); ++i) ResolveProperty(m_Params[i]);
}

void cMetricEventListener::SetEventName(const Rv::PureString& name) { m_EventName.set(CutUtf8(name, 64)); }

void cMetricEventListener::ResolveProperty(sEventParam& param) const {
  param.m_Property = m_EventClass && param.m_PropertyName.length() > 0
                         ? m_EventClass->GetProperty(param.m_PropertyName.view())
                         : nullptr;
}

void cMetricEventListener::SerializeParamList(const Rv::ConfigValue& list, cConfigSerializer* serializer) {
  const Rv::Config* entries = list.structure();
  if (!entries) {
    if (serializer) serializer->Error(Rv::PureString("ParamList"), "expects a block");
    return;
  }
  // A missing key gives an empty text. With a serializer the value's text is obtained through it,
  // otherwise the raw string is taken.
  const auto text = [serializer](const Rv::Config& block, const char* key) {
    const Rv::ConfigValue* value = block[key];
    if (!value) return Rv::PureString();
    return serializer ? serializer->GetValueText(*value) : value->string();
  };
  for (s32 i = 0; i < entries->count(); ++i) {
    const Rv::ConfigNode& entry = (*entries)[i];
    const Rv::Config* block = entry.value.structure();
    if (!block) continue;
    sEventParam param;
    param.m_Name.set(CutUtf8(entry.name, param.m_Name.capacity()));
    param.m_PropertyName.set(CutUtf8(text(*block, "Property"), param.m_PropertyName.capacity()));
    // A type or format outside its range is kept as one no case reads, so
    // that the parameter gives no value.
    const s32 type = GuiValue::toNumber<s32>(text(*block, "Type"));
    param.m_Type = type >= 0 && type <= kLastType ? static_cast<u8>(type) : kNoType;
    if (param.m_Type == kNoType && serializer) serializer->Error(entry.name, "has a Type outside 0 to 5");
    const s32 format = GuiValue::toNumber<s32>(text(*block, "Format"));
    param.m_Format = format >= 0 && format <= kLastFormat ? static_cast<s8>(format) : kNoFormat;
    if (param.m_Format == kNoFormat && serializer) serializer->Error(entry.name, "has a Format outside 0 to 4");
    // Only the range formats use the bounds; for the others they stay 0.
    if (param.m_Format == 1 || param.m_Format == 2) {
      param.m_Low = GuiValue::toNumber<s32>(text(*block, "Low"));
      param.m_High = GuiValue::toNumber<s32>(text(*block, "High"));
    }
    // Gives a null property if Event has not been read yet; SetEvent then resolves it later.
    // Entries are appended, so a second ParamList block adds to the first.
    ResolveProperty(param);
    m_Params.add(param);
  }
}

// Starts from an empty result and fills it only if the type, the format and the property's actual
// type agree. A text parameter with format 0, for example, falls through its case and stays empty,
// and so does a bool with format 1.
Rv::EmbeddedString<cMetricEventListener::kValueCapacity> cMetricEventListener::GetValueFrom(
    const sEventParam& param, cObjectPtr event) const {
  Rv::EmbeddedString<kValueCapacity> out;
  cRTIProperty* property = param.m_Property;
  if (!property || event.IsNull()) return out;
  switch (param.m_Type) {
    case 0: {
      bool value = false;
      if (param.m_Format == 0 && readAs(property, event, value)) out.set(Rv::PureString(value ? "TRUE" : "FALSE"));
      break;
    }
    case 1:
    case 2: {
      s64 value = 0;
      if (!readInteger(property, event, value)) break;
      if (param.m_Format == 0) {
        out.format(Rv::PureString("%n"), value);
      } else if ((param.m_Format == 1 || param.m_Format == 2) && param.m_High > 0) {
        s64 a = 0;
        s64 b = 0;
        rangeOf(value, param.m_Format, param.m_Low, param.m_High, a, b);
        out.format(Rv::PureString("%n - %n"), a, b);
      } else if (param.m_Format == 1 || param.m_Format == 2) {
        // No bucket size: the buckets above it would never end.
        out.format(Rv::PureString("%n"), value);
      }
      break;
    }
    case 3: {
      f32 value = 0.0f;
      if (param.m_Format == 0 && readAs(property, event, value)) out.format(Rv::PureString("%n"), value);
      break;
    }
    case 4: {
      Rv::String value;
      if (!readText(property, event, value)) break;
      if (param.m_Format == 3) setCut(out, value);
      if (param.m_Format == 4) localise(out, value);
      break;
    }
    case 5: {
      Rv::PureUcs2 value;
      if (!readAs(property, event, value)) break;
      Rv::EmbeddedString<kUcs2Capacity> utf8;
      utf8.setAsUtf8(value);
      if (param.m_Format == 3) setCut(out, utf8.view());
      if (param.m_Format == 4) localise(out, utf8.view());
      break;
    }
    default:
      break;
  }
  return out;
}

// With ConcatFirstParam set, the event name serves as the format string and parameter 0 as its
// argument: "Level %n" and a value of 3 give "Level 3". That parameter is then left out of the
// list, so first becomes 1. Without any parameters the argument is empty and the loop below does
// not run.
void cMetricEventListener::OnEvent(cObjectPtr event) {
  s32 first = 0;
  Rv::EmbeddedString<64> name;
  if (m_ConcatFirstParam) {
    Rv::EmbeddedString<kValueCapacity> value;
    if (m_Params.count() > 0) value = GetValueFrom(m_Params[0], event);
    Rv::String formatted;
    formatted.format(m_EventName.view(), value.view());
    name.set(CutUtf8(formatted, name.capacity()));
    first = 1;
  } else {
    name = m_EventName;
  }
  AppleKorvelEvent analytics(name.view());
  // The event keeps no more than its maximum; the rest are not read.
  const s32 last = std::min(m_Params.count(), first + AppleKorvelEvent::kMaxParams);
  for (s32 i = first; i < last; ++i) {
    // An empty value is still added, so the parameter's name reaches the analytics event even when
    // nothing could be read.
    const Rv::EmbeddedString<kValueCapacity> value = GetValueFrom(m_Params[i], event);
    analytics.AddParam(m_Params[i].m_Name.view(), value.view());
  }
  analytics.Send();
}

// Adds to the listeners already held; call Clear first to replace them. The loader's result is
// ignored, so a failed load simply adds nothing.
void MetricSystem::Init(Rv::FileSystem* fs, const Rv::PureString& path) {
  CreateConfigObjects(path, fs, m_Listeners);
}

MetricSystem::~MetricSystem() {
  // Must come before Clear: deleting a listener runs Unregister, which would otherwise reach into
  // its event class.
  for (s32 i = 0; i < m_Listeners.count(); ++i) m_Listeners[i]->Detach();
  Clear();
}

void MetricSystem::Clear() {
  m_Listeners.deleteAll();
  m_Listeners.removeAll();
}
