/*
 * Supplies what the shell asks of the desktop: folders that are created as their paths are handed
 * out, the game's language code, link opening and the orientation. Link opening and rating go
 * through replaceable function pointers, so tests can watch them without starting a program. The
 * state is plain globals without locking.
 */
#include "Game/PlatformFunctions.h"

#include "platform/UserFolders.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

int oldOrientation = -1;
bool rotate = true;
bool rotate_enabled = true;
int applePlatform = 1;

namespace {

bool g_otherAudio = false;

// argv[0] is looked up on PATH. The array may live on the caller's stack, since the child has its
// own copy by the time posix_spawnp returns.
bool spawnOpener(const char* const* argv) {
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  // xdg-open usually hands the address to the browser and ends, but it may
  // also wait for the browser: it is reaped off the main thread.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

UrlOpener g_opener = &spawnOpener;

Rv::String folder(Rv::String path) {
  Rv::Platform::makeUserFolder(path);
  return path;
}

bool startsWith(const char* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

}  // namespace

void setUpDocumentPath() { setDocumentPath(folder(Rv::Platform::userDataFolder())); }

Rv::String getLibraryPath() {
  Rv::String path = Rv::Platform::userDataFolder();
  path += Rv::PureString("/library");
  return folder(path);
}

Rv::String getLibraryCachesPath() { return folder(Rv::Platform::userCacheFolder()); }

void setSkipBackup(const Rv::PureString&) {}

// Tries the entries in order of preference: "pt_BR:de_AT.UTF-8" skips "pt" and gives "ger" for
// "de". Entries whose language part is not two letters, such as "C", are passed over.
Rv::PureString gameLanguageOf(const Rv::PureString& languages) {
  static const struct {
    const char* system;
    const char* game;
  } table[] = {{"en", "eng"}, {"fr", "fr"}, {"de", "ger"}, {"it", "ita"}, {"es", "spa"}};
  const char* p = languages.data();
  const char* end = p ? p + languages.length() : p;
  while (p && p < end) {
    const char* entryEnd = p;
    while (entryEnd < end && *entryEnd != ':') ++entryEnd;
    // The language is the part before a region, encoding or modifier.
    const char* languageEnd = p;
    while (languageEnd < entryEnd && *languageEnd != '_' && *languageEnd != '-' && *languageEnd != '.' &&
           *languageEnd != '@') {
      ++languageEnd;
    }
    if (languageEnd - p == 2) {
      for (const auto& entry : table) {
        if (p[0] == entry.system[0] && p[1] == entry.system[1]) return Rv::PureString(entry.game);
      }
    }
    p = entryEnd + 1;
  }
  return Rv::PureString("eng");
}

Rv::PureString appleLanguage() {
  const char* languages = std::getenv("LANGUAGE");
  if (!languages || !*languages) languages = std::getenv("LANG");
  return gameLanguageOf(Rv::PureString(languages ? languages : ""));
}

bool isOtherAudioPlaying() { return g_otherAudio; }
void setOtherAudioPlayingForTesting(bool playing) { g_otherAudio = playing; }

bool PlayVideoUrl(const char* address) {
  if (!address || !(startsWith(address, "http://") || startsWith(address, "https://"))) return false;
  const std::size_t n = std::strlen(address);
  if (n <= std::strlen("https://") && startsWith(address, "https://")) return false;
  if (n <= std::strlen("http://")) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // As unsigned, bytes above 0x7F stay large and pass; as a signed char they would be negative
    // and count as control characters.
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c <= ' ' || c == 0x7F) return false;
  }
  const char* argv[] = {"xdg-open", address, nullptr};
  return g_opener(argv);
}

void setUrlOpenerForTesting(UrlOpener opener) { g_opener = opener ? opener : &spawnOpener; }

namespace {
RateHook g_rateHook = nullptr;
}  // namespace

void setRateHookForTesting(RateHook hook) { g_rateHook = hook; }

void rate() {
  if (g_rateHook) g_rateHook();
}

void showPromotion() {}

bool updateOrientation(int width, int height) {
  // Saved before the update, so the result compares with the previous call. Going from 1 to a 1280
  // x 720 window gives 0 and true; the same size again gives false.
  oldOrientation = iOSOrientation;
  iOSOrientation = width >= height ? 0 : 1;
  return iOSOrientation != oldOrientation;
}
