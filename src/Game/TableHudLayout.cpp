/*
 * Packs the player's display choice into one word and back, and computes slot positions from it.
 * The layout first takes the edges of the target's area, then the element sizes, then default
 * positions; the switch on the DMD position moves what would collide with the display; the last
 * part writes the slots and puts kHidden where an element is not shown. The word's fields and the
 * margins have to be set before, by load or by set and setMargins. The calculation changes no
 * member.
 */
#include "Game/TableHudLayout.h"

#include "Game/DisplayManager.h"

namespace Game {
InGameLayerInfo* inGameLayerInfo = nullptr;
}

namespace {

constexpr s32 kHidden = TableHudLayoutData::kHidden;
// The side box is this wide; opening to the left it reports the negative.
constexpr s32 kSideBox = 268;

s32 clampMargin(s32 v) { return v < 0 ? 0 : v > TableHudLayout::kMaxMargin ? TableHudLayout::kMaxMargin : v; }

}  // namespace

// For example 0x0419 gives DMD position 1, size 3 and corner button size 1.
void TableHudLayout::set(unsigned short word) {
  m_dmdPosition = word & 7;
  m_dmdSize = (word >> 3) & 3;
  m_pipHidden = (word >> 9) & 1;
  m_cornerButtonSize = (word >> 10) & 3;
  m_pipMode = (word >> 12) & 3;
  m_option = (word >> 14) & 1;
}

// Bits 5 to 8 and 15 have no member and come back as 0. The masks keep an out-of-range member from
// spilling into its neighbours.
unsigned short TableHudLayout::get() const {
  const unsigned word = unsigned(m_dmdPosition & 7) | unsigned(m_dmdSize & 3) << 3 | unsigned(m_pipHidden & 1) << 9 |
                        unsigned(m_cornerButtonSize & 3) << 10 | unsigned(m_pipMode & 3) << 12 |
                        unsigned(m_option & 1) << 14;
  return static_cast<unsigned short>(word);
}

float TableHudLayout::multiScale() const { return float(kDotMatrixWidths[m_dmdSize & 3]) / 512.0f; }

void TableHudLayout::setMargins(s32 horizontal, s32 vertical) {
  m_horizontalMargin = clampMargin(horizontal);
  m_verticalMargin = clampMargin(vertical);
}

void TableHudLayout::load(Game::HudSettings& settings) {
  set(settings.hudLayoutWord());
  setMargins(settings.hudMarginX(), settings.hudMarginY());
}

s32* TableHudLayout::get(TableHudLayoutData& out, TableRenderTarget target, bool largeDmd, bool alternative, bool pip,
                         bool belowDmd, int shift, unsigned corners, bool operatorMenu, unsigned char nudge,
                         bool noShift) const {
  const Game::HudScreen screen{displayManager.width(), displayManager.height(), displayManager.tableGuiScale()};
  return get(out, screen, target, largeDmd, alternative, pip, belowDmd, shift, corners, operatorMenu, nudge, noShift);
}

