/*
 * Chooses which component takes the focus after a directional press by scoring rectangles against
 * the one that has it. QOMAutoNavigate finds the focused entry and calls its two-argument
 * DoNavigation, which runs the four-argument scoring search, strict first and then loose. A group
 * first lets its own items compete with the outer entries, measured from its focused item. When
 * the winner is a group, it is asked for its outer items and told which one to focus, while the
 * caller receives the group's own node.
 */
#include "QOM_GUI/Components/QOMAutoNavInterface.h"

#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"

#include <cmath>

GUI_REGISTER(cQOMAutoNavInterfaceBase, "cQOMAutoNavInterfaceBase") {}
GUI_REGISTER(cQOMAutoNavInterfaceGroupBase, "cQOMAutoNavInterfaceGroupBase") {}

bool QOMAutoNavAdd(tQOMAutoNavList& list, cQOMAutoNavInterfaceBase* entry) {
  // A null entry is refused silently; only a full list is logged.
  if (!entry) return false;
  if (list.isFull()) {
    GUI::log_gui.write(Rv::logError, "auto-navigation: more than %n navigable components; one is left out",
                       kQOMAutoNavListCapacity);
    return false;
  }
  list.add(entry);
  return true;
}

namespace {

struct Geometry {
  f32 x, y;    // position
  f32 hw, hh;  // half extents
};

Geometry geometryOf(const cQOMAutoNavInterfaceBase& entry) {
  const Rv::Matrix_float m = entry.GetWorldMatrix();
  const Rv::Vector2_float size = entry.GetSize();
  // Only the matrix diagonal scales the size: a width of 210 at scale 1 gives a half extent of
  // 100.
  return {m.m[12], m.m[13], m.get(0, 0) * size.x / cQOMAutoNavInterfaceBase::kHalfExtentDivisor,
          m.get(1, 1) * size.y / cQOMAutoNavInterfaceBase::kHalfExtentDivisor};
}

}  // namespace

bool cQOMAutoNavInterfaceBase::AllowBehind(const Rv::Vector2_float& direction) const {
  return std::fabs(direction.x) > 0.5f ? !m_NoHorizontalWrap : !m_NoVerticalWrap;
}

cQOMAutoNavInterfaceBase* cQOMAutoNavInterfaceBase::DoNavigation(const tQOMAutoNavList& list,
                                                                 const Rv::Vector2_float& direction, bool strict,
                                                                 bool allowBehind) {
  // One percent of the display per axis, so the score's offset and floor follow the resolution.
  const f32 ux = 0.01f * static_cast<f32>(displayManager.width());
  const f32 uy = 0.01f * static_cast<f32>(displayManager.height());
  const bool horizontal = std::fabs(direction.x) > std::fabs(direction.y);
  const f32 uAlong = horizontal ? ux : uy;
  const f32 dirAlong = horizontal ? direction.x : direction.y;
  const Geometry origin = geometryOf(*this);
  const f32 originAlong = horizontal ? origin.hw : origin.hh;
  const f32 originCross = horizontal ? origin.hh : origin.hw;

  // The starting score is also a floor. On a 1000 by 800 display ux is 10 and uy is 8, so it is
  // -340, and a level candidate ahead on the horizontal axis drops out beyond a distance of about
  // 350.
  f32 bestScore = -10.0f * (ux + 3.0f * uy);
  f32 bestCross = horizontal ? uy : ux;
  cQOMAutoNavInterfaceBase* result = nullptr;
  for (cQOMAutoNavInterfaceBase* candidate : list) {
    if (!candidate) continue;
    const Geometry c = geometryOf(*candidate);
    const f32 dAlong = horizontal ? c.x - origin.x : c.y - origin.y;
    const f32 dCross = horizontal ? c.y - origin.y : c.x - origin.x;
    const f32 forward = dAlong * dirAlong;
    // This also skips the origin itself when it is in the list, since its distance to itself is 0.
    if (std::fabs(forward) < 0.0001f) continue;
    if (forward < 0 && !allowBehind) continue;
    // The gap is the empty space between the two rectangles on the cross axis, and 0 when they
    // overlap there.
    const f32 gap = std::fmax(0.0f, std::fabs(dCross) - originCross - (horizontal ? c.hh : c.hw));
    if (std::fabs(dAlong) < originAlong) continue;
    if (strict && gap > kStrictGap) continue;
    const f32 k = forward > 0 ? 1.0f : -2.0f;
    // Ahead, the nearer candidate wins: with uAlong 10, distances of 50 and 100 score -40 and -90.
    // A cross gap of 10 costs a further 35.
    const f32 score = k * (uAlong - std::fabs(dAlong)) - 3.5f * gap;
    const bool tie = std::fabs(bestScore - score) < kTie;
    // On a tie with equal cross distances the later entry replaces the earlier one.
    if (tie && std::fabs(dCross) > bestCross) continue;
    if (score > bestScore || tie) {
      bestScore = score;
      bestCross = std::fabs(dCross);
      result = candidate;
    }
  }
  return result;
}

