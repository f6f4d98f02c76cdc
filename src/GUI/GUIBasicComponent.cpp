/*
 * Binds a component to a movie node and links its touch part to the touch handler. A node path,
 * when there is one, is what lets SetMovie find the same node in another movie, after which
 * SetupNodes looks up the children again.
 */
#include "GUI/GUIBasicComponent.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUITouchHandler.h"

GUI_REGISTER(cBasicGUIComponent, "cBasicGUIComponent") {}
GUI_REGISTER(cBasicNavComponent, "cBasicNavComponent") {
  r.InterfacePart<GUI::cGUINavigationNode, &Self::m_NavPart>();
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchPart>();
}

cBasicGUIComponent::cBasicGUIComponent() { m_Flags |= kFollowsMovie; }

cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group, s32 id) : GUI::cGUIComponent(group, id) {}

cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                       const Rv::PureString& path, s32 id)
    : GUI::cGUIComponent(group, id), m_NodePath(path) {
  m_Node.Set(movie, path);
  m_Flags |= kFollowsMovie;
}

cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                       cGUIRVMovieNode* node, s32 id)
    : GUI::cGUIComponent(group, id) {
  // No path is kept and the follow flag stays off, since a node pointer cannot be looked up in
  // another movie.
  m_Node.Set(movie, node);
}

void cBasicGUIComponent::PostInitialize() { SetupNodes(); }

void cBasicGUIComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  // Without a path the present binding stays, but SetupNodes still runs.
  if (!m_NodePath.isEmpty()) m_Node.Set(movie, m_NodePath);
  SetupNodes();
}

void cBasicGUIComponent::SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) {
  m_Node.Set(movie, node);
}

void cBasicGUIComponent::SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path) {
  m_NodePath = Rv::String(path);
  m_Node.Set(movie, path);
}

Rv::PureUcs2 cBasicGUIComponent::GetTooltip() {
  // The holder is null before the root's Initialize and after its Shutdown.
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetEmptyText() : Rv::PureUcs2();
}

// --- Navigation component.

void cBasicNavComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler) handler->AddEventHandler(&m_TouchPart);
}

// Track calls the base handler's OnTouchEvent directly; the part's own override would call the
// component's OnTouchEvent again and recurse without end.
bool cBasicNavComponent::TrackTouch(GUI::sTouchEventData& event) { return m_TouchPart.Track(event); }
