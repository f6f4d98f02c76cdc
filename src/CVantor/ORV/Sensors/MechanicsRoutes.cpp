/*
 * Fills two V x V arrays per route table, the length and the first clip slot of the quickest route
 * between each pair of states, so that a query is a single array read. SetupSolution has to run
 * before any query is useful: it sizes the table, gives each valid slot to both the table and the
 * resolver, and closes the table last. SpecialSolution does this once per table and lets the
 * selector's state choose among them at query time.
 */
#include "Sensors/MechanicsRoutes.h"

#include "Sensors/MechanicsResolver.h"

Rv::Log log_mechanics_routes(Rv::log, "mechanics_routes", 1);

VT_REGISTER(Solution, "Solution") {}

VT_REGISTER(SpecialSolution, "SpecialSolution") {
  r.SetMultiSizes(1, 2, 4);
  VT_PROP_AS(solutionSelector, VTObjectPVPStateHolder, kVTSaved);
  VT_PROPS_AS(weights_, VTObjectPVPArrayBase, kVTSaved);
}

// --- RouteFinder.

void RouteFinder::SetVertexNum(s32 v) {
  V = v < 0 ? 0 : (v > kMaxStates ? kMaxStates : v);
  const s32 n = V * V;
  distance.removeAll();
  next.removeAll();
  distance.reserve(n);
  next.reserve(n);
  for (s32 i = 0; i < n; ++i) {
    distance.add(kNoRoute);
    next.add(-1);
  }
  // With 0 on the diagonal, a round trip of zero or positive length is never shorter, so it gets
  // no first clip.
  for (s32 a = 0; a < V; ++a) distance[a + a * V] = 0.0f;
}

void RouteFinder::AddEdge(s32 slot, s32 from, s32 to, f32 time) {
  if (from < 0 || from >= V || to < 0 || to >= V || from == to) return;
  const s32 at = from + to * V;
  // A pair's first clip is taken whatever its time, even at 99 or more, where a comparison with
  // the initial distance would reject it. Later clips must be strictly quicker: slots 4 and 7 both
  // taking 2.5 leave slot 4, because the slots are added in ascending order.
  if (next[at] < 0 || !(distance[at] <= time)) {
    distance[at] = time;
    next[at] = slot;
  }
}

void RouteFinder::GetRouteMatrix() {
  if (V < 1) return;
  f32* d = distance.items();
  s32* n = next.items();
  // The intermediate state k must stay the outermost loop: after pass k, the entries cover the
  // routes that pass through states 0 to k only, and the next pass builds on them.
  for (s32 k = 0; k < V; ++k) {
    for (s32 to = 0; to < V; ++to) {
      const f32 viaK = d[k + to * V];
      f32* column = d + to * V;  // from -> to, over from
      s32* first = n + to * V;
      const f32* toK = d + k * V;  // from -> k, over from
      const s32* firstToK = n + k * V;
      for (s32 from = 0; from < V; ++from) {
        const f32 sum = toK[from] + viaK;
        if (column[from] > sum) {
          column[from] = sum;
          // A route through k starts with the first clip of its part up to k. With slot 0 from 0
          // to 1 taking 2 and slot 1 from 1 to 2 taking 3, pass k = 1 finds 5 for 0 to 2 and
          // records slot 0. A sum of 99 or more may rest on a pair without a route, whose first
          // clip is -1, so the recorded slot is kept.
          if (sum < kNoRoute) first[from] = firstToK[from];
        }
      }
    }
  }
}

s32 RouteFinder::Next(s64 from, s64 to) const {
  // The range is tested on the 64-bit values, so that a wide value cannot be cut down to a valid
  // index by the cast.
  if (from < 0 || from >= V || to < 0 || to >= V) return -1;
  return next[static_cast<s32>(from + to * V)];
}

f32 RouteFinder::Distance(s64 from, s64 to) const {
  if (from < 0 || from >= V || to < 0 || to >= V) return kNoRoute;
  return distance[static_cast<s32>(from + to * V)];
}

// --- Solution.

