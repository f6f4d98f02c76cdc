/*
 * Runs the main menu: OnInitialize builds the table icons and buttons in m_Group, and component
 * events become a new active table or a navigation. Moving the focus only restarts m_Countdown;
 * OnUpdate counts it down and Settle then adopts the selection, while a press goes through Choose
 * without waiting. Both write the global gActiveTableID and switch the GUI skin. On entering and
 * leaving, a clip of m_Anim is started, and OnActivate and OnDeactivate return true once it has
 * ended, the latter also waiting for the group.
 */
#include "QOM_GUI/Screens/CollectionScreen.h"

#include "Game/DisplayManager.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "QOM_GUI/Components/CollectionLayoutCreator.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

using Rv::PureString;

GUI_REGISTER(cCollectionScreen, "cCollectionScreen") {
  GUI_PROP(UseLayout);
  GUI_PROP(Padding);
  GUI_PROP(HAlign);
  r.Setter("CLC", &Self::SetCLC);
  r.Setter("CLCConfig", &Self::SetCLCConfig);
}

namespace {

struct sButton {
  const char* path;
  s32 id;
  f32 delay;
};
// One button is created for each row. An id added here also needs its case in OnButton, or
// pressing it does nothing.
constexpr sButton kButtons[] = {
    {"Root.Buttons.Options", cCollectionScreen::kOptionsId, 0.05f},
    {"Root.Buttons.Trophy", cCollectionScreen::kTrophyId, 0.1f},
    {"Root.Buttons.Leaderboards", cCollectionScreen::kLeaderboardsId, 0.15f},
    {"Root.Buttons.Help", cCollectionScreen::kHelpId, 0.2f},
    {"Root.Buttons.DashBoard", cCollectionScreen::kDashBoardId, 0.25f},
};

}  // namespace

cCollectionScreen::~cCollectionScreen() { delete m_CLC; }

// Takes ownership. The creator already held has to return early, as the delete would destroy the
// object being kept. Before OnInitialize there is no m_Tables yet, and the creator is only stored
// until it is passed on there.
void cCollectionScreen::SetCLC(cCollectionLayoutCreator* creator) {
  if (creator == m_CLC) return;
  delete m_CLC;
  m_CLC = creator;
  if (m_Tables) m_Tables->SetLayoutCreator(m_CLC);
}

void cCollectionScreen::SetCLCConfig(const PureString& name) {
  auto* creator = new cCollectionLayoutCreator();
  if (!creator->Initialize(name)) {
    GUI::log_gui.write(Rv::logError, "collection screen: the layout configuration \"%n\" did not load; the icons take "
                       "the dynamic layout", name);
    // The creator is installed even after a failed load, so the screen does not keep an earlier
    // configuration.
    creator->m_UseDynamicMatrix = true;
  }
  SetCLC(creator);
}

void cCollectionScreen::Play(s32 sound) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(sound);
}

cButtonSetButton* cCollectionScreen::GetButton(s32 id) const {
  return m_Group ? dynamic_cast<cButtonSetButton*>(m_Group->GetComponent(id)) : nullptr;
}

cGUIAreaLayoutComponent* cCollectionScreen::GetAreaLayout() const {
  return m_Group ? dynamic_cast<cGUIAreaLayoutComponent*>(m_Group->GetComponent(kAreaId)) : nullptr;
}

// --- Building the screen.

