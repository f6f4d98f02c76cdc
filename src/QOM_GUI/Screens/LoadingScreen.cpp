/*
 * Runs a loading screen that keeps a picture and rotating tips up while a game-flow change is made
 * ready. Setup picks the usable tip keys and builds the text components; each activation then asks
 * for the active table's skin, swaps the logo texture and shuffles the tips. Updates count the
 * current tip down and hand over the held flow object once nothing blocks the change. The "in" and
 * "out" clips pace entering and leaving, since both steps wait until the animation node has
 * stopped.
 */
#include "QOM_GUI/Screens/LoadingScreen.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/StringTable.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/EmbeddedString.h"
#include "rv/Random.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Animation.h"

GUI_REGISTER(cLoadingScreen, "cLoadingScreen") { GUI_PROP(Tips); }

using Rv::PureString;

cLoadingScreen::cLoadingScreen() = default;
cLoadingScreen::~cLoadingScreen() = default;

void cLoadingScreen::SetGFObject(GameFlowObject* object) { m_GFObject.reset(object); }

// Stores pointers into m_Tips instead of copies, so that array must not be changed while the
// screen still shows tips.
void cLoadingScreen::TakeTips() {
  m_TipCount = 0;
  bool told = false;
  for (const Rv::String& key : m_Tips) {
    if (key.isEmpty()) continue;
    if (m_TipCount == kMaxTips) {
      if (!told) {
        told = true;
        GUI::log_gui.write(Rv::logError, "loading screen: more than %n tips; \"%n\" and later are left out", kMaxTips,
                           key);
      }
      continue;
    }
    m_TipKeys[m_TipCount++] = &key;
  }
}

void cLoadingScreen::OnInitialize(Rv::LoadRepository&) {
  TakeTips();
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  m_Tip = new cDynamicTextComponent(m_Group, movie, PureString("Root.Panel.Tip"), kTipId);
  if (GetTitleKey().length() == 0) {
    cBlinkingLabelComponent::sDescriptor blink;
    blink.m_MinAlpha = kBlinkMinAlpha;
    blink.m_MaxAlpha = kBlinkMaxAlpha;
    blink.m_Rate = kBlinkRate;
    new cBlinkingLabelComponent(m_Group, movie, PureString("Root.Panel.Loading"), blink, kLoadingId);
  }
}

// Both owners are invalidated first, so after an early return or a missing node Anim() and Logo()
// give null and the callers skip their work.
void cLoadingScreen::SetupNodes() {
  m_Logo.Invalidate();
  m_Anim.Invalidate();
  if (!m_Screen) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  if (!movie) return;
  if (cGUIRVMovieNode* logo = movie->GetNode(PureString("Root.Panel.Logo"))) m_Logo.Set(movie, logo);
  if (cGUIRVMovieNode* anim = movie->GetNode(PureString("Root.Anim"))) m_Anim.Set(movie, anim);
}

cGameGUIRVAnim* cLoadingScreen::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

cGUIRVPlaneNode* cLoadingScreen::Logo() const { return m_Logo.IsValid() ? m_Logo.AsPlane() : nullptr; }

// Returns false without touching the animation when the node, its animation or the clip is
// missing; OnActivate then has no new clip to wait for.
bool cLoadingScreen::PlayClip(const char* name) const {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return false;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(PureString(name));
  if (clip < 0) return false;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
  return true;
}

// --- Entering.

void cLoadingScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  DeactivateButtonLayer();
  ActivateGUISkin(gActiveTableID);
  cGUIRVPlaneNode* logo = Logo();
  if (!logo) return;
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  m_Picture.Destroy();
  Rv::EmbeddedString<1024> path;
  // A data path too long for the name shows the default picture too.
  if (!entry || !path.format(PureString("%nmeta/loading.rvt"), entry->GetDataPath())) {
    logo->SetDefaultTexture(false);
    return;
  }
  m_Picture.Create(path.view(), true);
  Rv::bitmapRepository.updateBitmapManagers();
  m_Picture.Upload();
  logo->SetTexture(&m_Picture);
}

void cLoadingScreen::StartActivation() {
  HideTitle(true);
  // Fills the order with tip indices, so the position walks m_TipOrder and each entry there
  // selects a key in m_TipKeys.
  ShuffledOrder(m_TipOrder, m_TipCount);
  m_TipPosition = 0;
  SetNextTip();
  OnStartLoad();
  PlayClip("in");
}

bool cLoadingScreen::OnActivate(f32) {
  const cGameGUIRVAnim* anim = Anim();
  return !anim || !anim->IsPlaying();
}

// --- Running.

void cLoadingScreen::SetNextTip() {
  m_TipCountdown = kTipUpdates;
  if (m_TipCount == 0) return;
  const Rv::String& key = *m_TipKeys[m_TipOrder[m_TipPosition]];
  if (m_Tip && StringTable::sInstance) m_Tip->SetText(StringTable::sInstance->getData(key));
  // Wraps after the last tip: with 3 tips the position runs 0, 1, 2, 0.
  m_TipPosition = m_TipPosition + 1 == m_TipCount ? 0 : m_TipPosition + 1;
}

void cLoadingScreen::OnUpdate(f32) {
  // Reloading at 1 rather than 0 gives the exact count: from 480, 479 updates bring it to 1 and
  // the 480th shows the next tip.
  if (m_TipCountdown >= 2) {
    --m_TipCountdown;
  } else {
    SetNextTip();
  }
  // release() empties m_GFObject as it passes the object on, so later updates cannot request the
  // same change twice.
  if (m_GFObject && !gameFlow.isChanging() && isGuiSkinChangePrepared()) gameFlow.changeTo(m_GFObject.release());
}

// --- Leaving.

void cLoadingScreen::Deactivate(s32 param) {
  // The base's step is not taken: the screen leaves with its own clip.
  (void)param;
  PlayClip("out");
}

bool cLoadingScreen::OnDeactivate(f32 dt) {
  const cGameGUIRVAnim* anim = Anim();
  const bool stopped = !anim || !anim->IsPlaying();
  // The tip's fade ends with the group.
  return cDelayedActivationScreen::OnDeactivate(dt) && stopped;
}

void cLoadingScreen::Deactivated() {
  cDelayedActivationScreen::Deactivated();
  // The logo drops m_Picture before the texture is destroyed, so the node is not left pointing at
  // it.
  if (cGUIRVPlaneNode* logo = Logo()) logo->SetDefaultTexture(false);
  m_Picture.Destroy();
  OnLoadEnd();
}
