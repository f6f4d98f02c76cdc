#pragma once
// Rv::FlowObject: a game state (the start-up object, a menu, a table) that
// the flow manager switches to. Its operations run on two threads:
//
//   addTo           loader  adds its loadables; 0 when it can be entered
//   initialize      loader  after everything added was loaded: adds its
//                           graphics resources to the upload repository
//   upload          main    once it has become current
//   postInitialize  main    right after upload
//   removeFrom      main    when it is replaced
//   destroy         main    when it is replaced, or when its own switch
//                           fails or stops (then destroy alone)
//
// Flow objects are made with new and handed to Rv::FlowManager::change,
// which owns them from then on and deletes them after destroy. Game states
// derive from it and add their own frame operations.
#include "rv/Types.h"

namespace Rv {

class LoadRepository;
class UploadRepository;

class FlowObject {
 public:
  FlowObject() = default;
  virtual ~FlowObject() = default;
  FlowObject(const FlowObject&) = delete;
  FlowObject& operator=(const FlowObject&) = delete;

  virtual s32 addTo(LoadRepository&) { return 0; }
  virtual void initialize(UploadRepository&) {}
  virtual void upload() {}
  virtual void postInitialize() {}
  virtual void removeFrom() {}
  virtual void destroy() {}
};

}  // namespace Rv
