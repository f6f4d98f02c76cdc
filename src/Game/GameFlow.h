#pragma once
// The game as a sequence of flow objects: the start-up object, the menus,
// the table being played.
//
// GameFlowObject is the base of every flow object of the game: the flow
// manager's operations (rv/FlowObject.h) and then the frame operations.
// GameFlow (the one global `gameFlow`) owns the current flow object through
// the base library's flow manager, which loads the next one on its loader
// thread while the current one keeps running and rendering.
//
// GameFlow::process runs the manager once a frame. A change that fails
// (the next object refused to enter, its data did not load) is logged and
// counted; the current object stays current, and the program goes on. In
// the frame a change completes, cached open files are closed and the
// graphics resources the old object left unreferenced are freed.
//
// Main thread only.
#include "rv/FlowManager.h"
#include "rv/FlowObject.h"
#include "rv/Types.h"

class GameFlowObject : public Rv::FlowObject {
 public:
  virtual void process(float dt) = 0;
  virtual void prerender() {}
  virtual void render() = 0;
  virtual void onPauseRequest() {}
  virtual void onResume() {}
  virtual void onResolutionChanged() {}
};

// A flow object that can start its game again (the table being played).
class RestartableFlowObject {
 public:
  virtual ~RestartableFlowObject() = default;
  virtual void Restart() = 0;
};

class GameFlow {
 public:
  // The upload budget per frame: 1/128 second.
  static constexpr s32 kUploadBudget = 0x20000;

  GameFlow();
  // Ends a change in progress and destroys the current object.
  ~GameFlow();
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  // Registers the display manager's graphics context for uploads (after
  // forgetting all), clears the quit flag and listens to the display's
  // resizes (reinitialize, then the current object's onResolutionChanged).
  void initialize();
  // The same, keeping the quit flag; after a resize.
  void reinitialize();
  // Starts the change to next; the flow manager owns it from now on.
  void changeTo(GameFlowObject* next);
  // Sets the quit flag and asks the change in progress to stop.
  void quit();
  bool quitting() const { return m_quit; }

  void process(float dt);
  void prerender();
  // The current object's render; without one the main frame buffer is
  // cleared.
  void render();
  void onPauseRequest();
  void onResolutionChanged();

  // Removes and destroys the current object and ends a change in progress
  // (at shut-down, with the graphics context still there).
  void shutdown();

  GameFlowObject* current() const { return static_cast<GameFlowObject*>(m_manager.current()); }
  bool isChanging() const { return m_manager.isChanging(); }
  Rv::FlowManager& manager() { return m_manager; }
  // Changes that failed since the program started, and the flow manager's
  // result of the last process.
  s32 failedChanges() const { return m_failedChanges; }
  // A game state that became current but could not start its game (a
  // table that failed to load) counts as a failed change too.
  void noteFailedChange() { ++m_failedChanges; }
  s32 lastResult() const { return m_lastResult; }

 private:
  Rv::FlowManager m_manager;
  bool m_quit = false;
  s32 m_failedChanges = 0;
  s32 m_lastResult = 0;
};

extern GameFlow gameFlow;
