#pragma once
// cSkinOnlyScreen ("cSkinOnlyScreen"): the pause layer's screen that shows
// only the skin's panel with a rotating tip in two lines, while the table
// keeps running under it. The five tips LOAD_TIP_01, _02, _06, _07 and _08
// come in a fresh shuffled order each activation, each for 480 updates,
// wrapped to 0.8 of the width of "Root.Panel.UpperTip" (component 1): its
// first line there, the second on "Root.Panel.LowerTip" (component 0). The
// button layer is hidden.
//
//   SkinOnlyScreen = { Handler = { Class = cSkinOnlyScreen UseBackButton = 0 UseHomeButton = 0 }
//                      Movie = "skin_only.cfg" }
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/Types.h"

class cSkinOnlyScreen : public cDelayedActivationScreen {
  GUI_CLASS(cSkinOnlyScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kTipCapacity = 10;
  static constexpr s32 kTipUpdates = 480;
  enum eId : s32 { kLowerTipId = 0, kUpperTipId = 1 };
  static const char* const kTipKeys[5];

  void OnInitialize(Rv::LoadRepository& load) override;
  void StartActivation() override;
  void OnUpdate(f32 dt) override;
  void SetupNodes() override {}

  void SetNextTip();

  s32 GetTipCount() const { return m_TipCount; }
  const char* GetTipKey(s32 i) const { return m_TipOrder[i]; }
  s32 GetTipPosition() const { return m_TipPosition; }
  s32 GetTipCountdown() const { return m_TipCountdown; }

 private:
  const char* m_TipOrder[kTipCapacity] = {};
  s32 m_TipCount = 0;
  s32 m_TipPosition = 0;
  s32 m_TipCountdown = 0;
};
