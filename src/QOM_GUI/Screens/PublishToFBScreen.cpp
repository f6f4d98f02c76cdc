/*
 * Runs the dialog that turns an achievement into a social post: it builds the story, lets the
 * player add a message and sends both. SetStory must come before activation, since the text is
 * built from the kind, table and value it stores. StartActivation then goes straight to kReady or
 * first through kPreparing, and OnUpdate polls the process that belongs to the current state.
 * OnClicked is the one way from kReady into editing or publishing, for touch and hardware buttons
 * alike. The story exists twice, as a preview naming the player and as the posted text, which may
 * name another actor.
 */
#include "QOM_GUI/Screens/PublishToFBScreen.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/GUI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Process/Net.h"
#include "Process/PTSHandler.h"
#include "QOM_GUI/Components/GUISFX.h"

#include "rv/EmbeddedString.h"
#include "rv/StaticUcs2.h"

GUI_REGISTER(cPublishToFBScreen, "cPublishToFBScreen") {}

namespace {

using Rv::PureString;

constexpr s32 kMessageLabel = 0;
constexpr s32 kStoryLabel = 1;

Rv::PureUcs2 TextOf(const PureString& key) {
  // Static, so that the returned view still has its text after the function ends.
  static const Rv::Ucs2 none;
  return StringTable::sInstance ? StringTable::sInstance->getData(key) : Rv::PureUcs2(none);
}

void PlayGuiSound(s32 slot) {
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

struct sShareTemplate {
  const char* key;
  u32 mask;
  u32 limit;
};
// By share kind: the key, the low bits drawn and their limit.
constexpr sShareTemplate kTemplates[] = {
    {"BEST_SCORE_POST0%n", 0x1FFF, 5120},
    {"FRIENDS_FIRST_POST0%n", 0xFFF, 2048},
    {"TOBRIK_HERO_POST0%n", 0xFFF, 2048},
};

// A kind outside 0 to 2, such as the initial -1, uses the best-score template.
const sShareTemplate& TemplateOf(s32 kind) { return kTemplates[kind >= 0 && kind <= 2 ? kind : 0]; }

}  // namespace

cPublishToFBScreen::cPublishToFBScreen() = default;

void cPublishToFBScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  new cSimpleLabelComponent(m_Group, movie, PureString("Root.Panel.MsgText"), kMessageLabel, true);
  new cSimpleLabelComponent(m_Group, movie, PureString("Root.Panel.StoryText"), kStoryLabel, true);
  for (cGUIMsgBoxButton& button : m_Buttons) {
    button.SetTarget(&m_TouchTarget);
    button.AddTo(&m_Screen->GetTouchHandler());
  }
  // The labels made above are not kept as members; SetupPreview finds them again in the group by
  // their ids.
  m_Screen->AutoRegisterTouchableComponents(true);
  m_Prepared = false;
}

void cPublishToFBScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  for (s32 i = 0; i < 3; ++i) {
    Rv::EmbeddedString<32> path;
    path.format(PureString("Root.Panel.Button0%n"), i);
    m_Buttons[i].SetupNodes(movie, path.view());
  }
  m_AnimNode.Set(movie, PureString("Root.Anim"));
}

void cPublishToFBScreen::SetStory(s32 kind, s32 table, s64 value, Rv::Delegate<void()> published) {
  m_ShareKind = kind;
  m_SharedTable = table;
  m_SharedValue = value;
  m_Published = published;
}

void cPublishToFBScreen::TakeOnlineNameIfEmpty() {
  if (m_Name.length() == 0) m_Name.set(net.GetUserOnlineName());
}

