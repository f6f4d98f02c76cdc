/*
 * Backs a settings menu for the head-up display: the registered properties and functions edit a
 * working layout, and SetupScreen turns that layout into a preview built from movie nodes.
 * StartActivation looks up the nodes, loads the working values from the global user profile and
 * draws. After that the options change values and ask for a redraw through OnSetupScreen.
 * Deactivated writes the values back and switches the chat handler to match. Preview nodes the
 * model lacks stay null, and the drawing helpers skip them.
 */
#include "QOM_GUI/Screens/LayoutScreen.h"

#include "Game/DisplayManager.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PinballAVCHandler.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/EmbeddedString.h"
#include "rv/Matrix.h"
#include "rv/scene/Transformable.h"

#include <algorithm>

using Rv::PureString;

GUI_REGISTER(cLayoutScreen, "cLayoutScreen") {
  GUI_PROP(SafeFrameX);
  GUI_PROP(SafeFrameY);
  r.Setter("DMPos", &Self::SetDMPos, &Self::GetDMPos);
  r.Setter("DMSize", &Self::SetDMSize, &Self::GetDMSize);
  r.Setter("AVCSize", &Self::SetAVCSize, &Self::GetAVCSize);
  r.Setter("PipMode", &Self::SetPipMode, &Self::GetPipMode);
  r.Setter("PipPos", &Self::SetPipPos, &Self::GetPipPos);
  r.Setter("NotifyMode", &Self::SetNotifyMode, &Self::GetNotifyMode);
  r.Function("OnFocusedHSafe", &Self::OnFocusedHSafe);
  r.Function("OnFocusedVSafe", &Self::OnFocusedVSafe);
  r.Function("OnFocusedDefault", &Self::OnFocusedDefault);
  r.Function("OnResetToDefault", &Self::OnResetToDefault);
  r.Function("OnSetupScreen", &Self::OnSetupScreen);
  r.Function("PipPosDisabled", &Self::PipPosDisabled);
}
GUI_REGISTER(cLayoutScreenInterface, "cLayoutScreenInterface") { r.InterfaceCall<cLayoutScreen, &Self::GetOwner>(); }

namespace {

// The dot-matrix positions the layout knows; others show as the first.
constexpr s32 kDotMatrixPositions = 5;
// SetPos compares against a limit, not one exact marker, so a hidden position may be any x below
// it. Ordinary negative pixels still place a node, just left of the display.
constexpr s32 kOffBelow = -0x20000000;
constexpr f32 kPixelsPerUnit = 100.0f;

void Show(Rv::Fp::Space* space, bool visible) {
  if (space) space->setVisible(visible);
}

}  // namespace

void SetPos(Rv::Fp::Transformable* space, int x, int y, float scaleX, float scaleY) {
  if (!space) return;
  if (x < kOffBelow) {
    space->setVisible(false);
    return;
  }
  // An earlier call may have hidden this node, so it has to be shown again.
  space->setVisible(true);
  Rv::Matrix_float matrix = Rv::Matrix_float::identity;
  matrix[0] = scaleX;
  matrix[5] = scaleY;
  matrix[10] = 1.0f;
  // On a 1280 by 720 display, pixel (640, 360) gives 6.4 - 6.4 = 0 and 3.6 - 3.6 = 0, the centre,
  // and pixel (0, 0) gives (-6.4, 3.6), the top left. The y term is subtracted the other way round
  // because pixels count downwards.
  matrix[12] = f32(x) / kPixelsPerUnit - f32(displayManager.width()) / (2.0f * kPixelsPerUnit);
  matrix[13] = f32(displayManager.height()) / (2.0f * kPixelsPerUnit) - f32(y) / kPixelsPerUnit;
  matrix[14] = 0.01f;
  space->setMatrix(matrix);
}

void cLayoutScreen::OnInitialize(Rv::LoadRepository& load) {
  cMenuScreen::OnInitialize(load);
  m_Changed = false;
}

