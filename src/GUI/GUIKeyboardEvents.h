#pragma once
// Keyboard dispatch: a small tree of handlers of button events, rooted at
// the parameter holder's GetKeyEventHandlersRoot.
// - cGUIKeyboardEventDispatcher asks its handlers in list order (sorted by
//   priority, smallest first, when asked; equal priorities keep their
//   order) and stops at the first that takes the event.
// - cGUIFocusableKeyboardEventDispatcher passes events to its current
//   child; button code 8, pressed or repeated, moves to the next child
//   (wrapping around where the parent allows it).
// - tGUIKeyboardEventHandler<Owner> hands events to an owner's
//   OnKeyEvent (a layer, say).
#include "GUI/GUIInputEvents.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace GUI {

class cGUIKeyboardEventHandler {
 public:
  virtual ~cGUIKeyboardEventHandler() = default;
  virtual bool OnKeyEvent(sButtonEventData& event) = 0;

  s8 m_Priority = s8(-1);  // 255
  u8 m_Id = 255;
};

class cGUIKeyboardEventDispatcher : public cGUIKeyboardEventHandler {
 public:
  bool OnKeyEvent(sButtonEventData& event) override;
  // Not owned.
  void AddHandler(cGUIKeyboardEventHandler* handler, bool sort);
  void SortHandlers();
  // The first handler of that id.
  void RemoveHandler(s8 id);

  s32 GetHandlerCount() const { return m_Handlers.count(); }
  cGUIKeyboardEventHandler* GetHandler(s32 i) const { return m_Handlers[i]; }

 private:
  Rv::DynamicArray<cGUIKeyboardEventHandler*> m_Handlers;
};

class cGUIFocusableKeyboardEventDispatcher;

class cGUIFocusableKeyboardEventHandler : public cGUIKeyboardEventHandler {
 public:
  virtual void OnFocused() {}
  virtual void OnFocusLost() {}
  virtual void SetParent(cGUIFocusableKeyboardEventDispatcher* parent) { m_Parent = parent; }
  // Asks the parent to make this handler its current child.
  virtual void SetFocused();
  virtual bool IsChildLoopAllowed() const;

  cGUIFocusableKeyboardEventDispatcher* GetParent() const { return m_Parent; }

 protected:
  cGUIFocusableKeyboardEventDispatcher* m_Parent = nullptr;
};

class cGUIFocusableKeyboardEventDispatcher : public cGUIFocusableKeyboardEventHandler {
 public:
  bool OnKeyEvent(sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void SetParent(cGUIFocusableKeyboardEventDispatcher* parent) override;
  // False with more than one child; otherwise the parent's answer (true
  // without a parent).
  bool IsChildLoopAllowed() const override;

  // Makes the handler the current child, asking the parent to focus this
  // dispatcher first.
  void ForceHandler(cGUIFocusableKeyboardEventHandler* handler);
  // Moves to the child after index (to the first when loop allows);
  // false when nothing changed.
  bool OnNext(s32 index, bool loop);

  bool IsFocusedDispatcher() const { return m_Focused; }
  cGUIFocusableKeyboardEventHandler* GetCurrent() const { return m_Current; }

  // Filled by the owner; not owned.
  Rv::DynamicArray<cGUIFocusableKeyboardEventHandler*> m_Children;

 private:
  bool m_Focused = true;
  cGUIFocusableKeyboardEventHandler* m_Current = nullptr;
};

template <class Owner>
class tGUIKeyboardEventHandler : public cGUIKeyboardEventHandler {
 public:
  bool OnKeyEvent(sButtonEventData& event) override { return m_Owner && m_Owner->OnKeyEvent(event); }
  void SetOwner(Owner* owner) { m_Owner = owner; }
  Owner* GetOwner() const { return m_Owner; }

 private:
  Owner* m_Owner = nullptr;
};

}  // namespace GUI
