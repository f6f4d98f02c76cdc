/*
 * Moves a mechanism between states that are linked by clips, asking for one clip at a time along a
 * route. A mechanism state number serves here as a slot, an edge from a start state to an end
 * state, and the resolver's own state is the end of the slot the mechanism is in. OnenterState and
 * OnplayClip set m_Goal and m_Clip and use Check to raise the signal for the next slot;
 * On_stateReached then reports the arrival or goes on. Initialize has to set up the edges before
 * states can be answered.
 */
#include "Sensors/MechanicsResolver.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHotseat.h"

#include <limits>

VT_REGISTER(SemiAbstractResolver_, "SemiAbstractResolver_") {
  r.SetMultiSizes(2, 4, 8, 16, 24, 32, 64, 128);
  VT_PROCESSABLE();
  r.Implements<VTResource>("VTResource");
  VT_PROP(Owner, kVTSavedState);
  VT_PROP(Goal, kVTSavedState);
  VT_PROP(Clip, kVTSavedState);
  VT_PROP(AutoOn, kVTSavedState);
  VT_PROP(AutoOff, kVTSavedState);
  VT_PROP(PauserOwner, kVTSaved);
  VT_PROP_AS(mechanics, VTObjectPVPMechanicsBaseBase, kVTSaved);
  VT_PROP_AS(specialSolution, VTObjectPVPSolution, kVTNotSaved);
  r.PropertiesFrom(0, "%n%n_START_state", "possibility_", "possibility_START_state", kSlots,
                   &Self::Getpossibility_START_state, &Self::Setpossibility_START_state,
                   VT_PROVIDER(VTProviderFor<s64>), kVTNotSaved, kUnset);
  r.PropertiesFrom(0, "%n%n_END_state", "possibility_", "possibility_END_state", kSlots,
                   &Self::Getpossibility_END_state, &Self::Setpossibility_END_state, VT_PROVIDER(VTProviderFor<s64>),
                   kVTNotSaved, kUnset);
  r.GroupProperties("possibility_START_state", "possibility_END_state");
  r.Slot("enterState", &Self::OnenterState);
  r.Slot("_stateReached", &Self::On_stateReached);
  r.Slot("playClip", &Self::OnplayClip);
  r.Slot("instant_playClip_withBlend", &Self::Oninstant_playClip_withBlend);
  VT_SIG(stateReady);
  VT_SIG(stateReached);
  VT_SIG(goState);
  VT_SIG(rewindState);
  VT_SIG(rewindState_withBlend);
  VT_SIG(clipPlayed);
  VT_SIG(noWay);
}

VT_REGISTER(AbstractResolver_, "AbstractResolver_") {}

namespace {

// A goal as a state number: values outside the 32-bit range are no state.
s32 GoalOf(s64 g) {
  return g >= std::numeric_limits<s32>::min() && g <= std::numeric_limits<s32>::max() ? static_cast<s32>(g) : -1;
}

// A requested slot: negative values and values outside the 32-bit range
// name a slot that is no edge (-1 stands for "none").
s32 SlotOf(s64 k) { return k >= 0 && k <= std::numeric_limits<s32>::max() ? static_cast<s32>(k) : std::numeric_limits<s32>::max(); }

}  // namespace

SemiAbstractResolver_::~SemiAbstractResolver_() {
  // The engine must not keep a pointer to a destroyed object in its processing queue.
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessResources);
}

MechanicsBase* SemiAbstractResolver_::Mechanism() const { return dynamic_cast<MechanicsBase*>(m_mechanics); }

void SemiAbstractResolver_::EnableProcess() {
  // The pauser's owner stands in only while no owner is set; if the one chosen is not running, the
  // call has no effect.
  VTResourceOwnerBase* owner = m_Owner ? m_Owner : m_PauserOwner;
  if (owner && owner->IsRunning()) EnableProcessInternal();
}

bool SemiAbstractResolver_::IsPlaying() {
  MechanicsBase* m = Mechanism();
  return m && m->GetPlayer() && m->GetPlayer()->m_playing;
}

s32 SemiAbstractResolver_::MechanicsState() {
  MechanicsBase* m = Mechanism();
  return m ? m->GetState() : -1;
}

