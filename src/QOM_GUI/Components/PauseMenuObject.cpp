/*
 * Ties the played table to its GUI layers: it looks them up once, keeps the overlay and the pause
 * screens from showing together, and answers the table's questions on pausing, drawing and
 * viewport. postInitialize has to run first, since it fills the layer pointers that the queries,
 * commands and process rely on; destroy empties them again. Opening or closing a pause screen
 * changes the main screen layer alone, and the overlay follows at the next process call. Where a
 * layer is absent its pointer is null, and the calls that need it do nothing or give a neutral
 * answer.
 */
#include "QOM_GUI/Components/PauseMenuObject.h"

#include "QOM_GUI/Components/OpMenuModeLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/TableInfo.h"
#include "Process/PlatformLib/Singleton.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "QOM_GUI/Components/InfoPaneInterface.h"
#include "QOM_GUI/Components/LoadingScreenInterface.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/graphics/Graphics.h"

GUI_REGISTER(cGUIPauseMenuObject, "cGUIPauseMenuObject") {}

using Rv::PureString;
namespace Flags = QOMRenderFlags;

namespace {

constexpr s32 kPauseLayerActive = 0x1004;
constexpr s32 kMessageBoxUp = 0x2000;
// Cleared as a pair before one pass bit is set, so a draw call never carries both passes.
constexpr s32 kPassBits = Flags::kPassPrimary | Flags::kPassSecondary;

// The pause screens by game type, and the bits that tell each missing one
// (and the loading screen) once.
struct PauseScreen {
  const char* name;
  u32 toldBit;
};
// The bits are 2, 4 and 1, and the loading screen takes 8, so one report never silences another in
// m_ToldMissing.
PauseScreen pauseScreenOf(s32 gameType) {
  if (gameType == 1) return {"MultiPauseScreen", 1u << 1};
  if (gameType == -1) return {"SSPauseScreen", 1u << 2};
  return {"PauseScreen", 1u << 0};
}
constexpr u32 kToldLoadingScreen = 1u << 3;

// A display without a height answers 0 instead of dividing by zero; 1920 by 1080 gives about 1.78.
f32 displayAspect() {
  return displayManager.height() > 0 ? f32(displayManager.width()) / f32(displayManager.height()) : 0.0f;
}

}  // namespace

cGUIPauseMenuObject::cGUIPauseMenuObject() { m_StereoEnabled = true; }

// Another menu may have posted itself since, so the pointer is cleared just when it still names
// this object.
cGUIPauseMenuObject::~cGUIPauseMenuObject() {
  if (s_Posted == this) s_Posted = nullptr;
}

// Writes on every call; callers that can run repeatedly, such as OnPause, guard it with a bit of
// m_ToldMissing.
void cGUIPauseMenuObject::TellMissing(const char* what, const PureString& name) const {
  GUI::log_gui.write(Rv::logWarning, "the pause menu has no %n \"%n\"; it goes on without it", PureString(what),
                     name);
}

void cGUIPauseMenuObject::postInitialize() {
  cQOMMenuObject::postInitialize();
  s_Posted = this;
  m_InGameLayer = GUI::gGUI.GetGUILayerByName(PureString("InGameGUI"));
  // InGame casts the layer found, so a layer of that name with another type is dropped just like
  // an absent one.
  if (!InGame()) {
    m_InGameLayer = Rv::SharedPointer<GUI::cGUILayer>();
    TellMissing("layer", PureString("InGameGUI"));
  } else {
    ShowInGameLayer(true);
  }
  m_MainScreenLayer = Rv::SharedPointer<GUI::cGUILayer>();
  // The class test is what makes the static_cast below valid. Collections that are still active
  // are told of their deactivation, whether or not they are the main one. If several claim to be
  // the main screen layer, the last in the list wins.
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    if (!layer->GetClass()->IsInstanceOf(&GUI::cGUIScreenCollection::s_ClassRTI)) continue;
    auto* screens = QOMLayerInterface<cQOMScreenLayerInterface>(layer.get());
    if (screens && screens->IsMainScreenLayer()) m_MainScreenLayer = layer;
    if (layer->IsActive()) static_cast<GUI::cGUIScreenCollection*>(layer.get())->Deactivated();
  }
  if (!m_MainScreenLayer) TellMissing("main screen layer", PureString("Screens"));
  m_InfoPaneLayer = GUI::gGUI.GetGUILayerByName(PureString("InfoPane"));
  if (!dynamic_cast<cInfoPaneInterface*>(m_InfoPaneLayer.get())) {
    m_InfoPaneLayer = Rv::SharedPointer<GUI::cGUILayer>();
    TellMissing("layer", PureString("InfoPane"));
  }
  // Screen searches m_MainScreenLayer, so this lookup has to follow the loop above.
  m_SkinOnlyScreen = Screen(PureString("SkinOnlyScreen"));
  // The type check after this lookup lets destroy and SetOperatorMenuLayer use a plain static_cast
  // on the pointer later.
  m_OpMenuLayer = GUI::gGUI.GetGUILayerByName(PureString(cOpMenuModeLayer::kLayerName));
  // Optional: without it the operator menu has no on-screen buttons.
  if (!dynamic_cast<cOpMenuModeLayer*>(m_OpMenuLayer.get())) m_OpMenuLayer = Rv::SharedPointer<GUI::cGUILayer>();
  m_TableGuideActive = false;
  // A rectangle set before this point is forgotten; the table has to set it again afterwards.
  m_CustomViewport = false;
  m_ViewportAllowed = true;
}

