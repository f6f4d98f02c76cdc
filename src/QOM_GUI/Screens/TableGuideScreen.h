#pragma once
// cTableGuideScreen ("cTableGuideScreen"): the book of a table's rule sheet
// (no chapter pictures) with the running table shown in its window. Opening
// saves the game (SaveTableJob), holds the table's input (the controller's
// suppression counter) and, once the window and the book are in, puts the
// engine into its guide and draws the table into the rectangle of
// "Root.Window.Area" (a pixel rectangle of the display with a margin of one
// pixel; one off-screen pixel when nothing of it is on screen). Each page
// turned is the engine's guide page; a page chosen before the guide runs
// is sent when it starts. Closing ends the guide, restores the saved game
// (LoadTableJob; a state that is refused restarts the table) or restarts
// the table when no game was saved, and gives the input and the full view
// back. Leaving for another screen with the parameter 255 keeps all of it
// for the return.
//
//   TableGuide = { Handler = { Class = cTableGuideScreen Indicator = cIndicatorHandlerComponent }
//                  Movie = "table_guide.cfg" MovieP = "table_guide_p.cfg" }
//
// The movie is a book's with "Root.WindowAnim" (clip 0 in, 1 out),
// "Root.Window.Area" (a rectangle area) and "Root.Window.ViewPanel" (shown
// while the table shows in the window).
#include "QOM_GUI/Screens/BookScreen.h"
#include "QOM_GUI/Screens/TableStateJobs.h"

#include "rv/Types.h"
#include "rv/Vector3.h"

class cTableGuideScreen : public cBookScreen {
  GUI_CLASS(cTableGuideScreen, cBookScreen)

 public:
  struct sViewport {
    s32 x = 0, y = 0, width = 0, height = 0;
    bool operator==(const sViewport&) const = default;
  };
  // The viewport of two opposite corners in normalised device coordinates
  // (both axes in [-1, 1], y up) on a display of width x height pixels:
  // the pixel rectangle round them with one pixel of margin, never
  // negative; (-2, -2, 1, 1) when it is empty.
  static sViewport ViewportOf(const Rv::Point3_float& a, const Rv::Point3_float& b, s32 width, s32 height);

  cTableGuideScreen();

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnSetActivePage(s32 page) override;
  void OnPreRender() override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  void OnResolutionChanged() override;
  void TriggerActivationEvent() override;

  // The page to the engine's guide.
  void SendPage(s32 page);
  // The window's rectangle projected and set as the table's viewport.
  void UpdateTableViewport();

  bool IsStateSaved() const { return m_StateSaved; }
  bool IsGuideRunning() const { return m_GuideRunning; }
  s32 GetPendingPage() const { return m_PendingPage; }
  // The guide page last sent to the engine (-1: none since the guide
  // started).
  s32 GetSentPage() const { return m_SentPage; }
  const sViewport& GetLastViewport() const { return m_LastViewport; }
  const PlatformLib::RCOReference<SaveTableJob>& GetSaveJob() const { return m_SaveJob; }

 private:
  PlatformLib::RCOReference<SaveTableJob> m_SaveJob;
  PlatformLib::RCOReference<LoadTableJob> m_LoadJob;
  cGUIRVMovieNodeOwner m_WindowAnim;
  cGUIRVMovieNodeOwner m_WindowArea;
  cGUIRVMovieNodeOwner m_ViewPanel;
  bool m_StateSaved = false;
  bool m_GuideRunning = false;
  s32 m_PendingPage = -1;
  s32 m_SentPage = -1;
  s32 m_DeactivateParam = 0;
  sViewport m_LastViewport;
};
