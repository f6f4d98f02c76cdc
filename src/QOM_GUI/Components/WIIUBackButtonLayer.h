#pragma once
// cWIIUBackButtonLayer: a back button (id 0) and a filter button (id 1)
// for a console's second touch screen, drawn from the layer's own movie
// into its own scene, in the secondary display's pass after the post
// effect only. Presses reach two callbacks (event, id). On a machine with
// one screen nothing shows the layer, so it stays inert: it draws nothing
// and takes no touches while it is not shown.
//
//   BackButtons = { Class = cWIIUBackButtonLayer Movie = back_buttons.cfg }
//
// The movie holds "Root.BackButton" and "Root.FilterButton" (plain
// cButtonSetButton nodes) or, with "Root.BackButtonAnim" /
// "Root.FilterButtonAnim", buttons on "Root.BackButton.Button" /
// "Root.FilterButton.Button" whose second animation plays on that node
// (cDoubleAnimatedButton).
//
// cDoubleAnimatedButton: a cButtonSetButton that also plays "in" when it
// appears and "out" when it leaves on a second animation node, and is
// busy while that animation plays.
#include "GUI/GUIComponent.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/Delegate.h"
#include "rv/EmbeddedString.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Scene.h"

class cGUIRVMovie;

class cDoubleAnimatedButton : public cButtonSetButton {
  GUI_CLASS(cDoubleAnimatedButton, cButtonSetButton)

 public:
  static constexpr s32 kNameCapacity = 64;

  cDoubleAnimatedButton() = default;
  // animNode: the path of the second animation node in the movie.
  cDoubleAnimatedButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                        const Rv::PureString& buttonNode, const Rv::PureString& animNode, s32 id, f32 appearDelay);

  void SetupNodes() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void Update(f32 dt) override;
  void ChangeState(s32 state) override;

  cGameGUIRVAnim* SecondAnim() const;

 private:
  void Prepare(const char* clip);

  Rv::EmbeddedString<kNameCapacity> m_SecondName;
  cGUIRVMovieNodeOwner m_Second;
};

class cWIIUBackButtonLayer : public cQOMGUILayer, public tQOMGUIFlaggedRenderable<cWIIUBackButtonLayer> {
  GUI_CLASS(cWIIUBackButtonLayer, cQOMGUILayer)

 public:
  using Callback = Rv::DelegateBaseVoid2<s32, s32>;  // (event, component id)
  enum eButton : s32 { kBack = 0, kFilter = 1 };
  static constexpr f32 kAppearDelay = 0.05f;

  cWIIUBackButtonLayer() = default;
  ~cWIIUBackButtonLayer() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  void PreRender() override;
  void Render() override {}
  using tQOMGUIFlaggedRenderable<cWIIUBackButtonLayer>::Render;
  bool IsActive() const override;
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
  void SetOwner(cQOMMenuObject*) override {}
  void SetResolution() override {}
  // The flagged pass: the secondary display's pass after the post effect.
  void OnRender(s32 flags);

  void SetMovie(const Rv::PureString& file);
  void SetBackCallback(const Callback& callback) { m_Back = callback; }
  void SetFilterCallback(const Callback& callback) { m_Filter = callback; }

  bool IsShown() const { return m_Shown; }
  const Rv::SharedPointer<cGUIRVMovie>& GetMovie() const { return m_Movie; }
  Rv::Fp::Scene& GetScene() { return m_Scene; }
  GUI::cGUIComponentGroup& GetGroup() { return m_Group; }
  GUI::cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  cButtonSetButton* GetButton(s32 id) const;
  // The buttons' events: id 1 to the filter callback, id 0 to the back
  // callback (when set); other ids are ignored.
  void OnComponentEvent(s32 event, s32 id);

 private:
  cButtonSetButton* MakeButton(const char* name, s32 id);
  void HideMovie();

  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  Rv::Fp::Scene m_Scene;
  GUI::cGUIComponentGroup m_Group;
  GUI::cGUITouchHandler m_TouchHandler;
  Callback m_Back;
  Callback m_Filter;
  bool m_Shown = false;
};