void cPublishToFBScreen::StartActivation() {
  ActivateButtonLayer();
  // With kKeepState the message, the story and the state stay as they were, and only the buttons,
  // preview and animation are set up again.
  if (GetActivationParam() != kKeepState) {
    m_Message.free();
    // Preparation succeeded in an earlier activation, so the story can be built at once from the
    // values SetStory has just stored.
    if (m_Prepared) {
      TakeOnlineNameIfEmpty();
      CreateStoryText();
      m_State = kReady;
    } else {
      // Replaces the name of the last activation; TakeOnlineNameIfEmpty asks again later if this
      // gives an empty one.
      m_Name.set(net.GetUserOnlineName());
      m_PrepareProcess.Set(cPinballPrepareFBPublishProcess::Create());
      m_State = kPreparing;
    }
  }
  m_Buttons[0].Set(kPublish, nullptr, PureString("PUBLISH"), 0, 0);
  m_Buttons[1].Set(kEdit, nullptr, PureString("EDIT_TEXT_MSG"), 1, 0);
  m_Buttons[2].Set(kCancel, nullptr, PureString("MBCANCEL"), 2, 0);
  m_Buttons[0].Show();
  m_Buttons[1].Hide();
  m_Buttons[2].Show();
  SetupPreview();
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) {
    anim->ActivateClip(0);
    anim->SetPlaying(true);
  }
}

void cPublishToFBScreen::SetupPreview() {
  if (auto* message = dynamic_cast<cSimpleLabelComponent*>(m_Group->GetComponent(kMessageLabel))) {
    // A message without data, as after free() in StartActivation, shows the prompt text instead.
    message->SetText(m_Message.data() ? Rv::PureUcs2(m_Message) : TextOf(PureString("EDIT_TEXT_MSG")));
  }
  if (auto* story = dynamic_cast<cSimpleLabelComponent*>(m_Group->GetComponent(kStoryLabel))) {
    story->SetText(Rv::PureUcs2(m_PreviewStory));
  }
}

// Draws above the limit are thrown away and drawn again instead of being wrapped, which keeps the
// accepted values equally likely. For kind 0, 6000 is above 5120 and is redrawn, while 3000 gives
// (3000 + 1024) / 1024 = 3 and so the key "BEST_SCORE_POST03". The number of draws varies, and
// each one advances the generator.
s32 cPublishToFBScreen::DrawVariant(Rv::FastRandom& random, s32 kind) {
  const sShareTemplate& t = TemplateOf(kind);
  u32 bits;
  do {
    bits = random.next() & t.mask;
  } while (bits > t.limit);
  return s32((bits + 1024) / 1024);
}

void cPublishToFBScreen::TemplateKey(s32 kind, s32 variant, Rv::EmbeddedString<32>& key) {
  key.format(PureString(TemplateOf(kind).key), variant);
}

// Needs m_Name and the values from SetStory. Each call draws a new variant, so calling it again
// can change the wording.
void cPublishToFBScreen::CreateStoryText() {
  u16 score[32];
  Rv::StaticUcs2 scoreText(score);
  getScoreString(m_SharedValue, scoreText, kNoScoreLimit);
  static const Rv::Ucs2 none;
  Rv::PureUcs2 tableName(none);
  // Table -1 means no table; that and an id not found in the table list leave the name empty.
  const s32 index = m_SharedTable == -1 ? -1 : findTableInfoByContextId(m_SharedTable);
  if (index >= 0) tableName = Rv::PureUcs2(tableInfo[index].name);
  Rv::EmbeddedUcs2<kNameCapacity> actor;
  const Rv::String& packageActor = gPTSHandler.GetFacebookActor();
  if (packageActor.length() > 0) {
    actor.format(PureString("%n"), Rv::PureString(packageActor));
  } else {
    actor.set(m_Name);
  }
  Rv::EmbeddedString<32> key;
  // Drawn once for both texts, so the preview and the post share the same template.
  TemplateKey(m_ShareKind, DrawVariant(Rv::fastRandom, m_ShareKind), key);
  const Rv::PureUcs2 pattern = TextOf(key.view());
  Rv::EmbeddedUcs2<1024> story;
  const Rv::PureUcs2 value(scoreText);
  // The arguments fill the placeholders in order. Templates of kind 2 take no table name, so it is
  // left out here.
  if (m_ShareKind == 2) {
    story.format(pattern, Rv::PureUcs2(m_Name), value);
    m_PreviewStory.set(story.view());
    story.format(pattern, Rv::PureUcs2(actor), value);
  } else {
    story.format(pattern, Rv::PureUcs2(m_Name), value, tableName);
    // Copied out before the same buffer is formatted again with the actor.
    m_PreviewStory.set(story.view());
    story.format(pattern, Rv::PureUcs2(actor), value, tableName);
  }
  m_PostedStory.set(story.view());
}

