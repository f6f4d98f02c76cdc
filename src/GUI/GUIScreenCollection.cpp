/*
 * Runs one menu layer: it updates, draws and feeds input to its screens and moves between them.
 * Updates and drawing go to the screens in m_Deactivating first and then to m_Current, while input
 * goes to m_Current alone. Navigation is left to m_Navigator; a call that names a screen checks
 * the name before anything changes, then the old screen is left, the new one entered and m_History
 * edited. m_Screens owns the screens, and the other lists only point at them. Once nothing is
 * current or deactivating, Process ends in FinishScreens, which clears those lists.
 */
#include "GUI/GUIScreenCollection.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIScreen.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"

GUI_REGISTER(GUI::cGUIScreenCollectionNavigationInterface, "cGUIScreenCollectionNavigationInterface") {}
GUI_REGISTER(GUI::cDefaultGUIScreenCollectionNavigator, "cDefaultGUIScreenCollectionNavigator") {}
GUI_REGISTER(GUI::cQB3GUIScreenCollectionNavigator, "cQB3GUIScreenCollectionNavigator") {}
GUI_REGISTER(GUI::cGUIScreenCollection, "cGUIScreenCollection") {}

namespace GUI {

namespace {

// Keeps a screen in the list at most once; a second entry in m_Deactivating would update and draw
// it twice a frame.
void AddOnce(cGUIScreenCollection::tScreenList& list, cGUIScreen* screen) {
  if (list.indexOf(screen) < 0) list.add(screen);
}

}  // namespace

// --- Collection.

cGUIScreenCollection::cGUIScreenCollection()
    : m_Navigator(new cDefaultGUIScreenCollectionNavigator(this)) {}

// A virtual call made in a destructor stays in this class, so this is the collection's own
// Destroy. Calling Destroy earlier as well does no harm, because it leaves every list empty.
cGUIScreenCollection::~cGUIScreenCollection() { Destroy(); }

// The scene is handed to each screen here, so SetScene has to come first. A screen added later is
// not reached by this loop and needs its own Initialize.
void cGUIScreenCollection::Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) {
  for (s32 i = 0; i < m_Screens.count(); ++i) m_Screens[i]->Initialize(load, lib, m_Scene);
  m_Current = nullptr;
}

void cGUIScreenCollection::Upload(Rv::UploadRepository& upload) {
  for (s32 i = 0; i < m_Screens.count(); ++i) m_Screens[i]->Upload(upload);
}

void cGUIScreenCollection::PostInitialize() {
  for (s32 i = 0; i < m_Screens.count(); ++i) m_Screens[i]->PostInitialize();
}

// Lets the screens that were left play out, then updates the current one. The index moves on only
// when a screen stays, since removeAt shifts the next one into its place.
void cGUIScreenCollection::Process(f32 dt) {
  for (s32 i = 0; i < m_Deactivating.count();) {
    cGUIScreen* screen = m_Deactivating[i];
    // A listed screen may have ended since the last frame, so it is asked before the update and
    // again after it.
    if (screen->IsActive()) screen->Update(dt);
    if (screen->IsActive()) {
      ++i;
    } else {
      m_Deactivating.removeAt(i);
    }
  }
  if (m_Current) m_Current->Update(dt);
  // This holds on every Process call while the collection is inactive, so an override of
  // Deactivated has to bear repeated calls.
  if (!IsActive()) Deactivated();
}

void cGUIScreenCollection::PreRender() {
  for (s32 i = 0; i < m_Deactivating.count(); ++i) m_Deactivating[i]->PreRender();
  if (m_Current) m_Current->PreRender();
}

void cGUIScreenCollection::Render() {
  for (s32 i = 0; i < m_Deactivating.count(); ++i) m_Deactivating[i]->Render();
  if (m_Current) m_Current->Render();
}

bool cGUIScreenCollection::IsActive() const { return m_Current != nullptr || m_Deactivating.count() > 0; }

bool cGUIScreenCollection::OnButtonEvent(sButtonEventData& event) {
  return m_Current && m_Current->OnButtonEvent(event);
}

void cGUIScreenCollection::ConvertToCamera(sTouchEventData& event) const {
  cGUIInput::ConvertTouchToScene(event, m_Scene);
}
void cGUIScreenCollection::ConvertToCamera(sGestureData& event) const {
  cGUIInput::ConvertTouchToScene(event, m_Scene);
}

