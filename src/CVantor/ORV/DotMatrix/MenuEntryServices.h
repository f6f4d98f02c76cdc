#pragma once
// Initials entry on the display: what the initials console
// (DotMatrix/InitialsConsole.h) needs of the table while a player types
// initials with the menu controls. Reached like TableServices:
// MenuEntryServices::Of(engine) is null for an engine that does not
// implement it (the console then serves the table engine through its
// landed parts, or does without). The defaults are neutral: no input, the
// operator menu's fixed masks, mode and nudging left alone.
#include "Engine/VTEngine.h"

#include "rv/Types.h"

class MenuEntryServices {
 public:
  static MenuEntryServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<MenuEntryServices>() : nullptr; }

  // The input node of the table's frame: the buttons pressed in this frame
  // (set now and not in the previous frame) and the first analog axis
  // (-1 to 1) in this frame and in the previous one.
  struct MenuInput {
    u32 pressed = 0;
    f32 axis = 0.0f;
    f32 previousAxis = 0.0f;
  };
  virtual MenuInput GetMenuInput() = 0;
  // The operator menu's confirm and back buttons.
  virtual u32 GetMenuEnterMask() = 0;
  virtual u32 GetMenuBackMask() = 0;
  // Operator-menu mode: 0 play, 1 the menu, 2 an entry on the display (the
  // display shown large and centred, with the menu's on-screen controls).
  virtual void SetOperatorMenuMode(s32) = 0;
  // Nudging on or off (the nudge manager's EnableNudge).
  virtual void SetNudgeEnabled(bool) = 0;

 protected:
  ~MenuEntryServices() = default;
};
