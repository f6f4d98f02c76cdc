#pragma once
// Page indicators: which of a few pages (the panes of a screen) is shown,
// following a finger that drags them. A screen creates one by class name,
// binds it to a node, adds it to its group and keeps only its
// cIndicatorInterface (GetInterface<cIndicatorInterface>()):
//
//   SetSize(pages); SetSelected(page or -1); SetPosition(drag, extent);
//   SetLoading(still loading)            // the circle only
//
// Values given while inactive are stored and shown at the next Activate.
// Lengths are in the units of the "Area" rectangle, x from its centre; the
// size animations have one frame per 1/100 unit at 30 frames a second.
//
// cIndicatorHandlerComponent: a dot ("Indicator" with "Anim": clip 0
//   enter, 1 idle loop, 2 leave; and "SizeAnim") sliding along "Area".
//   Slot width s = width / size; the dot of page p sits at
//   -width / 2 + s (p + 0.5); SizeAnim is posed at max(100 s, 34) / 30 s.
//   States: 0 idle, 1 leaving, 2 entering, 3 dragging (until Activate).
// cCircleIndicatorHandlerComponent: a segment ("Indicator", its
//   "Indicator.Anim" as long as a full circle) turned clockwise to
//   page x 360 / size degrees, and a loading animation ("Loading" with
//   "Loading.Anim": 0 in, 1 loop, 2 out). States: 0 page, 1 loading in,
//   2 loading, 3 loading out; the page shows in state 0 only.
// cWIIUIndicatorHandlerComponent: a marker like the dot (SizeAnim at
//   max(100 s, 5) / 30 s) whose "Panel" and the optional colour nodes
//   "ColorMat01", "ColorMat02", ... take the colours of colors.cfg from
//   the selected page on (page mod m, m the smaller of the table's length
//   and the page count); "ColorAnim" is posed at frame size - 1. With no
//   colour table the panels keep their colours.
// cQB3IndicatorHandlerComponent: three page numbers (cQB3InfoPageNumber on
//   "Root.Buttons.ButtonNumber01" .. "03", laid out in "Root.Buttons.Area")
//   whose selection animations follow the drag position.
//
// cMETROScrollBarComponent: a cGUIScrollBar drawn as an indicator sliding
// along a vertical "Area" (also the touch area): with h the area's height
// and r the target's range size, the indicator is L = min(5, h / r) long
// (drawn at least 0.5, SizeAnim posed at 100 x that / 30 s) and its centre
// runs from h / 2 - L / 2 at position 0 to -h / 2 + L / 2 at position 1;
// with r <= 1 it hides. A touch maps to (t + H / 2) / H with H = h - the
// drawn length, clamped to 0 .. 1; with H <= 0 every touch maps to 0.
//
// Missing nodes are logged (naming the movie and the path) and leave the
// indicator's operations on them without effect; only the colour nodes are
// optional. Nothing is allocated after PostInitialize.
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/GUIBasicComponent.h"

#include "rv/Types.h"

class cQB3InfoPageNumber;

namespace Rv {
class EffectMaterial;
}

// Red, green and blue of an ARGB colour into the material's "color"
// parameter (nothing without a material or that parameter).
void SetMaterialColor(Rv::EffectMaterial* material, s32 argb);

class cIndicatorInterface {
  GUI_ABSTRACT_ROOT_CLASS(cIndicatorInterface)

 public:
  virtual ~cIndicatorInterface() = default;
  virtual void Activate() = 0;
  virtual void Deactivated() = 0;
  virtual void SetSize(s32 pages) = 0;
  virtual void SetLoading(bool loading) = 0;
  // -1: none.
  virtual void SetSelected(s32 page) = 0;
  virtual void SetPosition(f32 position, f32 extent) = 0;
};

template <class T>
class tIndicatorComponent;

