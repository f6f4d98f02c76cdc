// The readers of a table's skeleton: the binary form ("/VT/skeleton.bvt")
// and the text form ("/VT/skeleton_00.py"). Both create the objects by
// class name without initializing them, set the property values that differ
// from the defaults and make the connections; the engine's passes follow.
//
// Binary form (u16 little-endian; str8: u8 length and bytes; dstr: a
// dictionary string, see Dictionary.h):
//   id                                  str8
//   objects:     class (dstr), name (str8; empty: GenName of the count),
//                until the class "END"
//   properties:  object number (u16; 0xFFFF ends), then property name
//                (dstr) and value, until the name "END"; the value of an
//                object-reference property is in its provider's stream
//                form (u16 object number), any other value a dstr holding
//                its text form
//   connections: source number (u16; 0xFFFF ends the file), signal (dstr),
//                target number (u16), slot (dstr)
//
// Text form, one statement a line (see VTTokenizer.h for the tokens):
//   setupTypeTable([          the type table: first token of each line,
//       "Timer",              until a line starting "]" ")"
//   ])
//   bd = Table                the engine's id
//   t1 = obj(0, "Timer 1")    short id, type-table index, object name
//   t1.connect("alarm", c1, "Count")
//   t1.Duration = 1.5         property (unknown names are ignored)
// Lines starting with "#", "def" or "return", and lines of no known shape
// are ignored.
//
// Connector numbers count the connections made in the file from 0; a
// connection whose signal or slot is unknown is skipped and not counted. A
// connection between a signal and a slot of different value types (other
// than a slot that takes no value) is refused: it is counted and delivers
// nothing (VTTarget::ConnectChecked).
//
// Both readers check what they read: an unknown class, an object number
// or dictionary index out of range, an unknown short id, a type-table
// index out of range, a line too long for the line buffer, a statement
// with missing tokens, a truncated file, or more objects or connections
// than the engine holds make them stop and return false.
#include "Engine/Dictionary.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTStreamReader.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTextInputStream.h"
#include "Engine/VTTokenizer.h"
#include "Engine/VTUtil.h"

namespace {

const Rv::PureString kEnd("END");

// A refused connection (value types that differ) keeps its number.
bool connectByIndex(VTTarget* source, s32 signal, VTTarget* target, s32 slot, u32& number) {
  if (VTTarget::ConnectChecked(source, static_cast<u32>(signal), target, static_cast<u32>(slot), number) ==
      VTTarget::ConnectResult::kFailed) {
    return false;
  }
  ++number;
  return true;
}

}  // namespace

bool VTEngine::ParseBin(Rv::InputStream& stream, bool) {
  ReserveForSkeleton();
  VTStreamReader reader(stream);
  Dictionary dictionary(*this);

  m_id = reader.ReadStr(*this);
  if (reader.HasFailed()) return false;

  // Objects.
  for (;;) {
    const VTStr className = dictionary.Read(reader);
    if (dictionary.HasFailed()) return false;
    if (className == kEnd) break;
    VTStr name = reader.ReadStr(*this);
    if (reader.HasFailed()) return false;
    if (name.isEmpty()) name = Allocate(GenName(GetObjectCount()));
    if (GetObjectCount() >= kMaxObjects) return false;
    VTTarget* object = VTTarget::Create(this, className, name, false);
    if (!object) return false;
    if (!AddObject(object, name)) {
      delete object;
      return false;
    }
  }

  // Property blocks.
  for (;;) {
    const u16 number = reader.ReadU16();
    if (reader.HasFailed()) return false;
    if (number == 0xFFFF) break;
    VTTarget* object = GetObject(number);
    if (!object) return false;
    for (;;) {
      const VTStr propertyName = dictionary.Read(reader);
      if (dictionary.HasFailed()) return false;
      if (propertyName == kEnd) break;
      // Without the property its value's form is unknown: nothing after it
      // can be read.
      const s32 index = object->FindProperty(propertyName);
      if (index < 0) return false;
      const VTPropertyDesc& property = object->GetProperty(static_cast<u32>(index));
      if (!property.provider) return false;
      if (property.provider->IsObject()) {
        void* storage = object->GetPropertyPointer(static_cast<u32>(index));
        if (!storage) return false;
        property.provider->Parse(this, reader, storage);
        if (reader.HasFailed()) return false;
      } else {
        const VTStr text = dictionary.Read(reader);
        if (dictionary.HasFailed()) return false;
        property.setter._Call(object, property.provider->Parse(this, text));
        property.provider->ReleaseParseResult();
      }
    }
  }

  // Connections.
  u32 connectorNumber = 0;
  for (;;) {
    const u16 sourceNumber = reader.ReadU16();
    if (reader.HasFailed()) return false;
    if (sourceNumber == 0xFFFF) break;
    const VTStr signal = dictionary.Read(reader);
    const u16 targetNumber = reader.ReadU16();
    const VTStr slot = dictionary.Read(reader);
    if (dictionary.HasFailed() || reader.HasFailed()) return false;
    VTTarget* source = GetObject(sourceNumber);
    VTTarget* target = GetObject(targetNumber);
    if (!source || !target) return false;
    const s32 signalIndex = source->FindSignal(signal);
    const s32 slotIndex = target->FindSlot(slot);
    if (signalIndex < 0 || slotIndex < 0) continue;
    if (!connectByIndex(source, signalIndex, target, slotIndex, connectorNumber)) return false;
  }
  return true;
}