Rv::Fp::Space* cLayoutScreen::GetPreviewNode(const PureString& name) const {
  const auto* model = dynamic_cast<const cGUIRVModelNode*>(m_LayoutModel.GetNode());
  return model ? model->FindSpaceByName(name) : nullptr;
}

void cLayoutScreen::SetupNodes() {
  cMenuScreen::SetupNodes();
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_DarkenAnim, movie, "Root.LayoutModel.DarkenAnim");
  BindScreenNode(m_HorizontalAnim, movie, "Root.LayoutModel.HorizontalAnim");
  BindScreenNode(m_VerticalAnim, movie, "Root.LayoutModel.VerticalAnim");
  BindScreenNode(m_LayoutModel, movie, "Root.LayoutModel");
  FindPreviewNodes();
}

// Writes every slot on each run, so a node missing from the present model becomes null instead of
// leaving a pointer into an earlier one.
void cLayoutScreen::FindPreviewNodes() {
  const auto transformable = [&](const char* name) {
    return dynamic_cast<Rv::Fp::Transformable*>(GetPreviewNode(PureString(name)));
  };
  m_DotMatrix[0] = transformable("dotMatrix_small");
  m_DotMatrix[1] = transformable("dotMatrix_mid");
  m_DotMatrix[2] = transformable("dotMatrix_large");
  const char* const arrows[kArrowCount] = {"arrow_top", "arrow_bottom", "arrow_left", "arrow_right"};
  for (s32 i = 0; i < kArrowCount; ++i) m_Arrows[i] = GetPreviewNode(PureString(arrows[i]));
  m_PipWindow = transformable("PipWindow");
  for (s32 n = 0; n < kChatWindows; ++n) {
    Rv::EmbeddedString<16> name;
    name.format(PureString("videochat%n"), n);
    m_Chat[n] = dynamic_cast<Rv::Fp::Transformable*>(GetPreviewNode(name.view()));
  }
}

// Corrects only the reported value; m_Work keeps what it holds until the field is set or loaded
// again.
s32 cLayoutScreen::GetDMPos() const {
  return m_Work.m_dmdPosition >= 0 && m_Work.m_dmdPosition < kDotMatrixPositions ? m_Work.m_dmdPosition : 0;
}

void cLayoutScreen::LoadFromProfile() {
  const UserProfileTableHUDSection& hud = userProfile.m_TableHUDSection;
  m_Work.set(hud.m_Layout);
  // A damaged profile may hold any byte.
  m_SafeFrameX = std::min<s32>(hud.m_SafeFrameX, kMaxLevel);
  m_SafeFrameY = std::min<s32>(hud.m_SafeFrameY, kMaxLevel);
  // Set by loading, not by an edit, so Deactivated saves and updates the chat handler even when no
  // option was touched.
  m_Changed = true;
}

void cLayoutScreen::StartActivation() {
  // The preview's model is read by now.
  FindPreviewNodes();
  if (m_DarkenAnim.IsValid()) PlayScreenAnim(m_DarkenAnim, 0);
  LoadFromProfile();
  SetupScreen();
  // The button bar, "Root.Anim" at the end of "in" and menu 0.
  cMenuScreen::StartActivation();
}

