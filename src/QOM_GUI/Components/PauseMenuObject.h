#pragma once
// cGUIPauseMenuObject: the menu object of the table being played. The table
// flow object owns one, fills it from "pause_menu.cfg" (CreateFrom), may add
// layers of its own (AddGUILayer), and drives it through its stages and
// frames. Its layers, by name:
//
//   InGameGUI        the in-game overlay (cInGameLayerInterface)
//   the screen collection whose screen-layer interface says it is the main
//                    screen layer (in the kit "Screens", PauseMenu = 1), with
//                    the screens PauseScreen, MultiPauseScreen, SSPauseScreen,
//                    SkinOnlyScreen and LoadingScreen
//   InfoPane         the information pane (cInfoPaneInterface)
//   OpMenuLayer      the operator menu's on-screen buttons (cOpMenuModeLayer),
//                    switched by the table host through SetOperatorMenuLayer
//                    once the menu is post-initialised
//
// The pause menu shows while the main screen layer is active and the
// skin-only screen (if there is one) is not; the in-game overlay is active
// exactly while it does not show, and each change raises the parameter
// holder's m_OnInGameGUIHidden or m_OnInGameGUIShown once. While it shows,
// the table is paused unless the table guide is active, and is drawn only
// when the table guide is active.
//
// OnPause opens the pause screen of the game type: 1 "MultiPauseScreen",
// -1 "SSPauseScreen", any other "PauseScreen" (navigated to from the entry
// point when a pause screen is up already), with the GUI sound of the pause
// menu's opening.
//
// ChangeToMainMenu leaves through the "LoadingScreen": it is given a new
// main-menu flow object (not the first start) and activated; each leave
// raises the session's exit event once (SetSessionExitTrigger; a leave
// asked again while the loading screen runs raises nothing more).
//
// Missing pieces: a configuration without one of the named layers or
// screens is told once in the GUI's log (postInitialize; a pause screen
// when first asked for) and the menu answers as without it: no overlay,
// the notification queries false; no main screen layer or pause screen,
// OnPause false (nothing opened); no loading screen, the main menu's flow
// object goes to the game flow at once.
//
// Render flags (QOMRenderFlags.h): GetRenderTargetFlags 0x0001, with 0x1004
// while the main screen layer is active (0x0004 alone while the table guide
// is active: the table drawn into its window stays) and 0x2000 while a
// message box is up. RenderGUIToPrimary: nothing without 0x0001; with 0x0004 the menu
// scene is drawn and the frame buffer set up (0x0200 dropped); the post
// effect always runs. RenderGUIToSecondary: nothing without 0x0002 or with
// 0x0010.
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cInGameLayerInterface;

namespace GUI {
class cGUIScreen;
class cGUIScreenCollection;
}  // namespace GUI

class cGUIPauseMenuObject : public cQOMMenuObject {
  GUI_CLASS(cGUIPauseMenuObject, cQOMMenuObject)

 public:
  // Raises the exit event of the table session (one per leave).
  using tSessionExitTrigger = void (*)();

  cGUIPauseMenuObject();
  ~cGUIPauseMenuObject() override;

  // --- The flow object's stages.
  void postInitialize() override;
  void process(f32 dt) override;
  void destroy() override;
  void render() override;
  Rv::Fp::Space* Get3DCameraSpace() override;

  // --- What the table flow object writes.
  void SetGameType(s32 type) { m_GameType = type; }
  s32 GetGameType() const { return m_GameType; }
  void SetRenderFlags(s32 flags) { m_RenderFlags = flags; }
  s32 GetRenderFlags() const { return m_RenderFlags; }
  void SetSessionExitTrigger(tSessionExitTrigger trigger) { m_SessionExit = trigger; }

  // --- The table's queries and commands.
  bool IsActive() const { return true; }
  bool IsPauseMenuActive() const;
  bool IsTablePaused() const;
  bool RenderTable() const;
  s32 GetRenderTargetFlags() const;
  void SetTableViewport(s32 x, s32 y, s32 width, s32 height);
  void ResetTableViewport() { m_CustomViewport = false; }
  // Sets the graphics viewport to the table's rectangle when one is set
  // (after postInitialize); the aspect ratio of the table's view and
  // whether it is the custom rectangle.
  void SetTableViewport(f32& aspect, bool& custom);
  // The same answers, the viewport left as it is.
  void GetViewportInfo(f32& aspect, bool& custom) const;
  // Set and cleared by the table-guide screens.
  void SetTableGuideActive(bool active) { m_TableGuideActive = active; }
  bool IsTableGuideActive() const { return m_TableGuideActive; }

  // Forwarded to the in-game overlay (false, nothing, without one).
  void PreRenderTableGUI();
  bool IsNotifyWindowRdy();
  bool IsNotifyCounterActive();
  void SetNotify(const Rv::PureUcs2& text);
  void ResetNotify();
  void OnResetTable();
  // The operator-menu layer activated or deactivated (nothing without one
  // or before postInitialize), and whether it is active.
  void SetOperatorMenuLayer(bool active);
  bool IsOperatorMenuLayerActive() const;

  // The pause screen of the game type opened (with the skin of the active
  // table and the pause sound); false, told once, when that screen or the
  // main screen layer is missing: nothing is opened.
  bool OnPause();
  // Navigates to the screen from the entry point when the main screen
  // layer is active, else activates the layer with it.
  void Activate(const Rv::PureString& screenName, u32 flags);
  // The main screen layer and the information pane deactivated (flags 0).
  void OnDeactivatePauseMenu();
  void ChangeToMainMenu();

  void RenderGUIToPrimary(s32 flags);
  void RenderGUIToSecondary(s32 flags);

  // The pause menu whose layers are with the GUI root (from postInitialize
  // to destroy; main thread), or null: the one a player sees.
  static const cGUIPauseMenuObject* GetPosted() { return s_Posted; }

  GUI::cGUIScreenCollection* GetMainScreenLayer() const;
  GUI::cGUILayer* GetInGameLayer() const { return m_InGameLayer.get(); }
  GUI::cGUILayer* GetInfoPaneLayer() const { return m_InfoPaneLayer.get(); }
  GUI::cGUILayer* GetOpMenuLayer() const { return m_OpMenuLayer.get(); }
  GUI::cGUIScreen* GetSkinOnlyScreen() const { return m_SkinOnlyScreen; }

 private:
  cInGameLayerInterface* InGame() const;
  void ShowInGameLayer(bool shown);
  // The screen of the main screen layer by name (null: none).
  GUI::cGUIScreen* Screen(const Rv::PureString& name) const;
  void TellMissing(const char* what, const Rv::PureString& name) const;

  Rv::SharedPointer<GUI::cGUILayer> m_MainScreenLayer;
  Rv::SharedPointer<GUI::cGUILayer> m_InGameLayer;
  Rv::SharedPointer<GUI::cGUILayer> m_InfoPaneLayer;
  Rv::SharedPointer<GUI::cGUILayer> m_OpMenuLayer;
  GUI::cGUIScreen* m_SkinOnlyScreen = nullptr;
  bool m_TableGuideActive = false;
  bool m_CustomViewport = false;
  bool m_ViewportAllowed = false;
  s32 m_Viewport[4] = {};
  s32 m_GameType = 0;
  s32 m_RenderFlags = 0;
  tSessionExitTrigger m_SessionExit = nullptr;
  // Each missing pause screen and loading screen is told once.
  u32 m_ToldMissing = 0;

  static inline const cGUIPauseMenuObject* s_Posted = nullptr;
};