void cCollectionScreen::OnInitialize(Rv::LoadRepository& load) {
  if (!m_Screen || !m_Group) return;
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  // Needed before the collection is built, which receives this pointer and sizes its icons by
  // GetMaxSize.
  if (!m_CLC) m_CLC = new cCollectionLayoutCreator();
  m_Tables = new cTableCollectionComponent(m_Group, movie, PureString("Root.Matrix"), m_CLC, kCollectionId);
  m_Tables->CreateIconComponents(load, movie ? movie->GetGraphicsLib() : nullptr,
                                     movie ? movie->GetScene() : nullptr, m_CLC->GetMaxSize());
  const bool dashBoard = GameCenter::systemVersion() >= kDashBoardVersion;
  for (const sButton& b : kButtons) {
    auto* button = new cButtonSetButton(m_Group, movie, PureString(b.path), b.id, b.delay);
    // On older systems the button is disabled rather than left out, so its id still finds a
    // component and the row below still includes it.
    if (b.id == kDashBoardId && !dashBoard) button->SetFlag(GUI::cGUIComponent::kEnabled, false);
  }
  if (m_UseLayout) {
    auto* params = new GUI::cGUILayoutParam();
    params->m_Weight = 1.0f;
    auto* layout = new GUI::cGUILayoutLinear();
    layout->m_Params = params;
    layout->m_Orientation = 0;
    layout->m_VAlign = 1;
    layout->m_HAlign = m_HAlign;
    layout->m_Padding = m_Padding;
    layout->m_FillParent = true;
    new cGUIAreaLayoutComponent(m_Group, movie, PureString("Root.Buttons.Area"), kAreaId, layout);
    // Collects the buttons by type in the group's index order, so this has to follow their
    // creation above.
    for (s32 i = 0; i < m_Group->GetComponentCount(); ++i) {
      if (auto* button = dynamic_cast<cButtonSetButton*>(m_Group->GetComponentByIndex(i))) {
        layout->AddObject(&button->GetLayoutObject());
      }
    }
  }
  // Created while loading and uploaded later by OnUpload. The collection gets the address of this
  // member, not a texture of its own.
  m_IconTexture.Create(PureString("gui_table_icon.rvt"), false);
  m_Tables->SetEmptyTexture(&m_IconTexture);
  if (m_Layout) m_Layout->SetDefault(&m_Tables->GetNavigationNode());
  m_Screen->AutoRegisterTouchableComponents(false);
}

void cCollectionScreen::OnUpload(Rv::UploadRepository& upload) { m_IconTexture.Upload(upload); }

void cCollectionScreen::SetupNodes() {
  BindScreenNode(m_Anim, m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), "Root.Anim");
}

// --- Activation.

void cCollectionScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  ActivateInfoPane();
  // -1 stands for no active table, and it stays that way when the catalogue is empty.
  if (gActiveTableID == -1 && gTableInfoHolder.GetCount() > 0) {
    if (const Rv::SharedPointer<cTableInfoBase> first = gTableInfoHolder.GetTableInfo(0)) {
      gActiveTableID = first->m_ContextID;
    }
  }
  // Nothing to play: the collection shows its empty cells and says why.
  bool startable = false;
  for (s32 i = 0; i < gTableInfoHolder.GetCount() && !startable; ++i) {
    const Rv::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(i);
    startable = table && table->IsStartable();
  }
  if (!startable) {
    const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString(kNoTablesText), 1, 1, 0, nullptr));
    // The empty function gives the OK button no action of this screen's own.
    box->AddFunction(PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
  }
}

void cCollectionScreen::StartActivation() {
  ActivateButtonLayer();
  PlayScreenAnim(m_Anim, TableMenuClip(m_Anim.AsAnim(), "in"));
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  if (m_Tables) m_Tables->UpdateIconsWorldMatrix();
  // Drops a countdown left from the previous visit, which would otherwise settle during this one.
  m_Countdown = 0;
  ActivateGUISkin(gActiveTableID);
  // With the focus already on the collection, the active table counts as announced, so settling on
  // it stays silent. With the focus elsewhere, -1 lets the first settled table speak.
  m_Announced = m_Tables && m_Tables->IsFocused() ? gActiveTableID : -1;
}

bool cCollectionScreen::OnActivate(f32) {
  // Repeated on each call while the clip runs, so that the icons keep up with the movie.
  if (m_Tables) m_Tables->UpdateIconsWorldMatrix();
  return ScreenAnimDone(m_Anim);
}

// --- Browsing and choosing.

void cCollectionScreen::OnUpdate(f32) {
  if (m_Countdown <= 0) return;
  // Counts calls, not seconds: set to 30, it reaches 0 and settles on the 30th call. At 0 it is
  // idle.
  if (--m_Countdown > 0) return;
  Settle();
}

// Adopts the selected table once the focus has rested. Without a selection the active table stays,
// but m_Announced becomes -1, so the next startable table settled on can speak, even the one
// announced before.
void cCollectionScreen::Settle() {
  const s32 selected = m_Tables ? m_Tables->GetSelected() : -1;
  if (selected != -1) {
    gActiveTableID = selected;
    ActivateGUISkin(selected);
    const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(selected);
    if (entry && entry->IsStartable() && selected != m_Announced) {
      // A voice of -1 means the table has no name recording to play.
      const s32 voice = entry->GetNameVO();
      if (voice != -1 && !gGUISFX.IsSFXPlaying(voice)) Play(voice);
    }
  }
  m_Countdown = 0;
  m_Announced = selected;
}