void cGUIPauseMenuObject::process(f32 dt) {
  const bool showing = IsPauseMenuActive();
  // Menu and overlay must be in opposite states. Equal values mean both are up or both are down,
  // and the overlay is then switched to the opposite of the menu. Once they differ nothing is
  // called, so the shown and hidden triggers fire on changes and not per frame.
  if (m_InGameLayer && showing == m_InGameLayer->IsActive()) ShowInGameLayer(!showing);
  cQOMMenuObject::process(dt);
}

void cGUIPauseMenuObject::ShowInGameLayer(bool shown) {
  cInGameLayerInterface* inGame = InGame();
  if (!inGame) return;
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  if (shown) {
    inGame->Activate(0);
    if (holder) holder->m_OnInGameGUIShown.Trigger();
  } else {
    inGame->Deactivate(0);
    if (holder) holder->m_OnInGameGUIHidden.Trigger();
  }
}

// The layers are deactivated while their pointers are still held, before the base class tears
// down. The skin-only screen is a raw pointer that keeps nothing alive, so it is nulled along with
// its layer.
void cGUIPauseMenuObject::destroy() {
  if (cInGameLayerInterface* inGame = InGame()) inGame->Deactivate(0);
  if (auto* opMenu = static_cast<cOpMenuModeLayer*>(m_OpMenuLayer.get())) opMenu->Deactivate(0);
  cQOMMenuObject::destroy();
  if (s_Posted == this) s_Posted = nullptr;
  m_InGameLayer = Rv::SharedPointer<GUI::cGUILayer>();
  m_OpMenuLayer = Rv::SharedPointer<GUI::cGUILayer>();
  m_MainScreenLayer = Rv::SharedPointer<GUI::cGUILayer>();
  m_InfoPaneLayer = Rv::SharedPointer<GUI::cGUILayer>();
  m_SkinOnlyScreen = nullptr;
  m_ViewportAllowed = false;
}

void cGUIPauseMenuObject::render() {
  if (!(m_RenderFlags & Flags::kPrimaryOnly)) RenderGUIToSecondary(m_RenderFlags);
  RenderGUIToPrimary(m_RenderFlags);
}

Rv::Fp::Space* cGUIPauseMenuObject::Get3DCameraSpace() {
  auto* screens = QOMLayerInterface<cQOMScreenLayerInterface>(m_MainScreenLayer.get());
  return screens ? screens->Get3DCameraSpace() : nullptr;
}

// --- Queries.

GUI::cGUIScreenCollection* cGUIPauseMenuObject::GetMainScreenLayer() const {
  return static_cast<GUI::cGUIScreenCollection*>(m_MainScreenLayer.get());
}

// Does nothing before postInitialize, after destroy or without the layer, as the pointer is null
// then.
void cGUIPauseMenuObject::SetOperatorMenuLayer(bool active) {
  auto* layer = static_cast<cOpMenuModeLayer*>(m_OpMenuLayer.get());
  if (!layer) return;
  if (active) {
    layer->Activate(0);
  } else {
    layer->Deactivate(0);
  }
}

