/*
 * Runs events on the display: ProcessEvent awards, plays and queues, ProcessDMI ends what has run
 * out, Display paints what is left, and Clear ends everything at once. The end maps tie each
 * animation or message to the event that gets its report. Event handlers may call back into this
 * object in the middle of any of these, so loops work on copies or moved-out containers, and
 * bookkeeping is removed before its report is sent. m_clearDepth counts nested clears and
 * forwards; while it is above 0, new events are queued or forwarded instead of shown.
 */
#include "DotMatrix/DMInterface.h"

#include "Ball/BallNumbers.h"
#include "Lamps/LightControllerServices.h"

#include "DotMatrix/DMInterfaceList.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/MessageBase.h"

#include "Runtime/DotMatrixTableServices.h"
#include "Runtime/TableFactoryInterface.h"
#include "Scoreboard/ScoreBoard.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTEngine.h"
#include "Engine/VTUtil.h"

#include <unordered_set>
#include <utility>

VT_REGISTER(DMInterface, "DMInterface") {
  VT_PROP(Cleared, kVTSavedState);
  VT_PROP(Anims, kVTSavedState);
  VT_PROP_AS(Messages, VTMsgListPVP, kVTSavedState);
  VT_PROP_AS(AnimSoundsPlayed, VTSoundsPlayedPVP, kVTSavedState);
  VT_PROP_AS(AnimEnd, VTAnimEndPVP, kVTSavedState);
  VT_PROP_AS(MsgEnd, VTMsgEndPVP, kVTSavedState);
  VT_PROP(ClearIfNotVisible, kVTSaved);
  VT_PROP(usingEventQueue, kVTSaved);
  r.Slot("clearWithoutMessageQueue", &Self::SlotHandlerclearWithoutMessageQueue);
  r.Slot("clear", &Self::SlotHandlerclear);
  VT_SIG(finished);
}

namespace {

// The data is set into the entry's own string, since an entry is kept until a later report or
// queue run.
DMIEventEntry MakeEntry(Event* event, const VTUcs2& data) {
  DMIEventEntry entry;
  entry.event = event;
  entry.data.Set(data);
  return entry;
}

}  // namespace

// --- State.

s32 DMInterface::GetState() {
  if (m_clearDepth > 0) return 4;
  return (m_Anims.isEmpty() ? 0 : 1) + (m_Messages.isEmpty() ? 0 : 2);
}

bool DMInterface::IsEmpty() {
  return m_Anims.isEmpty() && m_Messages.isEmpty() && m_AnimEnd.IsEmpty() && m_MsgEnd.IsEmpty();
}

void DMInterface::Initialize() {
  DMInterfaceBase::Initialize();
  m_clearDepth = 0;
  m_Cleared.removeAll();
  s32 priority;
  if (m_Owner) {
    // Added as unsigned, so that an overflowing sum wraps instead of being undefined.
    priority = static_cast<s32>(static_cast<u32>(Low32(m_Owner->GetPriority())) + static_cast<u32>(Low32(m_priorityDelta)));
  } else {
    // Without an owner a delta of 0 counts as unset and becomes 25, which is then the priority
    // itself.
    if (m_priorityDelta == 0) m_priorityDelta = 25;
    priority = Low32(m_priorityDelta);
  }
  SetPriority(priority);
}

void DMInterface::DMInit(DotMatrix* display) {
  m_dotMatrix = display;
  m_Cleared.removeAll();
  AnimsReset();
  m_Messages.removeAll();
  m_AnimSoundsPlayed.RemoveAll();
  m_AnimEnd.RemoveAll();
  m_MsgEnd.RemoveAll();
  // Unlisted even when the skeleton set Run.
  m_Run = true;
  // Off returns at once while Run is false, so Run is raised first to make it search the list.
  Off();
}

void DMInterface::PreLoad() {
  // Detaches from the present animations before the load replaces the list; PostLoad attaches to
  // the loaded ones.
  for (s32 i = 0; i < m_Anims.count(); ++i) m_Anims[i]->RemoveDMI(this);
}

