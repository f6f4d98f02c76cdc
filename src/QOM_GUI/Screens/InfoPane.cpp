/*
 * Carries an information pane from configuration through activation to deactivation as one entry
 * in a layer's rotation. Class names become RTI classes when the properties are set, and
 * OnInitialize makes components from them on the screen's movie. ActivatePane then picks the route
 * through m_PaneState: an opened pane goes straight to idle, a dialled one waits until
 * TouchActivationFinished releases it, and OnActivate and OnDeactivate report when each phase is
 * over. Clip areas, header and scroll bar are the pane's own where it has them and otherwise the
 * layer's.
 */
#include "QOM_GUI/Screens/InfoPane.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Screens/InfoPaneDialSwitch.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "QOM_GUI/Screens/TableIconComponent.h"

GUI_REGISTER(cInfoPane, "cInfoPane") {
  r.Setter("Indicator", &Self::SetIndicatorClass);
  r.Setter("ScrollBar", &Self::SetScrollBarClass);
  GUI_PROP(UseRVA);
  GUI_PROP(ContentRoot);
}

using Rv::PureString;

cClassRTIBase* FindInfoPaneClass(const PureString& name, const cClassRTIBase* base, const char* key) {
  if (name.isEmpty()) return nullptr;
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(name);
  // A null base skips the kind check, so any registered class of that name passes.
  if (!rti || (base && !rti->IsInstanceOf(base))) {
    GUI::log_gui.write(Rv::logError, "info pane: %n \"%n\" is no known class of that kind; it is left out",
                       PureString(key), name);
    return nullptr;
  }
  return rti;
}

GUI::cGUIComponent* MakeInfoPaneComponent(cClassRTIBase* rti, GUI::cGUIComponentGroup& group,
                                          const Rv::SharedPointer<cGUIRVMovie>& movie, const PureString& path,
                                          s32 id) {
  if (!rti) return nullptr;
  cObjectPtr object = rti->CreateObject();
  if (object.IsNull()) return nullptr;
  auto* component = object.GetInterface<cBasicGUIComponent>();
  // The object has not joined the group yet, so it must be deleted here or it would leak.
  if (!component) {
    GUI::log_gui.write(Rv::logError, "info pane: class \"%n\" is no component; it is left out", rti->GetName());
    object.Delete();
    return nullptr;
  }
  component->SetId(id);
  group.AddComponent(component);
  component->SetNode(movie, path);
  return component;
}

void cInfoPane::SetIndicatorClass(const PureString& name) {
  m_IndicatorClass = FindInfoPaneClass(name, &cBasicGUIComponent::s_ClassRTI, "Indicator");
}

void cInfoPane::SetScrollBarClass(const PureString& name) {
  m_ScrollBarClass = FindInfoPaneClass(name, &cGUIScrollBar::s_ClassRTI, "ScrollBar");
}

void cInfoPane::AttachToLayer(cInfoPaneLayer* layer, s32 index) {
  m_Layer = layer;
  m_Index = index;
}

PureString cInfoPane::GetContentRoot() const {
  return m_ContentRoot.isEmpty() ? PureString("Root") : PureString(m_ContentRoot);
}

void cInfoPane::OnInitialize(Rv::LoadRepository&) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const auto has = [&](const char* path) { return movie && movie->GetNode(PureString(path)) != nullptr; };
  if (auto* indicator = MakeInfoPaneComponent(m_IndicatorClass, *m_Group, movie, PureString("Root.Indicator"),
                                              kIndicatorId)) {
    // The interface is looked up through the RTI from the complete object: dynamic_cast to void*
    // gives the address of the most derived object, which is the one that belongs with the class
    // reported by GetClass.
    const cObjectPtr object(dynamic_cast<void*>(indicator), indicator->GetClass());
    m_Indicator = object.GetInterface<cIndicatorInterface>();
  }
  if (auto* bar = MakeInfoPaneComponent(m_ScrollBarClass, *m_Group, movie, PureString("Root.ScrollBar"),
                                        kScrollBarId)) {
    m_ScrollBar = dynamic_cast<cGUIScrollBar*>(bar);
    if (m_ScrollBar) {
      m_ScrollBar->SetPlayAnimOnDeactivate(false);
      m_ScrollBar->AddTo(m_TouchHandler);
    }
  }
  // The pointer is not kept; GetTableIcon finds the icon again in the group by kTableIconId.
  if (has("Root.TableIcon")) new cTableIconComponent(m_Group, movie, PureString("Root.TableIcon"), kTableIconId);
  if (has("Root.Header")) m_HeaderLabel = new cSimpleLabelComponent(m_Group, movie, PureString("Root.Header"), kHeaderId, true);
}

void cInfoPane::OnPostInitialize() { SetupNodes(); }

void cInfoPane::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  const auto bind = [&](cGUIRVMovieNodeOwner& owner, const char* path) {
    // Invalidated first, so a movie without this node leaves the owner invalid instead of bound to
    // the previous movie's node. GetContentClipArea and GetHeaderClipArea depend on this to fall
    // back to the layer.
    owner.Invalidate();
    if (cGUIRVMovieNode* node = movie ? movie->GetNode(PureString(path)) : nullptr) owner.Set(movie, node);
  };
  bind(m_ContentClipArea, "Root.ContentClipArea");
  bind(m_HeaderClipArea, "Root.HeaderClipArea");
  bind(m_ListBoxClipArea, "Root.ListBoxClipArea");
}

