#pragma once
// cInfoPane: the base of every information pane of the info-pane layer
// (InfoPaneLayer.h). A pane is a GUI screen of the layer whose handler
// derives from this class; the layer asks every pane each frame for its
// data (ProcessPane, shown or not), keeps the panes whose IsDataValid is
// true in its rotation and shows exactly one of them at a time.
//
//   class cMyPane : public cInfoPane {
//     GUI_CLASS(cMyPane, cInfoPane)
//     void Activate(s32 mode) override { ActivatePane(u32(mode)); }
//     void Deactivate(s32 mode) override { DeActivatePane(u32(mode)); }
//     void ProcessPane(bool online, s32 tableID, s32 tableIndex) override { m_DataValid = ...; }
//     Rv::PureUcs2 GetHeaderText() override { return ...; }
//   };
//
// Configuration keys: "Indicator" and "ScrollBar" (GUI class names of a
// page indicator and a scroll bar inside the pane; an unknown name leaves
// the component out, logged), "UseRVA" (the RVA dial switch places the
// pane; its own slide animation is not used), "ContentRoot" (the dotted
// path under which a subclass finds its content; "Root" when empty).
//
// Components of the base: 128 scroll bar on "Root.ScrollBar", 129 header
// label on "Root.Header", 130 table icon on "Root.TableIcon", 131 page
// indicator on "Root.Indicator", each made only when its class is
// configured or its node exists. Identifiers below 128 are the subclasses'.
//
// Pane states: 0 sliding to the centre, 1 idle (active, or done
// deactivating), 2 deactivating, 3 activated by the dial and waiting for
// the turn to end. The slide animation is only ever placed (never played),
// so the activation and deactivation steps finish on their first call and
// the pane follows the dial.
//
// Activation mode 1 is the layer's opening (the pane sits in the centre),
// mode 2 the dial (the dial places it).
//
// The handler is an oriented one: when the layer follows the device
// orientation its panes are oriented screens, and a pane activated in
// portrait takes its portrait movie ("MovieP"; the landscape one without
// it): SetupNodes rebinds the clip areas and the components follow.
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIScreen.h"
#include "GUI/Components/GUIScrollBar.h"
#include "QOM_GUI/Screens/OrientedScreen.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"

class cClassRTIBase;
class cIndicatorInterface;
class cInfoPaneLayer;
class cSimpleLabelComponent;
class cTableIconComponent;

class cInfoPane : public cOrientedScreenHandler {
  GUI_ABSTRACT_CLASS(cInfoPane, cOrientedScreenHandler)

 public:
  enum ePaneState : s32 { kSliding = 0, kIdle = 1, kDeactivating = 2, kWaitingForTurn = 3 };
  enum eComponent : s32 { kScrollBarId = 128, kHeaderId = 129, kTableIconId = 130, kIndicatorId = 131 };
  enum eMode : u32 { kModeOpening = 1, kModeDial = 2 };

  cInfoPane() = default;

  // The screen handler's steps.
  void OnInitialize(Rv::LoadRepository& repository) override;
  void OnPostInitialize() override;
  bool OnActivate(f32 dt) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData&) override {}

  // The clip areas of the pane's current movie.
  void SetupNodes() override;

  // Why the configured pane cannot work (the layer then leaves it out,
  // logging the reason); null when it can.
  virtual const char* ConfigurationFault() const { return nullptr; }

  // Every frame while the layer is not closed, for every pane: the
  // layer's online flag, the active table and its catalogue index (-1).
  virtual void ProcessPane(bool online, s32 tableID, s32 tableIndex) = 0;
  // Takes part in the rotation.
  virtual bool IsDataValid() const { return m_DataValid; }
  // The indicator shows a loading mark.
  virtual bool IsLoading() const { return m_Loading; }
  // The pane became fully active: the layer's scroll bar is let go.
  virtual void Activated();
  virtual void OnFocusLost() {}
  // Without a header label of its own the layer's header shows the title.
  virtual void OnFocused();
  virtual Rv::PureUcs2 GetHeaderText() = 0;

  // For the subclasses' Activate and Deactivate.
  void ActivatePane(u32 mode);
  void DeActivatePane(u32 mode);
  // The layer's header (without a label of its own) or the label, which
  // shows GetHeaderText (the argument is then not used).
  void SetHeaderText(const Rv::PureUcs2& text);
  // The pane's own scroll bar, else the layer's.
  void SetScrollbarTarget(cGUIScrollBar::cScrollableInterface* target);
  void SetTableIcon(s32 tableID);
  // The pane's own clip areas when its movie has them, else the layer's.
  const cGUIRVMovieNodeOwner& GetContentClipArea() const;
  const cGUIRVMovieNodeOwner& GetHeaderClipArea() const;
  // The layer's turn ended on this pane.
  void TouchActivationFinished();

  // The layer adds the pane: its position in the layer's panes.
  void AttachToLayer(cInfoPaneLayer* layer, s32 index);
  void SetIndicatorClass(const Rv::PureString& name);
  void SetScrollBarClass(const Rv::PureString& name);

  cInfoPaneLayer* GetLayer() const { return m_Layer; }
  s32 GetIndex() const { return m_Index; }
  bool UsesRVA() const { return m_UseRVA; }
  bool IsPaneActive() const { return m_Active; }
  s32 GetPaneState() const { return m_PaneState; }
  Rv::PureString GetContentRoot() const;
  cGUIBasicModelAnimation& GetSlideAnim() { return m_SlideAnim; }
  cGUIScrollBar* GetScrollBar() const { return m_ScrollBar; }
  cIndicatorInterface* GetIndicator() const { return m_Indicator; }
  cSimpleLabelComponent* GetHeaderLabel() const { return m_HeaderLabel; }
  cTableIconComponent* GetTableIcon() const;

  GUI_MEMBER(bool, UseRVA, false)
  GUI_MEMBER(Rv::String, ContentRoot)

 protected:
  cInfoPaneLayer* m_Layer = nullptr;
  s32 m_Index = -1;
  bool m_DataValid = true;
  bool m_Loading = false;
  bool m_Active = false;
  s32 m_PaneState = -1;
  cGUIBasicModelAnimation m_SlideAnim;
  cGUIRVMovieNodeOwner m_ContentClipArea;
  cGUIRVMovieNodeOwner m_HeaderClipArea;
  cGUIRVMovieNodeOwner m_ListBoxClipArea;
  cGUIScrollBar* m_ScrollBar = nullptr;
  cClassRTIBase* m_ScrollBarClass = nullptr;
  cIndicatorInterface* m_Indicator = nullptr;
  cClassRTIBase* m_IndicatorClass = nullptr;
  cSimpleLabelComponent* m_HeaderLabel = nullptr;
};

// A component made from a configured GUI class name, bound to the node at
// path of the movie, added to the group with the id; null (logged) when
// the class is no component. Shared by the layer and its panes.
GUI::cGUIComponent* MakeInfoPaneComponent(cClassRTIBase* rti, GUI::cGUIComponentGroup& group,
                                          const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
                                          s32 id);
// The registered class of that name, or null (logged, naming the owner
// and the key) when the name is not empty and the registry has no such
// class or it is not an instance of base.
cClassRTIBase* FindInfoPaneClass(const Rv::PureString& name, const cClassRTIBase* base, const char* key);