bool Solution::SlotEdge(SemiAbstractResolver_& resolver, s32 i, s32 v, s32& from, s32& to, bool report) {
  const s64 s = resolver.SlotStart(i);
  const s64 e = resolver.SlotEnd(i);
  // An unset slot is skipped silently; only states that are set but out of range are worth a
  // report. On false, from and to are left untouched.
  if (s == SemiAbstractResolver_::kUnset || e == SemiAbstractResolver_::kUnset) return false;
  if (s < 0 || s >= v || e < 0 || e >= v) {
    if (report) {
      log_mechanics_routes.write(Rv::logError, "%n: slot %n goes from state %n to %n, outside 0 .. %n; it is no edge",
                                 resolver.GetName(), i, s, e, v - 1);
    }
    return false;
  }
  from = static_cast<s32>(s);
  to = static_cast<s32>(e);
  return true;
}

void Solution::SetupSolution(SemiAbstractResolver_& resolver, s32 v, s32 e) {
  m_routes.SetVertexNum(v);
  // The clamped count is used from here on, so that the slot test agrees with the table's size:
  // with v = 300 the table holds 256 states, and a slot leading to state 270 is no edge for the
  // resolver either.
  v = m_routes.V;
  resolver.ClearEdges(e);
  for (s32 i = 0; i < e; ++i) {
    s32 from = 0, to = 0;
    if (!SlotEdge(resolver, i, v, from, to, true)) continue;
    const f32 t = resolver.ClipLength(i);
    resolver.AddEdge(i, from, to, t);
    m_routes.AddEdge(i, from, to, t);
  }
  m_routes.GetRouteMatrix();
}

s32 Solution::GetSize() { return m_routes.V; }

s32 Solution::GetSolution(s64 from, s64 to) { return m_routes.Next(from, to); }

// --- SpecialSolution.

s32 SpecialSolution::TableCount() const {
  const s32 k = static_cast<s32>(GetVariantSize());
  return k < 1 ? 1 : (k > kTables ? kTables : k);
}

void SpecialSolution::Initialize() {
  if (!m_solutionSelector) {
    log_mechanics_routes.write(Rv::logError, "%n: no solutionSelector; the routes of table 0 are taken", m_name);
  }
}

void SpecialSolution::SetupSolution(SemiAbstractResolver_& resolver, s32 v, s32 e) {
  for (s32 k = 0; k < TableCount(); ++k) {
    RouteFinder& table = m_tables[k];
    // The resolver's records are rebuilt in each pass. The slot test does not look at the weights,
    // so the same slots become edges each time and only the weight passed along differs.
    resolver.ClearEdges(e);
    table.SetVertexNum(v);
    v = table.V;
    ArrayBase* weights = m_weights_[k];
    for (s32 i = 0; i < e; ++i) {
      s32 from = 0, to = 0;
      // Each pass reports the same slots; the first is enough.
      if (!SlotEdge(resolver, i, v, from, to, k == 0)) continue;
      f32 t = weights ? weights->GetItemAsFloat(static_cast<unsigned>(i)) : kNoWeight;
      // The negated test also sends a NaN weight to the clip time. A missing weights array arrives
      // here as kNoWeight and takes the same way.
      if (!(t > kNoWeight)) t = resolver.ClipLength(i);
      resolver.AddEdge(i, from, to, t);
      table.AddEdge(i, from, to, t);
    }
    table.GetRouteMatrix();
  }
}

s32 SpecialSolution::SelectedTable() {
  // The selector is read anew at each query, so the table can change between two clips of one
  // journey. With 4 tables, state 5 picks table 3 and state -1 picks table 0.
  const s32 state = m_solutionSelector ? m_solutionSelector->GetState() : 0;
  const s32 last = TableCount() - 1;
  return state < 0 ? 0 : (state > last ? last : state);
}

s32 SpecialSolution::GetSize() { return m_tables[SelectedTable()].V; }

s32 SpecialSolution::GetSolution(s64 from, s64 to) { return m_tables[SelectedTable()].Next(from, to); }
