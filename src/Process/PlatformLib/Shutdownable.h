#pragma once
// Shutdownable: an object that wants to hear about program exit. Every
// shutdownable is listed in the ShutdownHandler's array, in construction
// order, from its construction to its destruction. Nothing walks the array
// on its own: a program that wants the exit calls made walks
// ShutdownHandler::Get()->GetShutdownables() itself.
#include "rv/DynamicArray.h"

namespace PlatformLib {

class Shutdownable {
 public:
  Shutdownable();
  virtual ~Shutdownable();
  Shutdownable(const Shutdownable&) = delete;
  Shutdownable& operator=(const Shutdownable&) = delete;

  virtual void Shutdown_AtExit() = 0;
};

class ShutdownHandler {
 public:
  // The one handler, created on first use and destroyed at program exit;
  // null once destroyed (objects that go later leave it alone).
  static ShutdownHandler* Get();

  void Register(Shutdownable* s);
  // Removes the first entry equal to s; later entries move down one place.
  void UnRegister(Shutdownable* s);

  const Rv::DynamicArray<Shutdownable*>& GetShutdownables() const { return m_Shutdownables; }

 private:
  ShutdownHandler() = default;
  ~ShutdownHandler();
  friend struct ShutdownHandlerHolder;

  Rv::DynamicArray<Shutdownable*> m_Shutdownables;
};

}  // namespace PlatformLib
