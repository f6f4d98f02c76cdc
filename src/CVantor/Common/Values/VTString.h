#pragma once
// Text variables.
//
//   VTStringBase  "StringBase"  property "Value" (VTUcs2, empty, saved);
//                               slot "get" (void); signal "String" (VTUcs2);
//                               Get() gives the text to objects that read
//                               it directly; a reset keeps the text
//   VTString      "String"      slots "add", "set" (VTUcs2), "getChar"
//                               (Rv::s64), "getAllChars", "getLength"
//                               (void); signals "setted", "changed"
//                               (VTUcs2), "length" (Rv::s64), "char"
//                               (VTUcs2, one code unit), "outOfRange"
//                               (void); a reset empties the text silently
//
// A set stores the text, raises "setted" always and "changed" when the
// text, read again after the "setted" listeners ran, differs from the one
// before. "getAllChars" reads the text again at every step, so a listener
// that changes it changes the rest of the walk.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class VTStringBase : public VTTarget {
  VT_TARGET(VTStringBase, VTTarget)
  VT_FIELD(VTUcs2, Value)
  VT_SIGNAL(VTUcs2, String)

  virtual const VTUcs2& Get() { return m_Value; }

  void Onget() { Raise(String, m_Value); }
};

class VTString : public VTStringBase {
  VT_TARGET(VTString, VTStringBase)
  VT_SIGNAL(VTUcs2, setted)
  VT_SIGNAL(VTUcs2, changed)
  VT_SIGNAL(s64, length)
  VT_SIGNAL(VTUcs2, charSignal)  // "char"
  VT_SIGNAL(VTVoid, outOfRange)

  void Onadd(const VTUcs2& text);
  void Onset(const VTUcs2& text);
  void OngetChar(const s64& index);
  void OngetAllChars();
  void OngetLength() { Raise(length, static_cast<s64>(m_Value.length())); }

  void Reset() override { m_Value.Clear(); }

 private:
  void RaiseChar(u16 unit);
};