// The interface of an indicator T: the page count as 8 bits unsigned, the
// page as 8 bits signed; SetLoading reaches a T that has it.
template <class T>
class tIndicatorInterface final : public cIndicatorInterface {
 public:
  explicit tIndicatorInterface(tIndicatorComponent<T>* owner) : m_Owner(owner) {}
  void Activate() override { Owner()->Activate(); }
  void Deactivated() override { Owner()->Deactivated(); }
  void SetSize(s32 pages) override { Owner()->SetSize(u8(pages)); }
  void SetLoading(bool loading) override {
    if constexpr (requires(T* t) { t->SetLoading(loading); }) Owner()->SetLoading(loading);
  }
  void SetSelected(s32 page) override { Owner()->SetSelected(s8(page)); }
  void SetPosition(f32 position, f32 extent) override { Owner()->SetPosition(position, extent); }

 private:
  T* Owner() const { return static_cast<T*>(m_Owner); }
  tIndicatorComponent<T>* m_Owner;
};

// What the indicators share: the page count (0 at first), the page (-1,
// none), a state byte and the interface.
template <class T>
class tIndicatorComponent : public cBasicGUIComponent {
 public:
  void Deactivate() override { SetFlag(kActive, false); }

  u8 GetSize() const { return m_Size; }
  s8 GetSelected() const { return m_Selected; }
  u8 GetState() const { return m_State; }
  cIndicatorInterface& GetIndicatorInterface() { return m_Interface; }

 protected:
  u8 m_Size = 0;
  s8 m_Selected = -1;
  u8 m_State = 0;
  tIndicatorInterface<T> m_Interface{this};
};

class cIndicatorHandlerComponent : public tIndicatorComponent<cIndicatorHandlerComponent> {
  GUI_CLASS(cIndicatorHandlerComponent, cBasicGUIComponent)

 public:
  enum eState : u8 { kIdle = 0, kLeaving = 1, kEntering = 2, kDragging = 3 };
  static constexpr f32 kMinSizeFrames = 34.0f;

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivated() override;

  void SetSize(u8 size);
  void SetSelected(s8 page);
  void SetPosition(f32 position, f32 extent);

  const cGUIRVMovieNodeOwner& GetIndicator() const { return m_Indicator; }
  const cGUIRVMovieNodeOwner& GetAnim() const { return m_Anim; }
  const cGUIRVMovieNodeOwner& GetSizeAnim() const { return m_SizeAnim; }

 private:
  void ShowOrHideNode();
  void SetIndicatorPosSize();

  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_Indicator;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_SizeAnim;
};

class cCircleIndicatorHandlerComponent : public tIndicatorComponent<cCircleIndicatorHandlerComponent> {
  GUI_CLASS(cCircleIndicatorHandlerComponent, cBasicGUIComponent)

 public:
  enum eState : u8 { kPage = 0, kLoadingIn = 1, kLoading = 2, kLoadingOut = 3 };

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivated() override { SetFlag(kActive, false); }

  void SetSize(u8 size);
  void SetSelected(s8 page);
  void SetPosition(f32 position, f32 extent);
  void SetLoading(bool loading);

  const cGUIRVMovieNodeOwner& GetIndicator() const { return m_Indicator; }
  const cGUIRVMovieNodeOwner& GetLoading() const { return m_Loading; }
  const cGUIRVMovieNodeOwner& GetLoadingAnim() const { return m_LoadingAnim; }

 private:
  void SetIndicatorPosSize();
  void SetIndicatorPos(f32 degrees);
  void StartLoading();
  void PlayLoading(s32 clip, bool loop);

  cGUIRVMovieNodeOwner m_Indicator;
  cGUIRVMovieNodeOwner m_IndicatorAnim;
  cGUIRVMovieNodeOwner m_Loading;
  cGUIRVMovieNodeOwner m_LoadingAnim;
  bool m_LoadingFlag = false;
};

