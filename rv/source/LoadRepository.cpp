/*
 * Collects loadables and loads them in a sorted order, from files found through search paths or
 * from the loadables' own sources. load_() works through the list in passes and hands each entry
 * to loadOne(), which checks the name, resolves it to a path and opens or reads the file. Read
 * errors are thrown by the stream's error handler and caught in guardedLoad(), and fail() logs
 * them. Trusted roots, shared by all repositories behind one mutex, decide which absolute names
 * are accepted.
 */
#include "rv/LoadRepository.h"

#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/FilenameCompare.h"
#include "rv/InputStream.h"
#include "rv/Loadable.h"
#include "rv/Log.h"
#include "rv/MemoryInputStream.h"
#include "rv/Mutex.h"
#include "rv/RvpFormat.h"
#include "rv/RvzInputStream.h"
#include "rv/Unreachable.h"

namespace Rv {

namespace {

Log log_load(log_rv, "load", logNotice);

// Runs one load of a loadable, catching the error that unwinds from a
// failed read of its stream. False with the reason set on failure.
template <class F>
bool guardedLoad(F&& load, String& reason) {
  try {
    // Only LoadError is caught; any other exception passes through to the caller of load_().
    if (load()) return true;
    reason = "the load reported failure";
  } catch (const LoadError& error) {
    reason = "corrupt or unreadable data: ";
    reason += error.what();
  }
  return false;
}

}  // namespace

bool Loadable::loadableLoad(LoadEvents*) { unreachable("Loadable: added without a name but has no own source"); }

bool Loadable::loadableLoad(const PureString&, InputStream&, LoadEvents*) {
  unreachable("Loadable: added with a name but cannot load from a stream");
}

// Paths are put in front of names as they are, so each must bring its own separator: "data/" and
// "a.wav" give "data/a.wav". A repeated path keeps its first place in the search order.
void LoadRepository::addSearchPath(const PureString& path) {
  for (const String& existing : m_searchPaths) {
    if (existing == path) return;
  }
  m_searchPaths.add(String(path));
}

void LoadRepository::add(Loadable& loadable) {
  // Only the pointer is kept, so the loadable has to live until load_() is done with it.
  m_loadables.add(&loadable);
  loadable.addExternal();
}

void LoadRepository::add(const PureString& name, Loadable& loadable) {
  loadable.setLoadableName(name);
  add(loadable);
}

namespace {

// The count is the number of addTrustedRoot() calls not yet undone, so several users can share a
// root.
struct TrustedRoot {
  String root;
  s32 count = 0;
};

Mutex& trustedRootsMutex() {
  // A local static is built on first use, so roots can be added during static initialisation as
  // well.
  static Mutex mutex;
  return mutex;
}

DynamicArray<TrustedRoot>& trustedRoots() {
  static DynamicArray<TrustedRoot> roots;
  return roots;
}

bool hasParentComponent(const PureString& path) {
  s32 start = 0;
  for (s32 i = 0; i <= path.length(); ++i) {
    // The end of the path closes the last component like a separator, so "a/.." is found, while
    // "a..b" is not.
    const bool end = i == path.length();
    if (end || path[i] == '/' || path[i] == '\\' || path[i] == '|') {
      if (i - start == 2 && path[start] == '.' && path[start + 1] == '.') return true;
      start = i + 1;
    }
  }
  return false;
}

bool isAbsolute(const PureString& name) { return !name.isEmpty() && (name[0] == '/' || name[0] == '\\'); }

}  // namespace

bool LoadRepository::addTrustedRoot(const PureString& root) {
  if (root.isEmpty() || hasParentComponent(root)) return false;
  // The closing separator makes the prefix test in isSafeName() stop at a whole component:
  // "/data/" does not match "/database/x".
  const char last = root[root.length() - 1];
  if (last != '/' && last != '|') return false;
  MutexLock lock(trustedRootsMutex());
  for (TrustedRoot& r : trustedRoots()) {
    if (r.root == root) {
      ++r.count;
      return true;
    }
  }
  TrustedRoot& added = trustedRoots().add();
  added.root = String(root);
  added.count = 1;
  return true;
}

void LoadRepository::removeTrustedRoot(const PureString& root) {
  MutexLock lock(trustedRootsMutex());
  DynamicArray<TrustedRoot>& roots = trustedRoots();
  for (s32 i = 0; i < roots.count(); ++i) {
    if (roots[i].root != root) continue;
    if (--roots[i].count <= 0) roots.removeAt(i);
    return;
  }
}

// A relative name is accepted unless a component is "..". An absolute one must start with a
// trusted root, and the first root that matches decides. With the root "/data/", "/data/a.wav"
// passes, while "/data//a.wav" fails because its rest is absolute again.
bool LoadRepository::isSafeName(const PureString& name) {
  if (!isAbsolute(name)) return !hasParentComponent(name);
  MutexLock lock(trustedRootsMutex());
  for (const TrustedRoot& r : trustedRoots()) {
    const PureString& root = r.root;
    if (name.length() < root.length() || !name.startsWith(root)) continue;
    const PureString rest(name.data() + root.length(), name.length() - root.length());
    return !isAbsolute(rest) && !hasParentComponent(rest);
  }
  return false;
}

void LoadRepository::resolvePath(const PureString& name, String& path) const {
  const s32 n = m_searchPaths.count();
  if (n == 0) {
    path = String(name);
    return;
  }
  // The last search path is taken without asking whether the file exists, so a missing file is
  // noticed on opening, and the message names that path.
  for (s32 i = 0; i + 1 < n; ++i) {
    path = m_searchPaths[i];
    path += name;
    if (fileSystem->exists(path)) return;
  }
  path = m_searchPaths[n - 1];
  path += name;
}

void LoadRepository::fail(const PureString& name, const PureString& reason) {
  log_load.write(logWarning, "cannot load %n: %n", name, reason);
  // Every failure is logged, but only the first since load_() began is kept.
  if (m_failure.failed) return;
  m_failure.failed = true;
  m_failure.name = String(name.isNull() ? PureString("") : name);
  m_failure.reason = String(reason);
}

// A null name means that the loadable brings its own source. A named one is read directly from the
// opened file, or, with checkErrors and a loadable that cannot handle a load error, from a copy of
// the whole file in memory. A missing or unreadable file is then found before the loadable is
// touched.
bool LoadRepository::loadOne(Loadable& loadable, LoadEvents* events, bool checkErrors) {
  const IString& name = loadable.loadableName();
  String reason;
  if (name.isNull()) {
    if (guardedLoad([&] { return loadable.loadableLoad(events); }, reason)) return true;
    fail(PureString(""), reason);
    return false;
  }
  if (!isSafeName(name)) {
    fail(name, "the name is absolute or leaves its folder");
    return false;
  }
  String path;
  resolvePath(name, path);

  if (!checkErrors || loadable.loadableCanHandleLoadError()) {
    InputStream* stream = fileSystem->eopen(path);
    if (!stream) {
      reason = "cannot open ";
      reason += path;
      fail(name, reason);
      return false;
    }
    // Makes a failed read unwind out of loadableLoad(). guardedLoad() catches the LoadError, so
    // the close below is still reached.
    stream->setErrorHandler(&throwingErrorHandler);
    const bool ok = guardedLoad([&] { return loadable.loadableLoad(path, *stream, events); }, reason);
    fileSystem->close(stream);
    if (!ok) fail(name, reason);
    return ok;
  }

  FileSystem::FileContent content;
  if (!fileSystem->readFileContent(path, content)) {
    reason = "cannot read ";
    reason += path;
    fail(name, reason);
    return false;
  }
  MemoryInputStream memory(content.data.data(), content.data.length());
  memory.setErrorHandler(&throwingErrorHandler);
  RvzInputStream unpacked;
  InputStream* stream = &memory;
  // Method bits other than zero mean that the content is still packed, so the loadable reads
  // through the unpacking stream, which draws on memory.
  if ((content.methodFlags & RvpFormat::kMethodMask) != 0) {
    unpacked.setStream(&memory, content.unpackedSize, content.methodFlags);
    unpacked.setErrorHandler(&throwingErrorHandler);
    stream = &unpacked;
  }
  const bool ok = guardedLoad([&] { return loadable.loadableLoad(path, *stream, events); }, reason);
  if (!ok) fail(name, reason);
  return ok;
}

bool LoadRepository::load_(LoadEvents* events, bool checkErrors) {
  m_failure.clear();
  DynamicArray<Loadable*> loaded;  // for undoing, with checkErrors only
  DynamicArray<s32> order;
  s32 passStart = 0;
  // Loadables added while others load form the next pass: with 3 at the start and 2 added
  // meanwhile, the passes cover positions 0 to 2 and then 3 to 4.
  while (passStart < m_loadables.count()) {
    const s32 passEnd = m_loadables.count();
    order.removeAll();
    for (s32 i = passStart; i < passEnd; ++i) order.add(i);
    // Positions are sorted instead of the list itself, so the list can grow while a pass is
    // running.
    order.quickSort(0, order.count() - 1, [this](s32 a, s32 b) {
      return directoryExtensionFilenameCompare(m_loadables[a]->loadableName(), m_loadables[b]->loadableName());
    });
    for (s32 position : order) {
      Loadable& loadable = *m_loadables[position];
      if (loadOne(loadable, events, checkErrors)) {
        if (checkErrors) loaded.add(&loadable);
      } else if (checkErrors) {
        // Undone in reverse order of loading. The loadable that failed is not in the list and gets
        // no loadableDestroy() here.
        for (s32 i = loaded.count() - 1; i >= 0; --i) loaded[i]->loadableDestroy();
        m_loadables.removeAll();
        return false;
      }
      // A stop drops the rest of the list but keeps what was loaded, and the result is still true
      // if nothing had failed.
      if (events && events->isStopped()) {
        m_loadables.removeAll();
        return !m_failure.failed;
      }
    }
    passStart = passEnd;
  }
  m_loadables.removeAll();
  return !m_failure.failed;
}

}  // namespace Rv
