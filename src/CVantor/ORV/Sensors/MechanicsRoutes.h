#pragma once
// Route tables of multi-position toys. The route resolver
// (MechanicsResolver.h) sees a mechanism as a directed graph: its abstract
// states are the vertices and every clip slot i an edge from the slot's
// start state to its end state, weighted by the clip's playing time. The
// tables answer, for every pair of states, the first clip slot of the
// quickest clip sequence from one to the other; they are built once, when
// the resolver initializes, and a query is one lookup.
//
//   RouteFinder      the all-pairs table itself (a plain record)
//   Solution         "Solution": one table, weighted by the clip times;
//                    a resolver without a route object creates one
//   SpecialSolution  "SpecialSolution", sizes 1, 2, 4 (the number K of
//                    tables): table k weighs slot i by element i of
//                    "weights_<k>" where that element is above -2^30, else
//                    by the clip time; "solutionSelector"'s state, clamped
//                    to 0 .. K - 1, picks the table at every query (table 0
//                    without a selector, reported when the table loads)
//
// 99 (seconds, or the weights' unit) is the length of "no route": a route
// is only recorded as a first clip when it is shorter, so clip sequences of
// 99 seconds or more are never found. Of several clips between the same
// two states the quicker is kept, the lower slot on a tie; equally quick
// routes keep the one found first.
//
// Skeleton data is checked: a slot whose start or end state is unset,
// negative or not below the number of states V is no edge (the others are
// reported when the table loads), a clip from a state to itself is no
// route, and a query outside 0 .. V - 1 answers "no route" (-1).
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Routing/Array.h"
#include "Values/StateHolder.h"

#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

class SemiAbstractResolver_;

// The route objects' and the resolvers' channel: skeleton data that makes
// no route.
extern Rv::Log log_mechanics_routes;

// Distances and first clips of the routes between V states; the entry of
// the route from a to b is at a + b x V in both arrays.
struct RouteFinder {
  // The distance of "no route".
  static constexpr f32 kNoRoute = 99.0f;
  // The most states a table holds (the tables grow with its square).
  static constexpr s32 kMaxStates = 256;

  // Every pair at kNoRoute without a first clip, a state to itself at 0;
  // v is taken within 0 .. kMaxStates.
  void SetVertexNum(s32 v);
  // Clip slot `slot` from `from` to `to` taking `time`: kept when the pair
  // has no clip yet or this one is quicker. A clip back to its own state,
  // and states outside 0 .. V - 1, are not recorded.
  void AddEdge(s32 slot, s32 from, s32 to, f32 time);
  // The closure through every intermediate state (all-pairs shortest
  // routes). Equal lengths never replace a recorded route.
  void GetRouteMatrix();
  // The first clip slot of the quickest route, -1 for none (also for from
  // = to and for states outside 0 .. V - 1).
  s32 Next(s64 from, s64 to) const;
  // The route's length; kNoRoute outside 0 .. V - 1.
  f32 Distance(s64 from, s64 to) const;

  Rv::DynamicArray<f32> distance;
  Rv::DynamicArray<s32> next;
  s32 V = 0;
};

class Solution : public VTTarget {
  VT_TARGET(Solution, VTTarget)

  // Builds the table of the resolver's V states from its first E slots and
  // hands the resolver its edges.
  virtual void SetupSolution(SemiAbstractResolver_& resolver, s32 v, s32 e);
  virtual s32 GetSize();
  virtual s32 GetSolution(s64 from, s64 to);

  const RouteFinder& GetRoutes() const { return m_routes; }

 protected:
  // Whether slot i of the resolver is an edge of a graph of v states (the
  // others set, yet out of range, are reported when asked); its states in
  // from and to.
  static bool SlotEdge(SemiAbstractResolver_& resolver, s32 i, s32 v, s32& from, s32& to, bool report);

  RouteFinder m_routes;
};

VT_OBJECT_PVP(VTObjectPVPSolution, Solution, "Solution");

class SpecialSolution : public Solution {
  VT_TARGET(SpecialSolution, Solution)
  static constexpr s32 kTables = 4;
  // Weights at or below this fall back to the clip time.
  static constexpr f32 kNoWeight = -1073741824.0f;

  VT_FIELD(StateHolder*, solutionSelector)
  VT_FIELDS(ArrayBase*, weights_, kTables)

  void Initialize() override;
  void SetupSolution(SemiAbstractResolver_& resolver, s32 v, s32 e) override;
  s32 GetSize() override;
  s32 GetSolution(s64 from, s64 to) override;

  // The table the selector picks now.
  s32 SelectedTable();
  const RouteFinder& GetTable(s32 k) const { return m_tables[k]; }

 private:
  // The number of tables in use: the variant size, 1 .. 4.
  s32 TableCount() const;

  RouteFinder m_tables[kTables];
};
