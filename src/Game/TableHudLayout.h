#pragma once
// TableHudLayout: where the head-up display of a table sits. The player's
// choice (one 16-bit word and two margins, kept in the profile) together
// with the render target and the situation flags becomes pixel positions
// for every element (TableHudLayoutData): the dot-matrix display (DMD), the
// picture-in-picture window, the camera and pause icons, the launch and
// nudge buttons, the four corner buttons, the side box for notifications
// and the multi-player text plane.
//
// The word: bits 0-2 DMD position (0 top left, 1 top centre, 2 top right,
// 3 bottom left, 4 bottom right), 3-4 DMD size (0 none, 1 to 3 the display
// at 1x to 3x), 9 PiP hidden, 10-11 corner button size (0 none, 1 small, 2
// large), 12-13 PiP mode (0 no window), 14 a further option; the other bits
// are dropped. Values the word can hold but no layout has (a damaged
// profile) keep their bits but lay out as their nearest meaning: DMD
// positions 5 to 7 as 0, corner size 3 as 2.
//
// Sizes are pixels at GUI scale 256 (100 %); the margins are 1/200 of the
// screen's width and height. Off-screen targets (3 to 5) lay out on 854 x
// 480 whatever the screen.
#include "rv/Types.h"

// 0 full screen, 1 and 2 the left and right halves of a split screen; 3 to 5
// the same in an off-screen target of 854 x 480. Others lay out as 0.
using TableRenderTarget = s32;

struct TableHudLayoutData {
  static constexpr s32 kSlots = 36;
  // The bit pattern of the float -2.0: the element is not shown.
  static constexpr s32 kHidden = -1073741824;

  enum Slot : s32 {
    kDmdX = 0,
    kDmdY = 1,
    kPipX = 2,
    kPipSecond = 3,
    kPipY = 4,
    kAlternative = 5,  // 5-8
    kBelowDmdX = 9,
    kBelowDmdY = 10,
    kBelowDmdLine = 11,
    kCornerX = 12,  // 12-15: top left, top right, bottom left, bottom right
    kCornerY = 16,  // 16-19
    kTextPlaneX = 20,
    kTextPlaneY = 21,
    kSideBoxX = 22,
    kSideBoxExtent = 23,
    kSideBoxY = 24,
    kSideBoxY2 = 25,
    kCameraX = 26,
    kCameraY = 27,
    kPauseX = 28,
    kPauseY = 29,
    kLaunchX = 30,
    kLaunchY = 31,
    kLeftNudgeX = 32,
    kLeftNudgeY = 33,
    kRightNudgeX = 34,
    kRightNudgeY = 35,
  };

  s32 m_slots[kSlots] = {};
  s32& operator[](s32 i) { return m_slots[i]; }
  s32 operator[](s32 i) const { return m_slots[i]; }
};

namespace Game {

// What the layout reads of the player's profile.
class HudSettings {
 public:
  virtual ~HudSettings() = default;
  virtual u16 hudLayoutWord() = 0;
  // 0 to 15, horizontal and vertical.
  virtual s32 hudMarginX() = 0;
  virtual s32 hudMarginY() = 0;
};

// What the layout reads of the in-game GUI layer: the position of the
// Launch on-screen button (0 default, 1 left, 2 right, 3 top, 4 bottom).
class InGameLayerInfo {
 public:
  virtual ~InGameLayerInfo() = default;
  virtual s32 launchButtonPos() = 0;
};

// The in-game layer while it exists (it installs itself); null: the
// default position.
extern InGameLayerInfo* inGameLayerInfo;

// The screen the layout is made for: its pixel size and the table GUI's
// scale (256 = 100 %).
struct HudScreen {
  s32 m_width = 0;
  s32 m_height = 0;
  s32 m_scale = 256;
};

}  // namespace Game

class TableHudLayout {
 public:
  static constexpr s32 kDotMatrixWidths[4] = {0, 134, 262, 390};
  static constexpr s32 kDotMatrixHeights[4] = {0, 38, 70, 102};
  static constexpr s32 kOffscreenWidth = 854;
  static constexpr s32 kOffscreenHeight = 480;
  static constexpr s32 kMaxMargin = 15;

  void set(unsigned short word);
  unsigned short get() const;
  // The DMD width of the stored size over 512.
  float multiScale() const;

  // The margins (held to 0..kMaxMargin).
  void setMargins(s32 horizontal, s32 vertical);
  // The word and the margins of the settings.
  void load(Game::HudSettings& settings);

  // Fills out for the target on the display manager's screen and scale;
  // returns the address of slot 12 (the corner buttons' x).
  s32* get(TableHudLayoutData& out, TableRenderTarget target, bool largeDmd, bool alternative, bool pip,
           bool belowDmd, int shift, unsigned corners, bool operatorMenu, unsigned char nudge, bool noShift) const;
  // The same for a given screen.
  s32* get(TableHudLayoutData& out, const Game::HudScreen& screen, TableRenderTarget target, bool largeDmd,
           bool alternative, bool pip, bool belowDmd, int shift, unsigned corners, bool operatorMenu,
           unsigned char nudge, bool noShift) const;

  s32 m_horizontalMargin = 0;
  s32 m_verticalMargin = 0;
  s32 m_dmdPosition = 0;
  s32 m_dmdSize = 0;
  s32 m_cornerButtonSize = 0;
  s32 m_pipMode = 0;
  s32 m_pipHidden = 0;
  s32 m_option = 0;
};