// The event is converted in place, even when no screen is current, so the caller's data holds
// scene coordinates afterwards. Without a current screen the touch counts as not handled.
bool cGUIScreenCollection::OnTouchEvent(sTouchEventData& event) {
  ConvertToCamera(event);
  return m_Current && m_Current->OnTouchEvent(event);
}

void cGUIScreenCollection::OnGestureEvent(sGestureData& event) {
  ConvertToCamera(event);
  if (m_Current) m_Current->OnGestureEvent(event);
}

// Ends every active screen at once, without the frames its deactivation could take, and forgets
// the way back. The screens themselves stay in m_Screens and can be entered again.
void cGUIScreenCollection::FinishScreens() {
  if (m_Current && m_Current->IsActive()) m_Current->Deactivated();
  for (s32 i = 0; i < m_Deactivating.count(); ++i) {
    if (m_Deactivating[i]->IsActive()) m_Deactivating[i]->Deactivated();
  }
  m_Current = nullptr;
  m_Deactivating.removeAll();
  m_History.removeAll();
  m_VisitLog.removeAll();
}

void cGUIScreenCollection::Destroy() {
  // Has to run before the deletes: it still calls into the screens and drops the unowned pointers
  // to them.
  FinishScreens();
  for (s32 i = 0; i < m_Screens.count(); ++i) delete m_Screens[i];
  m_Screens.removeAll();
}

void cGUIScreenCollection::Activate(const Rv::PureString& name, u32 param) { m_Navigator->NavToEntryPoint(name, param, 0); }

void cGUIScreenCollection::Deactivate(u32 param) {
  if (!m_Current) return;
  cGUIScreen* screen = m_Current;
  // Cleared before the call, so code run by the screen's Deactivate already finds no current
  // screen. The history stays until the collection becomes inactive.
  m_Current = nullptr;
  screen->Deactivate(param);
  // A screen that finished at once is not kept.
  if (screen->IsActive()) AddOnce(m_Deactivating, screen);
}

void cGUIScreenCollection::Deactivated() { FinishScreens(); }

void cGUIScreenCollection::AddScreen(cGUIScreen* screen) {
  // A screen added twice would be deleted twice in Destroy, so repeats are ignored, as is null.
  if (!screen || m_Screens.indexOf(screen) >= 0) return;
  m_Screens.add(screen);
  screen->SetCollection(this);
}

cGUIScreen* cGUIScreenCollection::AddScreen(const Rv::PureString& handlerClass, const Rv::PureString& name,
                                            const Rv::PureString& movieName) {
  cGUIScreenHandler* handler = nullptr;
  // An empty class name leaves the handler null, which the screen's constructor replaces with the
  // base handler.
  if (!handlerClass.isEmpty()) {
    cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(handlerClass);
    // The class is checked before an object is made, because any registered class could bear the
    // name, not just a screen handler.
    if (!rti || !rti->IsInstanceOf(&cGUIScreenHandler::s_ClassRTI)) {
      log_gui.write(Rv::logError, "screens \"%n\": screen \"%n\": no screen handler class \"%n\"; the screen is left out",
                    GetLayerName(), name, handlerClass);
      return nullptr;
    }
    cObjectPtr object = rti->CreateObject();
    // The object is reached through its cGUIScreenHandler interface, since the cast from an
    // untyped pointer is valid only for exactly that type.
    handler = static_cast<cGUIScreenHandler*>(object.GetInterface(&cGUIScreenHandler::s_ClassRTI).m_Object);
    if (!handler) {
      log_gui.write(Rv::logError, "screens \"%n\": screen \"%n\": class \"%n\" cannot be made", GetLayerName(), name,
                    handlerClass);
      // No screen will take this object over, so it goes back to the class that made it.
      if (!object.IsNull()) rti->DestroyObject(object);
      return nullptr;
    }
  }
  auto* screen = new cGUIScreen(handler, name, movieName, this);
  AddScreen(screen);
  return screen;
}

// Answers the first match in the order of adding, so a later screen with the same name is never
// found by name.
s32 cGUIScreenCollection::FindScreenByName(const Rv::PureString& name) const {
  for (s32 i = 0; i < m_Screens.count(); ++i) {
    if (m_Screens[i]->GetName() == name) return i;
  }
  return -1;
}

cGUIScreen* cGUIScreenCollection::GetScreenByName(const Rv::PureString& name) const {
  const s32 i = FindScreenByName(name);
  return i >= 0 ? m_Screens[i] : nullptr;
}