// Each state waits for its own process without blocking. A state whose process reference is empty
// falls back to kReady, so the screen cannot wait forever on a process that is not there.
void cPublishToFBScreen::OnUpdate(f32) {
  switch (m_State) {
    case kPreparing:
      // m_Prepared stays false on this path, so the next activation tries the preparation again.
      if (!m_PrepareProcess) {
        TakeOnlineNameIfEmpty();
        CreateStoryText();
        SetupPreview();
        m_State = kReady;
      } else if (m_PrepareProcess->IsFinished()) {
        if (m_PrepareProcess->HasError()) {
          if (m_Collection) m_Collection->NavBack(1, 0, 0);
          break;
        }
        // This platform's prepare process delivers no name: the online
        // name stands.
        TakeOnlineNameIfEmpty();
        m_Prepared = true;
        m_PrepareProcess.Set(nullptr);
        m_State = kReady;
        CreateStoryText();
        SetupPreview();
      }
      break;
    case kEditing:
      if (!m_KeyboardProcess) {
        m_State = kReady;
      } else if (m_KeyboardProcess->IsFinished()) {
        // On an error the earlier message stays; both outcomes return to kReady.
        if (!m_KeyboardProcess->HasError()) {
          m_Message.set(m_KeyboardProcess->GetText());
          SetupPreview();
        }
        m_State = kReady;
        m_KeyboardProcess.Set(nullptr);
      }
      break;
    case kPublishing:
      if (!m_PublishProcess) {
        m_State = kReady;
      } else if (m_PublishProcess->IsFinished()) {
        // Read before the reference is dropped, because the process may be gone afterwards.
        const bool failed = m_PublishProcess->HasError();
        m_PublishProcess.Set(nullptr);
        if (failed) {
          m_State = kReady;
        } else {
          // Tells the screen that called SetStory before navigating back, since Deactivated can
          // clear the delegate.
          m_Published();
          if (m_Collection) m_Collection->NavBack(1, 0, 0);
        }
      }
      break;
    default: break;
  }
}

void cPublishToFBScreen::OnClicked(s32 id) {
  // Blocks a second post or keyboard while a process is running.
  if (m_State != kReady) return;
  switch (id) {
    case kEdit:
      PlayGuiSound(cGUISFX::kButtonPress);
      m_State = kEditing;
      // The keyboard gets the current message, so a second edit continues from the first.
      m_KeyboardProcess.Set(cPinballOSKDialogProcess::Create(m_Message));
      break;
    case kCancel: OnDefaultBack(); break;
    case kPublish:
      m_State = kPublishing;
      // Sends the posted story, not the preview that is on screen.
      m_PublishProcess.Set(cPinballFBPublishProcess::Create(m_Message, m_PostedStory, m_SharedTable, m_SharedValue));
      PlayGuiSound(cGUISFX::kButtonPress);
      break;
    default: break;
  }
}

bool cPublishToFBScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != 0) return false;
  if (event.m_Button != kPublish && event.m_Button != kEdit && event.m_Button != kCancel) return false;
  // The event counts as handled even if OnClicked ignores it because the state is not kReady.
  OnClicked(event.m_Button);
  return true;
}

void cPublishToFBScreen::Deactivate(s32) {
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) {
    anim->ActivateClip(1);
    anim->SetPlaying(true);
  }
}

bool cPublishToFBScreen::OnDeactivate(f32) {
  const cGameGUIRVAnim* anim = m_AnimNode.AsAnim();
  // Without an animation there is nothing to wait for, so the screen can close at once.
  return !anim || !anim->IsPlaying();
}

void cPublishToFBScreen::Deactivated() {
  // Drops the caller's delegate so that it cannot be called in a later activation; kKeepState
  // needs it to survive.
  if (GetActivationParam() != kKeepState) m_Published = Rv::Delegate<void()>();
  for (cGUIMsgBoxButton& button : m_Buttons) button.Deactivate();
  cDelayedActivationScreen::Deactivated();
}
