/*
 * Finds the active table's entry and hands its trailer link to the platform; a table without an
 * entry gets the same message box as one with an empty link.
 */
#include "Game/Trailer.h"

#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "Game/TableInfoHolder.h"

void watchTrailer() {
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (entry && !entry->GetTrailer().isEmpty()) {
    const Rv::String link(entry->GetTrailer());
    // A zero-terminated copy for the platform.
    Rv::String text;
    // One more than the length, for the terminator.
    text.allocate(link.length() + 1);
    for (s32 i = 0; i < link.length(); ++i) text.writableData()[i] = link[i];
    text.writableData()[link.length()] = 0;
    PlayYoutube(text.data());
    return;
  }
  Game::services.gui->showMessageBox(Rv::PureString("COMING_SOON_MESSAGE"), Rv::PureString("MBOK"));
}