s32 cGUIScreenCollection::GetOrientation() const { return gGUI.GetOrientation(); }

void cGUIScreenCollection::RemoveFromActiveList(cGUIScreen* screen) {
  const s32 i = m_Deactivating.indexOf(screen);
  if (i >= 0) m_Deactivating.removeAt(i);
}

// Null is accepted, since the first navigation has no screen to leave. A screen that needs more
// frames goes on the deactivating list, and one that ended at once does not.
void cGUIScreenCollection::LeaveScreen(cGUIScreen* screen, u32 deactivateParam) {
  if (!screen) return;
  screen->Deactivate(deactivateParam);
  if (screen->IsActive()) AddOnce(m_Deactivating, screen);
}

// The screen becomes current before Activate, so its handler can already see it as such. It is
// then taken off the deactivating list in case it was re-entered while fading out, or Process
// would update it twice.
void cGUIScreenCollection::EnterScreen(cGUIScreen* screen, u32 activateParam) {
  m_Current = screen;
  screen->Activate(activateParam);
  RemoveFromActiveList(screen);
}

cGUIScreen* cGUIScreenCollection::NavigationTarget(const Rv::PureString& name, const char* operation) const {
  cGUIScreen* screen = GetScreenByName(name);
  if (!screen) {
    log_gui.write(Rv::logWarning, "screens \"%n\": %n: no screen \"%n\"; navigation ignored", GetLayerName(),
                  Rv::PureString(operation), name);
    return nullptr;
  }
  if (!screen->IsLoaded()) {
    log_gui.write(Rv::logWarning, "screens \"%n\": %n: screen \"%n\" has no movie; navigation ignored",
                  GetLayerName(), Rv::PureString(operation), name);
    return nullptr;
  }
  return screen;
}

// Null is refused because the Nav calls use m_Navigator without a test. The history lives in the
// collection, so it survives a change of navigator.
void cGUIScreenCollection::SetNavigator(
    const Rv::SharedPointer<cGUIScreenCollectionNavigationInterface>& navigator) {
  if (!navigator) return;
  m_Navigator = navigator;
  m_Navigator->SetCollection(this);
}

// --- Default navigator.

void cDefaultGUIScreenCollectionNavigator::NavForward(const Rv::PureString& name, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreen* target = c.NavigationTarget(name, "NavForward");
  // The current screen is not entered again, so it is not stacked on itself. It may still occur
  // further down: main, options, main gives three entries.
  if (!target || target == c.GetCurrentScreen()) return;
  c.LeaveScreen(c.GetCurrentScreen(), d);
  c.EnterScreen(target, a);
  c.GetHistory().add(target);
}

void cDefaultGUIScreenCollectionNavigator::NavBack(u32 count, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreenCollection::tScreenList& history = c.GetHistory();
  // The count must leave at least the entry point. With four entries A, B, C, D, a count of 2
  // removes C and D and enters B, while a count of 4 is ignored.
  if (count < 1 || count >= u32(history.count())) return;
  history.removeArrayAt(history.count() - s32(count), s32(count));
  cGUIScreen* top = history.last();
  // The same screen can lie at both ends of the removed stretch. From A, B, A a count of 2 leaves
  // A, which is already current, so just the history gets shorter.
  if (top == c.GetCurrentScreen()) return;
  c.LeaveScreen(c.GetCurrentScreen(), d);
  c.EnterScreen(top, a);
}

void cDefaultGUIScreenCollectionNavigator::NavBackTo(const Rv::PureString& name, u32, u32) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  if (c.GetCurrentScreen() && c.GetCurrentScreen()->GetName() == name) return;
  const cGUIScreenCollection::tScreenList& history = c.GetHistory();
  // The search starts at the oldest entry, so a screen visited twice is returned to at its first
  // visit. With A, B, C and the name A, i is 0 and NavBack gets 2. The caller's parameters are not
  // passed on; both screens get 0.
  for (s32 i = 0; i < history.count(); ++i) {
    if (history[i]->GetName() == name) {
      NavBack(u32(history.count() - 1 - i), 0, 0);
      return;
    }
  }
  // Called for its log message alone. A usable screen that is not in the history gives no message
  // and no navigation.
  c.NavigationTarget(name, "NavBackTo");
}

void cDefaultGUIScreenCollectionNavigator::NavBackToEntryPoint(u32, u32) {
  if (!m_Collection) return;
  const s32 size = m_Collection->GetHistory().count();
  // NavBack is virtual, so a derived navigator applies its own rule for the count.
  if (size >= 2) NavBack(u32(size - 1), 0, 0);
}