class cWIIUIndicatorHandlerComponent : public tIndicatorComponent<cWIIUIndicatorHandlerComponent> {
  GUI_CLASS(cWIIUIndicatorHandlerComponent, cBasicGUIComponent)

 public:
  static constexpr f32 kMinSizeFrames = 5.0f;
  // The numbered colour nodes looked for (ColorMat01 .. ColorMat99).
  static constexpr s32 kMaxColorNodes = 99;

  void PostInitialize() override { SetupNodes(); }
  void SetupNodes() override;
  void Activate() override;
  void Deactivated() override;

  void SetSize(u8 size);
  void SetSelected(s8 page);
  void SetPosition(f32 position, f32 extent);

  s32 GetColorNodeCount() const { return m_ColorNodes.count(); }
  const cGUIRVMovieNodeOwner& GetColorNode(s32 i) const { return m_ColorNodes[i]; }
  const cGUIRVMovieNodeOwner& GetIndicator() const { return m_Indicator; }
  const cGUIRVMovieNodeOwner& GetPanel() const { return m_Panel; }
  const cGUIRVMovieNodeOwner& GetAnim() const { return m_Anim; }
  const cGUIRVMovieNodeOwner& GetSizeAnim() const { return m_SizeAnim; }
  const cGUIRVMovieNodeOwner& GetColorAnim() const { return m_ColorAnim; }

 private:
  void OnSizeChanged();
  void SetIndicatorPosSize();
  void SetIndicatorColor();

  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_Indicator;
  cGUIRVMovieNodeOwner m_Panel;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_SizeAnim;
  cGUIRVMovieNodeOwner m_ColorAnim;
  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_ColorNodes;
};

class cQB3IndicatorHandlerComponent : public tIndicatorComponent<cQB3IndicatorHandlerComponent> {
  GUI_CLASS(cQB3IndicatorHandlerComponent, cBasicGUIComponent)

 public:
  static constexpr s32 kAreaId = 999;
  static constexpr s32 kFirstNumberId = 998;  // then 997, 996

  void PostInitialize() override;
  void SetupNodes() override {}
  void Activate() override;
  void Deactivated() override;

  // Kept, not drawn.
  void SetSize(u8 size) { m_Size = size; }
  void SetSelected(s8 page) { m_Selected = page; }
  void SetPosition(f32 position, f32 extent);

  cQB3InfoPageNumber* GetNumber(s32 i) const { return i >= 0 && i < 3 ? m_Numbers[i] : nullptr; }

 private:
  cQB3InfoPageNumber* m_Numbers[3] = {};  // owned by the group
};

class cMETROScrollBarComponent : public cGUIScrollBar {
  GUI_CLASS(cMETROScrollBarComponent, cGUIScrollBar)

 public:
  static constexpr f32 kMaxLength = 5.0f;
  static constexpr f32 kMinThumb = 0.5f;

  using cGUIScrollBar::cGUIScrollBar;
  cMETROScrollBarComponent() = default;

  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void SetTarget(cScrollableInterface* target) override;
  void Enable(bool immediate) override;
  void Disable(bool immediate) override;
  void SetScrollPos(f32 position) override;
  f32 GetTouchPosFromArea() const override;
  using cGUIScrollBar::Disable;
  using cGUIScrollBar::Enable;

  void SetPosition(f32 position, f32 extent);

  f32 GetThumbLength() const { return m_ThumbLength; }
  f32 GetLastPosition() const { return m_LastPosition; }
  const cGUIRVMovieNodeOwner& GetIndicator() const { return m_Indicator; }
  const cGUIRVMovieNodeOwner& GetSizeAnim() const { return m_SizeAnim; }
  const cGUIRVMovieNodeOwner& GetArea() const { return m_Area; }

 private:
  cGUIRVMovieNodeOwner m_IndicatorAnim;
  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_Indicator;
  cGUIRVMovieNodeOwner m_SizeAnim;
  f32 m_LastPosition = 0;
  f32 m_ThumbLength = 0;
};