s32 cInfoPane::GetOrientation() const { return m_Layer ? m_Layer->GetOrientation() : 0; }

cTableIconComponent* cInfoPane::GetTableIcon() const {
  return m_Group ? dynamic_cast<cTableIconComponent*>(m_Group->GetComponent(kTableIconId)) : nullptr;
}

void cInfoPane::ActivatePane(u32 mode) {
  m_PaneState = kSliding;
  m_Active = true;
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  if (movie && !movie->IsShown()) movie->Show();
  if (m_Indicator) {
    // The size counts the layer's panes whether or not their data is valid, so m_Index can serve
    // as the selected position without conversion.
    m_Indicator->SetSize(m_Layer ? m_Layer->GetPaneCount() : 0);
    m_Indicator->SetSelected(m_Index);
  }
  m_Group->Activate();
  // Follows the group's activation, because SetHeaderText skips an inactive label and a title set
  // in the meantime is only picked up here.
  if (m_HeaderLabel) m_HeaderLabel->SetText(GetHeaderText());
  if (!m_UseRVA && movie) {
    auto* root = cGUIRVModelNode::AsModelNode(movie->GetRoot());
    // Bound again at each activation, since the screen's movie can change with the orientation.
    // The root goes onto the layer's main dummy space, the centre that the slide offsets are
    // measured from.
    m_SlideAnim.SetTarget(movie, root);
    cGUIRVMovieNodeOwner owner;
    owner.Set(movie, movie->GetRoot());
    PlaceInfoPaneRoot(owner, m_Layer ? m_Layer->GetDummySpaceMain() : nullptr);
  }
  // A dialled pane is left where the dial puts it and stays unfinished, as OnActivate returns
  // false in this state. Otherwise the pane is centred at 0.5 and goes idle, so the next
  // OnActivate completes.
  if (mode == kModeDial) {
    m_PaneState = kWaitingForTurn;
  } else {
    if (!m_UseRVA) m_SlideAnim.Seek(0.5f);
    m_PaneState = kIdle;
  }
}

void cInfoPane::DeActivatePane(u32) {
  m_PaneState = kDeactivating;
  m_Active = false;
}

bool cInfoPane::OnActivate(f32 dt) {
  if (m_PaneState == kSliding && !m_UseRVA) {
    if (dt > 0.01f) m_SlideAnim.Update(dt);
    if (m_SlideAnim.IsPlaying()) return false;
    m_PaneState = kIdle;
    Activated();
    return true;
  }
  // Idle also describes a pane that has finished deactivating; m_Active tells the two apart.
  if (m_PaneState == kIdle && m_Active) {
    Activated();
    return true;
  }
  return false;
}

void cInfoPane::TouchActivationFinished() {
  if (m_UseRVA) {
    m_PaneState = kIdle;
    Activated();
    return;
  }
  // Goes back to sliding so that OnActivate runs Activated on its next call: the animation is
  // stopped at the centre and no longer holds that step up. A pane with UseRVA has no slide to
  // settle and completes at once above.
  m_PaneState = kSliding;
  m_SlideAnim.Stop();
  m_SlideAnim.Seek(0.5f);
}

bool cInfoPane::OnDeactivate(f32 dt) {
  if (m_PaneState != kDeactivating) return false;
  if (!m_UseRVA) {
    m_SlideAnim.Update(dt);
    if (m_SlideAnim.IsPlaying()) return false;
  }
  // The group is deactivated only once the slide has stopped, so the components stay active until
  // then.
  m_PaneState = kIdle;
  m_Group->Deactivate();
  return true;
}

void cInfoPane::Deactivated() {
  m_Active = false;
  m_PaneState = kIdle;
}

void cInfoPane::Activated() {
  if (m_Layer) m_Layer->HideScrollbar();
}

void cInfoPane::OnFocused() {
  if (!m_HeaderLabel && m_Layer) m_Layer->SetHeaderText(GetHeaderText(), false);
}

void cInfoPane::SetHeaderText(const Rv::PureUcs2& text) {
  if (!m_HeaderLabel) {
    if (m_Layer) m_Layer->SetHeaderText(text, false);
  } else if (m_HeaderLabel->IsActive()) {
    m_HeaderLabel->SetText(GetHeaderText());
  }
}

void cInfoPane::SetScrollbarTarget(cGUIScrollBar::cScrollableInterface* target) {
  if (m_ScrollBar) {
    m_ScrollBar->SetTarget(target);
  } else if (m_Layer && m_Layer->GetScrollBar()) {
    m_Layer->GetScrollBar()->SetTarget(target);
  }
}

void cInfoPane::SetTableIcon(s32 tableID) {
  if (cTableIconComponent* icon = GetTableIcon()) icon->SetTableID(tableID);
}

const cGUIRVMovieNodeOwner& cInfoPane::GetContentClipArea() const {
  // Without a layer the pane's own owner is returned even when invalid, so callers must test
  // IsValid.
  if (m_ContentClipArea.IsValid() || !m_Layer) return m_ContentClipArea;
  return m_Layer->GetContentClipArea();
}

const cGUIRVMovieNodeOwner& cInfoPane::GetHeaderClipArea() const {
  if (m_HeaderClipArea.IsValid() || !m_Layer) return m_HeaderClipArea;
  return m_Layer->GetHeaderClipArea();
}
