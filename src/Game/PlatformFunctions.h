#pragma once
// The shell's platform functions on Linux: the player's folders (documents
// and library under $XDG_DATA_HOME/pinball, caches under
// $XDG_CACHE_HOME/pinball), the system language (LANGUAGE, then LANG),
// other audio (none), external links (through xdg-open, http and https
// only), the orientation of the display, and the globals they keep.
//
// The documents folder (getDocumentPath) and the orientation
// (iOSOrientation) are kept by the base library (rv/ApplicationState.h),
// for the libraries below the shell that read them; the shell sets them.
#include "rv/ApplicationState.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

// Orientation codes: 0 and 2 landscape, 1 and 3 portrait. On a desktop the
// code follows the window's shape: 0 when it is at least as wide as high,
// else 1 (iOSOrientation: 1 at start).
extern int oldOrientation;  // -1 at start
extern bool rotate;
extern bool rotate_enabled;
// True on phones; false with --tablet (read by the nudge tuning).
extern int applePlatform;

// Sets the documents folder (getDocumentPath) to $XDG_DATA_HOME/pinball,
// made when missing; at start-up.
void setUpDocumentPath();
// The library folder ($XDG_DATA_HOME/pinball/library), made when missing.
Rv::String getLibraryPath();
// The caches folder ($XDG_CACHE_HOME/pinball), made when missing.
Rv::String getLibraryCachesPath();
// Files are kept out of backups by where they live: nothing to do.
void setSkipBackup(const Rv::PureString& path);

// The game language of a list of preferred system languages, separated by
// ':' (as in LANGUAGE): the first of en, fr, de, it, es (a region or
// encoding after it is ignored: "de_AT.UTF-8") gives "eng", "fr", "ger",
// "ita" or "spa"; none gives "eng".
Rv::PureString gameLanguageOf(const Rv::PureString& languages);
// The game language of the system: LANGUAGE when set and not empty, else
// LANG.
Rv::PureString appleLanguage();

// False: the game never sees other programs' audio. Tests can change the
// answer.
bool isOtherAudioPlaying();
void setOtherAudioPlayingForTesting(bool playing);

// Opens an http:// or https:// address in the user's browser with xdg-open
// (started with an argument vector, no shell). Any other address, an empty
// one or one with control characters or blanks runs nothing. True when the
// opener was started.
bool PlayVideoUrl(const char* address);
inline bool PlayYoutube(const char* address) { return PlayVideoUrl(address); }
// The program PlayVideoUrl starts, given its argument vector (null
// terminated); by default posix_spawnp. Returns whether it was started.
using UrlOpener = bool (*)(const char* const* argv);
void setUrlOpenerForTesting(UrlOpener opener);  // null: the default

// There is no store page: nothing happens (beyond the test hook).
void rate();
// Called by every rate() (null: none).
using RateHook = void (*)();
void setRateHookForTesting(RateHook hook);
// The promotion page is shown only after its flag was cleared, which
// nothing does: nothing happens.
void showPromotion();

// Copies iOSOrientation into oldOrientation and sets it from the shape of
// width x height (0 landscape, 1 portrait). Returns whether it changed.
bool updateOrientation(int width, int height);
