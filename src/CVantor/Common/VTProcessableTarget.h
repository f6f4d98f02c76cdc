#pragma once
// VTProcessableTarget<N>: an engine object processed in queue N (see
// VTProcessable.h). It holds the two enabled properties; a class registers
// them with its own defaults and flags:
//
//   class VTBlinker : public VTProcessableTarget<kVTProcessTimers> {
//     VT_TARGET(VTBlinker, VTProcessableTarget<kVTProcessTimers>)
//    public:
//     void Initialize() override { RegisterProcessable(); }
//     void Process(f32 dt) override;
//   };
//
//   VT_REGISTER(VTBlinker, "Blinker") {
//     VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
//     VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
//   }
//
// For N = 3, 4 and 6 Initialize calls RegisterProcessable; classes of the
// other queues call it themselves (from Initialize, or from PreInitialize).
// Reset returns the object to its configured state (ResetProcess); classes
// that override Initialize or Reset call the base. An object that is
// destroyed (a dynamic object whose last holder let go) leaves its queue and
// the engine's post-load callbacks.
#include "VTEngine.h"
#include "VTProcessable.h"
#include "VTTarget.h"

template <s32 N>
class VTProcessableTarget : public VTTarget, public VTProcessable<N> {
 public:
  ~VTProcessableTarget() override {
    if (m_engine) m_engine->RemoveProcessable(this, N);
  }

  void EnableProcess() override { this->EnableProcessInternal(); }
  void DisableProcess() override { this->DisableProcessInternal(); }
  VTEngine* GetEngine() const override { return m_engine; }
  bool& GetOriginalProcessEnabledRef() override { return m_originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return m_processEnabled; }

  void Initialize() override {
    if constexpr (N == 3 || N == 4 || N == 6) this->RegisterProcessable();
  }
  void Reset() override { this->ResetProcess(); }

  // Accessors of the properties "processEnabled" and
  // "originalProcessEnabled".
  bool* GetprocessEnabled() { return &m_processEnabled; }
  void SetprocessEnabled(const bool& on) { m_processEnabled = on; }
  bool* GetoriginalProcessEnabled() { return &m_originalProcessEnabled; }
  void SetoriginalProcessEnabled(const bool& on) { m_originalProcessEnabled = on; }

 protected:
  bool m_processEnabled = false;
  bool m_originalProcessEnabled = false;
};
