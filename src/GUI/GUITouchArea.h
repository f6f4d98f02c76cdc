#pragma once
// Touch areas: a tracked touch's drag turned into a value inside an area
// (sliders, dials, scrolling). The area captures the touch at the drag's
// start gesture and follows the move gestures of its filter (0 any
// direction, 1 horizontal, 2 vertical) until the drag ends. The value, with
// W and H the area's size, the hit point (x, y) relative to the area's
// centre and (sx, sy) the start point:
//   type 0  ((x - sx) / W, (y - sy) / H)            relative movement
//   type 1  ((W / 2 + x) / W, (H / 2 + y) / H)     position, clamped to [0, 1]
//   type 2  (x - sx, y - sy)                        movement in area units
//   type 3  (x, y)                                  position in area units
// Delta is the change of the last move. Exclusive areas claim the touch
// from the GUI input, so the drag stays theirs when it leaves the area;
// mirrored areas negate their hit coordinates; spatial areas hit-test in
// camera space.
//
//   cGUISimpleTouchArea area;                       // pixels on the display
//   area.Init(10, 20, 100, 40, cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypeDelta);
//   area.Activate();  touchHandler.AddEventHandler(&area);
//   ... if (area.IsProcessing()) Scroll(area.GetDelta()) ...
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchInputHandler.h"

#include "rv/Point2.h"
#include "rv/SharedPointer.h"
#include "rv/Vector3.h"

class cGUIRVMovie;
class cGUIRVMovieNode;

class cGUITouchAreaBase : public GUI::cGUITouchInputHandler {
  GUI_ABSTRACT_CLASS(cGUITouchAreaBase, GUI::cGUITouchInputHandler)

 public:
  enum eFilters : s32 { kFilterAny = 0, kFilterHorizontal = 1, kFilterVertical = 2 };
  enum eTypes : s32 { kTypeRelative = 0, kTypePosition = 1, kTypeDelta = 2, kTypePoint = 3 };
  static constexpr f32 kPlaneEpsilon = 1e-5f;

  void InvalidateTouch() override;
  void OnTouchEnter(s32) override {}
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;

  virtual f32 GetAreaWidth() const = 0;
  virtual f32 GetAreaHeight() const = 0;
  // The hit point in the area's plane, relative to its centre.
  virtual bool CheckTouch(const GUI::sGestureData& event, Rv::Point2_float& point) const = 0;
  // The hit point in camera space.
  virtual bool CheckTouch(const GUI::sGestureData& event, Rv::Point3_float& point) const = 0;
  using GUI::cGUITouchInputHandler::CheckTouch;

  void StartTouch(const GUI::sGestureData& event);
  void UpdateTouch(GUI::sGestureData& event);
  bool IsProcessing() const { return m_CapturedTouch != -1; }
  // The segment parameter where origin + t direction meets the plane, 2
  // for none (t outside [0, 1] or the segment parallel within epsilon).
  static f32 IntersectSegmentPlane(const Rv::Point3_float& origin, const Rv::Vector3_float& direction,
                                   const Rv::Point3_float& planePoint, const Rv::Vector3_float& planeNormal,
                                   f32 epsilon);

  const Rv::Point2_float& GetValue() const { return m_Value; }
  const Rv::Point2_float& GetDelta() const { return m_Delta; }
  const Rv::Point2_float& GetStart() const { return m_Start; }
  bool HasMoved() const { return m_Moved != 0; }
  eFilters GetFilter() const { return m_Filter; }
  eTypes GetType() const { return m_Type; }
  void SetFilter(eFilters filter) { m_Filter = filter; }
  void SetType(eTypes type) { m_Type = type; }
  void SetExclusive(bool on) { m_Exclusive = on; }
  void SetMirrored(bool on) { m_Mirrored = on; }
  void SetSpatial(bool on) { m_Spatial = on; }
  bool IsExclusive() const { return m_Exclusive != 0; }

 protected:
  // The hit point in the area's frame by the spatial flag.
  bool HitPoint(const GUI::sGestureData& event, Rv::Point2_float& point) const;
  Rv::Point2_float ValueAt(const Rv::Point2_float& point) const;

  s32 m_CapturedTouch = -1;
  Rv::Point2_float m_Start;
  Rv::Point2_float m_Value;
  Rv::Point2_float m_Delta;
  eFilters m_Filter = kFilterAny;
  eTypes m_Type = kTypeRelative;
  u8 m_Moved = 0;
  u8 m_Exclusive = 0;
  u8 m_Mirrored = 0;
  u8 m_Spatial = 0;
};

// An area bound to a rectangle area node of a movie (in the node's plane).
class cGUITouchArea : public cGUITouchAreaBase {
  GUI_CLASS(cGUITouchArea, cGUITouchAreaBase)

 public:
  void Init(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* area, eFilters filter, eTypes type);

  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  bool CheckTouch(const GUI::sGestureData& event, Rv::Point2_float& point) const override;
  bool CheckTouch(const GUI::sGestureData& event, Rv::Point3_float& point) const override;
  f32 GetAreaWidth() const override;
  f32 GetAreaHeight() const override;

  const cGUIRVMovieNodeOwner& GetArea() const { return m_Area; }

 private:
  // The segment parameter on the node's infinite plane (2: none).
  f32 PlaneHit(const Rv::Point3_float& origin, const Rv::Vector3_float& direction) const;

  cGUIRVMovieNodeOwner m_Area;
};

// An area of display pixels: x, y, width, height, both bounds inclusive.
class cGUISimpleTouchArea : public cGUITouchAreaBase {
  GUI_CLASS(cGUISimpleTouchArea, cGUITouchAreaBase)

 public:
  void Init(s32 x, s32 y, s32 width, s32 height, eFilters filter, eTypes type);

  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  bool CheckTouch(const GUI::sGestureData& event, Rv::Point2_float& point) const override;
  // No spatial form: always a miss.
  bool CheckTouch(const GUI::sGestureData&, Rv::Point3_float&) const override { return false; }
  f32 GetAreaWidth() const override { return f32(m_Width); }
  f32 GetAreaHeight() const override { return f32(m_Height); }

 private:
  bool HitPixel(s32 u, s32 v, Rv::Point2_float* point) const;

  s32 m_X = 0;
  s32 m_Y = 0;
  s32 m_Width = 0;
  s32 m_Height = 0;
};
