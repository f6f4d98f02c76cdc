/*
 * Keeps two copies of an adjustment's value, the shown index m_act and the entry in the handler's
 * group, and moves values between them. Stepping changes m_act alone; Set writes the entry, then
 * m_act, and raises "setted" through Apply; Restore copies the entry back over m_act. Committing
 * the storage is a separate step, taken by Enter or by the handler after a preset run. m_editState
 * selects what a key does, and Render counts it down during the saved notice, so drawing also
 * drives the state.
 */
#include "OperatorMenu/Setting.h"

#include "OperatorMenu/GUIDisplay.h"

#include "Engine/PermanentStorage.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

VT_REGISTER(Setting, "Setting") {
  VT_PROPS_NAMED(value, "value_#", 0, kVTNotSaved);
  VT_PROP(ExtraEasy, kVTNotSaved);
  VT_PROP(Easy, kVTNotSaved);
  VT_PROP(NormalFactory, kVTNotSaved);
  VT_PROP(Hard, kVTNotSaved);
  VT_PROP(ExtraHard, kVTNotSaved);
  VT_SIG(setted);
  VT_SIG(exit);
}
VT_REGISTER(FreeSetting, "FreeSetting") {}
VT_REGISTER(PreSetter, "PreSetter") {
  r.Slot("resetExtraEasySettings", &Self::OnReset<0>);
  r.Slot("resetEasySettings", &Self::OnReset<1>);
  r.Slot("resetFactorySettings", &Self::OnReset<2>);
  r.Slot("resetHardSettings", &Self::OnReset<3>);
  r.Slot("resetExtraHardSettings", &Self::OnReset<4>);
}

// --- Values and storage.

void Setting::Initialize() {
  GUIFolderElement::Initialize();
  // SettingsHandler::Initialize seeds the group entry from GetAct, so the factory index has to be
  // in place here. Without a factory value the cast keeps the low 32 bits of the smallest s64,
  // which gives index 0.
  m_act = static_cast<s32>(m_NormalFactory);
}

void Setting::PostInitialize() {
  GUIFolderElement::PostInitialize();
  m_editState = 0;
  m_act = static_cast<s32>(StoredInt());
}

BookingValue Setting::Stored() {
  PermanentStorageGroup* group = m_handler ? m_handler->SettingsGroup() : nullptr;
  if (!group || m_storageIndex < 0) return BookingValue(static_cast<s64>(m_act));
  group->Grow(m_storageIndex + 1);
  return (*group)[m_storageIndex];
}

void Setting::Set(s32 value) {
  PermanentStorageGroup* group = m_handler ? m_handler->SettingsGroup() : nullptr;
  if (group && m_storageIndex >= 0) {
    group->Grow(m_storageIndex + 1);
    (*group)[m_storageIndex] = BookingValue(static_cast<s64>(value));
  }
  // m_act has to change before Apply: when unbound, StoredInt reads m_act, and the old value would
  // be raised.
  m_act = value;
  Apply();
}

void Setting::Step(s32 delta) {
  // Ten steps visit every label once: with all of them empty the value
  // stays where it was.
  s32 at = m_act;
  for (s32 i = 0; i < kLabels; ++i) {
    at += delta;
    // Wrapping comes before the label lookup, so the index stays within 0..9: from 9 a step of 1
    // gives 10 and then 0, from 0 a step of -1 gives 9.
    if (at > kLabels - 1) at = 0;
    if (at < 0) at = kLabels - 1;
    if (m_value[at].length() > 0) {
      m_act = at;
      return;
    }
  }
}

void Setting::Apply() {
  OperatorMenu* root = Root();
  // Forcing changes what is raised and leaves the entry alone, so the stored value returns with
  // the next Apply after the flag is cleared.
  Emit(root && root->IsForceFactory() ? m_NormalFactory : StoredInt());
}

s64 Setting::PresetValue(s32 preset) const {
  switch (preset) {
    case 0:
      return m_ExtraEasy;
    case 1:
      return m_Easy;
    case 2:
      return m_NormalFactory;
    case 3:
      return m_Hard;
    case 4:
      return m_ExtraHard;
    default:
      return 0;
  }
}