// Handles a press on an icon; a missing icon, an unknown table or an invisible one is ignored. A
// visible table that cannot be started still becomes the active one, but opens no screen.
void cCollectionScreen::Choose(s32 iconIndex) {
  cCollectionIconComponent* icon = m_Tables ? m_Tables->GetIcon(iconIndex) : nullptr;
  if (!icon) return;
  const s32 id = icon->GetTableID();
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(id);
  if (!entry || !entry->IsVisible()) return;
  const s32 press = gGUISFX.GetSfx(cGUISFX::kButtonPress);
  const s32 voice = entry->GetNameVO();
  // Compared before gActiveTableID is overwritten below, since afterwards each press would look
  // like one on the active table. The press sound also stands in when the name has no recording,
  // is already playing or belongs to a table that cannot be started.
  if (id == gActiveTableID) {
    Play(press);
  } else if (entry->IsStartable() && voice != -1 && !gGUISFX.IsSFXPlaying(voice)) {
    Play(voice);
  } else {
    Play(press);
  }
  gActiveTableID = id;
  ActivateGUISkin(id);
  if (entry->IsStartable() && m_Collection) m_Collection->NavForward(PureString("TableScreen"), 0, 0);
}

// Receives the outcome of the sign-in that OnButton asked for; a failed one leaves the player on
// this menu.
void cCollectionScreen::SignedInForLeaderboards(bool signedIn) {
  if (signedIn && m_Collection) m_Collection->NavForward(PureString("LBScreen"), 0, 0);
}

void cCollectionScreen::OnButton(s32 id) {
  if (!m_Collection) return;
  switch (id) {
    case kOptionsId:
      m_Collection->NavForward(PureString("OptionsScreen"), 0, 0);
      break;
    case kTrophyId:
      m_Collection->NavForward(PureString("TrophyScreen"), 0, 0);
      break;
    case kLeaderboardsId:
      // True means no sign-in is needed and the boards open right away. Otherwise the navigation
      // is left to the callback.
      if (net.ForceSignInIfNeeded(
              Rv::Delegate<void(bool)>::create<cCollectionScreen, &cCollectionScreen::SignedInForLeaderboards>(this))) {
        m_Collection->NavForward(PureString("LBScreen"), 0, 0);
      }
      break;
    case kHelpId:
      m_Collection->NavForward(PureString("HelpScreen"), 0, 0);
      break;
    case kDashBoardId: {
      cAppleRankingSystemHandler::OpenDashboard();
      cOpenDashboardMenuEvent event;
      event.Trigger();
      break;
    }
    default:
      break;
  }
}

void cCollectionScreen::OnComponentEvent(s32 event, s32 widgetId) {
  // For this event widgetId is an icon index, not a component id. Index 1 equals kOptionsId, so
  // the event has to be told apart before the id is used.
  if (event == cTableCollectionComponent::kEventPressed) {
    Choose(widgetId);
  } else if (event == cTableCollectionComponent::kEventIconFocused && widgetId == kCollectionId) {
    // The announced table stays what it was until the selection settles:
    // moving away and back within the countdown says nothing again.
    m_Countdown = kSettleFrames;
  } else if (event == 0 && widgetId != kCollectionId) {
    OnButton(widgetId);
  }
}

// --- Leaving.

void cCollectionScreen::Deactivate(s32) {
  // The parameter of the last activation stays for Deactivated.
  PlayScreenAnim(m_Anim, TableMenuClip(m_Anim.AsAnim(), "out"));
  // Starts the group's own leaving, which OnDeactivate waits for through IsProcessing.
  if (m_Group) m_Group->Deactivate();
}

bool cCollectionScreen::OnDeactivate(f32) {
  if (m_Tables) m_Tables->UpdateIconsWorldMatrix();
  // Both the clip and the group must be finished; a screen without a group waits for the clip
  // alone.
  return ScreenAnimDone(m_Anim) && (!m_Group || !m_Group->IsProcessing());
}
