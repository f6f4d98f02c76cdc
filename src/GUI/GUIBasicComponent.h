#pragma once
// cBasicGUIComponent: a component bound to a node of its screen's movie.
// Bound by path, it keeps the path and follows movie changes (SetMovie
// rebinds the same path in the new movie); bound directly to a node, it
// keeps that node. SetupNodes, run at PostInitialize and after each
// rebinding, finds the component's child nodes by name ("Area", "Text").
//
// cBasicNavComponent: a basic component that can take the focus and
// receive touches. It carries two interface parts, a navigation node and a
// touch input handler, which cObjectPtr::GetInterface yields and which
// forward to the component's own slots below (so a widget overrides
// IsNavigationActive, OnButtonEvent, OnFocused, CheckTouch, OnGesture ...
// on the component itself). The touch part tracks touches only when the
// widget's OnTouchEvent asks it to:
//
//   bool OnTouchEvent(GUI::sTouchEventData& e) override { return TrackTouch(e); }
//
// and the widget activates the part with itself (ActivateTouch).
#include "GUI/GUIComponent.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchInputHandler.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"

class cGUIRVMovie;
class cGUIRVMovieNode;

class cBasicGUIComponent : public GUI::cGUIComponent {
  GUI_ABSTRACT_CLASS(cBasicGUIComponent, GUI::cGUIComponent)

 public:
  // Binds nothing; follows movie changes.
  cBasicGUIComponent();
  // Binds nothing.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, s32 id);
  // Binds the node at the path, keeps the path, follows movie changes.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, s32 id);
  // Binds the node directly.
  cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     cGUIRVMovieNode* node, s32 id);

  // SetupNodes.
  void PostInitialize() override;

  virtual bool AutoHandleMovieChange() const { return HasFlag(kFollowsMovie); }
  virtual void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie);
  virtual void SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node);
  virtual void SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path);
  virtual void SetupNodes() = 0;
  // The parameter holder's empty text.
  virtual Rv::PureUcs2 GetTooltip();
  // The dot-matrix display clip to show; 0 for none.
  virtual s32 GetDMDClip() const { return 0; }

  const cGUIRVMovieNodeOwner& GetNodeOwner() const { return m_Node; }
  cGUIRVMovieNodeOwner& GetNodeOwner() { return m_Node; }
  Rv::PureString GetNodePath() const { return m_NodePath; }

 protected:
  cGUIRVMovieNodeOwner m_Node;
  Rv::String m_NodePath;
};

class cBasicNavComponent : public cBasicGUIComponent {
  GUI_ABSTRACT_CLASS(cBasicNavComponent, cBasicGUIComponent)

 public:
  using cBasicGUIComponent::cBasicGUIComponent;

  // Focusable while navigable (32) and active (1).
  virtual bool IsNavigationActive() const { return HasFlag(kNavigable) && HasFlag(kActive); }
  virtual bool OnButtonEvent(GUI::sButtonEventData&) { return false; }
  virtual void OnFocused() { SetFlag(kFocused, true); }
  virtual void OnFocusLost() { SetFlag(kFocused, false); }
  virtual bool IsFocused() const { return HasFlag(kFocused); }
  // Takes no touch unless the widget tracks it (TrackTouch).
  virtual bool OnTouchEvent(GUI::sTouchEventData&) { return false; }
  virtual void OnTouchEnter(s32) { OnFocused(); }
  virtual void OnTouchLeave(s32) { OnFocusLost(); }
  virtual void OnGesture(GUI::sGestureData& event) = 0;
  virtual bool CheckTouch(const GUI::sTouchEventData& event) const = 0;
  // Adds the touch part to the touch handler.
  virtual void AddTo(GUI::cGUITouchHandler* handler);

  // The touch input handler's own tracking of the event (hit test with
  // CheckTouch, OnTouchEnter / OnTouchLeave).
  bool TrackTouch(GUI::sTouchEventData& event);
  void ActivateTouch() { m_TouchPart.Activate(); }
  void DeactivateTouch() { m_TouchPart.Deactivate(); }

  GUI::cGUINavigationNode& GetNavigationNode() { return m_NavPart; }
  GUI::cGUITouchInputHandler& GetTouchInputHandler() { return m_TouchPart; }
  const GUI::cGUITouchInputHandler& GetTouchInputHandler() const { return m_TouchPart; }

 private:
  class cTouchPart final : public GUI::cGUITouchInputHandler {
   public:
    explicit cTouchPart(cBasicNavComponent* owner) : m_Owner(owner) {}
    bool OnTouchEvent(GUI::sTouchEventData& event) override { return m_Owner->OnTouchEvent(event); }
    void OnTouchEnter(s32 touchId) override { m_Owner->OnTouchEnter(touchId); }
    void OnTouchLeave(s32 touchId) override { m_Owner->OnTouchLeave(touchId); }
    void OnGesture(GUI::sGestureData& event) override { m_Owner->OnGesture(event); }
    bool CheckTouch(const GUI::sTouchEventData& event) const override { return m_Owner->CheckTouch(event); }
    // A screen registers its components through this part: the owner
    // decides what goes into the handler (a collection adds its icons).
    void AddTo(GUI::cGUITouchHandler* handler) override { m_Owner->AddTo(handler); }
    bool Track(GUI::sTouchEventData& event) { return GUI::cGUITouchInputHandler::OnTouchEvent(event); }

   private:
    cBasicNavComponent* m_Owner;
  };

  GUI::tOwnerNavigationNode<cBasicNavComponent> m_NavPart{this};
  cTouchPart m_TouchPart{this};
};
