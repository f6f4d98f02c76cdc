#pragma once
// Adjustments of the operator menu and the preset setter.
//
//   Setting ("Setting")  an item of a folder that chooses one of up to ten
//       labelled values for a table rule: labels "value_0" .. "value_9"
//       (VTStr text keys; an empty label is no value), presets "ExtraEasy",
//       "Easy", "NormalFactory" (the factory value), "Hard", "ExtraHard"
//       (s64 label indexes; the smallest s64, the default, gives no value).
//       The chosen index lives in the settings handler's "settings" group
//       at the adjustment's storage index and reaches table logic through
//       "setted" (s64). Signal "exit": Back left the adjustment while
//       browsing.
//   FreeSetting ("FreeSetting")  an adjustment outside the presets: never a
//       preset, always factory, deaf to the menu's forced-factory flag.
//   PreSetter ("PreSetter")  slots "resetExtraEasySettings",
//       "resetEasySettings", "resetFactorySettings", "resetHardSettings",
//       "resetExtraHardSettings": every adjustment of the table takes that
//       preset, then the storage is committed once.
//
// Edit states of a Setting with the focus:
//   0 browsing  the title blinks; Enter starts editing, Left / Right are the
//               folder's, Back hands the focus to the folder and raises
//               "exit";
//   1 editing   the value blinks; Left / Right step through the existing
//               labels (wrapping), Enter stores the value, commits the
//               storage, raises "setted" and shows the saved notice, Back
//               shows the stored value again and browses;
//   100 .. 2    the saved notice, one state per drawn frame (99 frames; its
//               first plays the menu's "snd_save"); Left steps back, Back
//               browses with the stored value, Enter and Right do nothing.
// Every input is accepted.
//
// Where the data breaks the rules the adjustment stays sound: stepping over
// ten empty labels stops where it began; a shown value outside 0..9 draws
// no value text; a preset that gives no value keeps the stored one and
// applies it again (as a free adjustment does) instead of storing index 0;
// an adjustment the settings handler never bound (no handler in the table)
// stores nothing and applies the value it shows.
#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/OperatorMenu.h"
#include "OperatorMenu/SettingsHandler.h"

#include "Engine/BookingValue.h"
#include "Engine/VTRegistration.h"

#include <limits>

class Setting : public GUIFolderElement, public SettingsAdjustment, public AdjustmentFactoryState {
  VT_TARGET(Setting, GUIFolderElement)
  static constexpr s32 kLabels = 10;
  static constexpr s32 kNoticeFrames = 100;
  static constexpr s64 kNoValue = std::numeric_limits<s64>::min();

  VT_FIELDS(VTStr, value, kLabels)
  VT_FIELD(s64, ExtraEasy, kNoValue)
  VT_FIELD(s64, Easy, kNoValue)
  VT_FIELD(s64, NormalFactory, kNoValue)
  VT_FIELD(s64, Hard, kNoValue)
  VT_FIELD(s64, ExtraHard, kNoValue)
  VT_SIGNAL(s64, setted)
  VT_SIGNAL(VTVoid, exit)

  // The element's own; the shown value is the factory one.
  void Initialize() override;
  // Browsing, with the stored value shown.
  void PostInitialize() override;
  // The folder's tag.
  VTUcs2 GetTag() override { return m_parent ? m_parent->GetTag() : VTUcs2(); }
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  s32 GetAct() override { return m_act; }

  // SettingsAdjustment.
  void BindSettings(SettingsHandler* handler, s32 storageIndex) override {
    m_handler = handler;
    m_storageIndex = storageIndex;
  }
  // Raises "setted": the factory value while the menu forces it, else the
  // stored one.
  void Apply() override;
  void PresetSetting(const Rv::PureString& name) override;
  bool IsPreset(s32 preset) override;
  // AdjustmentFactoryState.
  bool IsFactorySetting() override { return IsPreset(2); }

  // Stores the value, shows it and applies it (no commit).
  void Set(s32 value);
  void NextValue() { Step(1); }
  void PreviousValue() { Step(-1); }

  // The value a preset gives (kNoValue for none, and for a name that is no
  // preset 0).
  s64 PresetValue(const Rv::PureString& name) const;
  s64 PresetValue(s32 preset) const;
  // The stored entry (the shown value when unbound).
  BookingValue Stored();
  s32 EditState() const { return m_editState; }
  s32 StorageIndex() const { return m_storageIndex; }
  SettingsHandler* Handler() const { return m_handler; }

 protected:
  // The stored value as an integer.
  s64 StoredInt() { return Stored().AsInt(); }
  void Emit(s64 value) { Raise(setted, value); }
  // Applies the stored value again when the preset gives none; otherwise
  // stores the preset's value.
  void TakePreset(const Rv::PureString& name);
  bool ShowsFactory() const { return static_cast<s64>(m_act) == m_NormalFactory; }

  SettingsHandler* m_handler = nullptr;  // not owned
  s32 m_storageIndex = -1;
  s32 m_act = std::numeric_limits<s32>::min();
  s32 m_editState = 0;

 private:
  void Step(s32 delta);
  // Back to browsing with the stored value shown.
  void Restore();
};

class FreeSetting : public Setting {
  VT_TARGET(FreeSetting, Setting)

  // The stored value, whatever the menu forces.
  void Apply() override { Emit(StoredInt()); }
  bool IsPreset(s32) override { return false; }
  bool IsFree() override { return true; }
  bool IsFactorySetting() override { return true; }
};

class PreSetter : public VTTarget {
  VT_TARGET(PreSetter, VTTarget)

  // Every adjustment takes the preset (a table without a settings handler
  // does nothing).
  template <s32 preset>
  void OnReset() {
    Preset(SettingsAdjustment::PresetName(preset));
  }
  void Preset(const char* name);
};
