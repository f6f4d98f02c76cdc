#pragma once
// VTProcessableTarget: an engine object processed in the queue its class
// names in its registration (VT_PROCESSABLE, see VTProcessable.h for the
// queues). It holds the two enabled fields and the handlers of the slots
// "enableProcess" and "disableProcess"; VT_PROCESSABLE registers them:
//
//   class VTBlinker : public VTProcessableTarget {
//     VT_TARGET(VTBlinker, VTProcessableTarget)
//    public:
//     void Process(f32 dt) override;
//   };
//
//   VT_REGISTER(VTBlinker, "Blinker") { VT_PROCESSABLE(kVTProcessTimers); }
//
// Initialize registers the object with its queue, whatever the queue;
// Reset returns the object to its configured state (ResetProcess); classes
// that override Initialize or Reset call the base. An object that is
// destroyed (a dynamic object whose last holder let go) leaves its queue and
// the engine's post-load callbacks.
#include "Engine/VTEngine.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class VTProcessableTarget : public VTTarget, public VTProcessableBase {
 public:
  ~VTProcessableTarget() override {
    if (m_engine) m_engine->RemoveProcessable(this, GetProcessableType());
  }

  s32 GetProcessableType() const override { return m_desc ? m_desc->processQueue : -1; }
  void EnableProcess() override { this->EnableProcessOf(m_processEnabled); }
  void DisableProcess() override { this->DisableProcessOf(m_processEnabled); }
  VTEngine* GetEngine() const override { return m_engine; }
  bool& GetOriginalProcessEnabledRef() override { return m_originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return m_processEnabled; }

  void Initialize() override { this->RegisterProcessable(); }
  void Reset() override { this->ResetProcess(); }
  void ResetProcess() final { this->ResetProcessOf(m_processEnabled, m_originalProcessEnabled); }

  // The fields "processEnabled" and "originalProcessEnabled".
  VT_FIELD(bool, processEnabled, false)
  VT_FIELD(bool, originalProcessEnabled, false)

  // The slots "enableProcess" and "disableProcess".
  void OnenableProcess() { EnableProcess(); }
  void OndisableProcess() { DisableProcess(); }
};
