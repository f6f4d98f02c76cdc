/*
 * Compares, prints and stores the pairing of an event with its data text. Saving and loading
 * delegate to the event and text providers in the same order, while ordering looks at the event
 * alone.
 */
#include "DotMatrix/DMIEventEntry.h"

#include "Engine/VTBasicPVP.h"

#include "rv/EmbeddedString.h"

bool operator==(const DMIEventEntry& a, const DMIEventEntry& b) {
  if (!(a.data == b.data)) return false;
  // Past this line both events exist, so their names can be read.
  if (!a.event || !b.event) return !a.event && !b.event;
  return a.event->GetName() == b.event->GetName();
}

VTStr VTDMIEventEntryPVP::ToStringInternal(VTEngine* engine, const DMIEventEntry& value) {
  Rv::EmbeddedString<1024> data;
  data.setAsUtf8(value.data);
  const Rv::PureString name = value.event ? Rv::PureString(value.event->GetName()) : Rv::PureString("None");
  // An entry with data but no event prints as {None,data}.
  return MakeFormatted(engine, Rv::PureString("{%n,%n}"), name, data.view());
}

void VTDMIEventEntryPVP::SaveValue(DataBufferIOHandler& out, const DMIEventEntry& value, u32 version) {
  static VTObjectPVPEvent events;
  static VTUcs2PVP texts;
  events.SaveValue(out, value.event, version);
  texts.SaveValue(out, value.data, version);
}

void VTDMIEventEntryPVP::LoadValue(VTEngine* engine, DataBufferIOHandler& in, DMIEventEntry& value, u32 version) {
  static VTObjectPVPEvent events;
  static VTUcs2PVP texts;
  // The event must be read before the data, as SaveValue wrote them.
  events.LoadValue(engine, in, value.event, version);
  texts.LoadValue(engine, in, value.data, version);
}

// Data is ignored, so 0 does not imply operator==. An entry without an event compares greater than
// one with an event.
s32 VTDMIEventEntryPVP::Compare(const DMIEventEntry& a, const DMIEventEntry& b) {
  if (a.event == b.event) return 0;
  if (!a.event) return 1;
  if (!b.event) return -1;
  return a.event->GetName().compare(b.event->GetName());
}
