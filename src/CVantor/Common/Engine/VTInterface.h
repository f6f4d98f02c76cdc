#pragma once
// VTInterface: what the engine and its objects need of the game that hosts
// them: a clock, localized strings, capability answers, game-event
// notifications, and named component interfaces that GUI code registers
// (for example the on-screen buttons, "OSBInterface").
//
// One process-wide instance, the host's own subclass, created at start-up
// and stored in m_Instance before any engine is built; engine code reaches
// the host only through it. The base class gives neutral answers. It is
// also the engine's log sink, which discards what is written.
#include "Engine/VTMap.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/OutputStream.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

// A component interface: registered under the name its
// GetComponentInterfaceType gives.
class VTComponentInterface {
 public:
  virtual ~VTComponentInterface() = default;
  virtual VTStr GetComponentInterfaceType() = 0;
};

class VTInterface : public Rv::OutputStream {
 public:
  // The host interface; set by the host's start-up code.
  static VTInterface* m_Instance;

  VTInterface();
  ~VTInterface() override;

  // --- The log sink: everything is discarded.
  void close() override {}
  s32 writeRaw(const void*, s32 count) override { return count; }
  void writeSafe(const void* data, s32 count) override { writeRaw(data, count); }
  s32 position() override { return 0; }

  virtual void Initialize() {}
  // The clock: the uptime in seconds minus the offset.
  virtual void ResetTime() { m_timeOffset = 0.0f; }
  // GetTime returns t now and advances from there.
  virtual void SetTime(f32 t) { m_timeOffset += GetTime() - t; }
  virtual f32 GetTime();
  virtual s32 GetControlMethod() { return 2; }
  virtual bool IsLocalizationEnabled() { return true; }
  virtual bool IsFreeViewEnabled() { return true; }
  virtual void RegisterString(const Rv::PureString&) {}
  virtual void RegisterStringU16(const Rv::PureUcs2&) {}
  // The text of a key; english asks for the English text instead of the
  // player's language. Callers ask for English unless the engine's
  // localisation switch is on and IsLocalizationEnabled() answers true.
  // The base class answers the key itself, one code unit per byte.
  virtual VTUcs2 GetString(const Rv::PureString& key, bool english);
  virtual VTUcs2 GetStringU16(const Rv::PureUcs2& key, bool english);
  virtual VTUcs2 GetEngString(const Rv::PureString& key);
  virtual VTUcs2 GetEngStringU16(const Rv::PureUcs2& key);
  virtual void OnPlayerChange(int) {}

  // Enters c under its type name; a second component of the same name is
  // kept too (which one a lookup finds is then unspecified).
  void RegisterComponentInterface(VTComponentInterface* c);
  // Removes c's entry (c itself, under its type name); nothing happens
  // when it is not registered.
  void UnregisterComponentInterface(VTComponentInterface* c);
  // The component registered under the name, or null.
  VTComponentInterface* GetComponentInterface(const Rv::PureString& name);
  // The same for a component class T that names its type in
  // T::kComponentInterfaceType.
  template <class T>
  T* GetComponentInterface() {
    return static_cast<T*>(GetComponentInterface(Rv::PureString(T::kComponentInterfaceType)));
  }

  f32 GetTimeOffset() const { return m_timeOffset; }
  // The reference rate of the interpolator logic objects.
  f32 GetReferenceRate() const { return m_referenceRate; }

 private:
  VTMap<VTStr, VTComponentInterface*> m_components;
  f32 m_timeOffset = 0.0f;
  f32 m_referenceRate = 60.0f;
};
