/*
 * Runs message-box requests through a queue and one active slot. Opening or closing a request only
 * starts the change: the active slot stays taken while the layer plays the box out, and OnWork
 * frees it once the layer reports itself invisible, then shows the head of the queue. A pre-empted
 * request is therefore in the slot and in the queue at once for a while, and its result,
 * kMsgBoxPreempted, is what tells the other methods so.
 */
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/String.h"

GUI_REGISTER(cGUIMsgBoxHandlerInterface, "cGUIMsgBoxHandlerInterface") {}

cGUIMsgBoxHandler::cGUIMsgBoxHandler() : Service(Rv::String("cGUIMsgBoxHandler"), true) {}

cGUIMsgBoxHandler::~cGUIMsgBoxHandler() {
  if (m_Instance == this) m_Instance = nullptr;
}

// An answer already given survives; only the two unanswered results become kMsgBoxClosed.
void cGUIMsgBoxHandler::Refuse(cGUIMsgBoxInstance* instance, const char* why) {
  if (instance->m_Result == kMsgBoxNoAnswer || instance->m_Result == kMsgBoxPreempted) {
    instance->m_Result = kMsgBoxClosed;
  }
  instance->m_Open = false;
  GUI::log_gui.write(Rv::logWarning, "message box \"%n\" closed unanswered: %n", instance->GetLogName(),
                     Rv::PureString(why));
}

// Searches from the back and stops behind the first entry of equal or smaller priority: with 1, 3,
// 3 queued, a new 3 goes to index 3 and a new 2 to index 1.
void cGUIMsgBoxHandler::Enqueue(cGUIMsgBoxInstance* instance) {
  s32 at = m_Queue.count();
  while (at > 0 && m_Queue[at - 1]->m_Priority > instance->m_Priority) --at;
  m_Queue.addAt(at, RCOReference<cGUIMsgBoxInstance>(instance));
}

void cGUIMsgBoxHandler::OpenMsgBox(cGUIMsgBoxInstance* instance) {
  if (!instance) return;
  if (GetState() != PlatformLib::PS_Work) {
    Refuse(instance, "the message-box service is not running");
    return;
  }
  // A request asked for again while the handler holds it stays where it is.
  if (instance == m_Active.Get() || m_Queue.indexOf(RCOReference<cGUIMsgBoxInstance>(instance)) >= 0) return;
  instance->m_Open = true;
  if (!m_Active) {
    ActivateInstance(instance);
    return;
  }
  Enqueue(instance);
  cGUIMsgBoxInstance* active = m_Active.Get();
  // The request just queued may not be the head, so the head is compared. On a tie the active one
  // is queued behind it, so the newcomer shows first.
  if (active->m_Priority >= m_Queue[0]->m_Priority && active->m_Result == kMsgBoxNoAnswer &&
      (active->m_Flags & cGUIMsgBoxInstance::kFlagNoPreemption) == 0) {
    // Must precede DeactivateInstance, which reads the result to choose between queueing again and
    // closing.
    active->m_Result = kMsgBoxPreempted;
    DeactivateInstance();
  }
}

void cGUIMsgBoxHandler::ActivateInstance(cGUIMsgBoxInstance* instance) {
  m_Active.Set(instance);
  // Also wipes the pre-empted mark of a returning request, so it can be answered or pre-empted
  // again.
  instance->m_Result = kMsgBoxNoAnswer;
  instance->m_Shown = true;
  instance->m_WasShown = true;
  m_Interface = nullptr;
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    const cObjectPtr object(dynamic_cast<void*>(layer.get()), layer->GetClass());
    const cObjectPtr found = object.GetInterface(instance->m_HandlerInterface);
    // Every interface a request can ask for derives (singly) from
    // cGUIMsgBoxHandlerInterface.
    if (!found.IsNull()) {
      m_Interface = static_cast<cGUIMsgBoxHandlerInterface*>(found.m_Object);
      break;
    }
  }
  // Emptying the slot lets the loop in OnWork go on to the next request.
  if (!m_Interface) {
    instance->m_Shown = false;
    m_Active.Set(nullptr);
    Refuse(instance, "no GUI layer shows message boxes");
    return;
  }
  m_Interface->ActivateInstance(instance);
}

