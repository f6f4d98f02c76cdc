#pragma once
// cLayoutScreen ("cLayoutScreen", a menu screen): where the table's
// head-up display goes. It works on a copy of the profile's table-HUD
// section, taken at every activation, and writes it back on every leave.
//
// Values for the options (name cLayoutScreenInterface in
// "CustomInterface"): "SafeFrameX" and "SafeFrameY" (the safe-frame
// levels, 0 to 15), the layout word's fields "DMPos" (0 to 4; a damaged
// value shows as 0), "DMSize" (0 none, 1 to 3), "PipPos", "AVCSize" (the
// chat windows' size, 0 no chat, 1 to 3 half, whole and one and a half),
// "PipMode" (0 no window) and "NotifyMode". Changing a value does not
// redraw: the options call "OnSetupScreen" for that. Functions (int
// argument): "OnFocusedHSafe", "OnFocusedVSafe", "OnFocusedDefault" (the
// preview's arrows), "OnResetToDefault" (levels 1 and 1, word 24592),
// "OnSetupScreen"; "PipPosDisabled" is false.
//
// The preview "Root.LayoutModel" (all optional): the animations
// "DarkenAnim" (clip 0 on entering, 1 on leaving), "HorizontalAnim" and
// "VerticalAnim" (clip 1 from start to end over levels 0 to 15), and the
// model's nodes "dotMatrix_small", "dotMatrix_mid", "dotMatrix_large",
// "arrow_top", "arrow_bottom", "arrow_left", "arrow_right", "PipWindow",
// "videochat0" .. "videochat3", placed where the table's layout puts the
// display, the picture-in-picture window and the four chat windows (100
// pixels a model unit, the origin at the display's centre, y up).
//
// Leaving also sets the chat switch (bit 0 of the profile's flag word) on
// when "AVCSize" is not 0, off when it is, and the chat handler to match.
#include "QOM_GUI/Screens/SettingsScreens.h"

#include "Game/TableHudLayout.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Space;
class Transformable;
}  // namespace Rv::Fp

// Places a preview node at the layout's pixel position (x below
// -0x20000000: not shown) with the scales along x and y.
void SetPos(Rv::Fp::Transformable* space, int x, int y, float scaleX, float scaleY);

class cLayoutScreen : public cMenuScreen {
  GUI_CLASS(cLayoutScreen, cMenuScreen)

 public:
  static constexpr s32 kMaxLevel = TableHudLayout::kMaxMargin;
  static constexpr s32 kChatWindows = 4;
  enum eArrow : s32 { kArrowTop, kArrowBottom, kArrowLeft, kArrowRight, kArrowCount };

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;

  // Redraws the preview from the working values.
  void SetupScreen();
  void SaveToProfile();

  s32 GetDMPos() const;
  void SetDMPos(s32 value) { m_Work.m_dmdPosition = value; }
  s32 GetDMSize() const { return m_Work.m_dmdSize; }
  void SetDMSize(s32 value) { m_Work.m_dmdSize = value; }
  s32 GetAVCSize() const { return m_Work.m_cornerButtonSize; }
  void SetAVCSize(s32 value) { m_Work.m_cornerButtonSize = value; }
  s32 GetPipMode() const { return m_Work.m_pipMode; }
  void SetPipMode(s32 value) { m_Work.m_pipMode = value; }
  s32 GetPipPos() const { return m_Work.m_pipHidden; }
  void SetPipPos(s32 value) { m_Work.m_pipHidden = value; }
  s32 GetNotifyMode() const { return m_Work.m_option; }
  void SetNotifyMode(s32 value) { m_Work.m_option = value; }

  void OnFocusedHSafe(s32) { ShowArrows(false, true); }
  void OnFocusedVSafe(s32) { ShowArrows(true, false); }
  void OnFocusedDefault(s32) { ShowArrows(false, false); }
  void OnResetToDefault(s32);
  void OnSetupScreen(s32) { SetupScreen(); }
  bool PipPosDisabled(const Rv::PureString&) { return false; }

  const TableHudLayout& GetWorkingLayout() const { return m_Work; }
  bool IsChanged() const { return m_Changed; }
  Rv::Fp::Space* GetPreviewNode(const Rv::PureString& name) const;

  GUI_MEMBER(s32, SafeFrameX, 1)
  GUI_MEMBER(s32, SafeFrameY, 1)

 private:
  void LoadFromProfile();
  void FindPreviewNodes();
  void ShowArrows(bool vertical, bool horizontal);

  TableHudLayout m_Work;
  bool m_Changed = false;
  cGUIRVMovieNodeOwner m_DarkenAnim;
  cGUIRVMovieNodeOwner m_HorizontalAnim;
  cGUIRVMovieNodeOwner m_VerticalAnim;
  cGUIRVMovieNodeOwner m_LayoutModel;
  Rv::Fp::Transformable* m_DotMatrix[3] = {};
  Rv::Fp::Space* m_Arrows[kArrowCount] = {};
  Rv::Fp::Transformable* m_PipWindow = nullptr;
  Rv::Fp::Transformable* m_Chat[kChatWindows] = {};
};

class cLayoutScreenInterface : public tMenuScreenInterfaceOf<cLayoutScreen> {
  GUI_CLASS(cLayoutScreenInterface, cMenuScreenInterface)
};