s64 Setting::PresetValue(const Rv::PureString& name) const {
  for (s32 p = 0; p < kPresetCount; ++p) {
    if (name == Rv::PureString(PresetName(p))) return PresetValue(p);
  }
  return 0;
}

void Setting::TakePreset(const Rv::PureString& name) {
  const s64 value = PresetValue(name);
  // Any negative number counts as no value, which covers kNoValue; cast to s32, that one would
  // otherwise store index 0.
  if (value < 0) {
    Apply();
    return;
  }
  Set(static_cast<s32>(value));
}

void Setting::PresetSetting(const Rv::PureString& name) { TakePreset(name); }

bool Setting::IsPreset(s32 preset) {
  if (preset < 0 || preset >= kPresetCount) return false;
  // Compares the entry, not m_act, so stepping through labels while editing does not alter the
  // answer of a bound adjustment.
  return BookingValue::Equal(Stored(), BookingValue(PresetValue(preset)));
}

// --- Editing.

void Setting::Restore() {
  m_act = static_cast<s32>(StoredInt());
  m_editState = 0;
}

bool Setting::Enter() {
  if (m_editState == 0) {
    m_editState = 1;
  } else if (m_editState == 1) {
    Set(m_act);
    if (m_handler) m_handler->Commit();
    m_editState = kNoticeFrames;
  }
  return true;
}

bool Setting::Left() {
  if (m_editState == 0) {
    if (m_parent) m_parent->Left();
  } else {
    PreviousValue();
  }
  return true;
}

bool Setting::Right() {
  if (m_editState == 0) {
    if (m_parent) m_parent->Right();
  } else if (m_editState == 1) {
    NextValue();
  }
  return true;
}

bool Setting::Back() {
  if (m_editState != 0) {
    Restore();
    return true;
  }
  if (m_parent) m_parent->FocusBack(this);
  Raise(exit);
  return true;
}

void Setting::Render(GUIDisplay& display) {
  display.Clear();
  const Rv::PureString center("C");
  const Rv::PureString right("R");
  if (m_editState <= 1) {
    const bool editing = m_editState == 1;
    display.TextAt(center, Rv::PureString("2"), Title(), !editing, 0.0f);
    const VTUcs2 tag = GetTag();
    Rv::EmbeddedUcs2<2048> position;
    position.format(Rv::PureString("%n%n"), static_cast<const Rv::PureUcs2&>(tag), m_parent ? m_parent->GetAct() : 0);
    const Rv::PureString row("14");
    const s32 column = display.TextAt(Rv::PureString("L"), row, position.view(), false, 0.0f);
    if (m_act >= 0 && m_act < kLabels) {
      display.TextAt(right, row, MenuText(GetEngine(), m_value[m_act]), editing, static_cast<f32>(column));
    }
    if (ShowsFactory()) {
      display.TextAt(right, Rv::PureString("24"), MenuText(GetEngine(), Rv::PureString("(FAC.SETTING)")), false,
                     0.0f);
    }
    return;
  }
  if (m_editState == kNoticeFrames) {
    if (OperatorMenu* root = Root()) OperatorMenu::PlaySound(*root->Getsnd_save());
  }
  const bool factory = ShowsFactory();
  display.TextAt(center, Rv::PureString("4"),
                 MenuText(GetEngine(), Rv::PureString(factory ? "Preforming factory" : "Saving new")), true, 0.0f);
  display.TextAt(center, Rv::PureString("12"),
                 MenuText(GetEngine(), Rv::PureString(factory ? "adjustment value" : "adjustment value2")), true, 0.0f);
  // From 2 the countdown ends in state 1, so the adjustment is editing again after the notice. The
  // sound plays once because state 100 is left within the same call.
  --m_editState;
}

// --- The preset setter.

void PreSetter::Preset(const char* name) {
  VTEngine* engine = GetEngine();
  if (!engine) return;
  VTTarget* object = engine->GetTypeManager().GetSingleton(Rv::PureString("SettingsHandler"));
  // The cast gives null both for a missing singleton and for an object of another type, and then
  // nothing changes.
  if (SettingsHandler* handler = dynamic_cast<SettingsHandler*>(object)) handler->PresetSetting(Rv::PureString(name));
}
