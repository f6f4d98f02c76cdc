#pragma once
// cInGameGUILayer ("cInGameGUILayer", found as "InGameGUI" by the pause
// menu): the head-up overlay of the table being played (QOMGui's played
// table 0). Its movie "ingame_gui.cfg" draws in the table's GUI scene on
// the table's GUI model (the root is a cGUIModelInterfaceNode the layer
// gives that model), and binds:
//   Root.SelectionButton  the launch button (cInGamePlaneButton, id 2)
//   Root.CompText         the notification text, in
//   Root.NotifyWindow     its window (opened by clip 0 and closed by clip 1
//                         of "tablegui_challenge.rva" on the GUI model)
//   Root.PlungerHelp      the plunger's hint (handed to the touch plunger,
//                         cSimpleInGamePlunger, component 5, at each
//                         activation)
//   Root.NotifyText       the live competition counter
// A model lacking a space an element binds leaves that element unbound
// (logged); the others work.
//
// While it exists it is the engine's "OSBInterface" (registered with the
// host interface from construction to destruction): the table's logic
// shows, hides and retextures the launch button through it (component 2
// only; the others are ignored), and its position is what the HUD layout
// reads (Game::inGameLayerInfo). A new state reaches the button at the
// next Process (or Activate); the state survives a deactivation.
//
// Every Process (while active), with the table's operator-menu mode
// (0 play, 1 operator menu, 2 initials entry, 3 display handler; 0 and 3
// count as play) and the player's "IGC" switch (arcade switch 1):
// - entering a menu mode hides the notify window at once; switching IGC
//   off during play lets an open window close by its own animation;
// - a timed notification (SetNotify) shows for 3.0 s: the window opens
//   (0 hidden -> 1 opening -> 2 open), then closes (3 closing -> 0); a new
//   one while a timed one shows closes the window first and opens again;
// - while no timed text shows and the table's competition counter is
//   active, the counter's text shows in "Root.NotifyText" (refreshed when
//   its update number changes; shown only with a dot-matrix size above 1);
// - the launch button follows the table's state in play modes and hides
//   in menu modes;
// - the controller's tap-to-launch is on exactly while the launch button
//   is off, the mode is a play mode and no game runs;
// - a moving pointer (touch index -2: the mouse moving with no button
//   down) shows the cursor for 90 frames.
// The table's touches are switched on at activation in play modes, off
// otherwise and at deactivation.
//
// Nothing is allocated per frame.
#include "GUI/GUIComponent.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchHandler.h"
#include "Game/TableHudLayout.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "QOM_GUI/Components/QOMGUILayer.h"
#include "Runtime/OSBInterface.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/scene/Animation.h"

class cGUIRVMovie;
class cInGamePlaneButton;
class cSimpleInGamePlunger;

namespace Rv::Fp {
class Model;
class Scene;
class Space;
}  // namespace Rv::Fp

namespace Table {
class PlayTable;
class ScoreCounterView;
}  // namespace Table

