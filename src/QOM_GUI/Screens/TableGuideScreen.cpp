/*
 * Shows a guide as a book of pages beside a window onto the table. Opening saves the table's state
 * in a job, waits for it, then starts the guide and sends the page asked for meanwhile; closing
 * stops the guide and loads the state back. Before rendering, the window's area is projected to
 * pixels and set as the table's viewport. Leaving with kKeepState keeps the guide and the saved
 * state, and m_StateSaved and m_GuideRunning tell the next opening what is already done.
 */
#include "QOM_GUI/Screens/TableGuideScreen.h"

#include "Game/Controller.h"
#include "Game/DisplayManager.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/PauseMenuObject.h"
#include "QOM_GUI/Screens/ScreenNodes.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>

GUI_REGISTER(cTableGuideScreen, "cTableGuideScreen") {}

using PlatformLib::RCOReference;
using Rv::PureString;

namespace {

// Cancels a job that runs still and empties the reference.
template <class J>
void CancelJob(RCOReference<J>& job) {
  if (job.Get() && !job->IsCancelled()) job->Cancel();
  job.Set(nullptr);
}

template <class J>
bool Running(const RCOReference<J>& job) {
  // An empty reference counts as not running, so the waits below pass at once if no job was made.
  return job.Get() && !job->IsFinished();
}

}  // namespace

cTableGuideScreen::cTableGuideScreen() { SetNoPicture(true); }

// Maps two opposite corners from -1..1 to pixels, with y flipped because rows count from the top,
// and adds a pixel on each side. At 1280 x 720, corners (-0.5, -0.5) and (0.5, 0.5) give x 320 to
// 960 and y 180 to 540, so the result is {319, 179, 642, 362}.
cTableGuideScreen::sViewport cTableGuideScreen::ViewportOf(const Rv::Point3_float& a, const Rv::Point3_float& b,
                                                           s32 width, s32 height) {
  const auto px = [&](f32 u) { return s32(f32(width) * (u + 1.0f) / 2.0f); };
  const auto py = [&](f32 v) { return s32(f32(height) * (1.0f - v) / 2.0f); };
  const s32 x0 = px(a.x), x1 = px(b.x), y0 = py(a.y), y1 = py(b.y);
  const s32 left = std::max(0, std::min(x0, x1) - 1);
  const s32 right = std::max(0, std::max(x0, x1) + 1);
  const s32 top = std::max(0, std::min(y0, y1) - 1);
  const s32 bottom = std::max(0, std::max(y0, y1) + 1);
  if (right > left && bottom > top) return {left, top, right - left, bottom - top};
  // An area wholly left of or above the display collapses to nothing at the clamp. It gets one
  // pixel outside the display instead of an empty size.
  return {-2, -2, 1, 1};
}

void cTableGuideScreen::OnInitialize(Rv::LoadRepository& load) {
  cBookScreen::OnInitialize(load);
  m_StateSaved = false;
}

void cTableGuideScreen::SetupNodes() {
  cBookScreen::SetupNodes();
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_WindowAnim, movie, "Root.WindowAnim");
  BindScreenNode(m_WindowArea, movie, "Root.Window.Area");
  BindScreenNode(m_ViewPanel, movie, "Root.Window.ViewPanel");
}

// --- Opening.

void cTableGuideScreen::StartActivation() {
  if (m_ViewPanel.IsValid()) m_ViewPanel.Hide();
  // On such a return the guide may already be running on the table, and a new save would replace
  // the player's state with the guide's.
  const bool returning = GetActivationParam() == kKeepState && m_StateSaved;
  if (!returning) {
    m_SaveJob = RCOReference<SaveTableJob>(new SaveTableJob());
    m_SaveJob->Start(PureString("Default"));
    controller.suppressInput();
    m_StateSaved = true;
  }
  PlayScreenAnim(m_WindowAnim, 0);
  cBookScreen::StartActivation();
}

bool cTableGuideScreen::OnActivate(f32 dt) {
  if (!cBookScreen::OnActivate(dt) || !ScreenAnimDone(m_WindowAnim)) return false;
  // The guide must not start before the save has ended, or its changes could get into the saved
  // state.
  if (Running(m_SaveJob)) return false;
  if (GetActivationParam() != kKeepState || !m_GuideRunning) {
    TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
    if (flow && m_SaveJob.Get()) flow->setSavedState(m_SaveJob->GetBuffer());
    StartTableGuide();
    m_GuideRunning = true;
    m_SentPage = -1;
    // OnSetActivePage keeps a page chosen before the guide runs; -1 means there was none.
    if (m_PendingPage >= 0) SendPage(m_PendingPage);
  }
  if (m_ViewPanel.IsValid()) m_ViewPanel.Show();
  return true;
}