bool VTEngine::ParseTypes(VTTextInputStream& reader, Rv::DynamicArray<VTStr>& typeTable) {
  VTTokenizer tokens;
  Rv::PureString line;
  while (reader.ReadLine(line)) {
    tokens.Parse(line);
    if (tokens.GetCount() >= 2 && tokens[0] == Rv::PureString("]") && tokens[1] == Rv::PureString(")")) return true;
    if (tokens.GetCount() >= 1) typeTable.add(Allocate(tokens[0]));
  }
  return false;
}

bool VTEngine::ParseTxt(Rv::InputStream& stream, bool) {
  ReserveForSkeleton();
  VTTextInputStream reader(stream);
  VTTokenizer tokens;
  Rv::DynamicArray<VTStr> typeTable;
  typeTable.reserve(256);
  u32 connectorNumber = 0;
  Rv::PureString line;
  while (reader.ReadLine(line)) {
    tokens.Parse(line);
    const s32 n = tokens.GetCount();
    if (n == 0) continue;
    const Rv::PureString t0 = tokens[0];
    if (t0 == Rv::PureString("#")) continue;
    if (t0 == Rv::PureString("setupTypeTable")) {
      if (!ParseTypes(reader, typeTable)) return false;
      continue;
    }
    if (t0 == Rv::PureString("bd")) {
      if (n < 3) return false;
      m_id = Allocate(tokens[2]);
      continue;
    }
    if (t0 == Rv::PureString("def") || t0 == Rv::PureString("return") || n < 2) continue;

    if (tokens[1] == Rv::PureString("=")) {
      // shortId = function(index, "name")
      if (n < 7 || !IsNumeric(tokens[4])) return false;
      const s32 type = tokens[4].asS32();
      if (type < 0 || type >= typeTable.count()) return false;
      if (GetObjectCount() >= kMaxObjects) return false;
      const VTStr shortId = Allocate(t0);
      const VTStr name = Allocate(tokens[6]);
      VTTarget* object = VTTarget::Create(this, typeTable[type], name, false);
      if (!object) return false;
      if (!AddObject(object, shortId)) {
        delete object;
        return false;
      }
    } else if (tokens[1] == Rv::PureString(".")) {
      if (n >= 3 && tokens[2] == Rv::PureString("connect")) {
        // source.connect("signal", target, "slot")
        if (n < 9) return false;
        VTTarget* source = FindObjectByShortID(t0);
        VTTarget* target = FindObjectByShortID(tokens[6]);
        if (!source || !target) return false;
        const s32 signalIndex = source->FindSignal(tokens[4]);
        const s32 slotIndex = target->FindSlot(tokens[8]);
        if (signalIndex < 0 || slotIndex < 0) continue;
        if (!connectByIndex(source, signalIndex, target, slotIndex, connectorNumber)) return false;
      } else {
        // shortId.Property = value
        if (n < 5) return false;
        VTTarget* object = FindObjectByShortID(t0);
        if (!object) return false;
        const s32 index = object->FindProperty(tokens[2]);
        if (index < 0) continue;
        const VTPropertyDesc& property = object->GetProperty(static_cast<u32>(index));
        if (!property.provider) continue;
        property.setter._Call(object, property.provider->Parse(this, tokens[4]));
        property.provider->ReleaseParseResult();
      }
    }
  }
  return !reader.HasOverflowed() && !reader.HasFailed();
}
