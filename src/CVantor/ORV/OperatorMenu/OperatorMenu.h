#pragma once
// OperatorMenu ("OperatorMenu"): the root of the table's operator
// (service) menu, the table's single object of the class. Its children are
// the menu's top-level elements; it holds the focus (the one element that
// takes the inputs and draws the display), turns the controller's input
// into the four menu inputs and plays their sounds.
//
// Properties (all saved): "IdleCount" (s64, 240: frames without input
// after which the focused element's Idle runs every frame), "font" (Font),
// "snd_enter", "snd_back", "snd_nav_left", "snd_nav_right", "snd_failed"
// and "snd_save" (SampleBase; "snd_save" is the adjustments'). Slots: "end"
// (closes the menu: the focus cleared, the table reset, the table link
// cleared) and the display-overlay slots "DMD_OperatorMenuMode" (bool),
// "DMD_size_OFF" / "_Small" / "_Medium" / "_Large" (sizes 0..3),
// "DMD_Position_Center" / "_topLeft" / "_topCenter" / "_topRight" /
// "_bottomLeft" / "_bottomRight" (positions -1, 0..4), which act on the
// table only while the menu is open. Signal "needAnExit": a top-level
// element went Back (the focus stays where it is).
//
// Life: Initialize raises "Childs" {root, 0}, which builds the whole tree,
// so the root is created after every element of its tree. Activate (the
// table opens the menu) links the table and focuses the first child.
// Process, once per frame while open:
//   1. nothing focused: the menu closes (the table's overlay switched off)
//      and answers false;
//   2. one input per frame, the first that applies: Enter (button 1),
//      Left (the stick crossing below -0.9 in this frame, buttons 0x40 /
//      0x80), Right (crossing above 0.9, buttons 0x10 / 0x20), Back (button
//      2); the idle counter restarts, the focused element's operation runs
//      and its sound plays, or "snd_failed" when it refuses;
//   3. the focused element draws, with texts blinking in phases of 22
//      frames (visible for idle counts 1 to 21, hidden 22 to 43, ...);
//   4. past "IdleCount" frames without input its Idle runs.
//
// The table reaches the menu through OperatorMenuServices and the menu the
// table through OperatorMenuTable (Ball/TableFrameServices.h).
#include "OperatorMenu/GUIParent.h"

#include "Ball/TableFrameServices.h"
#include "DotMatrix/VTFont.h"

#include "Engine/VTRegistration.h"

class OperatorMenu : public GUIParent, public OperatorMenuServices {
  VT_TARGET(OperatorMenu, GUIParent)
  static constexpr s32 kBlinkFrames = 22;

  VT_FIELD(s64, IdleCount, 240)
  VT_FIELD(VTFont*, font, nullptr)
  VT_FIELD(VTTarget*, snd_enter, nullptr)  // sounds: VTObjectPVPSampleBase
  VT_FIELD(VTTarget*, snd_back, nullptr)
  VT_FIELD(VTTarget*, snd_nav_left, nullptr)
  VT_FIELD(VTTarget*, snd_nav_right, nullptr)
  VT_FIELD(VTTarget*, snd_failed, nullptr)
  VT_FIELD(VTTarget*, snd_save, nullptr)
  VT_SIGNAL(VTVoid, needAnExit)

  void Initialize() override;
  // A child handing the focus back: "needAnExit".
  void FocusBack(GUIParent* child) override;

  // OperatorMenuServices.
  bool IsOpen() override { return m_table != nullptr; }
  void Process() override { Step(); }
  void Close() override;
  bool IsFactorySettings() override;
  void SetForceFactory() override { m_forceFactory = true; }
  bool IsForceFactory() override { return m_forceFactory; }
  // Links the engine's table, clears the forced-factory flag and focuses
  // the first child; nothing for a root without children.
  void Activate() override;

  // The frame; answers whether the menu is still open.
  bool Step();

  GUIParent* GetFocus() const { return m_focus; }
  void SetFocus(GUIParent* node) { m_focus = node; }
  s32 IdleFrames() const { return m_idleFrames; }
  // Plays a sound property's sample (nothing for none).
  static void PlaySound(VTTarget* sound);

  // Slots.
  void Onend();
  void OnDMD_OperatorMenuMode(const bool& on);
  template <s32 size>
  void OnOverlaySize() {
    if (m_table) m_table->MenuSetOverlaySize(size);
  }
  template <s32 position>
  void OnOverlayPosition() {
    if (m_table) m_table->MenuSetOverlayPosition(position);
  }

 private:
  GUIParent* m_focus = nullptr;  // not owned
  bool m_forceFactory = false;
  s32 m_idleFrames = 0;
  u32 m_enterMask = 1;
  u32 m_backMask = 2;
  OperatorMenuTable* m_table = nullptr;  // the open table; not owned
};

// What the root asks of an adjustment (class "Setting"): whether it holds
// its factory value. An adjustment class that does not answer counts as
// factory.
class AdjustmentFactoryState {
 public:
  virtual bool IsFactorySetting() = 0;

 protected:
  ~AdjustmentFactoryState() = default;
};
