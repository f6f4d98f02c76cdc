#pragma once
// Rv::Loadable: a resource that comes from a file. It is added by name (or
// without one, when it knows its own source) to an Rv::LoadRepository,
// which resolves the name, opens the file and hands the loadable the
// stream. Rv::LoadEvents are told around each texture the texture loader
// reads, and carry the stop flag that ends a load early.
//
// A class that overrides one of the two loadableLoad forms should bring the
// other into scope (`using Rv::Loadable::loadableLoad;`).
#include "rv/IString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

#include <atomic>

namespace Rv {

class InputStream;

class LoadEvents {
 public:
  LoadEvents() = default;
  virtual ~LoadEvents() = default;
  LoadEvents(const LoadEvents&) = delete;
  LoadEvents& operator=(const LoadEvents&) = delete;

  // Around each texture the texture loader reads (on the loader thread);
  // Begin may block.
  virtual void onTextureLoadBegin(s32 textureIndex) = 0;
  virtual void onTextureLoadFinished(s32 textureIndex) = 0;

  // Set by the main thread, polled by the loader thread between items.
  bool isStopped() const { return m_stop.load(std::memory_order_acquire); }
  void setStop(bool stop) { m_stop.store(stop, std::memory_order_release); }

  std::atomic<bool> m_stop{false};
};

class Loadable {
 public:
  Loadable() = default;
  // Releases the name.
  virtual ~Loadable() = default;
  Loadable(const Loadable&) = delete;
  Loadable& operator=(const Loadable&) = delete;

  // True when the loadable takes a missing file as a normal outcome: it is
  // then opened with the failure-returning open.
  virtual bool loadableCanHandleLoadError() const { return false; }
  // The load of a loadable without a name (it knows its own source). Every
  // loadable added without a name overrides it.
  virtual bool loadableLoad(LoadEvents* events);
  // The load from the opened stream of the resolved path. Every loadable
  // added with a name overrides it. A read that fails on the stream throws
  // Rv::LoadError, which the repository catches.
  virtual bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events);
  // Undoes a completed load (frees what it read).
  virtual void loadableDestroy() = 0;
  // The size of the load; the library does not call it.
  virtual s32 loadSize(s32 size) { return size; }
  // Called when the loadable is added to a repository.
  virtual void addExternal() {}

  // Null for a loadable added without a name.
  const IString& loadableName() const { return m_name; }
  // A null view clears the name.
  void setLoadableName(const PureString& name) { m_name.set(name); }

 private:
  IString m_name;
};

}  // namespace Rv
