#pragma once
// cGUIMsgBoxHandler: the one service that decides which message-box
// request is on screen (PlatformLib::Singleton<cGUIMsgBoxHandler>::Get;
// the message-box layer makes it). It shows one request at a time on the
// first GUI layer of the root that offers the interface the request asks
// for, and queues the others by priority, the smallest (most urgent)
// first; equal priorities keep their order.
//
// A new request takes the screen from the one shown when its priority is
// less than or equal to it, unless the shown one forbids it (flag bit 0)
// or is already answered: the shown one is pre-empted (result 7), goes
// back to the queue and shows again (result -1) once the screen is free.
// The next request is shown when the layer has finished hiding the box.
//
// Every request ends with exactly one result and its open mark cleared:
// - refused with 6 (logged with its key) while the service is not
//   working, when no layer offers its interface, or when the layer cannot
//   show boxes;
// - closed with 6 by CloseMsgBox, and every queued and shown request when
//   the service stops or is cancelled;
// - 6 when the layer showing it is destroyed;
// - otherwise the answer the layer gave it.
#include "GUI/RTISystem/ClassRTI.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"

#include "rv/DynamicArray.h"

// What the handler drives a layer through.
class cGUIMsgBoxHandlerInterface {
  GUI_ABSTRACT_ROOT_CLASS(cGUIMsgBoxHandlerInterface)

 public:
  virtual ~cGUIMsgBoxHandlerInterface() = default;
  virtual void ActivateInstance(cGUIMsgBoxInstance* instance) = 0;
  virtual void DeactivateInstance(cGUIMsgBoxInstance* instance) = 0;
  // The layer is opening, showing or closing a box.
  virtual bool IsVisible() = 0;
};

class cGUIMsgBoxHandler : public PlatformLib::Service, public PlatformLib::Singleton<cGUIMsgBoxHandler> {
 public:
  cGUIMsgBoxHandler();
  ~cGUIMsgBoxHandler() override;

  void OpenMsgBox(cGUIMsgBoxInstance* instance);
  // Withdraws a request, shown or queued.
  void CloseMsgBox(cGUIMsgBoxInstance* instance);
  // A request is on screen or leaving it.
  bool IsActive() const { return bool(m_Active); }
  // The layer behind the interface is going: its request is closed with 6.
  void OnInterfaceDestroyed(cGUIMsgBoxHandlerInterface* interface);

  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;

  s32 GetQueueCount() const { return m_Queue.count(); }
  cGUIMsgBoxInstance* GetQueued(s32 i) const { return m_Queue[i].Get(); }
  cGUIMsgBoxInstance* GetActive() const { return m_Active.Get(); }

 private:
  void ActivateInstance(cGUIMsgBoxInstance* instance);
  void DeactivateInstance();
  // After the last request of equal or smaller priority.
  void Enqueue(cGUIMsgBoxInstance* instance);
  // Ends the request with 6 (an answer it has is kept) and logs why.
  static void Refuse(cGUIMsgBoxInstance* instance, const char* why);
  void CloseAll();

  Rv::DynamicArray<RCOReference<cGUIMsgBoxInstance>> m_Queue;
  RCOReference<cGUIMsgBoxInstance> m_Active;
  cGUIMsgBoxHandlerInterface* m_Interface = nullptr;
};
