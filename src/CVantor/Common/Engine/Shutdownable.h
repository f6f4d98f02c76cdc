#pragma once
// Shutdownable: the base of the engine's pools and allocators (string pool,
// block allocators and with them every engine, object pools, the type
// registry). Shutdown releases all memory the object holds while the object
// itself stays usable.
//
// Every Shutdownable is listed, in construction order, in the process-wide
// ShutdownHandler list from construction to destruction. Nothing walks the
// list on its own; ShutdownHandler::ShutdownAll is there for a program that
// wants to release everything at once.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class Shutdownable {
 public:
  Shutdownable();
  virtual ~Shutdownable();
  Shutdownable(const Shutdownable&) = delete;
  Shutdownable& operator=(const Shutdownable&) = delete;

  virtual void Shutdown() = 0;
};

class ShutdownHandler {
 public:
  // The list, created on first use and destroyed at program exit.
  static Rv::DynamicArray<Shutdownable*>& Get();

  static void Register(Shutdownable* object);
  // Removes the object (later entries move down one place); an object not
  // in the list is ignored, and so is every call once the list is gone.
  static void UnRegister(Shutdownable* object);

  // Calls Shutdown on every listed object, in registration order.
  static void ShutdownAll();
};
