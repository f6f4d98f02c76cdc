#pragma once
// The menus' action that shows the active table's trailer: its link opens
// in the browser; a table without one shows "COMING_SOON_MESSAGE" in a
// message box with the one button "MBOK".
void watchTrailer();
