#pragma once
// Event ("Event"): what a table rule asks of the display, looked up by its
// object name and handed to a display interface (DMInterface), which shows,
// queues or fast-forwards it and reports back through the event's signals:
// an award, a lamp effect, a sound, an animation and a message, all
// optional, and the interface it is shown on. None of its properties is
// saved (configuration from the skeleton).
//
//   target                      DMInterfaceBase reference; none: the
//                               interface the event is called through
//   OnlyShowIfAvailable  true   not shown while an interface at least as
//                               important is current and busy
//   messageClip                 DotmatrixMessageClip reference
//   alwaysPlaySound             fast-forwarding still plays the sounds
//   disableForward              dropped ("eventSkipped") instead of being
//                               fast-forwarded
//   endReport_Only_NaturalDeath cleared animations and messages report
//                               anim_cleared / msg_cleared, and a clear or
//                               forward chain ending with it sends no
//                               last_message_end
//   msg                         MessageBase reference (message template)
//   lamp                        a lamp controller (LightControllerServices)
//   animation                   DotmatrixAnimation reference
//   sound                       a table sound (SampleBase)
//   score                s64    the award
//   scoreGeometry        VTStr  node of the award's pop-up; "BALL" (any
//                               case) with a positive score: none
//
// Slot "emit_on_this" (DMI_AND_Data_Ref): shown on the record's interface
// with its data. Signals, sent by the interfaces: eventSkipped (void),
// emitted, anim_end, msg_end, anim_cleared, msg_cleared, last_message_end
// (DMI_AND_Data_Ref).
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MessageBase.h"

#include "Ball/SampleServices.h"
#include "Ball/TableServicesInterface.h"
#include "Lamps/LightControllerServices.h"

#include "Values/Casts.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTypeWords.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class DMInterface;

// What events and their emitters pass along connections: the interface
// that handled the event (or is to handle the next one) and the data text.
struct DMI_AND_Data_Ref {
  DMInterface* dmi = nullptr;
  VTUcs2 data;
};
template <>
struct VTValueType<DMI_AND_Data_Ref> {
  static constexpr const char* kName = "DMI_AND_Data_Ref";
};
// The word of the routing nodes over it ("CaseDMI_AND_Data_Ref").
template <>
struct VTTypeWord<DMI_AND_Data_Ref> {
  static constexpr const char* kWord = "DMI_AND_Data_Ref";
};

// Cast_DMI_AND_Data_Ref_VOID: slot "cast" (DMI_AND_Data_Ref); signal
// "signal" (void).
class Cast_DMI_AND_Data_Ref_VOID : public ValueCast<Cast_DMI_AND_Data_Ref_VOID, DMI_AND_Data_Ref, VTVoid> {
  VT_TARGET(Cast_DMI_AND_Data_Ref_VOID, VTTarget)
};

// References to lamp controllers: definition
// "ObjectSelector(LightControllerBase,True)", signature
// "LightControllerBase"; anything that does not implement
// LightControllerServices reads as none.
class VTObjectPVPVTLightControllerBase : public VTServicesObjectPVP<LightControllerServices> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(LightControllerBase,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("LightControllerBase"); }
};

class Event : public VTTarget {
  VT_TARGET(Event, VTTarget)
  VT_FIELD(DMInterfaceBase*, target, nullptr)
  VT_FIELD(bool, OnlyShowIfAvailable, true)
  VT_FIELD(DotmatrixMessageClip*, messageClip, nullptr)
  VT_FIELD(bool, alwaysPlaySound, false)
  VT_FIELD(bool, disableForward, false)
  VT_FIELD(bool, endReport_Only_NaturalDeath, false)
  VT_FIELD(MessageBase*, msg, nullptr)
  VT_FIELD(VTTarget*, lamp, nullptr)  // VTObjectPVPVTLightControllerBase
  VT_FIELD(DotmatrixAnimation*, animation, nullptr)
  VT_FIELD(VTTarget*, sound, nullptr)  // VTObjectPVPSampleBase
  VT_FIELD(s64, score, 0)
  VT_FIELD(VTStr, scoreGeometry)
  VT_SIGNAL(VTVoid, eventSkipped)
  VT_SIGNAL(DMI_AND_Data_Ref, emitted)
  VT_SIGNAL(DMI_AND_Data_Ref, anim_end)
  VT_SIGNAL(DMI_AND_Data_Ref, msg_end)
  VT_SIGNAL(DMI_AND_Data_Ref, anim_cleared)
  VT_SIGNAL(DMI_AND_Data_Ref, msg_cleared)
  VT_SIGNAL(DMI_AND_Data_Ref, last_message_end)

  // The signals the interfaces send on the event.
  enum class Report { kEmitted, kAnimEnd, kMsgEnd, kAnimCleared, kMsgCleared, kLastMessageEnd };
  void Send(Report report, DMInterface* dmi, const VTUcs2& data);
  void SendSkipped() { Raise(eventSkipped); }
  bool IsConnected(Report report) const;

  // Enters the event in the table's event directory.
  void Initialize() override;
  void InitializeGeometry() override;

  void Onemit_on_this(const DMI_AND_Data_Ref& ref);

  // Plays the event's sound, when it has one (the voice is let go at once).
  void PlaySound();

 private:
  const VTSignal<DMI_AND_Data_Ref>& SignalOf(Report report) const;
};

VT_OBJECT_PVP(VTObjectPVPEvent, Event, "Event");

// Whether a node name stands for "over the balls": "BALL" in any letter
// case.
bool IsBallGeometry(const Rv::PureString& name);

// Plays a table sound object (a SampleBase); nothing for none.
void PlayTableSound(VTTarget* sample);
