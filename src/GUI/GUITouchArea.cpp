/*
 * Follows one touch through a drag and keeps a value and a per-move change for it. OnGesture is
 * the entry: a start gesture leads to StartTouch, moves to UpdateTouch, and an end to
 * InvalidateTouch. m_CapturedTouch, -1 when idle, ties these steps together. Both drag steps get
 * their point from HitPoint and their value from ValueAt, while the derived areas supply the hit
 * test and the size, one on a movie node's plane and one on display pixels.
 */
#include "GUI/GUITouchArea.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cGUITouchAreaBase, "cGUITouchAreaBase") {}
GUI_REGISTER(cGUITouchArea, "cGUITouchArea") {}
GUI_REGISTER(cGUISimpleTouchArea, "cGUISimpleTouchArea") {}

using GUI::sGestureData;
using GUI::sTouchEventData;

// --- Base.

void cGUITouchAreaBase::InvalidateTouch() {
  // m_Start and m_Delta are not reset here; they keep the last drag's figures until StartTouch, so
  // check IsProcessing before using them.
  if (m_Exclusive) GUI::gGUI.GetInput().RemoveTouchInputOwner(this);
  m_CapturedTouch = -1;
  m_Moved = 0;
  m_Value = {};
  GUI::cGUITouchInputHandler::InvalidateTouch();
}

void cGUITouchAreaBase::OnTouchLeave(s32 touchId) {
  if (touchId == m_CapturedTouch) InvalidateTouch();
}

void cGUITouchAreaBase::OnGesture(sGestureData& event) {
  const s32 id = event.m_TouchId;
  switch (event.m_Type) {
    case sGestureData::kStart:
      if (!IsProcessing() && id == m_TouchId) StartTouch(event);
      break;
    case sGestureData::kMove:
    case sGestureData::kHorizontal:
    case sGestureData::kVertical:
      // The subtraction maps gesture types onto eFilters, so kMove, kHorizontal and kVertical must
      // stay consecutive in that order: kHorizontal - kMove is 1, kFilterHorizontal.
      if (m_Filter == event.m_Type - sGestureData::kMove && (event.m_Flags & sGestureData::kConsumed) == 0 &&
          id == m_TouchId && id == m_CapturedTouch) {
        UpdateTouch(event);
      }
      break;
    case sGestureData::kFlickEnd:
    case sGestureData::kScrollEnd:
      // Neither the filter nor the consumed flag is checked, so an end gesture releases the
      // capture even if another handler has used it.
      if (id == m_CapturedTouch) {
        // Must run before InvalidateTouch, which clears m_Moved. A touch that never moved leaves
        // the event unconsumed.
        if (m_Moved) event.m_Flags |= sGestureData::kConsumed;
        InvalidateTouch();
        // The capture is already gone, so the base OnTouchLeave does nothing more; the call
        // matters to overrides.
        OnTouchLeave(id);
      }
      break;
    default:
      break;
  }
}

bool cGUITouchAreaBase::HitPoint(const sGestureData& event, Rv::Point2_float& point) const {
  if (m_Spatial) {
    Rv::Point3_float hit;
    if (!CheckTouch(event, hit)) return false;
    point = {hit.x, hit.y};
    return true;
  }
  return CheckTouch(event, point);
}

// Points are relative to the centre, hence the added half size for positions. With width 100,
// start x -25 and current x 25, the relative value is 50 / 100 = 0.5 and the position (50 + 25) /
// 100 = 0.75.
Rv::Point2_float cGUITouchAreaBase::ValueAt(const Rv::Point2_float& p) const {
  const f32 w = GetAreaWidth();
  const f32 h = GetAreaHeight();
  // An area without extent gives no relative value (rather than infinity).
  const auto ratio = [](f32 v, f32 size) { return size != 0.0f ? v / size : 0.0f; };
  switch (m_Type) {
    case kTypeRelative:
      return {ratio(p.x - m_Start.x, w), ratio(p.y - m_Start.y, h)};
    case kTypePosition:
      return {std::clamp(ratio(w / 2 + p.x, w), 0.0f, 1.0f), std::clamp(ratio(h / 2 + p.y, h), 0.0f, 1.0f)};
    case kTypeDelta:
      return {p.x - m_Start.x, p.y - m_Start.y};
    case kTypePoint:
    default:
      return p;
  }
}