bool cGUIPauseMenuObject::IsOperatorMenuLayerActive() const { return m_OpMenuLayer && m_OpMenuLayer->IsActive(); }

cInGameLayerInterface* cGUIPauseMenuObject::InGame() const {
  return dynamic_cast<cInGameLayerInterface*>(m_InGameLayer.get());
}

GUI::cGUIScreen* cGUIPauseMenuObject::Screen(const PureString& name) const {
  GUI::cGUIScreenCollection* screens = GetMainScreenLayer();
  return screens ? screens->GetScreenByName(name) : nullptr;
}

bool cGUIPauseMenuObject::IsPauseMenuActive() const {
  const GUI::cGUIScreenCollection* screens = GetMainScreenLayer();
  return screens && screens->IsActive() && !(m_SkinOnlyScreen && m_SkinOnlyScreen->IsActive());
}

bool cGUIPauseMenuObject::IsTablePaused() const { return IsPauseMenuActive() && !m_TableGuideActive; }

// The exact opposite of IsTablePaused: with the menu up and the table guide active, the table runs
// and is drawn.
bool cGUIPauseMenuObject::RenderTable() const { return !IsPauseMenuActive() || m_TableGuideActive; }

// With the main screen layer active, no table guide and a message box up, the result is 0x0001 |
// 0x1004 | 0x2000 = 0x3005. The layer's own state counts here, so the skin-only screen sets these
// bits too, although IsPauseMenuActive is false for it.
s32 cGUIPauseMenuObject::GetRenderTargetFlags() const {
  s32 flags = Flags::kPrimary;
  if (m_MainScreenLayer && m_MainScreenLayer->IsActive()) flags |= kPauseLayerActive;
  // The table guide draws the table first, into its window: the menu does
  // not clear it away.
  if (m_TableGuideActive) flags &= ~Flags::kClearPrimary;
  const cGUIMsgBoxHandler* boxes = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek();
  if (boxes && boxes->IsActive()) flags |= kMessageBoxUp;
  return flags;
}

void cGUIPauseMenuObject::SetTableViewport(s32 x, s32 y, s32 width, s32 height) {
  m_CustomViewport = true;
  m_Viewport[0] = x;
  m_Viewport[1] = y;
  m_Viewport[2] = width;
  m_Viewport[3] = height;
}

// A rectangle of 800 by 400 gives 2.0. One without height takes the display's aspect, yet custom
// stays true.
void cGUIPauseMenuObject::GetViewportInfo(f32& aspect, bool& custom) const {
  custom = m_CustomViewport && m_ViewportAllowed;
  if (!custom) {
    aspect = displayAspect();
    return;
  }
  // An empty rectangle has no aspect of its own: the display's.
  aspect = m_Viewport[3] > 0 ? f32(m_Viewport[2]) / f32(m_Viewport[3]) : displayAspect();
}

// Both answers are filled in even when there is no graphics object to take the viewport.
void cGUIPauseMenuObject::SetTableViewport(f32& aspect, bool& custom) {
  GetViewportInfo(aspect, custom);
  if (!custom) return;
  if (Rv::Graphics* graphics = displayManager.graphics()) {
    graphics->setViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
  }
}

// --- The in-game overlay's calls.

void cGUIPauseMenuObject::PreRenderTableGUI() {
  if (cInGameLayerInterface* inGame = InGame()) inGame->PreRenderTableGUI();
}

bool cGUIPauseMenuObject::IsNotifyWindowRdy() {
  cInGameLayerInterface* inGame = InGame();
  return inGame && inGame->IsNotifyWindowRdy();
}

bool cGUIPauseMenuObject::IsNotifyCounterActive() {
  cInGameLayerInterface* inGame = InGame();
  return inGame && inGame->IsNotifyCounterActive();
}

void cGUIPauseMenuObject::SetNotify(const Rv::PureUcs2& text) {
  if (cInGameLayerInterface* inGame = InGame()) inGame->SetNotify(text, 2);
}

void cGUIPauseMenuObject::ResetNotify() {
  if (cInGameLayerInterface* inGame = InGame()) inGame->ResetNotify();
}

void cGUIPauseMenuObject::OnResetTable() {
  if (cInGameLayerInterface* inGame = InGame()) inGame->OnResetTable();
}