s32* TableHudLayout::get(TableHudLayoutData& out, const Game::HudScreen& screen, TableRenderTarget target,
                         bool largeDmd, bool, bool pip, bool belowDmd, int shift, unsigned corners, bool operatorMenu,
                         unsigned char nudge, bool noShift) const {
  // A target outside 0 to 5 lays out as the whole screen.
  if (target < 0 || target > 5) target = 0;
  const bool onScreen = target < 3;
  const s32 W = onScreen ? screen.m_width : kOffscreenWidth;
  const s32 H = onScreen ? screen.m_height : kOffscreenHeight;
  const s32 s = screen.m_scale;

  // Edges.
  s32 B = m_horizontalMargin * W / 200;
  s32 C = W - B;
  const s32 A = m_verticalMargin * H / 200;
  const s32 E = H - A;
  // A split half moves one edge by half the width: with those numbers the right half starts at
  // 1104 and the left half ends at 816, so each half has the margin on both sides.
  if (target == 2 || target == 5) B += W / 2;
  if (target == 1 || target == 4) C -= W / 2;

  // The DMD.
  const s32 stored = m_dmdSize & 3;
  // Size 3 falls to 2 when the large display is not asked for; the member itself keeps 3.
  const s32 l = (stored == 3 && !largeDmd) ? 2 : stored;
  const s32 Fw = kDotMatrixWidths[l] * s / 256;
  const s32 Fh = kDotMatrixHeights[l] * s / 256;
  // Q says that the DMD itself is placed. l can be above 0 without it, and then the side box, and
  // from size 2 the text plane, still get positions.
  const bool Q = largeDmd && l > 0;

  // Corner buttons, operator-menu room, icons, the PiP window.
  const s32 cornerSize = m_cornerButtonSize > 2 ? 2 : m_cornerButtonSize;
  const s32 g = cornerSize == 2 ? 200 : cornerSize == 1 ? 100 : 0;
  const s32 f = cornerSize == 2 ? 144 : cornerSize == 1 ? 72 : 0;
  // With no button size the mask is emptied, so the corners are hidden and the PiP window does not
  // make room for them.
  if (cornerSize == 0) corners = 0;
  const s32 Xm = operatorMenu ? 100 * s / 256 : 0;
  const s32 Ym = Xm;
  const s32 i74 = 74 * s / 256;
  const s32 Pw = onScreen ? 190 : 128;
  const bool pipShown = pip && m_pipMode != 0;

  // The corner shift.
  s32 m = 0;
  // Grows with the size laid out: with l = 3 a shift of 1 or -1 gives 120, another nonzero shift
  // 60.
  if (shift != 0 && !noShift) m = ((shift == 1 || shift == -1) && stored >= 2) ? 40 * l : 20 * l;

  // Defaults.
  s32 cornerX[4] = {B, C - g, B, C - g};
  s32 cornerY[4] = {A, A, E - f, E - f};
  s32 pipX = onScreen ? C - 330 : C - 222;
  s32 pipSecond = -30 - Pw;
  s32 pipY = A;
  s32 pauseX = C - i74, pauseY = A;
  s32 cameraX = C - 2 * i74 - 10;
  s32 launchX = 0, launchY = 0;
  const s32 launchPos = Game::inGameLayerInfo ? Game::inGameLayerInfo->launchButtonPos() : 0;
  switch (launchPos) {
    case 4: launchX = W / 2; launchY = E - 74; break;
    case 3: launchX = W / 2; launchY = A + 74; break;
    case 1: launchX = B + 74; launchY = H / 2 + 10; break;
    default: launchX = C - 74; launchY = H / 2 + 10; break;
  }
  s32 nudgeY = E - 80;
  s32 textX = 0;
  s32 textY = Q ? A + l + Fh : A;
  s32 sideX = 0, sideExtent = W;
  s32 sideY = A + i74 + 10;
  s32 Dx = 0, Dy = 0;

  // The bottom positions share the DMD's y and the text plane's.
  const auto bottomDmdY = [&] { return E - Fh - Ym - ((Q && belowDmd) ? m : 0); };
  const auto bottomTextY = [&] {
    s32 y = E - Fh - Ym;
    // The text plane rises by a scaled 90 pixels less l. With E 1080, Fh 102, Ym 0 and size 3, 978
    // - (68.55 - 3) gives 912.
    if (Q) y = s32(float(y) - (multiScale() * 90.0f - float(l)));
    return y;
  };

  const s32 position = m_dmdPosition > 4 ? 0 : m_dmdPosition;
  switch (position) {
    case 0:
      Dx = B + Xm;
      Dy = A;
      // The top left button moves down past the DMD, and by the shift m as well.
      if (Q) cornerY[0] += Fh;
      cornerY[0] += m;
      if (corners & 2u) pipY = A + f;
      textX = B + Xm;
      sideExtent = W;
      sideX = C - kSideBox;
      if (pipShown) {
        sideX = pipX;
        sideY = pipY + Pw + 10;
      }
      break;
    case 1: {
      const s32 centre = (B + C - Fw) / 2;
      // Centred unless that would run into the camera icon, then 10 pixels left of it. At width
      // 700, scale 256, no margins and size 3 the centred x is 155; 155 + 390 passes the camera at
      // 542, so x becomes 142.
      Dx = cameraX < centre + Fw ? cameraX - Fw - 10 : centre;
      Dy = A;
      textX = Dx;
      sideX = B;
      sideExtent = -kSideBox;
      sideY = Dx < B + kSideBox ? A + Fh + 10 : A;
      if (corners & 2u) pipY = A + f;
      break;
    }
    case 2:
      Dx = C - Fw - Xm;
      Dy = A;
      // The DMD takes the right corner, so pause, camera and PiP window change to the left edge.
      cameraX = B + i74 + 10;
      pauseX = B;
      pipX = B;
      if (Q) cornerY[1] += Fh;
      cornerY[1] += m;
      if (corners & 1u) pipY = A + f;
      textX = C - Fw - Xm;
      sideX = B;
      sideExtent = -kSideBox;
      if (pipShown) sideY = pipY + Pw + 10;
      break;
    case 3:
      Dx = B + Xm;
      Dy = bottomDmdY();
      pipSecond = H + 10;
      pipY = E - Pw - ((corners & 8u) ? f : 0);
      textX = B + Xm;
      textY = bottomTextY();
      if (Q) cornerY[2] -= Fh;
      cornerY[2] -= m;
      sideX = C - kSideBox;
      sideExtent = W;
      sideY = pipShown ? pipY - 210 : E - 200;
      launchY -= 20;
      // The DMD is at the bottom, so the nudge buttons go up, below the icons.
      nudgeY = A + i74 + 80;
      break;
    case 4:
      Dx = C - Fw - Xm;
      Dy = bottomDmdY();
      pipX = B;
      pipSecond = H + 10;
      pipY = E - Pw - ((corners & 4u) ? f : 0);
      textX = C - Fw - Xm;
      textY = bottomTextY();
      if (Q) cornerY[3] -= Fh;
      cornerY[3] -= m;
      sideX = B;
      sideExtent = -kSideBox;
      sideY = pipShown ? pipY - 210 : E - 200;
      launchY -= 20;
      nudgeY = A + i74 + 80;
      break;
  }

  // Afterwards.
  const s32 cameraY = A;
  out[TableHudLayoutData::kDmdX] = Q ? Dx : kHidden;
  out[TableHudLayoutData::kDmdY] = Q ? Dy : kHidden;
  out[TableHudLayoutData::kPipX] = pipShown ? pipX : kHidden;
  out[TableHudLayoutData::kPipSecond] = pipSecond;
  out[TableHudLayoutData::kPipY] = pipY;
  for (s32 i = 0; i < 4; ++i) out[TableHudLayoutData::kAlternative + i] = kHidden;
  if (belowDmd) {
    const s32 belowY = Q ? Dy + Fh : Dy;
    out[TableHudLayoutData::kBelowDmdX] = Dx;
    out[TableHudLayoutData::kBelowDmdY] = belowY;
    out[TableHudLayoutData::kBelowDmdLine] = l < 2 ? kHidden : belowY + 10 * l;
    // The x of a corner decides whether it shows; the y slots are filled regardless.
    for (s32 i = 0; i < 4; ++i) out[TableHudLayoutData::kCornerX + i] = (corners >> i) & 1u ? cornerX[i] : kHidden;
  } else {
    out[TableHudLayoutData::kBelowDmdX] = kHidden;
    out[TableHudLayoutData::kBelowDmdY] = kHidden;
    out[TableHudLayoutData::kBelowDmdLine] = kHidden;
    for (s32 i = 0; i < 4; ++i) out[TableHudLayoutData::kCornerX + i] = kHidden;
  }
  for (s32 i = 0; i < 4; ++i) out[TableHudLayoutData::kCornerY + i] = cornerY[i];
  out[TableHudLayoutData::kTextPlaneX] = l < 2 ? kHidden : textX;
  out[TableHudLayoutData::kTextPlaneY] = l < 2 ? kHidden : textY;
  const bool sideShown = l != 0;
  out[TableHudLayoutData::kSideBoxX] = sideShown ? sideX : kHidden;
  out[TableHudLayoutData::kSideBoxExtent] = sideShown ? sideExtent : kHidden;
  out[TableHudLayoutData::kSideBoxY] = sideShown ? sideY : kHidden;
  out[TableHudLayoutData::kSideBoxY2] = sideShown ? sideY : kHidden;
  out[TableHudLayoutData::kCameraX] = cameraX;
  out[TableHudLayoutData::kCameraY] = cameraY;
  out[TableHudLayoutData::kPauseX] = pauseX;
  out[TableHudLayoutData::kPauseY] = pauseY;
  out[TableHudLayoutData::kLaunchX] = launchX;
  out[TableHudLayoutData::kLaunchY] = launchY;
  const bool left = nudge & 1u;
  const bool right = nudge & 2u;
  out[TableHudLayoutData::kLeftNudgeX] = left ? B + 170 : kHidden;
  out[TableHudLayoutData::kLeftNudgeY] = left ? nudgeY : kHidden;
  out[TableHudLayoutData::kRightNudgeX] = right ? C - 170 : kHidden;
  out[TableHudLayoutData::kRightNudgeY] = right ? nudgeY : kHidden;
  // Points into out, so it is valid no longer than out.
  return &out.m_slots[TableHudLayoutData::kCornerX];
}