void cGUITouchAreaBase::StartTouch(const sGestureData& event) {
  Rv::Point2_float hit;
  // A miss changes nothing, so the area stays idle.
  if (!HitPoint(event, hit)) return;
  m_CapturedTouch = event.m_TouchId;
  m_Start = hit;
  // Sets the baseline for the first delta: movement types begin at zero, the others at the touched
  // point.
  m_Value = (m_Type == kTypePosition || m_Type == kTypePoint) ? ValueAt(hit) : Rv::Point2_float{};
  m_Delta = {};
  m_Moved = 0;
  if (m_Exclusive) GUI::gGUI.GetInput().SetTouchInputOwner(event.m_TouchId, this);
}

// A missed move returns before any change: value and delta stay as they were and the event stays
// unconsumed. For movement in area units, moves to 10 and then 14 from the start give deltas 10
// and 4.
void cGUITouchAreaBase::UpdateTouch(sGestureData& event) {
  Rv::Point2_float hit;
  if (!HitPoint(event, hit)) return;
  m_Moved = 1;
  const Rv::Point2_float previous = m_Value;
  m_Value = ValueAt(hit);
  m_Delta = {m_Value.x - previous.x, m_Value.y - previous.y};
  event.m_Flags |= sGestureData::kConsumed;
}

// Solves normal · (origin + t direction - planePoint) = 0. Origin z 10, direction z -20 and the
// plane z = 0 give t = -10 / -20 = 0.5. The comparisons are negated so that NaN also ends as a
// miss. Epsilon is compared with an unnormalised product, so the lengths of both vectors count.
f32 cGUITouchAreaBase::IntersectSegmentPlane(const Rv::Point3_float& origin, const Rv::Vector3_float& direction,
                                             const Rv::Point3_float& planePoint,
                                             const Rv::Vector3_float& planeNormal, f32 epsilon) {
  const f32 denominator = Rv::dot(direction, planeNormal);
  if (!(std::fabs(denominator) >= epsilon)) return 2.0f;
  const f32 t = -Rv::dot(planeNormal, origin - planePoint) / denominator;
  if (!(t >= 0.0f && t <= 1.0f)) return 2.0f;
  return t;
}

// --- Area on a movie node.

namespace {

// An event that reached the area without going through a screen collection
// (the GUI input hands a claimed touch to its owner directly) is converted
// here with the camera of the movie's scene.
template <class Event>
Event InCameraSpace(const Event& event, const cGUIRVMovieNodeOwner& area) {
  // An event already in camera space must not be transformed a second time.
  if (event.m_Flags & Event::kConverted) return event;
  Event converted = event;
  const cGUIRVMovie* movie = area.GetMovie().get();
  GUI::cGUIInput::ConvertTouchToScene(converted, movie ? movie->GetScene() : nullptr);
  return converted;
}

}  // namespace

// Leaves the exclusive, mirrored and spatial flags and a running capture untouched.
void cGUITouchArea::Init(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* area, eFilters filter,
                         eTypes type) {
  m_Area.Set(movie, area);
  m_Filter = filter;
  m_Type = type;
}

f32 cGUITouchArea::PlaneHit(const Rv::Point3_float& origin, const Rv::Vector3_float& direction) const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = area ? area->GetRectangle() : nullptr;
  if (!rectangle) return 2.0f;
  const Rv::Matrix_float& world = rectangle->getWorldMatrix();
  // The normal keeps the node's scale; an axis scaled to zero gives a zero normal and therefore no
  // hit.
  const Rv::Vector3_float normal = Rv::cross(world.getColumn(0), world.getColumn(1));
  return IntersectSegmentPlane(origin, direction, world.getTranslation(), normal, kPlaneEpsilon);
}

