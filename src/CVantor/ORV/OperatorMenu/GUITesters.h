#pragma once
// The operator menu's test modes: leaf elements that step through the
// table's sounds, dot-matrix animations, flashers and lamps and try the
// chosen one.
//
//   GUISoundTester ("GUISoundTester")  every table sound that is neither a
//       physical sound nor "skipTest"; Enter stops the voice it started
//       last and plays the file directly on the audio manager (its "vol",
//       effects, not looped; "maxRepeat" does not hold it back). Enter,
//       Left and Right answer false (the root plays its failure sound).
//   GUIDotmatrixAnimTester ("GUIDotmatrixAnimTester")  every dot-matrix
//       animation, sorted by display name (the last part of the object
//       name; ".Animation" looks one part further: Dmd.Intro.Animation and
//       Dmd.Intro both show as Intro). Enter starts a run (answers false)
//       or stops showing it (answers true); the sound starts once per run,
//       on the frame "sound_delay_idx"; with "top" the text stays under
//       the animation.
//   GUIFlasherTester ("GUIFlasherTester")  the flashers that are not
//       "skipTest", in the registry's flasher order; Enter raises
//       "activatedFlasherIdx" with the position in this list (the table's
//       logic flashes it); "sortFlashers" does nothing; Back raises "leave".
//   GUILightTester ("GUILightTester")  the lamps (or with "flasher" the
//       flashers) that are not "skipTest"; runs one of the set programs
//       "prg0" .. "prg2" (Flash) on the chosen lamp through the registry's
//       All controller. Enter cycles the programs, Left / Right move to the
//       next lamp; each change raises "apply_prg" with the program's
//       position, each lamp change "selected_light" with the lamp's.
//
// All four: the tag is the parent's selection in two digits; Back puts the
// lamps into their resting state and gives the focus back to the parent.
// Each draws its title, its position and a blinking item line starting
// with the entry's three-digit number.
//
// A test mode with nothing to test (an empty list, a lamp tester without a
// program) draws its title and position only and refuses every input but
// Back.
#include "OperatorMenu/GUIParent.h"

#include "Lamps/LampFx.h"

#include "Sound/Sample.h"
#include "Sound/SfxInstance.h"

#include "Engine/VTSortedArray.h"

#include "rv/DynamicArray.h"

class DotmatrixAnimation;
class VTLight;

class GUISoundTester : public GUIElement {
  VT_TARGET(GUISoundTester, GUIElement)

  VTUcs2 GetTag() override;
  // Fills the list the first time; starts from the first sound.
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  virtual s32 Len() { return m_samples.count(); }

  const Rv::DynamicArray<SampleBase*>& Samples() const { return m_samples; }
  s32 Index() const { return m_index; }

 private:
  s32 m_index = 0;
  SfxInstance m_voice;
  Rv::DynamicArray<SampleBase*> m_samples;  // not owned
};

// The order of the animation tester's list: by display name.
struct VTDMACompare {
  static s32 Compare(DotmatrixAnimation* const& a, DotmatrixAnimation* const& b);
};

class GUIDotmatrixAnimTester : public GUIElement {
  VT_TARGET(GUIDotmatrixAnimTester, GUIElement)

  // The element's own, then every animation of the table listed.
  void Initialize() override;
  VTUcs2 GetTag() override;
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  // The text view.
  void DrawTxt(GUIDisplay& display);

  // The display name: the part after the last '.', one part further for a
  // last part "Animation"; empty without '.'.
  static Rv::PureString GetAnimName(const DotmatrixAnimation* animation);

  const VTSortedArray<DotmatrixAnimation*, VTDMACompare>& Animations() const { return m_animations; }
  s32 Index() const { return m_index; }
  bool Playing() const { return m_playing != 0; }

 private:
  void Play();
  DotmatrixAnimation* Chosen() const;

  bool m_soundPlayed = false;
  VTSortedArray<DotmatrixAnimation*, VTDMACompare> m_animations;  // not owned
  s32 m_index = 0;
  s32 m_playing = 0;
};

class GUIFlasherTester : public GUIElement {
  VT_TARGET(GUIFlasherTester, GUIElement)
  VT_SIGNAL(s64, activatedFlasherIdx)
  VT_SIGNAL(VTVoid, leave)

  VTUcs2 GetTag() override;
  // Resets the lamps; fills the list the first time.
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  void OnsortFlashers() {}

  const Rv::DynamicArray<VTLight*>& Flashers() const { return m_flashers; }

 private:
  Rv::DynamicArray<VTLight*> m_flashers;  // not owned
  s32 m_index = 0;
};

class GUILightTester : public GUIElement {
  VT_TARGET(GUILightTester, GUIElement)
  VT_FIELD(bool, flasher, false)
  VT_FIELD(Flash*, prg0, nullptr)
  VT_FIELD(Flash*, prg1, nullptr)
  VT_FIELD(Flash*, prg2, nullptr)
  VT_SIGNAL(VTVoid, leave)
  VT_SIGNAL(s64, apply_prg)
  VT_SIGNAL(s64, selected_light)

  // The lamp numbers, once.
  void PostInitialize() override;
  VTUcs2 GetTag() override;
  // Resets the lamps and shows the first program on the first lamp.
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  // The lamps at rest, then the chosen program on the chosen lamp.
  void Apply();

  const Rv::DynamicArray<s32>& LampNumbers() const { return m_lampNumbers; }

 private:
  bool Testable() const { return m_lampNumbers.count() > 0 && m_programs.count() > 0; }
  bool Move(s32 delta);

  Rv::DynamicArray<s32> m_lampNumbers;
  Rv::DynamicArray<Flash*> m_programs;  // not owned
  s32 m_index = 0;
  s32 m_programIndex = 0;
};
