#pragma once
// DMInterface ("DMInterface", base "DMInterfaceBase"): the display's
// message-and-animation interface. Events sent to it (ProcessEvent) award
// their score, start their lamp effect and sound, play their animation and
// queue their message; it reports back on the event when the animation or
// message ends or is cleared away. While it is clearing, or while a more
// important interface shows something, it queues or forwards events
// (forwarding performs an event's consequences at once without showing
// anything).
//
// Saved state (all eight properties):
//   Cleared           Event[]   events forwarded in the running clear or
//                               forward cascade (none twice)
//   Anims             DotmatrixAnimation[]  the registered animations
//   Messages          MsgBase[]  the queue (dynamic objects, saved inline)
//   AnimSoundsPlayed  animation -> bool: sound already played this run
//   AnimEnd           animation -> DMIEventEntry: the event to report to
//   MsgEnd            message -> DMIEventEntry
//   ClearIfNotVisible bool true  cleared when another interface takes
//                                 over the display
//   usingEventQueue   bool       events arriving while it clears are
//                                 queued (else forwarded)
// The three maps keep their entries in the order they were made, so that
// end reports go out, and states save, the same way in every run.
// Slots "clearWithoutMessageQueue" and "clear"; signal "finished" (void):
// it ran empty and left the display.
//
// GetState: 4 while clearing, else 1 with animations plus 2 with messages.
#include "BallManager/ScoreTextDisplay.h"
#include "DotMatrix/DMIEventEntry.h"
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/Event.h"
#include "DotMatrix/MsgBase.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

using DMIEventList = Rv::DynamicArray<Event*>;
using DMIAnimationList = Rv::DynamicArray<DotmatrixAnimation*>;
using DMIMessageList = Rv::DynamicArray<VTPtr<MsgBase>>;
using DMISoundsPlayed = DMIOrderedMap<DotmatrixAnimation*, bool>;
using DMIAnimEnd = DMIOrderedMap<DotmatrixAnimation*, DMIEventEntry>;
using DMIMsgEnd = DMIOrderedMap<VTPtr<MsgBase>, DMIEventEntry>;

class VTSoundsPlayedPVP : public DMIOrderedMapPVP<DotmatrixAnimation*, bool, VTObjectPVPDotmatrixAnimation, VTBoolPVP> {};
class VTAnimEndPVP
    : public DMIOrderedMapPVP<DotmatrixAnimation*, DMIEventEntry, VTObjectPVPDotmatrixAnimation, VTDMIEventEntryPVP> {};
class VTMsgEndPVP : public DMIOrderedMapPVP<VTPtr<MsgBase>, DMIEventEntry, VTDynObjectPVPMsgBase, VTDMIEventEntryPVP> {};

// A message interface is also the ball manager's score display
// (ScoreTextDisplay: AddMsg of a runtime message, Clear, On).
class DMInterface : public DMInterfaceBase, public ScoreTextDisplay {
  VT_TARGET(DMInterface, DMInterfaceBase)
  VT_FIELD(DMIEventList, Cleared)
  VT_FIELD(DMIAnimationList, Anims)
  VT_FIELD(DMIMessageList, Messages)
  VT_FIELD(DMISoundsPlayed, AnimSoundsPlayed)
  VT_FIELD(DMIAnimEnd, AnimEnd)
  VT_FIELD(DMIMsgEnd, MsgEnd)
  VT_FIELD(bool, ClearIfNotVisible, true)
  VT_FIELD(bool, usingEventQueue, false)
  VT_SIGNAL(VTVoid, finished)

  // StateHolder.
  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  // DMInterfaceBase.
  void DMInit(DotMatrix* display) override;
  bool Display(DotMatrix* display) override;
  void ProcessDMI() override;
  void ProcessEvent(Event* event, const VTUcs2& data) override;
  void AnimsReset() override;
  void AnimsAdd(DotmatrixAnimation* animation) override;
  void AnimsRemove(DotmatrixAnimation* animation) override;
  void Clear() override;
  bool IsEmpty() override;
  bool ClearIfNotVisible() override { return m_ClearIfNotVisible; }
  void DumpInterface() override {}

  // Queues the message: one of the same key is replaced silently; unless
  // the new one is ReplaceOnly, every other message that has been through
  // a processing pass (First clear) ends as if by itself.
  void AddMsg(const VTPtr<MsgBase>& message);
  // ScoreTextDisplay: a runtime message queued (any other object ignored);
  // On as DMInterfaceBase's.
  void AddMsg(VTTarget& message) override;
  void On() override { DMInterfaceBase::On(); }
  // The queued message with that key, or null.
  VTTarget* FindMsg(const VTStr& key) override;
  // Room in the queues, end maps and scratch lists for that many message
  // keys (templates) and animations (the display object's PostInitialize).
  void ReserveFor(s32 messages, s32 animations);
  // Takes the message off the queue; its end entry (taken out of MsgEnd),
  // or an entry without event.
  DMIEventEntry RemoveMsg(const VTPtr<MsgBase>& message);
  // Registers the animation (with its subtitle while subtitles are on).
  void RegisterAnimation(DotmatrixAnimation* animation);
  // Registers it and starts its movie from frame 0.
  void Play(DotmatrixAnimation* animation);
  // The table's event of that name (none: nothing) to its target, or to
  // this interface when it names none.
  void CallEvent(const Rv::PureString& name, const VTUcs2& data);
  // The same, after a Clear unless one runs or events wait.
  void TopEvent(const Rv::PureString& name, const VTUcs2& data);
  // Performs the event without showing it; false when it was skipped.
  bool ForwardEvent(Event* event, const VTUcs2& data);
  void ProcessAnimEnd(const DMIEventEntry& entry, bool natural);
  void ProcessMsgEnd(const DMIEventEntry& entry, bool last, bool natural);
  void ProcessEventQueue();
  // Leaves a clear or forward chain; at the outermost one the events it
  // cleared may show again and the chain's last event (the entry's)
  // reports last_message_end unless it reports natural deaths only. True
  // at the outermost.
  bool LeaveClearChain(const DMIEventEntry& lastEntry);

  void Initialize() override;
  void Reset() override { DMInit(m_dotMatrix); }
  void PreLoad() override;
  // The saved state; null and repeated objects are dropped from the lists
  // and maps.
  void Load(DataBufferIOHandler& in, u32 version) override;
  // Attached to its animations again; asks for a post-post-load (a Clear)
  // in a hot-seat load.
  bool PostLoad() override;
  void PostPostLoad() override { Clear(); }

  void SlotHandlerclear() { Clear(); }
  void SlotHandlerclearWithoutMessageQueue();

  s32 GetClearDepth() const { return m_clearDepth; }
  const Rv::DynamicArray<DMIEventEntry>& GetEventQueue() const { return m_eventQueue; }

 private:
  // The award of the event's score: a positive one through the score
  // board, and with `negative` also a negative one (taken off the score,
  // which stays at 0 or above). The data, when empty, becomes the award's
  // text.
  void AwardScore(Event* event, VTUcs2& data, bool negative);
  void DrawAnimations(bool top);

  s32 m_clearDepth = 0;
  DMIEventEntry m_lastEndEntry;
  DMIEventEntry m_forwardEntry;
  Rv::DynamicArray<DMIEventEntry> m_eventQueue;
  DMIAnimationList m_animScratch;
  DMIMessageList m_msgScratch;
};
