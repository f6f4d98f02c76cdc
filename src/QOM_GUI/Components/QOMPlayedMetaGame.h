#pragma once
// The meta game of the game being played, as the GUI sees it: the table
// flow object names the meta game it owns here while it exists (a game of
// more than one player) and clears it before it goes; null otherwise. The
// in-game texts and the meta-game info layer read it.
class cPinballMetaGame;

namespace QOMGui {

void setPlayedMetaGame(cPinballMetaGame* metaGame);
cPinballMetaGame* playedMetaGame();

}  // namespace QOMGui