bool cGUITouchArea::CheckTouch(const sTouchEventData& touch) const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  if (!area) return false;
  const sTouchEventData event = InCameraSpace(touch, m_Area);
  // In these phases the exclusive area's tracked touch only has to meet the infinite plane, so it
  // still counts beyond the rectangle's edges. The limit 1.5 separates parameters in [0, 1] from
  // the miss value 2.
  if (event.m_TouchId == m_TouchId && m_Exclusive && event.m_Phase != kPhaseBeganOrMoved) {
    return PlaneHit(event.m_Point, event.m_Vector) < 1.5f;
  }
  return area->IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

bool cGUITouchArea::CheckTouch(const sGestureData& gesture, Rv::Point2_float& point) const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  if (!area) return false;
  const sGestureData event = InCameraSpace(gesture, m_Area);
  // Tests the plane, not the rectangle, so a drag can continue past the edge and relative values
  // can exceed 1.
  const f32 t = PlaneHit(event.m_Point, event.m_Vector);
  if (!(t < 1.5f)) return false;
  const Rv::Point3_float local = area->GetDistance(event.m_Point, event.m_Vector, t);
  point = m_Mirrored ? Rv::Point2_float{-local.x, -local.y} : Rv::Point2_float{local.x, local.y};
  return true;
}

// Needs no area check, since PlaneHit reports a miss without one. Mirroring is not applied to this
// form.
bool cGUITouchArea::CheckTouch(const sGestureData& gesture, Rv::Point3_float& point) const {
  const sGestureData event = InCameraSpace(gesture, m_Area);
  const f32 t = PlaneHit(event.m_Point, event.m_Vector);
  if (!(t < 1.5f)) return false;
  point = {event.m_Point.x + t * event.m_Vector.x, event.m_Point.y + t * event.m_Vector.y,
           event.m_Point.z + t * event.m_Vector.z};
  return true;
}

f32 cGUITouchArea::GetAreaWidth() const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  return area ? area->GetWidth() : 0.0f;
}

f32 cGUITouchArea::GetAreaHeight() const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  return area ? area->GetHeight() : 0.0f;
}

// --- Area of display pixels.

void cGUISimpleTouchArea::Init(s32 x, s32 y, s32 width, s32 height, eFilters filter, eTypes type) {
  m_X = x;
  m_Y = y;
  m_Width = width;
  m_Height = height;
  m_Filter = filter;
  m_Type = type;
}

bool cGUISimpleTouchArea::HitPixel(s32 u, s32 v, Rv::Point2_float* point) const {
  // In 64 bits: pixel positions and rectangles come from data and the
  // display; their difference must not overflow.
  const s64 dx = s64(u) - m_X;
  const s64 dy = s64(v) - m_Y;
  // Inclusive bounds let a position reach exactly 1: width 100 accepts offsets 0 to 100. A
  // negative size never hits.
  if (dx < 0 || dx > m_Width || dy < 0 || dy > m_Height) return false;
  if (point) {
    // With m_X 10 and width 100, pixel 85 gives offset 75 and x = 25; mirrored it is -25, turning
    // position 0.75 into 0.25.
    const Rv::Point2_float p{f32(dx) - f32(m_Width) / 2, f32(dy) - f32(m_Height) / 2};
    *point = m_Mirrored ? Rv::Point2_float{-p.x, -p.y} : p;
  }
  return true;
}

bool cGUISimpleTouchArea::CheckTouch(const sTouchEventData& event) const {
  return HitPixel(event.m_X, event.m_Y, nullptr);
}

// Unlike the plane test, this fails outside the rectangle, so even an exclusive drag holds its
// last value there until it returns.
bool cGUISimpleTouchArea::CheckTouch(const sGestureData& event, Rv::Point2_float& point) const {
  return HitPixel(event.m_X, event.m_Y, &point);
}
