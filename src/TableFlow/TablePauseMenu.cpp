/*
 * The base menu draws nothing, only running the post effect.
 */
#include "TableFlow/TablePauseMenu.h"

#include "Game/DisplayManager.h"

namespace TableFlow {

// An override replaces this call, so it must run the effect too.
void TablePauseMenu::renderGuiToPrimary(u32) { displayManager.calculatePostEffect(); }

}  // namespace TableFlow
