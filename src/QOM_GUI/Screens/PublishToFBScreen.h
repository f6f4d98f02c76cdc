#pragma once
// cPublishToFBScreen ("cPublishToFBScreen", "PublishToFBScreen"): the
// social post of a result's achievement. The result screen hands it the
// share kind (0 a new best on the table, 1 first among friends on the
// table's leaderboard, 2 first among friends on the total), the table, the
// value and the call to make once the story is out (SetStory), then moves
// to it.
//
//   PublishToFBScreen = { Handler = { Class = cPublishToFBScreen }
//                         Movie = "publish_screen.cfg" }
//
// The movie has "Root.Panel.MsgText" (the player's message, or the text
// of "EDIT_TEXT_MSG" while there is none), "Root.Panel.StoryText" (the
// story naming the player), the buttons "Root.Panel.Button00" (PUBLISH,
// code 0), "Root.Panel.Button01" (EDIT_TEXT_MSG, code 3: filled but not
// shown, the hardware button 3 reaches it) and "Root.Panel.Button02"
// (MBCANCEL, code 1), and "Root.Anim" (clip 0 in, clip 1 out).
//
// States: 0 nothing, 1 preparing (the player's social name is fetched
// once a run; there is no such fetch on this platform, so the first update
// takes the online name), 2 ready, 3 editing the message on the on-screen
// keyboard, 4 publishing. A post that fails or is cancelled goes back to 2
// (the result screen keeps its share button); a posted story calls the
// result screen back once and goes back to it. Buttons work only in 2.
//
// The story: a template drawn by the kind ("BEST_SCORE_POST0<v>",
// "FRIENDS_FIRST_POST0<v>", "TOBRIK_HERO_POST0<v>") on the state of
// Rv::fastRandom, formatted with the name, the value and the table's name
// (kind 2: no table); the posted story names the data package's actor
// ("FacebookActor") when it has one, the player otherwise.
#include "Process/PinballFBPublishProcess.h"
#include "Process/PinballOSKDialogProcess.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "QOM_GUI/Screens/SingleResultScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchButton.h"

#include "rv/Delegate.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/Random.h"
#include "rv/Ucs2.h"

class cPublishToFBScreen : public cDelayedActivationScreen, public cResultShareTarget {
  GUI_CLASS(cPublishToFBScreen, cDelayedActivationScreen)

 public:
  enum eState : s32 { kNothing = 0, kPreparing = 1, kReady = 2, kEditing = 3, kPublishing = 4 };
  enum eButton : s32 { kPublish = 0, kCancel = 1, kEdit = 3 };
  static constexpr s32 kNameCapacity = 256;

  cPublishToFBScreen();

  void OnInitialize(Rv::LoadRepository& load) override;
  void StartActivation() override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  void OnComponentEvent(s32, s32) override {}
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;

  // --- cResultShareTarget.
  void SetStory(s32 kind, s32 table, s64 value, Rv::Delegate<void()> published) override;

  void OnClicked(s32 id);
  void CreateStoryText();
  void SetupPreview();
  // The touch target's calls.
  void OnClick(s32 id) { OnClicked(id); }
  bool IsEnabled() const { return true; }

  // The template variant the generator gives for a share kind (the
  // generator's state advanced as the story takes it).
  static s32 DrawVariant(Rv::FastRandom& random, s32 kind);
  // The template key of a kind and variant ("BEST_SCORE_POST03").
  static void TemplateKey(s32 kind, s32 variant, Rv::EmbeddedString<32>& key);

  s32 GetState() const { return m_State; }
  bool IsPrepared() const { return m_Prepared; }
  Rv::PureUcs2 GetName() const { return m_Name; }
  const Rv::Ucs2& GetMessage() const { return m_Message; }
  const Rv::Ucs2& GetPreviewStory() const { return m_PreviewStory; }
  const Rv::Ucs2& GetPostedStory() const { return m_PostedStory; }
  const cGUIMsgBoxButton& GetButton(s32 i) const { return m_Buttons[i]; }
  const PlatformLib::RCOReference<cPinballOSKDialogProcess>& GetKeyboardProcess() const { return m_KeyboardProcess; }
  const PlatformLib::RCOReference<cPinballFBPublishProcess>& GetPublishProcess() const { return m_PublishProcess; }

 private:
  void TakeOnlineNameIfEmpty();

  Rv::Ucs2 m_Message;
  Rv::Ucs2 m_PreviewStory;
  Rv::Ucs2 m_PostedStory;
  bool m_Prepared = false;
  Rv::EmbeddedUcs2<kNameCapacity> m_Name;
  s32 m_State = kNothing;
  cGUIMsgBoxButton m_Buttons[3];
  tSimpleGUITouchButtonTarget<cPublishToFBScreen> m_TouchTarget{this};
  PlatformLib::RCOReference<cPinballPrepareFBPublishProcess> m_PrepareProcess;
  PlatformLib::RCOReference<cPinballOSKDialogProcess> m_KeyboardProcess;
  PlatformLib::RCOReference<cPinballFBPublishProcess> m_PublishProcess;
  cGUIRVMovieNodeOwner m_AnimNode;
  s32 m_ShareKind = -1;
  s32 m_SharedTable = -1;
  s64 m_SharedValue = 0;
  Rv::Delegate<void()> m_Published;
};