// Translates the mechanism's slot into a route state: in slot 4 with an edge from 1 to 2 the
// answer is 2. It is -1 without a mechanism or an edge for that slot.
s32 SemiAbstractResolver_::State() { return End(MechanicsState()); }

f32 SemiAbstractResolver_::ClipLength(s32 i) {
  MechanicsBase* m = Mechanism();
  return m ? m->ClipTimeByIndex(i) : 0.0f;
}

// Sizes the table to e slots, held to 0 .. kSlots, and marks them empty; AddEdge writes only
// within this size.
void SemiAbstractResolver_::ClearEdges(s32 e) {
  e = e < 0 ? 0 : (e > kSlots ? kSlots : e);
  m_edges.removeAll();
  m_edges.reserve(e);
  for (s32 i = 0; i < e; ++i) m_edges.add(kNoEdge);
}

void SemiAbstractResolver_::AddEdge(s32 slot, s32 start, s32 end, f32) {
  if (slot < 0 || slot >= m_edges.count()) return;
  if (start < 0 || start >= kMaxStates || end < 0 || end >= kMaxStates) return;
  // Start goes into the low 16 bits and end into the high 16, so an edge from 3 to 5 is stored as
  // 0x00050003. The range check above keeps the halves from running into each other.
  m_edges[slot] = static_cast<u32>(start) | (static_cast<u32>(end) << 16);
}

s32 SemiAbstractResolver_::Start(s64 i) const {
  if (i < 0 || i >= m_edges.count() || m_edges[static_cast<s32>(i)] == kNoEdge) return -1;
  return static_cast<s32>(m_edges[static_cast<s32>(i)] & 0xFFFFu);
}

s32 SemiAbstractResolver_::End(s64 i) const {
  if (i < 0 || i >= m_edges.count() || m_edges[static_cast<s32>(i)] == kNoEdge) return -1;
  return static_cast<s32>(static_cast<s16>(m_edges[static_cast<s32>(i)] >> 16));
}

void SemiAbstractResolver_::Initialize() {
  RegisterProcessable();
  // The slots in use: from slot 0 on, those before the first one without
  // a start state; the states: 0 up to the largest one named.
  const s32 n = GetVariantSize() < static_cast<u32>(kSlots) ? static_cast<s32>(GetVariantSize()) : kSlots;
  s32 e = 0;
  s64 maxState = 0;
  // Higher states make no edge (reported as the route object skips them).
  const auto count = [&](s64 state) {
    if (state < kMaxStates && state > maxState) maxState = state;
  };
  // Start states 0, 1, unset, 2 give e = 2: the gap ends the walk and the last slot is not used.
  while (e < n && m_possibility_START_state[e] >= 0) {
    count(m_possibility_START_state[e]);
    ++e;
  }
  for (s32 i = 0; i < n && m_possibility_END_state[i] >= 0; ++i) count(m_possibility_END_state[i]);
  // The end states of the slots in use count too where a slot before them
  // lacks its end state (which would stop the walk above).
  for (s32 i = 0; i < e; ++i) {
    if (m_possibility_END_state[i] >= 0) count(m_possibility_END_state[i]);
  }
  // States count from 0, so a largest state of 3 means 4 states.
  const s32 v = static_cast<s32>(maxState) + 1;
  MechanicsBase* m = Mechanism();
  if (!m) {
    log_mechanics_routes.write(Rv::logError, "%n: the resolver drives no mechanism; it has no way", m_name);
  } else if (e > m->GetStateNum()) {
    log_mechanics_routes.write(Rv::logError, "%n: %n slots, yet the mechanism has %n states", m_name, e,
                               m->GetStateNum());
  }

  if (!m_specialSolution) {
    const VTStr id = m_engine->Format(Rv::PureString("%n_Solution"), m_name);
    m_specialSolution = dynamic_cast<Solution*>(m_engine->AddObject(Rv::PureString("Solution"), id, id, true));
    if (!m_specialSolution) {
      log_mechanics_routes.write(Rv::logError, "%n: no route object could be created; the resolver has no way", m_name);
    }
  }
  if (m_specialSolution) {
    m_specialSolution->SetupSolution(*this, v, e);
  } else {
    // The slots then exist but hold no edge, so Start and End answer -1 for them.
    ClearEdges(e);
  }
  // State() reads the edges, so the goal can be taken only after they are set up. Goal and state
  // being equal means that no route is under way.
  m_Goal = State();
  m_Clip = -1;
  if (m_PauserOwner) m_PauserOwner->AddResourceEntry(nullptr, this);
}