class cInGameGUILayer : public cQOMGUILayer,
                        public OSBInterface,
                        public cInGameLayerInterface,
                        public Game::InGameLayerInfo {
  GUI_CLASS(cInGameGUILayer, cQOMGUILayer)

 public:
  enum eWindowState : s32 { kWindowHidden = 0, kWindowOpening = 1, kWindowOpen = 2, kWindowClosing = 3 };
  enum eNotifyMode : u8 { kNotifyNone = 0, kNotifyTimed = 1, kNotifyHost = 2, kNotifyCounter = 3 };
  static constexpr OSBComponent kLaunchComponent = 2;
  static constexpr s32 kLaunchButtonId = 2;
  static constexpr s32 kPlungerId = 5;
  static constexpr f32 kNotifySeconds = 3.0f;
  static constexpr s16 kCursorFrames = 90;
  static constexpr s32 kPointerTouch = -2;
  static constexpr s32 kTextCapacity = 1024;
  static constexpr const char* kMovie = "ingame_gui.cfg";
  static constexpr const char* kAnimation = "tablegui_challenge.rva";

  cInGameGUILayer();
  ~cInGameGUILayer() override;

  // --- The layer.
  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  bool IsActive() const override { return m_Activity != -1; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  // The platform's game-service dashboard has no orientation here.
  void ChangeOrientation(s32) override {}
  void SetOwner(cQOMMenuObject*) override {}
  // The plunger lays its zone out again.
  void SetResolution() override;

  void Activate(u32 flags) override;
  void Deactivate(u32 flags) override;

  // --- OSBInterface.
  void SetOSBComponentState(VTEngine* engine, OSBComponent component, const OSBState& state) override;
  void GetOSBComponentState(VTEngine* engine, OSBComponent component, OSBState& state) override;

  // --- cInGameLayerInterface (the pause menu forwards the host's calls).
  void PreRenderTableGUI() override;
  bool IsNotifyWindowRdy() override { return m_WindowState == kWindowHidden; }
  bool IsNotifyCounterActive() override { return m_NotifyMode == kNotifyCounter; }
  void SetNotify(const Rv::PureUcs2& text, int mode) override;
  void ResetNotify() override;
  void OnResetTable() override;

  // --- Game::InGameLayerInfo.
  s32 launchButtonPos() override { return m_LaunchState.position; }

  void EnableNotifyWindow();
  void DisableNotifyWindow(bool keep);

  // --- What it holds (tests).
  const Rv::SharedPointer<cGUIRVMovie>& GetMovie() const { return m_Movie; }
  cInGamePlaneButton* GetLaunchButton() const { return m_LaunchButton; }
  cSimpleInGamePlunger* GetPlunger() const { return m_Plunger; }
  GUI::cGUIComponentGroup& GetGroup() { return m_Group; }
  const OSBState& GetLaunchState() const { return m_LaunchState; }
  bool IsLaunchStateChanged() const { return m_LaunchStateChanged; }
  s32 GetWindowState() const { return m_WindowState; }
  u8 GetNotifyMode() const { return m_NotifyMode; }
  bool IsNotifyDisabled() const { return m_NotifyDisabled; }
  f32 GetNotifyTimer() const { return m_NotifyTimer; }
  s32 GetShownCounterUpdate() const { return m_CounterUpdate; }
  Rv::PureUcs2 GetNotifyText() const { return m_NotifyText.view(); }
  Rv::PureUcs2 GetCounterText() const { return m_CounterText.view(); }
  s32 GetLastMode() const { return m_LastMode; }
  s16 GetCursorCountdown() const { return m_CursorCountdown; }
  bool IsCursorShown() const { return m_CursorShown; }
  bool IsShowCounter() const { return m_ShowCounter; }
  const cGUIRVMovieNodeOwner& GetCompText() const { return m_CompText; }
  const cGUIRVMovieNodeOwner& GetNotifyWindow() const { return m_NotifyWindow; }
  const cGUIRVMovieNodeOwner& GetPlungerHelp() const { return m_PlungerHelp; }
  const cGUIRVMovieNodeOwner& GetNotifyTextNode() const { return m_NotifyTextNode; }
  cGameGUIRVAnim& GetNotifyAnim() { return m_NotifyAnim; }

 private:
  void OnComponentEvent(s32 event, s32 id);
  void BindMovie();
  void ProcessNotifyNode(f32 dt);
  void ProcessNotifyWindow();
  void HideNotifyWindow();
  void UpdateScoreCounter(bool force);
  void ResetCounter();
  void SetCompText();
  void RefreshTextMatrix();
  void ShowCursor();
  void HideCursor();
  void SetTouchControls(bool on);
  // The notify clip player's time: 0, or the end of clip 0 (the open pose).
  void SetWindowTime(bool open);
  void PlayWindowClip(s32 clip);
  bool IsPlayMode(s32 mode) const { return mode == 0 || mode == 3; }
  bool IgcOn() const;
  bool NotificationsOn() const;

  // The table being played (null: none).
  static Table::PlayTable* Host();

  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  Rv::SharedPointer<GUI::cGUILayer> m_Screens;
  GUI::cGUIComponentGroup m_Group;
  GUI::cGUITouchHandler m_TouchHandler;
  cInGamePlaneButton* m_LaunchButton = nullptr;  // owned by the group
  cSimpleInGamePlunger* m_Plunger = nullptr;      // owned by the group
  OSBState m_LaunchState;
  bool m_LaunchStateChanged = false;
  Rv::Fp::Animation m_Animation;  // the notify window's clips
  cGameGUIRVAnim m_NotifyAnim;
  Rv::Fp::Space* m_IconPause = nullptr;
  Rv::Fp::Model* m_BoundModel = nullptr;
  cGUIRVMovieNodeOwner m_CompText;
  cGUIRVMovieNodeOwner m_NotifyWindow;
  cGUIRVMovieNodeOwner m_PlungerHelp;
  cGUIRVMovieNodeOwner m_NotifyTextNode;
  s16 m_Activity = -1;
  Table::ScoreCounterView* m_Counter = nullptr;
  bool m_ShowCounter = false;
  u8 m_NotifyMode = kNotifyNone;
  // The last notification and, apart from it, the counter's text (a
  // counter refresh does not replace a notification being shown).
  Rv::EmbeddedUcs2<kTextCapacity> m_NotifyText;
  Rv::EmbeddedUcs2<kTextCapacity> m_CounterText;
  // The seconds a timed text has left, and apart from it the counter's
  // update number last shown (a refresh of the counter does not end a
  // timed text).
  f32 m_NotifyTimer = 0;
  s32 m_CounterUpdate = -1;
  s32 m_WindowState = kWindowHidden;
  bool m_NotifyDisabled = false;
  s32 m_LastMode = -1;
  bool m_LastIgc = false;
  s16 m_CursorCountdown = 0;
  bool m_CursorShown = false;
  s16 m_PointerX = -1;
  s16 m_PointerY = -1;
  bool m_Registered = false;
};
