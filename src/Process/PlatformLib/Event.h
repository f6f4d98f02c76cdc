#pragma once
// Event<Signature>: a multicast list of handlers, each a bound member
// function (object, method). Trigger calls them in registration order;
// handlers may add or remove handlers (themselves included) while the event
// is being triggered: a handler added during a trigger is called in that
// same trigger, and removing one never makes the walk skip another.
//
//   PlatformLib::Event<void(int)> onUserChanged;
//   onUserChanged.UnregisterEventHandler(this);
//   onUserChanged.RegisterEventHandler<Screen, &Screen::UserChanged>(this);
//   onUserChanged.Trigger(2);
//
// Main thread only.
#include "rv/Delegate.h"
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace PlatformLib {

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
 public:
  using Handler = Rv::DelegateCore<void, Args...>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Appends a handler.
  void RegisterEventHandler(const Handler& handler) { m_Handlers.add(handler); }
  template <class C, void (C::*Method)(Args...)>
  void RegisterEventHandler(C* object) {
    RegisterEventHandler(Handler::template create<C, Method>(object));
  }

  // Removes the last registered handler of the object (searching from the
  // end), if any.
  void UnregisterEventHandler(void* object) {
    for (s32 i = m_Handlers.count() - 1; i >= 0; --i) {
      if (m_Handlers[i].object() != object) continue;
      m_Handlers.removeAt(i);
      // Every walk under way goes on with the handler that moved into the
      // freed place.
      for (Walk* walk = m_Walks; walk; walk = walk->outer) {
        if (walk->index >= i) --walk->index;
      }
      return;
    }
  }

  // Calls every handler with a non-null object.
  void Trigger(Args... args) {
    Walk walk{0, m_Walks};
    m_Walks = &walk;
    for (; walk.index < m_Handlers.count(); ++walk.index) {
      const Handler handler = m_Handlers[walk.index];
      if (handler.object()) handler(args...);
    }
    m_Walks = walk.outer;
  }

  s32 GetHandlerCount() const { return m_Handlers.count(); }
  bool IsRegistered(const void* object) const {
    for (s32 i = 0; i < m_Handlers.count(); ++i) {
      if (m_Handlers[i].object() == object) return true;
    }
    return false;
  }

 private:
  // The position of one trigger in progress; nested triggers form a list.
  struct Walk {
    s32 index;
    Walk* outer;
  };

  Rv::DynamicArray<Handler> m_Handlers;
  Walk* m_Walks = nullptr;
};

}  // namespace PlatformLib