bool SemiAbstractResolver_::IsPropertySerializable(const VTPropertyDesc& property) {
  MechanicsBase* m = Mechanism();
  return VTHotseatSerializable(m_engine, property, m && *m->GetskipHotseat());
}

void SemiAbstractResolver_::Reset() {
  StateHolder::Reset();
  MechanicsBase* m = Mechanism();
  // Taken from the mechanism's initial state, not its present one, so the result does not depend
  // on which of the two is reset first.
  m_Goal = m ? End(m->GetInitialState()) : -1;
  m_Clip = -1;
  ResetProcess();
}

// Takes one step and returns; the rest of a route follows from later arrivals. With slot 1 from 0
// to 1, slot 2 from 1 to 2, state 0 and goal 2, a route answer of 1 raises goState(1); after that
// arrival the state is 1, and an answer of 2 raises goState(2).
void SemiAbstractResolver_::Check() {
  // A requested clip can start only from its start state, so that becomes the goal first. A slot
  // without an edge gives -1, which the test below never takes for an arrival.
  if (m_Clip >= 0) m_Goal = Start(m_Clip);
  const s32 cur = State();
  if (cur >= 0 && cur == m_Goal) {
    if (m_Clip < 0 || IsPlaying()) return;  // arrived, or the clip waits for the toy
    Raise(rewindState, static_cast<s64>(m_Clip));
    return;
  }
  const s32 next = m_specialSolution ? m_specialSolution->GetSolution(cur, m_Goal) : -1;
  if (next >= 0) {
    Raise(goState, static_cast<s64>(next));
  } else {
    Raise(noWay);
  }
}

void SemiAbstractResolver_::OnenterState(const s64& g) {
  // A plain state request cancels a clip still waiting to be played.
  m_Clip = -1;
  const s32 cur = State();
  const s32 goal = GoalOf(g);
  if (cur >= 0 && goal == cur) {
    m_Goal = cur;
    // While a clip is still running, nothing is raised here, and On_stateReached reports the state
    // when it ends.
    if (!IsPlaying()) Raise(stateReady, static_cast<s64>(cur));
    return;
  }
  const s32 previous = m_Goal;
  m_Goal = goal;
  // A route under way: the clip in progress ends first, and its arrival
  // goes on toward the new goal.
  if (previous != cur && IsPlaying()) return;
  Check();
}

void SemiAbstractResolver_::OnplayClip(const s64& k) {
  m_Clip = SlotOf(k);
  Check();
}

void SemiAbstractResolver_::On_stateReached() {
  const s32 m = MechanicsState();
  s32 played = -1;
  // The mechanism is in the requested slot, so the clip itself has ended, not just a step on the
  // way to it. Taking its end state as the goal keeps Check from being called and routing back to
  // the clip's start.
  if (m_Clip >= 0 && m_Clip == m) {
    m_Goal = State();
    played = m_Clip;
  }
  // Whether this is the arrival at the goal is decided before the next
  // clip is asked for.
  const s32 cur = State();
  const s32 arrived = cur >= 0 && cur == m_Goal ? cur : -1;
  if (m_Clip != m || cur != m_Goal) Check();
  // Raised after Check from values kept in locals, so a receiver that sets a new goal or clip does
  // not alter what is reported.
  if (played >= 0) Raise(clipPlayed, static_cast<s64>(played));
  if (arrived >= 0) {
    Raise(stateReached, static_cast<s64>(arrived));
    Raise(stateReady, static_cast<s64>(arrived));
  }
}

void SemiAbstractResolver_::Oninstant_playClip_withBlend(const s64& k) {
  m_Clip = SlotOf(k);
  // No route to the clip's start is sought. With the goal already at the clip's end, the arrival
  // counts as both the clip played and the state reached.
  m_Goal = End(m_Clip);
  Raise(rewindState_withBlend, k);
}
