#pragma once
// Engine classes of the saved-state, queue and storage tests.
#include "VTBasicPVP.h"
#include "VTProcessableTarget.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"
#include "VTUcs2.h"

#include <functional>
#include <string>
#include <vector>

namespace statetest {

// What the classes below log, in order ("<name>.<step>").
std::vector<std::string>& Log();
std::string NameOf(const VTTarget* t);

// "Nine": nine saved properties of the basic kinds (A, B, C, D, E, F, G0,
// G1, G2; variant size 3) and one that is not saved (Note, between C and
// D).
class Nine : public VTTarget {
  VT_TARGET(Nine, VTTarget)
  s32* GetA() { return &m_a; }
  void SetA(const s32& v) { m_a = v; }
  f32* GetB() { return &m_b; }
  void SetB(const f32& v) { m_b = v; }
  bool* GetC() { return &m_c; }
  void SetC(const bool& v) { m_c = v; }
  s32* GetNote() { return &m_note; }
  void SetNote(const s32& v) { m_note = v; }
  s64* GetD() { return &m_d; }
  void SetD(const s64& v) { m_d = v; }
  VTStr* GetE() { return &m_e; }
  void SetE(const VTStr& v) { m_e = v; }
  VTUcs2* GetF() { return &m_f; }
  void SetF(const VTUcs2& v) { m_f = v; }
  s32* GetG(int i) { return &m_g[i]; }
  void SetG(int i, const s32& v) { m_g[i] = v; }

  s32 m_a = 0;
  f32 m_b = 0;
  bool m_c = false;
  s32 m_note = 0;
  s64 m_d = 0;
  VTStr m_e;
  VTUcs2 m_f;
  s32 m_g[3] = {};
};

// "PostLoader": its PostLoad asks for PostPostLoad when wantsPostPostLoad
// is set; PreLoad, PostPostLoad, PreSave and PostSave are logged. The post-
// load priority comes from nextPriority at construction.
class PostLoader : public VTTarget {
  VT_TARGET(PostLoader, VTTarget)
  static inline u8 nextPriority = 0;
  PostLoader() { m_postLoadPriority = nextPriority; }
  s32* GetValue() { return &m_value; }
  void SetValue(const s32& v) { m_value = v; }
  void PreSave() override { Log().push_back(NameOf(this) + ".presave"); }
  void PostSave() override { Log().push_back(NameOf(this) + ".postsave"); }
  void PreLoad() override { Log().push_back(NameOf(this) + ".preload"); }
  bool PostLoad() override { return wantsPostPostLoad; }
  void PostPostLoad() override { Log().push_back(NameOf(this) + ".postpostload"); }

  bool wantsPostPostLoad = true;
  s32 m_value = 0;
};

// "Growing": a saved property Base and, while extra is set at
// registration, a second saved property Extra.
class Growing : public VTTarget {
  VT_TARGET(Growing, VTTarget)
  static inline bool extra = false;
  s32* GetBase() { return &m_base; }
  void SetBase(const s32& v) { m_base = v; }
  s32* GetExtra() { return &m_extra; }
  void SetExtra(const s32& v) { m_extra = v; }
  s32 m_base = 0;
  s32 m_extra = 0;
};

// "Probe": a timer-queue processable that logs its name when processed,
// adds the frame time to Elapsed and runs its action.
class Probe : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(Probe, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  void Process(f32 dt) override {
    Log().push_back(NameOf(this));
    m_elapsed += dt;
    if (action) action();
  }
  f32* GetElapsed() { return &m_elapsed; }
  void SetElapsed(const f32& v) { m_elapsed = v; }

  std::function<void()> action;
  f32 m_elapsed = 0;
};

// "SensorProbe": a sensor-queue processable, which registers itself.
class SensorProbe : public VTProcessableTarget<kVTProcessSensors> {
  VT_TARGET(SensorProbe, VTProcessableTarget<kVTProcessSensors>)
  void Process(f32) override { Log().push_back(NameOf(this)); }
};

// The classes of the determinism test's table.
//
// "Ticker" (timer queue): counts Remaining down by the frame time; when it
// runs out it is reloaded from Period, Fired grows by one and the signal
// alarm (s64) carries Fired. Slots Enable, Disable and Toggle (void).
class Ticker : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(Ticker, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  void Process(f32 dt) override;
  f32* GetPeriod() { return &m_period; }
  void SetPeriod(const f32& v) { m_period = v; }
  f32* GetRemaining() { return &m_remaining; }
  void SetRemaining(const f32& v) { m_remaining = v; }
  s64* GetFired() { return &m_fired; }
  void SetFired(const s64& v) { m_fired = v; }
  void OnEnable() { EnableProcess(); }
  void OnDisable() { DisableProcess(); }
  void OnToggle() {
    if (IsEnabled()) {
      DisableProcess();
    } else {
      EnableProcess();
    }
  }

  f32 m_period = 1;
  f32 m_remaining = 0;
  s64 m_fired = 0;
};

// "Counter": sums what arrives at its slot Add (s64) in Total and counts
// the deliveries in Count; every third delivery raises three (void).
class Counter : public VTTarget {
  VT_TARGET(Counter, VTTarget)
  s64* GetTotal() { return &m_total; }
  void SetTotal(const s64& v) { m_total = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  void OnAdd(const s64& v);

  s64 m_total = 0;
  s32 m_count = 0;
};

}  // namespace statetest