void cLayoutScreen::SetupScreen() {
  // The clamp keeps the pose fraction within 0 to 1: level 3 of 15 poses clip 1 at 0.2.
  m_SafeFrameX = std::clamp<s32>(m_SafeFrameX, 0, kMaxLevel);
  m_SafeFrameY = std::clamp<s32>(m_SafeFrameY, 0, kMaxLevel);
  PoseScreenAnimAt(m_HorizontalAnim, 1, f32(m_SafeFrameX) / f32(kMaxLevel));
  PoseScreenAnimAt(m_VerticalAnim, 1, f32(m_SafeFrameY) / f32(kMaxLevel));
  // The margins go in before get(), so that the positions in the result belong to the levels just
  // posed.
  m_Work.setMargins(m_SafeFrameX, m_SafeFrameY);

  TableHudLayoutData result;
  m_Work.get(result, 0, true, false, m_PipWindow != nullptr, true, 1, 15, false, 0, true);

  // All three are hidden first because the size may have changed since the last draw. Size 2 then
  // shows m_DotMatrix[1], the middle one, and size 0 leaves none.
  for (Rv::Fp::Transformable* node : m_DotMatrix) Show(node, false);
  const s32 size = m_Work.m_dmdSize & 3;
  if (size > 0) SetPos(m_DotMatrix[size - 1], result[TableHudLayoutData::kDmdX], result[TableHudLayoutData::kDmdY], 1, 1);

  // Sizes 1, 2 and 3 give scales 0.5, 1 and 1.5. Size 0 gives scale 0, which collapses a window
  // even if the layout still has a position for it.
  const f32 chatScale = f32(m_Work.m_cornerButtonSize & 3) * 0.5f;
  for (s32 n = 0; n < kChatWindows; ++n) {
    SetPos(m_Chat[n], result[TableHudLayoutData::kCornerX + n], result[TableHudLayoutData::kCornerY + n], chatScale,
           chatScale);
  }

  if (m_PipWindow) {
    if (m_Work.m_pipMode == 0 || m_Work.m_pipHidden != 0) {
      m_PipWindow->setVisible(false);
    } else {
      SetPos(m_PipWindow, result[TableHudLayoutData::kPipX], result[TableHudLayoutData::kPipY], 1, 1);
    }
  }
}

void cLayoutScreen::ShowArrows(bool vertical, bool horizontal) {
  Show(m_Arrows[kArrowTop], vertical);
  Show(m_Arrows[kArrowBottom], vertical);
  Show(m_Arrows[kArrowLeft], horizontal);
  Show(m_Arrows[kArrowRight], horizontal);
}

// Resets the profile's own section and reloads from it, so the working copy and the profile agree.
// The menu is refreshed last, once the new values can be read.
void cLayoutScreen::OnResetToDefault(s32) {
  userProfile.m_TableHUDSection.ResetToDefault();
  LoadFromProfile();
  SetupScreen();
  if (GetMenuSet()) GetMenuSet()->Refresh();
}

bool cLayoutScreen::OnActivate(f32) { return ScreenAnimDone(m_DarkenAnim); }

void cLayoutScreen::Deactivate(s32 param) {
  if (m_DarkenAnim.IsValid()) PlayScreenAnim(m_DarkenAnim, 1);
  cMenuScreen::Deactivate(param);
}

// The && stops early, so the base class's step is not called until the darken animation is done.
bool cLayoutScreen::OnDeactivate(f32 dt) { return ScreenAnimDone(m_DarkenAnim) && cMenuScreen::OnDeactivate(dt); }

void cLayoutScreen::SaveToProfile() {
  UserProfileTableHUDSection& hud = userProfile.m_TableHUDSection;
  // The clamp comes before the cast, so that narrowing to u8 cannot wrap a level.
  hud.m_SafeFrameX = u8(std::clamp<s32>(m_SafeFrameX, 0, kMaxLevel));
  hud.m_SafeFrameY = u8(std::clamp<s32>(m_SafeFrameY, 0, kMaxLevel));
  hud.m_Layout = m_Work.get();
  userProfile.write();
  u32& flags = userProfile.m_FlagsSection.m_Flags[0];
  flags = m_Work.m_cornerButtonSize != 0 ? (flags | 1u) : (flags & ~1u);
}

void cLayoutScreen::Deactivated() {
  // m_Changed is false until LoadFromProfile has run, which keeps working values that were never
  // loaded from overwriting the profile. SaveToProfile must come before the flag test below, since
  // it sets bit 0 from the chat size.
  if (m_Changed) {
    SaveToProfile();
    if (userProfile.m_FlagsSection.m_Flags[0] & 1u) {
      gAVCHandler.Enable();
    } else {
      gAVCHandler.Disable();
    }
  }
  m_Changed = false;
  cMenuScreen::Deactivated();
}
