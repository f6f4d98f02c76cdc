#pragma once
// Layout containers: a menu whose number of elements varies (buttons for
// the options on offer) arranges them in a rectangle of its movie. Objects
// that take part implement cGUILayoutObjectInterface; a container measures
// them and then places them, in integer units (a hundredth of the area
// node's unit).
//
// Two passes, as in most toolkits: OnMeasure(param) with, per axis, a mode
// (0 unspecified, 1 exactly, 2 at most) and a size sets the measured size;
// OnLayout(position, size) places the object with its top-left corner at
// the position, in the space of the position's scene object.
//
// cGUILayoutLinear arranges its objects in a row (Orientation 0) or a
// column (1) with Padding units between neighbours. When they do not fit
// (or must fill exactly), the space is shared by the objects' "Weight"s in
// repeated passes: an object that needs less than its share keeps its
// need, and what it leaves is shared again among the others. On the main
// axis the alignment is 0 start, 1 centre, 2 spread (the free space
// becomes the gaps), 3 end; on the cross axis 0 start, 1 centre, 3 end
// (other values act as 0).
//
//   Layout = { Class = cGUILayoutLinear Orientation = 0 Padding = 5 HAlign = 2
//     Objects = [ :OkButton :CancelButton ] }
//
// A missing object (a reference that names nothing or an object without
// the interface) is skipped, logged once; a negative Padding or Weight is
// taken as 0, logged once.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Space;
}

namespace GUI {

enum eGUILayoutMode : s32 { LAYOUT_UNSPECIFIED = 0, LAYOUT_EXACTLY = 1, LAYOUT_AT_MOST = 2 };
enum eGUILayoutAlign : s32 { ALIGN_START = 0, ALIGN_CENTRE = 1, ALIGN_SPREAD = 2, ALIGN_END = 3 };

struct sGUILayoutMeasureParam {
  struct sAxis {
    s32 mode = LAYOUT_UNSPECIFIED;
    s32 size = 0;
  };
  sAxis axis[2];  // x, then y

  sGUILayoutMeasureParam() = default;
  sGUILayoutMeasureParam(s32 modeX, s32 sizeX, s32 modeY, s32 sizeY) : axis{{modeX, sizeX}, {modeY, sizeY}} {}
};

struct sGUILayoutSize {
  s32 width = 0;
  s32 height = 0;
  s32& operator[](s32 axis) { return axis == 0 ? width : height; }
  s32 operator[](s32 axis) const { return axis == 0 ? width : height; }
};

struct sGUILayoutRefPosition {
  s32 x = 0;
  s32 y = 0;
  Rv::Fp::Space* space = nullptr;  // the space the objects are placed in
  s32& operator[](s32 axis) { return axis == 0 ? x : y; }
  s32 operator[](s32 axis) const { return axis == 0 ? x : y; }
};

class cGUILayoutParam {
  GUI_ROOT_CLASS(cGUILayoutParam)

 public:
  virtual ~cGUILayoutParam() = default;
  // The share when space is distributed (never below 0).
  f32 GetWeight() const;

  GUI_MEMBER(f32, Weight, 1.0f)
 private:
  mutable bool m_Reported = false;
};

class cGUILayoutObjectInterface {
  GUI_ABSTRACT_ROOT_CLASS(cGUILayoutObjectInterface)

 public:
  virtual ~cGUILayoutObjectInterface() = default;
  // Sets m_Measured.
  virtual void OnMeasure(const sGUILayoutMeasureParam& param) = 0;
  virtual void OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) = 0;
  // The object's parameters, or null (weight 1).
  virtual cGUILayoutParam* GetParams() const = 0;

  const sGUILayoutSize& GetMeasuredSize() const { return m_Measured; }

  sGUILayoutSize m_Measured;
};

class cGUILayoutContainer : public cGUILayoutObjectInterface {
  GUI_ABSTRACT_CLASS(cGUILayoutContainer, cGUILayoutObjectInterface)

 public:
  // Every object in order gets OnMeasure(param); total sums the measured
  // widths and heights, largest keeps the maximum of each.
  void MeasureObjects(const sGUILayoutMeasureParam& param, sGUILayoutSize& largest, sGUILayoutSize& total);
  // Appends an object (not owned).
  void AddObject(cGUILayoutObjectInterface* object) { m_Objects.add(object); }
  s32 GetObjectCount() const { return m_Objects.count(); }
  cGUILayoutObjectInterface* GetObject(s32 i) const { return m_Objects[i]; }

  Rv::DynamicArray<cGUILayoutObjectInterface*> m_Objects;

 protected:
  // Drops the null entries that a configuration left (logged once each).
  void DropMissingObjects();
};

class cGUILayoutLinear : public cGUILayoutContainer {
  GUI_CLASS(cGUILayoutLinear, cGUILayoutContainer)

 public:
  ~cGUILayoutLinear() override;
  void OnMeasure(const sGUILayoutMeasureParam& param) override;
  void OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) override;
  cGUILayoutParam* GetParams() const override { return m_Params; }
  // Shares the size of param on axis by weight (the objects do not fit or
  // must fill exactly); the container's size on it is that size.
  void MeasureObjectsLinear(const sGUILayoutMeasureParam& param, s32 axis);

  // The gap between neighbours, never below 0.
  s32 GetPadding() const;

  GUI_MEMBER(cGUILayoutParam*, Params, nullptr)  // owned
  GUI_MEMBER(s8, Orientation, 1)
  GUI_MEMBER(s8, Padding, 0)
  GUI_MEMBER(s8, VAlign, 1)
  GUI_MEMBER(s8, HAlign, 1)
  GUI_MEMBER(bool, FillParent, true)

 private:
  s32 MainAxis() const { return m_Orientation == 1 ? 1 : 0; }
  mutable bool m_PaddingReported = false;
  Rv::DynamicArray<bool> m_Sharing;  // per object: still shares the space
};

}  // namespace GUI
