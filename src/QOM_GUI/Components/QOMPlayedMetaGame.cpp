/*
 * Keeps a single unowned pointer to the current meta game, null until set.
 */
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"

namespace QOMGui {

namespace {
cPinballMetaGame* s_metaGame = nullptr;
}

void setPlayedMetaGame(cPinballMetaGame* metaGame) { s_metaGame = metaGame; }

cPinballMetaGame* playedMetaGame() { return s_metaGame; }

}  // namespace QOMGui