// Needs an active request, and leaves it in the slot until OnWork sees the layer hidden.
void cGUIMsgBoxHandler::DeactivateInstance() {
  cGUIMsgBoxInstance* active = m_Active.Get();
  if (active->m_Result == kMsgBoxPreempted) {
    Enqueue(active);
  } else {
    active->m_Open = false;
  }
  if (m_Interface) m_Interface->DeactivateInstance(active);
}

void cGUIMsgBoxHandler::CloseMsgBox(cGUIMsgBoxInstance* instance) {
  if (!instance) return;
  const bool answered = instance->m_Result != kMsgBoxNoAnswer && instance->m_Result != kMsgBoxPreempted;
  // Taken before the result is overwritten below, after which a box still showing would look like
  // one already leaving.
  const bool leaving = instance == m_Active.Get() && instance->m_Result != kMsgBoxNoAnswer;
  instance->m_Open = false;
  if (!answered) instance->m_Result = kMsgBoxClosed;
  const s32 queued = m_Queue.indexOf(RCOReference<cGUIMsgBoxInstance>(instance));
  if (queued >= 0) m_Queue.removeAt(queued);
  // One already on its way off the screen is not played out again.
  if (instance == m_Active.Get() && !leaving) DeactivateInstance();
}

bool cGUIMsgBoxHandler::OnWork(double) {
  if (m_Active) {
    if (m_Interface && m_Interface->IsVisible()) return false;
    cGUIMsgBoxInstance* left = m_Active.Get();
    // A pre-empted request is still waiting in the queue, so it stays open.
    if (left->m_Result != kMsgBoxPreempted) left->m_Open = false;
    left->m_Shown = false;
    m_Active.Set(nullptr);
    m_Interface = nullptr;
  }
  // Repeats because ActivateInstance may refuse a request and leave the slot empty.
  while (!m_Active && m_Queue.count() > 0) {
    // This reference holds the request after its queue entry is removed.
    RCOReference<cGUIMsgBoxInstance> next = m_Queue[0];
    m_Queue.removeAt(0);
    ActivateInstance(next.Get());
  }
  return false;
}

void cGUIMsgBoxHandler::CloseAll() {
  // The queue first: a pre-empted request leaving the screen is in both.
  while (m_Queue.count() > 0) {
    RCOReference<cGUIMsgBoxInstance> queued = m_Queue[m_Queue.count() - 1];
    m_Queue.removeAt(m_Queue.count() - 1);
    if (queued.Get() != m_Active.Get()) queued->m_Shown = false;
    Refuse(queued.Get(), "the message-box service stopped");
  }
  if (RCOReference<cGUIMsgBoxInstance> active = m_Active) {
    // Read before Refuse changes the result; a box already leaving is not deactivated twice.
    const bool showing = active->m_Result == kMsgBoxNoAnswer;
    m_Active.Set(nullptr);
    if (active->m_Result == kMsgBoxNoAnswer || active->m_Result == kMsgBoxPreempted) {
      Refuse(active.Get(), "the message-box service stopped");
    }
    active->m_Open = false;
    if (showing && m_Interface) m_Interface->DeactivateInstance(active.Get());
    active->m_Shown = false;
  }
  m_Interface = nullptr;
}

bool cGUIMsgBoxHandler::OnStop(double) {
  CloseAll();
  return true;
}

bool cGUIMsgBoxHandler::OnCancel(double dt) { return OnStop(dt); }

void cGUIMsgBoxHandler::OnInterfaceDestroyed(cGUIMsgBoxHandlerInterface* interface) {
  // A layer other than the one in use has no request to end.
  if (!interface || interface != m_Interface) return;
  RCOReference<cGUIMsgBoxInstance> active = m_Active;
  m_Interface = nullptr;
  if (!active) return;
  if (active->m_Result == kMsgBoxPreempted) {
    // Already queued again; it shows on another layer or is refused then.
  } else {
    if (active->m_Result == kMsgBoxNoAnswer) Refuse(active.Get(), "the layer showing it was destroyed");
    active->m_Open = false;
  }
  active->m_Shown = false;
  m_Active.Set(nullptr);
}