void cDefaultGUIScreenCollectionNavigator::NavToEntryPoint(const Rv::PureString& name, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreen* target = c.NavigationTarget(name, "NavToEntryPoint");
  if (!target) return;
  // There is no test for the current screen here: naming it again leaves it and starts it afresh,
  // with a history of one entry.
  c.LeaveScreen(c.GetCurrentScreen(), d);
  c.GetHistory().removeAll();
  c.SetCurrentScreen(target);
  c.GetHistory().add(target);
  // While the root waits for an orientation change the screen stays
  // current without activation; the collection activates it on the change.
  if (!gGUI.IsOrientationChangePending()) target->Activate(a);
  c.RemoveFromActiveList(target);
}

void cDefaultGUIScreenCollectionNavigator::NavForwardFromEntryPoint(const Rv::PureString& entryName,
                                                                    const Rv::PureString& name, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreen* entry = c.NavigationTarget(entryName, "NavForwardFromEntryPoint");
  // Both names are checked before anything changes, so one bad name leaves the current screen and
  // the history alone. The entry screen is put in the history without being activated; it is first
  // entered when the player goes back.
  cGUIScreen* target = entry ? c.NavigationTarget(name, "NavForwardFromEntryPoint") : nullptr;
  if (!target) return;
  c.LeaveScreen(c.GetCurrentScreen(), d);
  c.GetHistory().removeAll();
  c.GetHistory().add(entry);
  c.EnterScreen(target, a);
  c.GetHistory().add(target);
}

// --- Variant navigator.

void cQB3GUIScreenCollectionNavigator::NavForward(const Rv::PureString& name, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreen* target = c.NavigationTarget(name, "NavForward");
  cGUIScreen* current = c.GetCurrentScreen();
  if (!target || target == current) return;
  // An independent screen goes on the list without Deactivate, so it keeps running and is drawn
  // beneath the new one. Other screens are told to deactivate at once.
  if (current) {
    AddOnce(c.GetDeactivatingScreens(), current);
    if (!current->IsIndependent()) current->Deactivate(d);
  }
  c.EnterScreen(target, a);
  c.GetHistory().add(target);
  c.GetVisitLog().add(target);
  if (target->IsIndependent()) {
    const cGUIScreenCollection::tScreenList& history = c.GetHistory();
    // An independent target ends whatever still runs beneath it. The bound leaves out the last
    // entry, which is the target just added.
    for (s32 i = 0; i + 1 < history.count(); ++i) history[i]->Deactivate(d);
  }
}

void cQB3GUIScreenCollectionNavigator::NavBack(u32 count, u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  cGUIScreenCollection::tScreenList& history = c.GetHistory();
  if (count < 1 || count >= u32(history.count())) return;
  history.remove();
  cGUIScreen* top = history.last();
  if (top == c.GetCurrentScreen()) return;
  c.LeaveScreen(c.GetCurrentScreen(), d);
  c.SetCurrentScreen(top);
  // A screen still running beneath is current again, not drawn twice.
  c.RemoveFromActiveList(top);
  // A screen that kept running beneath is not started again, and the activation parameter then
  // goes unused.
  if (!top->IsActive()) top->Activate(a);
}

void cQB3GUIScreenCollectionNavigator::NavBackPrevious(u32 a, u32 d) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  const cGUIScreenCollection::tScreenList& log = c.GetVisitLog();
  if (log.count() < 2) return;
  // The log grows in NavForward alone, so the entry point is not in it. Entry A, forward to B,
  // back, forward to C gives the log B, C and the history A, C; this call picks B, goes back to A
  // and then forward to B.
  cGUIScreen* previous = log[log.count() - 2];
  NavBack(u32(c.GetHistory().count() - 1), 0, 0);
  NavForward(previous->GetName(), a, d);
}

void cQB3GUIScreenCollectionNavigator::NavBackTo(const Rv::PureString& name, u32, u32) {
  if (!m_Collection) return;
  cGUIScreenCollection& c = *m_Collection;
  if (c.GetCurrentScreen() && c.GetCurrentScreen()->GetName() == name) return;
  const cGUIScreenCollection::tScreenList& history = c.GetHistory();
  for (s32 i = history.count() - 1; i >= 0; --i) {
    if (!(history[i]->GetName() == name)) {
      NavBack(u32(i), 0, 0);
      return;
    }
  }
}

}  // namespace GUI
