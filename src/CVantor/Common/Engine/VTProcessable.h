#pragma once
// Processables: engine objects that run every frame, in one of the
// engine's processing queues (ProcessableQueue), chosen by their class,
// while their processing is enabled. The table runs the queues in a fixed
// order each frame (5, 7, 6, then further table work, then 4, 0, 2, 3).
//
// The enabled state lives in two bool properties of the derived class, the
// current one ("processEnabled") and the configured one
// ("originalProcessEnabled", the reset value), normally both saved, so that
// the state travels with the saved engine state. Queue membership itself is
// not saved: a load empties every queue and each registered processable
// re-enters or leaves its queue afterwards (SpecPostLoad, a post-load
// callback of the engine).
//
// VTProcessableTarget (VTProcessableTarget.h) is the engine-object form.
#include "rv/Types.h"

class ProcessableQueue;
class VTEngine;

// The queue types and what uses them.
enum VTProcessableType : s32 {
  kVTProcessLightControllers = 0,  // light controllers of lamp effects
  kVTProcessDebugKeys = 1,         // debug key objects (not run by the table)
  kVTProcessResources = 2,         // resource interfaces, initials entry console
  kVTProcessSamples = 3,           // sample (sound) interfaces
  kVTProcessInterpolators = 4,     // interpolators, slingshots, bumpers, speed keepers, ...
  kVTProcessControllers = 5,       // controller interfaces of the table
  kVTProcessSensors = 6,           // sensors
  kVTProcessTimers = 7,            // timers
  kVTProcessMechanisms = 8,        // mechanisms (not run by the table)
  kVTProcessableTypeCount = 9
};

class VTProcessableBase {
 public:
  VTProcessableBase() = default;
  VTProcessableBase(const VTProcessableBase&) = delete;
  VTProcessableBase& operator=(const VTProcessableBase&) = delete;

  // Back to the configured state: the current enabled property and the
  // enabled flag cleared, then EnableProcess when the configured property
  // is set. Guarded against re-entry.
  virtual void ResetProcess();
  virtual VTEngine* GetEngine() const = 0;
  // The configured and the current enabled property.
  virtual bool& GetOriginalProcessEnabledRef() = 0;
  virtual bool& GetProcessEnabledRef() = 0;
  virtual ~VTProcessableBase() = default;
  virtual s32 GetProcessableType() const = 0;
  virtual void EnableProcess() { EnableProcessInternal(); }
  virtual void DisableProcess() { DisableProcessInternal(); }
  // One frame's work; nothing by default.
  virtual void Process(f32) {}
  // The part of a frame's work that the host runs before the frame's
  // physics step, for the queues it names; nothing by default.
  virtual void ProcessBeforeStep() {}

  // The current enabled property becomes the configured one (the value set
  // from the skeleton is the reset value), SpecPostLoad becomes a post-load
  // callback of the engine, and the object keeps its queue and its current
  // property at hand.
  void RegisterProcessable();
  // The current property set, the object added to its queue (unless it is
  // listed already: enabling an object disabled earlier in the same pass
  // only revives its entry), then the enabled flag set.
  void EnableProcessInternal() { EnableProcessOf(GetProcessEnabledRef()); }
  // The current property and the enabled flag cleared; the queue drops the
  // entry at the end of its next pass.
  void DisableProcessInternal() { DisableProcessOf(GetProcessEnabledRef()); }
  // After a load the current property holds the saved value e: the flag and
  // the property are set to the opposite of e, then EnableProcess (e true)
  // or DisableProcess runs, so that the call takes full effect.
  void SpecPostLoad();

  bool IsEnabled() const { return m_enabled; }
  // The index in its queue's list, -1 when not listed.
  s32 GetQueuePosition() const { return m_queuePosition; }

 protected:
  // The steps above on the current (and the configured) enabled property
  // itself, for a class that holds them at a place it knows.
  void ResetProcessOf(bool& current, const bool& configured) {
    if (m_resetting) return;
    m_resetting = true;
    current = false;
    m_enabled = false;
    if (configured) EnableProcess();
    m_resetting = false;
  }
  void EnableProcessOf(bool& current) {
    current = true;
    // An entry listed already (or enabled) is the queue's: it keeps it, so
    // the queue is not looked up (a reset enables every listed object).
    if (!m_enabled && m_queuePosition < 0) EnterQueue();
    m_enabled = true;
  }
  void DisableProcessOf(bool& current) {
    current = false;
    m_enabled = false;
  }

 private:
  friend class ProcessableQueue;

  // Adds the object to its queue.
  void EnterQueue();

  bool m_resetting = false;
  bool m_enabled = false;
  s32 m_queuePosition = -1;
  // The engine's queue of the object's type and the current enabled
  // property, once registered.
  ProcessableQueue* m_queue = nullptr;
  bool* m_current = nullptr;
};

// A processable of queue type N.
template <s32 N>
class VTProcessable : public VTProcessableBase {
  static_assert(N >= 0 && N < kVTProcessableTypeCount, "queue types are 0 to 8");

 public:
  static constexpr s32 kType = N;
  s32 GetProcessableType() const override { return N; }
};
