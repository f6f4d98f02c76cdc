#pragma once
// Rv::LoadRepository: the loadables that are still to be loaded and the
// search paths their names are resolved against.
//
// load_ loads every added loadable in passes: the first pass takes the
// loadables added so far, sorted with Rv::directoryExtensionFilenameCompare
// of their names (loadables without a name first); each later pass takes
// exactly those that the previous pass added, sorted among themselves.
//
// A name is resolved against the search paths in the order added: the
// first but last search path under which the file exists wins, otherwise
// the last search path is used unchecked; without search paths the name is
// the path. Names may not be absolute or contain ".." components, with one
// exception: a name that begins with a trusted root (a folder the program
// itself named, such as the base path of a table its catalogue found in an
// absolute library folder) is checked on the rest after that root, which
// may not be absolute or contain ".." either. Trusted roots end in '/' or
// '|' and are counted: each addTrustedRoot is undone by one
// removeTrustedRoot. The list is process-wide and locked.
//
// Every load is the entry point of a load of outside data: the stream a
// loadable reads from hands its failures to Rv::throwingErrorHandler, and
// the Rv::LoadError that unwinds from the loadable is caught here and
// counts as that loadable's failure. A file that cannot be opened, a false
// result and such an error are failures:
// - with checkErrors, the first failure undoes the call's loads
//   (loadableDestroy on every loadable it loaded, newest first, not the
//   failing one), empties the list and returns false;
// - without, the remaining loadables are loaded all the same, nothing is
//   undone, and the call returns false at the end.
// Either way lastFailure() names the first failing loadable and why.
//
// A stop (the events' stop flag, checked after each loadable) empties the
// list and ends the call; it returns false only when a failure came first.
//
// The repository does not own the loadables. One thread at a time.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class LoadEvents;
class Loadable;

struct LoadFailure {
  bool failed = false;
  String name;    // the loadable's name (empty for one without)
  String reason;  // what went wrong

  void clear() {
    failed = false;
    name = String();
    reason = String();
  }
};

class LoadRepository {
 public:
  LoadRepository() = default;
  LoadRepository(const LoadRepository&) = delete;
  LoadRepository& operator=(const LoadRepository&) = delete;

  // Appends a copy of the path unless an equal one is there.
  void addSearchPath(const PureString& path);
  const DynamicArray<String>& searchPaths() const { return m_searchPaths; }

  // Appends the loadable, then calls its addExternal.
  void add(Loadable& loadable);
  // Names the loadable (a null view clears its name) and adds it.
  void add(const PureString& name, Loadable& loadable);
  // Empties the list without touching the loadables.
  void removeAll() { m_loadables.removeAll(); }

  s32 nLoadables() const { return m_loadables.count(); }
  Loadable* loadable(s32 i) const { return m_loadables[i]; }

  // Loads every loadable in the list (see above) and empties the list.
  bool load_(LoadEvents* events, bool checkErrors);

  // The path a name loads from.
  void resolvePath(const PureString& name, String& path) const;
  // Whether a name may be loaded: not absolute, no ".." component (after
  // a trusted root it begins with).
  static bool isSafeName(const PureString& name);
  // False (nothing trusted) for a root that is empty, contains a ".."
  // component or does not end in '/' or '|'.
  static bool addTrustedRoot(const PureString& root);
  static void removeTrustedRoot(const PureString& root);

  // The first failure of the last load_ (failed false when there was none).
  const LoadFailure& lastFailure() const { return m_failure; }

 private:
  bool loadOne(Loadable& loadable, LoadEvents* events, bool checkErrors);
  void fail(const PureString& name, const PureString& reason);

  DynamicArray<String> m_searchPaths;
  DynamicArray<Loadable*> m_loadables;
  LoadFailure m_failure;
};

}  // namespace Rv