namespace {

const void* Identity(const void* object) { return object; }
template <class T>
const void* Identity(const VTPtr<T>& holder) {
  return holder.Get();
}

// Drops null and repeated elements, keeping the first of each in order.
template <class T>
void KeepDistinct(Rv::DynamicArray<T>& items) {
  // Compacts in place: A, null, A, B keeps A at 0, skips the next two, copies B to 1 and then cuts
  // the list to 2 elements.
  std::unordered_set<const void*> seen;
  s32 kept = 0;
  for (s32 i = 0; i < items.count(); ++i) {
    const void* id = Identity(items[i]);
    if (!id || !seen.insert(id).second) continue;
    if (kept != i) items[kept] = items[i];
    ++kept;
  }
  while (items.count() > kept) items.remove();
}

template <class Map>
void KeepDistinctKeys(Map& map) {
  std::unordered_set<const void*> seen;
  // The index advances only past an entry that stays, because a removal moves the next entry into
  // the same place.
  for (s32 i = 0; i < map.GetCount();) {
    const void* id = Identity(map[i].key);
    if (!id || !seen.insert(id).second) {
      map.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

}  // namespace

void DMInterface::Load(DataBufferIOHandler& in, u32 version) {
  DMInterfaceBase::Load(in, version);
  // A saved state may name objects that are not there (none), or one
  // object twice; a refused load may stop halfway. Each list holds
  // distinct objects only.
  KeepDistinct(m_Cleared);
  KeepDistinct(m_Anims);
  KeepDistinct(m_Messages);
  KeepDistinctKeys(m_AnimSoundsPlayed);
  KeepDistinctKeys(m_AnimEnd);
  KeepDistinctKeys(m_MsgEnd);
}

bool DMInterface::PostLoad() {
  DMInterfaceBase::PostLoad();
  for (s32 i = 0; i < m_Anims.count(); ++i) m_Anims[i]->AddDMI(this);
  return GetEngine() && GetEngine()->CheckUserFlag(VTStr::Ref("HotseatSaveMode"));
}

// --- Animations.

void DMInterface::AnimsReset() {
  // The animations hold a link back to this interface, which has to be undone before the list
  // forgets them.
  for (s32 i = 0; i < m_Anims.count(); ++i) m_Anims[i]->RemoveDMI(this);
  m_Anims.removeAll();
}

void DMInterface::AnimsAdd(DotmatrixAnimation* animation) {
  if (!animation) return;
  if (m_Anims.indexOf(animation) < 0) m_Anims.add(animation);
  animation->AddDMI(this);
}

void DMInterface::AnimsRemove(DotmatrixAnimation* animation) {
  const s32 at = m_Anims.indexOf(animation);
  if (at >= 0) m_Anims.removeAt(at);
  if (animation) animation->RemoveDMI(this);
}

void DMInterface::RegisterAnimation(DotmatrixAnimation* animation) {
  if (!animation) return;
  AnimsAdd(animation);
  DotMatrixTableState* state = TableState();
  MessageBase* subtitle = *animation->Getsubtitle();
  if (subtitle && state && state->subtitles) {
    VTPtr<MsgBase> message(subtitle->GetMsg(animation, nullptr, VTUcs2()));
    if (message) AddMsg(message);
  }
  // Forgetting the mark lets the sound play again in the new run, even if the animation was still
  // registered from an earlier one.
  m_AnimSoundsPlayed.Remove(animation);
}

void DMInterface::Play(DotmatrixAnimation* animation) {
  if (!animation) return;
  RegisterAnimation(animation);
  animation->ReInit();
  if (DotMatrixMovie* movie = animation->movie) {
    movie->reset();
    movie->playForward(0);
  }
}

// --- Messages.

void DMInterface::AddMsg(VTTarget& message) {
  if (auto* runtime = dynamic_cast<MsgBase*>(&message)) AddMsg(VTPtr<MsgBase>(runtime));
}

void DMInterface::AddMsg(const VTPtr<MsgBase>& message) {
  if (!message) return;
  // Marks the message as not yet through a processing pass. Until ProcessDMI clears the mark,
  // later messages do not end it, so messages added between two passes can stand together.
  message->SetFirst(true);
  const bool replaceOnly = *message->GetReplaceOnly();
  s32 i = 0;
  // Example: A has been through a pass, B has not, and C arrives with a new key and without
  // ReplaceOnly. A is removed and its end reported, B is stepped over, and the queue becomes B, C.
  // The index stays put after a removal, as the next message has moved up.
  while (i < m_Messages.count()) {
    // Held here: the queue lets it go below.
    const VTPtr<MsgBase> cur = m_Messages[i];
    if (*cur->GetKey() == *message->GetKey()) {
      m_Messages.removeAt(i);
      m_MsgEnd.Remove(cur);
    } else if (*cur->GetFirst() || replaceOnly) {
      ++i;
    } else {
      const DMIEventEntry entry = RemoveMsg(cur);
      ProcessMsgEnd(entry, true, true);
    }
  }
  m_Messages.add(message);
}

void DMInterface::ReserveFor(s32 messages, s32 animations) {
  // A queue holds one message of a key; one more comes in while it
  // replaces another.
  m_Messages.reserve(messages + 1);
  m_msgScratch.reserve(messages + 1);
  m_MsgEnd.Reserve(messages + 1);
  m_Anims.reserve(animations);
  m_animScratch.reserve(animations);
  m_AnimEnd.Reserve(animations);
  m_AnimSoundsPlayed.Reserve(animations);
}

VTTarget* DMInterface::FindMsg(const VTStr& key) {
  for (s32 i = 0; i < m_Messages.count(); ++i) {
    if (*m_Messages[i]->GetKey() == key) return m_Messages[i].Get();
  }
  return nullptr;
}

DMIEventEntry DMInterface::RemoveMsg(const VTPtr<MsgBase>& message) {
  const s32 at = m_Messages.indexOf(message);
  if (at >= 0) m_Messages.removeAt(at);
  const s32 end = m_MsgEnd.Find(message);
  if (end < 0) return DMIEventEntry();
  // Copied out before the map entry it comes from is removed.
  DMIEventEntry entry = m_MsgEnd[end].value;
  m_MsgEnd.RemoveAt(end);
  return entry;
}

// --- End reports.

void DMInterface::ProcessAnimEnd(const DMIEventEntry& entry, bool natural) {
  Event* event = entry.event;
  if (!event) return;
  // An event that reports natural ends only gets the cleared report for an animation cut short;
  // otherwise a cut counts as an end.
  const bool reportEnd = natural || !*event->GetendReport_Only_NaturalDeath();
  event->Send(reportEnd ? Event::Report::kAnimEnd : Event::Report::kAnimCleared, this, entry.data);
}

void DMInterface::ProcessMsgEnd(const DMIEventEntry& entry, bool last, bool natural) {
  Event* event = entry.event;
  if (!event) return;
  if (natural || !*event->GetendReport_Only_NaturalDeath()) {
    event->Send(Event::Report::kMsgEnd, this, entry.data);
    // The queue is checked after the end report has gone out, so a message added by a handler of
    // that report holds this one back.
    if (last && m_Messages.isEmpty()) event->Send(Event::Report::kLastMessageEnd, this, entry.data);
  } else {
    event->Send(Event::Report::kMsgCleared, this, entry.data);
  }
}

// --- The frame.

void DMInterface::ProcessDMI() {
  // Copies into kept storage: a frame allocates nothing.
  m_animScratch.removeAll();
  // Walks a copy, because the reports sent below may add or remove animations in the list itself.
  for (s32 i = 0; i < m_Anims.count(); ++i) m_animScratch.add(m_Anims[i]);
  for (s32 i = 0; i < m_animScratch.count(); ++i) {
    DotmatrixAnimation* animation = m_animScratch[i];
    // One that an end report took off meanwhile is left alone.
    if (m_Anims.indexOf(animation) < 0) continue;
    if (animation->IsPlaying()) {
      // A locked frame of 0 or more is requested again on each pass, which holds the movie there.
      if (*animation->GetLockedFrame() >= 0) animation->movie->playForward(*animation->GetLockedFrame());
      VTTarget* sound = *animation->Getsound();
      // Plays once per run: the mark keeps further passes over the same frame from starting the
      // sound again.
      if (sound && m_AnimSoundsPlayed.Find(animation) < 0 && animation->ShownFrame() == animation->SoundFrame()) {
        PlayTableSound(sound);
        m_AnimSoundsPlayed.Add(animation, true);
      }
      continue;
    }
    // The animation, its end entry and its sound mark are all taken out before the report. A
    // handler that plays the same animation again then makes fresh entries, which nothing here
    // removes afterwards.
    AnimsRemove(animation);
    DMIEventEntry entry;
    const s32 end = m_AnimEnd.Find(animation);
    if (end >= 0) {
      entry = m_AnimEnd[end].value;
      m_AnimEnd.RemoveAt(end);
    }
    m_AnimSoundsPlayed.Remove(animation);
    ProcessAnimEnd(entry, true);
  }
  m_animScratch.removeAll();

  m_msgScratch.removeAll();
  for (s32 i = 0; i < m_Messages.count(); ++i) m_msgScratch.add(m_Messages[i]);
  for (s32 i = 0; i < m_msgScratch.count(); ++i) {
    const VTPtr<MsgBase>& message = m_msgScratch[i];
    if (m_Messages.indexOf(message) < 0) continue;
    // From here on the message counts as seen, and the next AddMsg may end it.
    message->SetFirst(false);
    if (message->End()) {
      const DMIEventEntry entry = RemoveMsg(message);
      ProcessMsgEnd(entry, true, true);
    }
  }
  m_msgScratch.removeAll();

  // Decided after all reports, so anything their handlers added keeps the interface listed.
  if (!m_Messages.isEmpty() || !m_Anims.isEmpty()) {
    On();
  } else {
    Off();
    Raise(finished);
  }
}

void DMInterface::DrawAnimations(bool top) {
  DotMatrixDevice* device = m_dotMatrix ? m_dotMatrix->GetDevice() : nullptr;
  if (!device) return;
  for (s32 i = 0; i < m_Anims.count(); ++i) {
    DotmatrixAnimation* animation = m_Anims[i];
    if (*animation->Gettop() != top || !animation->IsPlaying()) continue;
    const s32 frame = animation->ShownFrame();
    if (frame < 0) continue;
    device->drawImage(animation->movie->frame(frame), 0, 0, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  }
}

bool DMInterface::Display(DotMatrix*) {
  // Later drawing lies over earlier: ordinary animations, then messages in queue order, then the
  // animations marked top.
  DrawAnimations(false);
  for (s32 i = 0; i < m_Messages.count(); ++i) m_Messages[i]->Display(m_dotMatrix);
  DrawAnimations(true);
  return m_stopProcess;
}

// --- Events.

void DMInterface::AwardScore(Event* event, VTUcs2& data, bool negative) {
  const s64 score = *event->Getscore();
  // Negative scores count only for forwarded events; ProcessEvent passes false and ForwardEvent
  // true.
  if (score == 0 || (score < 0 && !negative)) return;
  VTEngine* engine = GetEngine();
  auto* board = engine ? dynamic_cast<ScoreBoard*>(engine->GetTypeManager().GetSingleton(Rv::PureString("ScoreBoard")))
                       : nullptr;
  // Adding 1 before negating keeps the lowest s64 from overflowing: -5 becomes 4, then 5, and the
  // lowest value becomes 2^63, which fits a u64.
  const u64 magnitude = score > 0 ? static_cast<u64>(score) : static_cast<u64>(-(score + 1)) + 1;
  // Data the caller supplied is kept; only empty data takes the award's text.
  if (data.GetLength() == 0) {
    const VTUcs2 text = Point2Str(engine, magnitude, true);
    if (score > 0) {
      data.Set(text);
    } else {
      u16 units[64];
      units[0] = '-';
      u32 n = 1;
      // At most 63 units follow the minus sign; a longer text is cut.
      for (u32 k = 0; k < text.GetLength() && n < 64; ++k) units[n++] = text.GetText()[k];
      data.Set(units, n);
    }
  }
  if (!board) return;
  if (score > 0) {
    auto* factory = dynamic_cast<TableFactoryInterface*>(engine);
    const VTStr& geometry = *event->GetscoreGeometry();
    Rv::Fp::Space* node = factory && !geometry.isEmpty() ? factory->FindSpaceByName(geometry) : nullptr;
    board->AddScore(magnitude, node, true);
    return;
  }
  // A negative award lowers the score (not below 0) while scores count.
  if (!*board->GetEnabled()) return;
  const s64 current = *board->GetScore();
  // Compared before subtracting, so the unsigned difference cannot wrap: 800 less 500 leaves 300,
  // while 300 less 500 gives 0.
  board->SetScore(static_cast<u64>(current) > magnitude ? static_cast<s64>(static_cast<u64>(current) - magnitude) : 0);
}

void DMInterface::ProcessEvent(Event* event, const VTUcs2& data) {
  if (!event) return;
  // Waiting events count as well as a running clear, so a new event cannot overtake those already
  // queued.
  if (m_clearDepth > 0 || !m_eventQueue.isEmpty()) {
    if (m_usingEventQueue) {
      m_eventQueue.add(MakeEntry(event, data));
    } else {
      ForwardEvent(event, data);
    }
    return;
  }
  if (*event->GetOnlyShowIfAvailable()) {
    DotMatrixTableState* state = TableState();
    DMInterface* current = state ? VTObjectPVP<DMInterface>::Resolve(state->current) : nullptr;
    // An interface of equal priority also blocks the event, but only while it has animations or
    // messages.
    if (current && current != this && *current->GetPriority() >= m_Priority &&
        (!current->m_Anims.isEmpty() || !current->m_Messages.isEmpty())) {
      ForwardEvent(event, data);
      return;
    }
  }
  m_Cleared.removeAll();
  On();

  // A copy, because AwardScore may fill it. The message, the end entries and the emitted report
  // below then carry the award's text.
  VTUcs2 text;
  text.Set(data);
  AwardScore(event, text, false);
  if (LightControllerServices* lamp = LightControllerServices::Of(*event->Getlamp())) lamp->Onactivate();
  event->PlaySound();

  DotmatrixAnimation* animation = *event->Getanimation();
  if (animation) {
    if (event->IsConnected(Event::Report::kAnimEnd)) m_AnimEnd.Replace(animation, MakeEntry(event, text));
    Play(animation);
  }
  if (MessageBase* templ = *event->Getmsg()) {
    VTPtr<MsgBase> message(templ->GetMsg(animation, *event->GetmessageClip(), text));
    if (message) {
      if (event->IsConnected(Event::Report::kMsgEnd) || event->IsConnected(Event::Report::kLastMessageEnd)) {
        const s32 known = m_MsgEnd.Find(message);
        if (known >= 0) {
          // The same message object may still be owed to an earlier event. That event gets its
          // report, as a cut and not as the last, before its entry is replaced; the copy outlives
          // changes a handler makes to the map.
          const DMIEventEntry earlier = m_MsgEnd[known].value;
          ProcessMsgEnd(earlier, false, false);
        }
        m_MsgEnd.Replace(message, MakeEntry(event, text));
      }
      AddMsg(message);
    }
  }
  event->Send(Event::Report::kEmitted, this, text);
}

bool DMInterface::ForwardEvent(Event* event, const VTUcs2& data) {
  if (!event) return false;
  if (*event->GetdisableForward()) {
    event->SendSkipped();
    return false;
  }
  if (m_Cleared.isEmpty()) {
    m_eventQueue.removeAll();
    m_lastEndEntry = DMIEventEntry();
  }
  // A member on purpose: if this event's reports forward another one, that call overwrites it.
  // With A forwarding B, the outermost leave below therefore receives B, the event reached last.
  m_forwardEntry = MakeEntry(event, data);
  // Ends cycles: when A leads to B and B back to A, the second A finds itself listed and is
  // skipped.
  if (m_Cleared.indexOf(event) >= 0) {
    event->SendSkipped();
    return false;
  }
  m_Cleared.add(event);
  ++m_clearDepth;
  event->Send(Event::Report::kEmitted, this, data);
  DotmatrixAnimation* animation = *event->Getanimation();
  if (*event->GetalwaysPlaySound()) {
    event->PlaySound();
    if (animation) PlayTableSound(*animation->Getsound());
  }
  VTUcs2 text;
  text.Set(data);
  AwardScore(event, text, true);
  // Nothing will be shown, so the ends are reported right away and as natural ones. The message is
  // not reported as the last, since LeaveClearChain does that once for the whole chain.
  if (animation) ProcessAnimEnd(MakeEntry(event, text), true);
  if (*event->Getmsg()) ProcessMsgEnd(MakeEntry(event, text), false, true);
  LeaveClearChain(m_forwardEntry);
  ProcessEventQueue();
  return true;
}

void DMInterface::CallEvent(const Rv::PureString& name, const VTUcs2& data) {
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  Event* event = table ? table->GetEvent(name) : nullptr;
  if (!event) return;
  DMInterfaceBase* target = *event->Gettarget();
  (target ? target : this)->ProcessEvent(event, data);
}

void DMInterface::TopEvent(const Rv::PureString& name, const VTUcs2& data) {
  if (m_clearDepth == 0 && m_eventQueue.isEmpty()) Clear();
  CallEvent(name, data);
}

void DMInterface::ProcessEventQueue() {
  if (m_eventQueue.isEmpty()) return;
  // Moved out first, because ProcessEvent would queue or forward each event again while
  // m_eventQueue still held any.
  Rv::DynamicArray<DMIEventEntry> queued = std::move(m_eventQueue);
  m_eventQueue.removeAll();
  for (s32 i = 0; i < queued.count(); ++i) ProcessEvent(queued[i].event, queued[i].data);
}

// --- Clearing.

void DMInterface::Clear() {
  // Raised before any report, so that events sent by the handlers are queued or forwarded and not
  // shown in the middle of the clear.
  ++m_clearDepth;
  if (m_eventQueue.isEmpty()) m_lastEndEntry = DMIEventEntry();
  // Each map is moved out before its reports, so handlers may change the member without disturbing
  // the loop.
  DMIAnimEnd animEnds = std::move(m_AnimEnd);
  m_AnimEnd.RemoveAll();
  for (s32 i = 0; i < animEnds.GetCount(); ++i) ProcessAnimEnd(animEnds[i].value, false);
  DMIMsgEnd msgEnds = std::move(m_MsgEnd);
  m_MsgEnd.RemoveAll();
  for (s32 i = 0; i < msgEnds.GetCount(); ++i) {
    ProcessMsgEnd(msgEnds[i].value, false, false);
    // The last message entry in map order ends up here and receives the chain's last-message
    // report.
    m_lastEndEntry = msgEnds[i].value;
  }
  // Emptied only after the reports, so handlers still find the queued messages.
  m_Messages.removeAll();
  m_AnimSoundsPlayed.RemoveAll();
  AnimsReset();
  Off();
  if (LeaveClearChain(m_lastEndEntry)) ProcessEventQueue();
}

bool DMInterface::LeaveClearChain(const DMIEventEntry& lastEntry) {
  // A forward inside a clear raises the depth to 2; its leave brings it to 1 and returns false,
  // and only the clear's own leave reaches 0 and goes on.
  if (--m_clearDepth != 0) return false;
  m_Cleared.removeAll();
  Event* last = lastEntry.event;
  if (last && !*last->GetendReport_Only_NaturalDeath()) {
    // A copy: the event's handlers may start another chain.
    const DMIEventEntry entry = lastEntry;
    last->Send(Event::Report::kLastMessageEnd, this, entry.data);
  }
  return true;
}

void DMInterface::SlotHandlerclearWithoutMessageQueue() {
  const bool queue = m_usingEventQueue;
  // Switched off for the whole clear, so events arriving meanwhile are forwarded at once; the
  // setting is put back afterwards.
  m_usingEventQueue = false;
  Clear();
  m_usingEventQueue = queue;
}
