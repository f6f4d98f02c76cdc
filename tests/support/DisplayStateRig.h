#pragma once
// The display-interface table of the dotmatrix_state fuzz target and of the
// test that keeps its seeds: an interface "I" with an event "E" (animation
// "A", score 10) on a plain engine, and a way to give the interface a queue
// (two runtime messages, one with a timer, both in the end map) so that a
// saved state holds full records and back-references.
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/Event.h"
#include "DotMatrix/MsgBase.h"

#include "Engine/VTEngine.h"

namespace rvtest {

struct DisplayStateRig {
  DMInterface* dmi = nullptr;
  Event* event = nullptr;
  DotmatrixAnimation* animation = nullptr;
};

inline DisplayStateRig buildDisplayState(VTEngine& engine) {
  DisplayStateRig rig;
  engine.AddObject(VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), false);
  rig.dmi = static_cast<DMInterface*>(engine.AddObject(VTStr::Ref("DMInterface"), VTStr::Ref("I"), VTStr::Ref("I"), false));
  rig.animation = static_cast<DotmatrixAnimation*>(
      engine.AddObject(VTStr::Ref("DotmatrixAnimation"), VTStr::Ref("A"), VTStr::Ref("A"), false));
  rig.event = static_cast<Event*>(engine.AddObject(VTStr::Ref("Event"), VTStr::Ref("E"), VTStr::Ref("E"), false));
  rig.event->Setanimation(rig.animation);
  rig.event->Setscore(10);
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
  return rig;
}

inline void queueMessages(VTEngine& engine, DisplayStateRig& rig) {
  for (const char* name : {"first", "second"}) {
    VTStr own;
    own.Set(Rv::PureString(name));
    VTPtr<MsgBase> message(VTDynObjectPVPMsgBase::Resolve(VTTarget::Create(&engine, Rv::PureString("MsgBase"), own, true)));
    message->SetKey(own);
    VTUcs2 text;
    text.Set(name);
    message->SetTxt(text);
    if (name[0] == 'f') {
      VTStr timer;
      timer.Set(Rv::PureString("timer"));
      message->SetTimer(VTPtr<TimerBase>(
          VTDynObjectPVPTimerBase::Resolve(VTTarget::Create(&engine, Rv::PureString("TimerBase"), timer, true))));
    }
    DMIEventEntry entry;
    entry.event = rig.event;
    entry.data.Set(text);
    rig.dmi->GetMsgEnd()->Add(message, entry);
    rig.dmi->AddMsg(message);
  }
  DMIEventEntry entry;
  entry.event = rig.event;
  rig.dmi->AnimsAdd(rig.animation);
  rig.dmi->GetAnimEnd()->Add(rig.animation, entry);
  rig.dmi->GetAnimSoundsPlayed()->Add(rig.animation, true);
  rig.dmi->GetCleared()->add(rig.event);
}

}  // namespace rvtest
