#pragma once
// cLoadingScreen ("cLoadingScreen", below cDelayedActivationScreen): the
// handler of the screen "LoadingScreen" of every screen layer that can
// leave its game-flow object (the main menu's, to start a table; the pause
// menu's, to go back to the main menu). The caller makes the next flow
// object, hands it over with SetGFObject and navigates here; the screen
// changes the game flow to it on the first update on which the flow
// manager is idle and the active table's GUI skin is prepared (no
// time-out), and then stays up, rotating its tips, until the change
// replaces the flow object that owns its layer. It never navigates.
//
//   LoadingScreen = { Handler = { Class = cLoadingScreen LockInfoPaneSpot = 1
//                                 Tips = [ "TIP_1" "TIP_2" ] }
//                     Movie = "loading_screen.cfg" MovieP = "loading_screen_p.cfg" }
//
// "Tips": string-table keys, a list or a single key; at most 64 are used
// (the rest are left out, logged once), empty keys are left out, and with
// none the tip stays empty. Each activation shuffles their order with
// Rv::fastRandom; a tip stays for 480 updates, then the next one of the
// order comes, the order starting again after its last.
//
// The movie's nodes: "Root.Panel.Logo" (a plane: the active table's
// "meta/loading.rvt" while shown, its default texture without a catalogue
// entry), "Root.Panel.Tip" (the tip, component 0), "Root.Panel.Loading"
// (a label blinking between alpha 0.5 and 1.0 at 2 radians a second,
// component 3, only on a screen without a "TitleKey") and "Root.Anim"
// (clips "in" and "out", played as the screen enters and leaves). The
// button layer is off while it is shown, the layer's loading mark on, and
// every button and touch is taken without effect.
#include "QOM_GUI/Components/LoadingScreenInterface.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"

#include "rv/DynamicArray.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <memory>

class cDynamicTextComponent;

class cLoadingScreen : public cDelayedActivationScreen, public cLoadingScreenInterface {
  GUI_CLASS(cLoadingScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kMaxTips = 64;
  static constexpr s32 kTipUpdates = 480;
  static constexpr s32 kTipId = 0;
  static constexpr s32 kLoadingId = 3;
  static constexpr f32 kBlinkMinAlpha = 0.5f;
  static constexpr f32 kBlinkMaxAlpha = 1.0f;
  static constexpr f32 kBlinkRate = 2.0f;

  cLoadingScreen();
  ~cLoadingScreen() override;

  // The object to change to (held until the change takes it; one given
  // before an earlier one went is deleted in its place).
  void SetGFObject(GameFlowObject* object) override;
  void SetNextTip();

  void OnInitialize(Rv::LoadRepository& load) override;
  void Activate(s32 param) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return true; }
  void SetupNodes() override;

  // --- State.
  bool IsChangePending() const { return m_GFObject != nullptr; }
  s32 GetTipCount() const { return m_TipCount; }
  // Entry i of the shown order (a tip index).
  s32 GetTipOrder(s32 i) const { return m_TipOrder[i]; }
  s32 GetTipPosition() const { return m_TipPosition; }
  s32 GetTipCountdown() const { return m_TipCountdown; }
  const cGUIRVMovieNodeOwner& GetLogoNode() const { return m_Logo; }
  cGUIRVTexture& GetLoadingPicture() { return m_Picture; }

  GUI_MEMBER(Rv::DynamicArray<Rv::String>, Tips)

 private:
  cGameGUIRVAnim* Anim() const;
  cGUIRVPlaneNode* Logo() const;
  bool PlayClip(const char* name) const;
  // The tips that are used: at most 64 non-empty keys.
  void TakeTips();

  cGUIRVMovieNodeOwner m_Logo;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVTexture m_Picture;
  cDynamicTextComponent* m_Tip = nullptr;
  // The keys used, by tip index.
  const Rv::String* m_TipKeys[kMaxTips] = {};
  s32 m_TipCount = 0;
  u8 m_TipOrder[kMaxTips] = {};
  s32 m_TipPosition = 0;
  s32 m_TipCountdown = 0;
  std::unique_ptr<GameFlowObject> m_GFObject;
};
