#include "TableFlow/TablePauseMenu.h"

#include "Game/Controller.h"

namespace TableFlow {

void HoldingPauseMenu::process(float) {
  if (!m_shown) return;
  if (controller.current().m_launchButton != 0) m_shown = false;
}

}  // namespace TableFlow
