#pragma once
// The table session's events: made on the stack where the moment happens
// (a session starts, a game ends, the table restarts, a game resumes, the
// player leaves for the main menu), triggered and dropped. Listeners
// (cMetricEventListener) register on the event of the class they want and
// read the properties by name:
//
//   GameType   the current table flow object's game type; -2 without a table
//   TableName  its table's name; the empty text without a table
//   GameEnded  the play table's end-of-game flag; true without a table or
//              without a play table
//
// and, on the single game's end, Score, Time and ScoreSpeed. The table flow
// (which lives above this library) installs the source of these values.
//
//   cPinballStartSessionEvent().Trigger();   // single or hot-seat variant
//   cPinballSingleGameEndEvent(score, time, speed).Trigger();
//
// The two dispatching classes (session start, resume) raise the single-game
// variant for game type 0, the hot-seat one for types 2 to 4 and nothing
// for any other type. Main thread only.
#include "GUI/RTISystem/ClassRTI.h"
#include "QOM_GUI/Components/GUIEvents.h"

#include "rv/PureUcs2.h"
#include "rv/Types.h"

// Where the events read the current table's values.
class cPinballTableEventSource {
 public:
  virtual ~cPinballTableEventSource() = default;
  virtual s32 GameType() = 0;
  // The text stays valid until the table flow object goes.
  virtual Rv::PureUcs2 TableName() = 0;
  virtual bool GameEnded() = 0;

  // The installed source (null: no table); not owned.
  static cPinballTableEventSource* Get() { return s_Source; }
  static void Set(cPinballTableEventSource* source) { s_Source = source; }

 private:
  static inline cPinballTableEventSource* s_Source = nullptr;
};

class cPinballTableEventBase {
 public:
  GUI_ROOT_CLASS(cPinballTableEventBase)
  // The base event is never raised by itself.
  virtual void Trigger() {}
  virtual ~cPinballTableEventBase() = default;

  s32 GetGameType();
  Rv::PureUcs2 GetTableName();
  bool GetGameEnded();
};

class cPinballStartSessionEvent : public cPinballTableEventBase {
 public:
  GUI_ABSTRACT_CLASS(cPinballStartSessionEvent, cPinballTableEventBase)
  void Trigger() override;
};

class cPinballResumeGameEvent : public cPinballTableEventBase {
 public:
  GUI_ABSTRACT_CLASS(cPinballResumeGameEvent, cPinballTableEventBase)
  void Trigger() override;
};

// A class below P whose descriptor carries the event listeners register on.
#define PINBALL_TABLE_EVENT_CLASS(C, P)                          \
  GUI_CLASS_WITH_RTI(C, P, tEventEmitterRTIClass)                \
  void Trigger() override { tEventEmitterRTIClass::Emit(this, GetClass()); }

class cPinballSingleGameSessionStartEvent : public cPinballStartSessionEvent {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballSingleGameSessionStartEvent, cPinballStartSessionEvent)
};

class cPinballLocalHSGameSessionStartEvent : public cPinballStartSessionEvent {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballLocalHSGameSessionStartEvent, cPinballStartSessionEvent)
};

class cPinballSingleGameEndEvent : public cPinballTableEventBase {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballSingleGameEndEvent, cPinballTableEventBase)
  cPinballSingleGameEndEvent() = default;
  cPinballSingleGameEndEvent(s64 score, s64 time, s64 scoreSpeed)
      : m_Score(score), m_Time(time), m_ScoreSpeed(scoreSpeed) {}

  s64 GetScore() { return m_Score; }
  s64 GetTime() { return m_Time; }
  s64 GetScoreSpeed() { return m_ScoreSpeed; }

 private:
  s64 m_Score = 0;
  s64 m_Time = 0;
  s64 m_ScoreSpeed = 0;
};

class cPinballLocalHSGameEndEvent : public cPinballTableEventBase {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballLocalHSGameEndEvent, cPinballTableEventBase)
};

class cPinballRestartTableEvent : public cPinballTableEventBase {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballRestartTableEvent, cPinballTableEventBase)
};

class cPinballResumeSingleGameEvent : public cPinballResumeGameEvent {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballResumeSingleGameEvent, cPinballResumeGameEvent)
};

class cPinballResumeLocalHSGameEvent : public cPinballResumeGameEvent {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballResumeLocalHSGameEvent, cPinballResumeGameEvent)
};

class cPinballExitSessionEvent : public cPinballTableEventBase {
 public:
  PINBALL_TABLE_EVENT_CLASS(cPinballExitSessionEvent, cPinballTableEventBase)
};