// --- Commands.

bool cGUIPauseMenuObject::OnPause() {
  const PauseScreen wanted = pauseScreenOf(m_GameType);
  const PureString name(wanted.name);
  // Null covers a missing main screen layer as well as a missing screen, so Activate below cannot
  // return early.
  if (!Screen(name)) {
    if (!(m_ToldMissing & wanted.toldBit)) {
      m_ToldMissing |= wanted.toldBit;
      TellMissing("pause screen", name);
    }
    return false;
  }
  ActivateGUISkin(gActiveTableID);
  Activate(name, 0);
  gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kPauseMenuOpen));
  return true;
}

void cGUIPauseMenuObject::Activate(const PureString& screenName, u32 flags) {
  GUI::cGUIScreenCollection* screens = GetMainScreenLayer();
  if (!screens) return;
  if (screens->IsActive()) {
    screens->NavToEntryPoint(screenName, flags, 0);
  } else {
    screens->Activate(screenName, flags);
  }
}

// With the layer down IsPauseMenuActive turns false, and the next process call brings the overlay
// back.
void cGUIPauseMenuObject::OnDeactivatePauseMenu() {
  if (GUI::cGUIScreenCollection* screens = GetMainScreenLayer()) screens->Deactivate(0);
  if (auto* pane = dynamic_cast<cInfoPaneInterface*>(m_InfoPaneLayer.get())) pane->Deactivate(0);
}

void cGUIPauseMenuObject::ChangeToMainMenu() {
  const PureString loadingName("LoadingScreen");
  GUI::cGUIScreen* loading = Screen(loadingName);
  // This leave is under way already: no second flow object, no second
  // exit event.
  if (loading && loading->IsActive()) return;
  // Null when the screen is absent or its handler is of another type; both cases take the direct
  // route to the main menu.
  auto* handler = loading ? dynamic_cast<cLoadingScreenInterface*>(loading->GetHandler()) : nullptr;
  if (!handler) {
    if (!(m_ToldMissing & kToldLoadingScreen)) {
      m_ToldMissing |= kToldLoadingScreen;
      TellMissing("loading screen", loadingName);
    }
    // Without one the main menu comes at once, once per leave.
    if (gameFlow.isChanging()) return;
    gameFlow.changeTo(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false));
  } else {
    handler->SetGFObject(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false));
    // The layer cannot be null here, because the loading screen was found through it.
    GetMainScreenLayer()->Activate(loadingName, 0);
  }
  // Both routes end here, while a repeated request has returned earlier, so one leave raises one
  // exit event.
  if (m_SessionExit) m_SessionExit();
}

// --- Drawing.

void cGUIPauseMenuObject::RenderGUIToPrimary(s32 flags) {
  if (!(flags & Flags::kPrimary)) return;
  // With the menu's scene the frame buffer is set up anyway.
  const s32 flags2 = (flags & Flags::kScenePrimary) ? (flags & ~Flags::kKeepFrameBuffer) : flags;
  // Preparation sees the adjusted flags, so a request to keep the frame buffer holds just when the
  // menu's scene is not drawn.
  PreparePrimaryRender(flags2);
  if (flags & Flags::kScenePrimary) RenderSceneToPrimary();
  RenderFlaggedRenderables((flags2 & ~kPassBits) | Flags::kPassPrimary);
  // Takes the original flags with the keep bit removed in either case, unlike the preparation
  // above.
  FinishPrimaryRender(flags & ~Flags::kKeepFrameBuffer);
  RenderGUIToPrimaryAfterPost((flags2 & ~(kPassBits | Flags::kPassAfterPost)) | Flags::kPassPrimary);
}

// Mirrors the primary path, but passes the flags on without touching the keep bit.
void cGUIPauseMenuObject::RenderGUIToSecondary(s32 flags) {
  if (!(flags & Flags::kSecondary) || (flags & Flags::kPrimaryOnly)) return;
  PrepareSecondaryRender(flags);
  if (flags & Flags::kSceneSecondary) RenderSceneToSecondary();
  RenderFlaggedRenderables((flags & ~kPassBits) | Flags::kPassSecondary);
  FinishSecondaryRender(flags);
  RenderGUIToPrimaryAfterPost((flags & ~(kPassBits | Flags::kPassAfterPost)) | Flags::kPassSecondary);
}
