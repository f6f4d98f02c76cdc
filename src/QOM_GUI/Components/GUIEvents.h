#pragma once
// The GUI's events: what the player does in the menus (entering a screen,
// opening the game-service dashboard or a table's operator menu) as event
// objects of reflective classes. Each class's descriptor is an event
// emitter (tEventEmitterRTIClass): listeners register on the descriptor of
// the class they want, and Trigger calls the listeners of the object's own
// class only, never those of its ancestors. Listeners read the event's
// properties by name through its class; the properties have a getter only,
// so a configuration that sets one is refused with a message naming it.
//
//   cPinballOnEnterScreenEvent event(Rv::PureString("Book"));
//   event.Trigger();
//
// Callers make an event on the stack, trigger it and drop it; listeners do
// not keep it. Main thread only.
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PlatformLib/Event.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"

// A class descriptor that carries the event of its class.
class tEventEmitterRTIClass : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  PlatformLib::Event<void(cObjectPtr)>& GetEvent() { return m_Event; }

  // Triggers the event of the object's exact class.
  static void Emit(void* object, cClassRTIBase* rti) {
    static_cast<tEventEmitterRTIClass*>(rti)->m_Event.Trigger(cObjectPtr(object, rti));
  }

 private:
  PlatformLib::Event<void(cObjectPtr)> m_Event;
};

// The game-service dashboard is opened.
class cOpenDashboardMenuEvent {
 public:
  GUI_FAMILY_ROOT_CLASS(cOpenDashboardMenuEvent, tEventEmitterRTIClass)
  virtual void Trigger() { tEventEmitterRTIClass::Emit(this, GetClass()); }
  virtual ~cOpenDashboardMenuEvent() = default;
};

// A screen is entered: "ScreenName".
class cPinballOnEnterScreenEvent {
 public:
  GUI_FAMILY_ROOT_CLASS(cPinballOnEnterScreenEvent, tEventEmitterRTIClass)
  cPinballOnEnterScreenEvent() = default;
  explicit cPinballOnEnterScreenEvent(const Rv::PureString& screenName) : m_ScreenName(screenName) {}
  virtual void Trigger() { tEventEmitterRTIClass::Emit(this, GetClass()); }
  virtual ~cPinballOnEnterScreenEvent() = default;

  Rv::String GetScreenName() { return m_ScreenName; }

 private:
  Rv::String m_ScreenName;
};

// A table's screen is entered: "ScreenName" and "ActiveTableName", the
// catalogue name of the active table (gActiveTableID), read when asked;
// the empty text without one.
class cPinballOnEnterScreenWithTableNameEvent : public cPinballOnEnterScreenEvent {
 public:
  GUI_CLASS(cPinballOnEnterScreenWithTableNameEvent, cPinballOnEnterScreenEvent)
  cPinballOnEnterScreenWithTableNameEvent() = default;
  explicit cPinballOnEnterScreenWithTableNameEvent(const Rv::PureString& screenName)
      : cPinballOnEnterScreenEvent(screenName) {}

  Rv::PureUcs2 GetActiveTableName();
};

// A screen is entered with a parameter: "ScreenName" and "Param".
class cPinballOnEnterScreenWithParamEvent : public cPinballOnEnterScreenEvent {
 public:
  GUI_CLASS(cPinballOnEnterScreenWithParamEvent, cPinballOnEnterScreenEvent)
  cPinballOnEnterScreenWithParamEvent() = default;
  cPinballOnEnterScreenWithParamEvent(const Rv::PureString& screenName, const Rv::PureString& param)
      : cPinballOnEnterScreenEvent(screenName), m_Param(param) {}

  Rv::String GetParam() { return m_Param; }

 private:
  Rv::String m_Param;
};

// A table's operator menu is opened: "ActiveTableName", the name of the
// table the current table flow object plays (the empty text without one).
class cPinballStartOPMenuEvent {
 public:
  GUI_FAMILY_ROOT_CLASS(cPinballStartOPMenuEvent, tEventEmitterRTIClass)
  virtual void Trigger() { tEventEmitterRTIClass::Emit(this, GetClass()); }
  virtual ~cPinballStartOPMenuEvent() = default;

  Rv::PureUcs2 GetActiveTableName();

  // The context id of the table the current table flow object plays, -1
  // without one; set by the table flow (which lives above the GUI).
  using TableSource = s32 (*)();
  static void SetTableSource(TableSource source) { s_TableSource = source; }

 private:
  static TableSource s_TableSource;
};