GUI::cGUINavigationNode* cQOMAutoNavInterfaceBase::DoNavigation(const tQOMAutoNavList& list,
                                                                const Rv::Vector2_float& direction) {
  const bool allowBehind = AllowBehind(direction);
  cQOMAutoNavInterfaceBase* found = DoNavigation(list, direction, true, allowBehind);
  if (!found) found = DoNavigation(list, direction, false, allowBehind);
  if (!found) return nullptr;
  if (found->IsGroup()) {
    tQOMAutoNavList items;
    found->GetSubNodes(items, true);
    // The search among the group's items still starts from this entry, so the item chosen suits
    // where the focus comes from. The result can be null when no item qualifies.
    if (!items.isEmpty()) found->SetFocused(DoNavigation(items, direction));
  }
  return found->GetNavNode();
}

GUI::cGUINavigationNode* cQOMAutoNavInterfaceGroupBase::DoNavigation(const tQOMAutoNavList& list,
                                                                     const Rv::Vector2_float& direction) {
  const bool allowBehind = AllowBehind(direction);
  if (cQOMAutoNavInterfaceBase* focused = GetFocused(direction)) {
    tQOMAutoNavList items;
    GetSubNodes(items, false);
    // The focused item is the origin here, not the group, so moves are measured from where the
    // focus really is.
    cQOMAutoNavInterfaceBase* inside = focused->DoNavigation(items, direction, true, allowBehind);
    // The winner inside against the outer candidates; the group itself is
    // no neighbour of its own items.
    tQOMAutoNavList all;
    if (inside) all.add(inside);
    for (cQOMAutoNavInterfaceBase* entry : list) {
      if (entry != this) QOMAutoNavAdd(all, entry);
    }
    if (cQOMAutoNavInterfaceBase* found = focused->DoNavigation(all, direction, true, allowBehind)) {
      // found is not null here, so when it equals inside, inside is not null either and can be
      // dereferenced below.
      if (found != inside) return found->GetNavNode();
      SetFocused(inside->GetNavNode());
      return GetNavNode();
    }
  }
  // Reached without a focused item, or when the strict pass finds nothing; the search then
  // measures from the whole group.
  return cQOMAutoNavInterfaceBase::DoNavigation(list, direction);
}

GUI::cGUINavigationNode* QOMAutoNavigate(void* userData, GUI::cGUINavigationNode* focused,
                                         const Rv::Vector2_float& direction) {
  auto* list = static_cast<tQOMAutoNavList*>(userData);
  if (!list || !focused) return nullptr;
  for (cQOMAutoNavInterfaceBase* entry : *list) {
    // The call is virtual, so a focused group searches its own items first.
    if (entry && entry->GetNavNode() == focused) return entry->DoNavigation(*list, direction);
  }
  return nullptr;
}