void cTableGuideScreen::OnSetActivePage(s32 page) {
  if (m_GuideRunning) {
    if (!Running(m_LoadJob)) SendPage(page);
  } else {
    m_PendingPage = page;
  }
}

void cTableGuideScreen::SendPage(s32 page) {
  m_SentPage = page;
  SetActiveGuidePage(page);
}

void cTableGuideScreen::TriggerActivationEvent() {
  cPinballOnEnterScreenEvent event(m_Screen ? m_Screen->GetName() : PureString());
  event.Trigger();
}

// --- The window.

void cTableGuideScreen::OnPreRender() { UpdateTableViewport(); }

void cTableGuideScreen::OnResolutionChanged() {
  if (m_Screen && m_Screen->IsActive() && m_Screen->GetMovie()) UpdateTableViewport();
}

void cTableGuideScreen::UpdateTableViewport() {
  const cGUIRVRectangleAreaNode* area = m_WindowArea.AsArea();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = area ? area->GetRectangle() : nullptr;
  const Rv::Fp::Scene* scene = m_Collection ? m_Collection->GetScene() : nullptr;
  const Rv::Fp::Camera* camera = scene ? scene->activeCamera() : nullptr;
  if (!camera && scene && scene->cameras().count() > 0) camera = scene->cameras()[0].camera;
  if (!rectangle || !camera) return;
  const Rv::Matrix_float& world = rectangle->getWorldMatrix();
  // Half the diagonal along the rectangle's own axes, so t - e and t + e are opposite corners with
  // the translation as the centre.
  const Rv::Vector3_float e = (world.getColumn(0) * area->GetWidth() + world.getColumn(1) * area->GetHeight()) * 0.5f;
  const Rv::Point3_float t = world.getTranslation();
  // The display in pixels: the drawable's size (on a high-density display
  // larger than the window's).
  s32 width = displayManager.width(), height = displayManager.height();
  if (width <= 0 || height <= 0) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    width = holder ? holder->GetDisplayWidth() : 0;
    height = holder ? holder->GetDisplayHeight() : 0;
  }
  m_LastViewport = ViewportOf(camera->project(t - e), camera->project(t + e), width, height);
  SetTableViewport(m_LastViewport.x, m_LastViewport.y, m_LastViewport.width, m_LastViewport.height);
}

// --- Closing.

void cTableGuideScreen::Deactivate(s32 param) {
  cBookScreen::Deactivate(param);
  m_DeactivateParam = param;
  PlayScreenAnim(m_WindowAnim, 1);
  // The guide, the save job and the suppressed input all stay as they are for the return.
  if (param == kKeepState) return;
  m_GuideRunning = false;
  m_PendingPage = -1;
  // OnActivate starts the guide only after the save, so with the save still running there is no
  // guide to stop and nothing to restore.
  if (Running(m_SaveJob)) {
    CancelJob(m_SaveJob);
  } else {
    if (m_ViewPanel.IsValid()) m_ViewPanel.Hide();
    StopTableGuide();
    if (TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance) flow->clearSavedState();
    // A save that left no bytes cannot be loaded, so the table is restarted instead.
    const bool saved = m_SaveJob.Get() && m_SaveJob->GetBuffer().Get() && m_SaveJob->GetBuffer()->GetLength() > 0;
    if (saved) {
      m_LoadJob = RCOReference<LoadTableJob>(new LoadTableJob(m_SaveJob->GetBuffer()));
      m_LoadJob->Start(PureString("Default"));
    } else {
      RestartTable(false);
    }
  }
  m_SaveJob.Set(nullptr);
}

bool cTableGuideScreen::OnDeactivate(f32 dt) {
  // Called ahead of the load check, so the book's closing goes on while the table loads.
  const bool book = cBookScreen::OnDeactivate(dt);
  if (Running(m_LoadJob)) return false;
  m_LoadJob.Set(nullptr);
  return book && ScreenAnimDone(m_WindowAnim);
}

void cTableGuideScreen::Deactivated() {
  // Undoes the viewport and the input suppression on a full close only. m_StateSaved makes sure
  // input is released only if StartActivation suppressed it.
  if (m_DeactivateParam != kKeepState && m_StateSaved) {
    if (cGUIPauseMenuObject* menu = PauseMenuObject()) menu->ResetTableViewport();
    controller.releaseInput();
    m_StateSaved = false;
  }
  cBookScreen::Deactivated();
}
