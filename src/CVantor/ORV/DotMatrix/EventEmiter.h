#pragma once
// Emitters and forwarders: how the table's rules fire display events on an
// interface. None sends signals.
//
// EventEmiter ("EventEmiter"): fires `key` on `DMI` with `data` (the only
// saved property; Reset restores the skeleton's text). With
// only_if_no_other_anim and animations on DMI, or only_if_no_other_message
// and messages on DMI, the event is fast-forwarded on DMI itself;
// otherwise it is called by name (TopEvent with `topEvent`, which clears
// an idle interface first), and its own target, when set, shows it. Slots
// "emit", "emitWithData" (VTUcs2: kept as the data), "setData" (VTUcs2),
// "clearDMI".
//
// EventEmiterInterface ("EventEmiterInterface"): the same four slots acting
// on the emitter it names (`emitter`); its own `key` is kept and saved but
// never fired.
//
// EventEmiterNG ("EventEmiterNG", variant sizes 1 to 4, 1 without a
// suffix): fires key_00 up to the size in order, all fast-forwarded when
// the busy test (decided once, before the first) says so; otherwise only
// key_00 goes through TopEvent with `topEvent`. Every property is saved.
//
// ScoreingForwarder ("ScoreingForwarder"): behind an event's record signal,
// awards `score` (100) at the node `scoreGeometry` names (resolved at
// geometry set-up; "BALL" in any case, or a name the model does not hold,
// is none) and calls `event` with the award's text as data on the record's
// interface, fast-forwarded there when it shows anything.
//
// An emitter without its interface or event does nothing.
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/Event.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

namespace Rv::Fp {
class Space;
}

// (BallManager has its own untyped provider of that signature.)
VT_OBJECT_PVP(VTDMInterfacePVP, DMInterface, "DMInterface");

class EventEmiter : public VTTarget {
  VT_TARGET(EventEmiter, VTTarget)
  VT_FIELD(Event*, key, nullptr)
  VT_FIELD(bool, topEvent, false)
  VT_FIELD(bool, only_if_no_other_message, false)
  VT_FIELD(bool, only_if_no_other_anim, false)
  VT_FIELD(VTUcs2, data)
  VT_FIELD(DMInterface*, DMI, nullptr)

  void Emit();
  void Onemit() { Emit(); }
  void OnemitWithData(const VTUcs2& text) {
    OnsetData(text);
    Emit();
  }
  void OnsetData(const VTUcs2& text);
  void OnclearDMI();

  // Keeps the skeleton's data text.
  void Initialize() override;
  // Restores it.
  void Reset() override;

  VTUcs2 initialData;
};

VT_OBJECT_PVP(VTObjectPVPEventEmiter, EventEmiter, "EventEmiter");

class EventEmiterInterface : public VTTarget {
  VT_TARGET(EventEmiterInterface, VTTarget)
  VT_FIELD(Event*, key, nullptr)
  VT_FIELD(EventEmiter*, emitter, nullptr)

  void Onemit() {
    if (m_emitter) m_emitter->Emit();
  }
  void OnemitWithData(const VTUcs2& text) {
    if (m_emitter) m_emitter->OnemitWithData(text);
  }
  void OnsetData(const VTUcs2& text) {
    if (m_emitter) m_emitter->OnsetData(text);
  }
  void OnclearDMI() {
    if (m_emitter) m_emitter->OnclearDMI();
  }
};

class EventEmiterNG : public VTTarget {
  VT_TARGET(EventEmiterNG, VTTarget)
  static constexpr s32 kMaxKeys = 4;
  VT_FIELD(bool, topEvent, false)
  VT_FIELD(bool, only_if_no_other_message, false)
  VT_FIELD(bool, only_if_no_other_anim, false)
  VT_FIELD(VTUcs2, data)
  VT_FIELD(DMInterface*, DMI, nullptr)
  VT_FIELDS(Event*, key, kMaxKeys, nullptr)

  void Onemit();
  void OnemitWithData(const VTUcs2& text) {
    OnsetData(text);
    Onemit();
  }
  void OnsetData(const VTUcs2& text);
  void OnclearDMI();

  void Initialize() override;
  void Reset() override;

  VTUcs2 initialData;
};

class ScoreingForwarder : public VTTarget {
  VT_TARGET(ScoreingForwarder, VTTarget)
  VT_FIELD(Event*, event, nullptr)
  VT_FIELD(s64, score, 100)
  VT_FIELD(VTStr, scoreGeometry)

  void Onemit_on_this(const DMI_AND_Data_Ref& ref);
  void InitializeGeometry() override;

  Rv::Fp::Space* scoreNode = nullptr;
};
