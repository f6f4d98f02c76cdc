/*
 * Runs the result screen of a single game: the start values go up on activation, the figures
 * follow once the finish process is done. StartActivation either clears the last result or puts
 * the current one back, and OnUpdate then waits for the process before SetupEvents queues the
 * counters and, last, the climb in the friends' list. From there cResultEventHandler takes one
 * step per update, and its m_Index is the shared state that says whether the sequence runs, which
 * decides what accept and a tap do. Labels and buttons are found by component id, and those the
 * movie does not have come back as null and are passed over.
 */
#include "QOM_GUI/Screens/SingleResultScreen.h"

#include "GUI/Components/GUIListBox.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Game/PlatformFunctions.h"
#include "Game/ScoreText.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/Net.h"
#include "Profile/ScoreListHandler.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Random.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/StaticUcs2.h"

// ShowTop reaches the rows in OnInitialize, where it replaces the default of 3 that
// SingleResultLBDesc sets for itself.
GUI_REGISTER(cSingleResultScreen, "cSingleResultScreen") { GUI_PROP(ShowTop); }

namespace {

using Rv::PureString;

// The fallback string is static, so the text returned still refers to a living object when there
// is no string table yet.
Rv::PureUcs2 EmptyText() {
  static const Rv::Ucs2 none;
  return StringTable::sInstance ? Rv::PureUcs2(StringTable::sInstance->emptyText()) : Rv::PureUcs2(none);
}

Rv::PureUcs2 TextOf(const char* key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetText(PureString(key)) : EmptyText();
}

// The label's text in its node's selection colour or its normal colour.
void Colour(cSimpleLabelComponent* label, bool highlight) {
  // The colours come from the movie's text node, the text object to paint from the owner. When
  // either is missing the text keeps the colour it has.
  if (!label) return;
  const cGUIRVMovieNodeOwner& owner = label->GetNodeOwner();
  const auto* node = dynamic_cast<const cGUIRVTextNode*>(owner.GetNode());
  cRenderableTextObject* text = owner.AsText();
  if (node && text) text->SetColor(highlight ? node->GetSelectionColor() : node->GetColor());
}

// The text is set before the colour, so the highlight is applied to the text object that holds the
// new string.
void ShowLabel(cSimpleLabelComponent* label, const Rv::PureUcs2& text, bool highlight) {
  if (!label) return;
  label->SetText(text);
  Colour(label, highlight);
}

// Null for a missing group, an unknown id or a component that is no label; ShowLabel takes that
// null and does nothing.
cSimpleLabelComponent* LabelIn(GUI::cGUIComponentGroup* group, s32 id) {
  return group ? dynamic_cast<cSimpleLabelComponent*>(group->GetComponent(id)) : nullptr;
}

void PlayGuiSound(s32 slot) {
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

}  // namespace

// --- The events.

void cResultEventHandler::AddScoreCountEvent(s32 captionId, s32 valueId, const Rv::PureUcs2& text, char sign,
                                             long long target, s32 sound, bool highlight) {
  // The event is stored first and filled through the reference, which holds only until the next
  // add to the array. The labels are looked up here and kept as pointers, so SetGroup must have
  // run and the components must exist before an event is added.
  sEvent& event = m_Events.add(sEvent());
  event.m_Kind = kScoreCount;
  // The caption is shown later, often many updates after this call, so its characters are copied
  // into the event. Text beyond 256 characters is cut off.
  event.m_TextLength = text.length() < kTextCapacity ? text.length() : kTextCapacity;
  for (s32 i = 0; i < event.m_TextLength; ++i) event.m_Text[i] = text[i];
  event.m_Value = LabelIn(m_Group, valueId);
  // A caption id of -1 means a value without a caption, as the sum line uses it.
  event.m_Caption = captionId >= 0 ? LabelIn(m_Group, captionId) : nullptr;
  event.m_Target = target;
  event.m_Sound = sound;
  event.m_Highlight = highlight;
  event.m_Sign = sign;
}

// The list and the rows are held as plain pointers and must live as long as the event. The climb
// expects from to be the larger row number, since ProcessPlaceChangeEvent walks the rows from to
// up to from.
void cResultEventHandler::AddPlaceChangeEvent(s32 from, s32 to, cGUIListBox* list, SingleResultLBDesc* rows) {
  sEvent& event = m_Events.add(sEvent());
  event.m_Kind = kPlaceChange;
  event.m_From = from;
  event.m_To = to;
  event.m_List = list;
  event.m_Rows = rows;
}

// With no events added, index 0 equals the count and IsRunning stays false.
void cResultEventHandler::Start() {
  m_Delay = 0;
  m_Index = 0;
}

// Index -1 marks a sequence that has not started: ProcessEvents and RestoreEvents both do nothing
// until Start is called.
void cResultEventHandler::ResetEvents() {
  m_Index = -1;
  m_Events.removeAll();
}

// The step is drawn between a 2 * steps part and a steps part of the target. For a target of 3000
// and 30 steps low is 50 and high is 100, so the step is 50 plus a random share of the other 50,
// and the digits don't change in an even rhythm.
void cResultEventHandler::rinc(s64& current, s64& target, s32 sound, s32 steps) {
  const s64 low = target / (2 * s64(steps));
  const s64 high = target / steps;
  s64 step = low + s64(Rv::fastRandom.getU64(u64(high - low)));
  // A small target divides down to 0, and without a step of at least 1 the counter would never
  // arrive. A target of 0 also ends here on its first step: current becomes 1, is no longer below
  // the target and is set back to 0.
  if (step <= 0) step = 1;
  current += step;
  if (current < target) {
    PlayGuiSound(cGUISFX::kCount1);
  } else {
    // The last step usually overshoots, so the exact target is put in place.
    // ProcessScoreCountEvent relies on this for both the figure shown and its end test.
    current = target;
    PlayGuiSound(sound);
  }
}

void cResultEventHandler::ShowCaption(sEvent& event) {
  event.m_FirstStep = false;
  ShowLabel(event.m_Caption, Rv::PureUcs2(event.m_Text, event.m_TextLength), event.m_Highlight);
}

// Builds the sign, a space and the number in one buffer: '+' with a current value of 1500 gives "+
// " followed by the score text. A negative target stands for no figure, and then the sign alone is
// shown, or nothing without a sign.
void cResultEventHandler::ShowValue(sEvent& event) {
  u16 buffer[kTextCapacity];
  s32 length = 0;
  if (event.m_Sign) {
    // Going through u8 keeps a char above 127 from being sign-extended into a wrong 16-bit code.
    buffer[length++] = u16(u8(event.m_Sign));
    if (event.m_Target >= 0) buffer[length++] = u16(' ');
  }
  if (event.m_Target >= 0) {
    // The number is written behind the sign and gets just the room that is left in the buffer.
    Rv::StaticUcs2 number(buffer + length, kTextCapacity - length);
    getScoreString(event.m_Current, number, kValueLimit);
    length += number.length();
  }
  ShowLabel(event.m_Value, Rv::PureUcs2(buffer, length), event.m_Highlight);
}

// Returns true when the event is over. With a negative target no step is taken and no sound
// played, and since current starts at 0 the event ends on its first update.
bool cResultEventHandler::ProcessScoreCountEvent(sEvent& event) {
  if (event.m_FirstStep) ShowCaption(event);
  if (event.m_Target >= 0) rinc(event.m_Current, event.m_Target, event.m_Sound, kCountSteps);
  ShowValue(event);
  return event.m_Current >= event.m_Target;
}

// m_Current counts frames here, not a score. The first 59 updates move the texts, the 60th puts
// the rows into their new order and has the list box draw them afresh.
bool cResultEventHandler::ProcessPlaceChangeEvent(sEvent& event) {
  ++event.m_Current;
  if (event.m_Current >= kClimbFrames) {
    if (event.m_Rows) event.m_Rows->FinishPlaceChange();
    if (event.m_List) event.m_List->Refresh();
    return true;
  }
  if (event.m_Rows) {
    // The whole way is spread evenly over the frames. From row 5 to row 2 the player's row gets
    // 3/60 of a pitch per update, while rows 2, 3 and 4 get 1/60 each with the opposite sign, so
    // every passed row ends one place further.
    event.m_Rows->MoveRow(event.m_From, f32(event.m_From - event.m_To) / f32(kClimbFrames));
    for (s32 row = event.m_To; row < event.m_From; ++row) event.m_Rows->MoveRow(row, -1.0f / f32(kClimbFrames));
  }
  return false;
}

void cResultEventHandler::ProcessEvents() {
  if (!IsRunning()) return;
  // While an event runs the delay is 0, drops to -1 and is put back to 0, so a step is taken on
  // each update. After an event ends it is 45: the next 44 updates return here and the 45th starts
  // the following event.
  if (--m_Delay > 0) return;
  m_Delay = 0;
  sEvent& event = m_Events[m_Index];
  const bool done = event.m_Kind == kPlaceChange ? ProcessPlaceChangeEvent(event) : ProcessScoreCountEvent(event);
  if (done) {
    m_Delay = kGap;
    ++m_Index;
  }
}

// The caption is written again even if the event has already shown it, because on a return to the
// screen SetupRows has emptied these labels.
void cResultEventHandler::SkipScoreCountEvent(sEvent& event) {
  if (event.m_Target >= 0) event.m_Current = event.m_Target;
  ShowCaption(event);
  ShowValue(event);
}

void cResultEventHandler::SkipEvent(sEvent& event) {
  if (event.m_Kind == kScoreCount) {
    SkipScoreCountEvent(event);
    return;
  }
  // Set to the end value so that the event counts as finished, as it does after its own 60th
  // frame.
  event.m_Current = kClimbFrames;
  if (event.m_Rows) event.m_Rows->FinishPlaceChange();
  if (event.m_List) event.m_List->Refresh();
}

// Goes over the events from the first one, finished or not, and then sets the index to the count,
// which makes IsRunning false.
void cResultEventHandler::SkipEvents() {
  for (s32 i = 0; i < m_Events.count(); ++i) SkipEvent(m_Events[i]);
  m_Index = m_Events.count();
}

// Shows the final values up to and including the current event and moves on to the one after it.
// With index 2 of 5, events 0, 1 and 2 are completed and the index becomes 3; m_Delay is left
// alone. After the last event the index equals the count and stays there.
void cResultEventHandler::RestoreEvents() {
  if (m_Index < 0) return;
  for (s32 i = 0; i <= m_Index && i < m_Events.count(); ++i) SkipEvent(m_Events[i]);
  if (m_Index < m_Events.count()) ++m_Index;
}

// --- The screen.

cSingleResultScreen::cSingleResultScreen() : m_Rows(new SingleResultLBDesc()) { m_UseAutoNav = false; }

// Defined here because the header only declares cGUIMsgBoxProcess, while destroying the reference
// to the rating prompt may need the full type.
cSingleResultScreen::~cSingleResultScreen() = default;

void cSingleResultScreen::OnInitialize(Rv::LoadRepository&) {
  m_Events.SetGroup(m_Group);
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  // The position in this array is the component id, so the order must match eComponent from kScore
  // (0) to kListTitle (17). An entry added or moved in one place alone would send texts to the
  // wrong labels.
  static const char* const kLabels[] = {
      "Root.Panel.Score",        "Root.Panel.DisabledMsg",    "Root.Panel.TableName",
      "Root.Panel.TableTopScore", "Root.Panel.SumScore",      "Root.Panel.OtherTables",
      "Root.Panel.OtherTablesScore", "Root.Panel.SuperScore", "Root.Panel.SuperScoreScore",
      "Root.Panel.SuperScore2",  "Root.Panel.SuperScore2Score", "Root.Panel.FriendsSuperScore",
      "Root.Panel.FriendsSuperScoreScore", "Root.Panel.OwnedTables", "Root.Panel.OwnedTablesScore",
      "Root.Panel.WizardScore",  "Root.Panel.WizardScoreScore", "Root.Panel.ListBox.Title"};
  for (s32 id = 0; id < s32(sizeof kLabels / sizeof kLabels[0]); ++id) {
    new cSimpleLabelComponent(m_Group, movie, PureString(kLabels[id]), id, true);
  }
  m_Rows->SetShowTop(m_ShowTop);
  cGUIListBox::sDescriptor list;
  list.m_SelectButton = 0;
  list.m_PrevButton = 7;
  list.m_NextButton = 4;
  list.m_Wrap = false;
  list.m_Animated = false;
  list.m_FocusOnlyWhenFocused = true;
  list.m_ScrollOnly = false;
  list.m_UpperThreshold = 2.0f;
  list.m_LowerThreshold = -1.0f;
  // The list box shares the rows object with the screen; SetupLB fills it and the climb event
  // moves its rows.
  m_ListBox = new cGUIListBox(m_Group, list, m_Rows, movie, PureString("Root.Panel.ListBox"), kListBox);
  cGUIRVMovieNodeOwner probe;
  probe.Set(movie, PureString("Root.Panel.SuperScoreBoxText"));
  // This text and the share button further down exist only in some movies. Their components are
  // made only when the node is found, so code that looks them up must accept null.
  if (probe.IsValid()) {
    new cSimpleLabelComponent(m_Group, movie, PureString("Root.Panel.SuperScoreBoxText"), kSuperScoreBoxText, true);
  }
  new cSimpleLabelComponent(m_Group, movie, PureString("Root.Panel.DisabledWizardScore"), kDisabledWizardScore, true);
  new cSimpleLabelComponent(m_Group, movie, PureString("Root.Panel.DisabledLB"), kDisabledLB, true);
  new cButtonSetButton(m_Group, movie, PureString("Root.Restart"), kRestart, 0.05f);
  new cButtonSetButton(m_Group, movie, PureString("Root.Leaderboards"), kLeaderboards, 0.10f);
  new cButtonSetButton(m_Group, movie, PureString("Root.Home"), kHome, 0.15f);
  probe.Set(movie, PureString("Root.Facebook"));
  if (probe.IsValid()) new cButtonSetButton(m_Group, movie, PureString("Root.Facebook"), kFacebook, 0.20f);
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cSingleResultScreen::OnPostInitialize() {
  m_Table = nullptr;
  cDelayedActivationScreen::OnPostInitialize();
}

// Only the icon and the animation are fetched as nodes; the other parts of the movie are reached
// through their components.
void cSingleResultScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  m_IconNode.Set(movie, PureString("Root.Panel.Icon"));
  m_AnimNode.Set(movie, PureString("Root.Anim"));
}

// The table is kept as a plain pointer and must outlive its use by the screen. Both values are
// read during StartActivation, so the call has to come before it. A null table is allowed: the
// name is then empty and there is no table board.
void cSingleResultScreen::SetResult(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& finish,
                                    const TableInfo* table) {
  m_FinishProcess = finish;
  m_Table = table;
}

cSimpleLabelComponent* cSingleResultScreen::Label(s32 id) const { return LabelIn(m_Group, id); }

void cSingleResultScreen::SetLabel(s32 id, const Rv::PureUcs2& text) const { ShowLabel(Label(id), text, false); }

void cSingleResultScreen::SetLabelKey(s32 id, const char* key) const { SetLabel(id, TextOf(key)); }

void cSingleResultScreen::PlaySound(s32 slot) { PlayGuiSound(slot); }

void cSingleResultScreen::StartActivation() {
  m_GestureTouch = -1;
  // The texture reference of the previous activation is let go first, so a table without an icon
  // does not show the last table's.
  m_Icon.Destroy();
  if (m_Table && m_Table->icon) m_Icon.CreateRef(dynamic_cast<Rv::PlaneTexture*>(m_Table->icon.get()));
  if (cGUIRVPlaneNode* plane = m_IconNode.AsPlane()) plane->SetTexture(&m_Icon);
  // SetupRows empties the counter labels in either case, so it must run before RestoreEvents
  // writes the reached values back.
  SetupRows();
  SetSuperScoreText();
  if (GetActivationParam() == kNewResult) {
    // A new result drops the share offer, the rows and the events of the last one. Clearing
    // m_EventsSetUp makes OnUpdate wait for the new finish process.
    m_ShareKind = kNothing;
    m_Rows->Reset();
    m_EventsSetUp = false;
    m_Events.ResetEvents();
  } else {
    RestoreEvents();
  }
  // Reads m_ShareKind, so it has to follow the reset above.
  SetButtons();
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) {
    anim->ActivateClip(0);
    anim->SetPlaying(true);
  }
  if (GetActivationParam() == kNewResult) AskForRating();
}

// True once the entry clip has stopped, or at once when the movie has no animation node.
bool cSingleResultScreen::OnActivate(f32) {
  const cGameGUIRVAnim* anim = m_AnimNode.AsAnim();
  return !anim || !anim->IsPlaying();
}

void cSingleResultScreen::SetupRows() {
  // Relies on the ids from kTableName (2) to kWizardScoreScore (16) being consecutive. The score
  // and the result line lie outside that range and are written below.
  for (s32 id = kTableName; id <= kWizardScoreScore; ++id) SetLabel(id, EmptyText());
  // The finish process can be null, since OnRestartTable drops it; the score then reads as 0 and
  // the result line stays empty.
  const cPinballScoreCounter* counter = m_FinishProcess ? &m_FinishProcess->GetCounter() : nullptr;
  u16 score[32];
  Rv::StaticUcs2 scoreText(score);
  getScoreString(counter ? counter->m_Score : 0, scoreText, kNoScoreLimit);
  Rv::EmbeddedUcs2<256> line;
  line.format(TextOf("SR_SCORE"), Rv::PureUcs2(scoreText));
  SetLabel(kScore, line);
  m_RecordHighlighted = false;
  const char* reason = nullptr;
  if (counter) {
    // A flag other than 0 takes precedence over the record: a game that did not count never shows
    // the record line, even if m_NewBest is set.
    if (counter->m_Flags == 1) {
      reason = "GAMEOVER_SLOW_KEY";
    } else if (counter->m_Flags == 2) {
      reason = "GAMEOVER_NOT_DEFAULT";
    } else if (counter->m_Flags != 0) {
      // A game that counts for nothing for another reason.
      reason = "GAMEOVER_NOT_COUNTED";
    } else if (counter->m_NewBest) {
      reason = "GAMEOVER_ALLTIMERECORD";
      m_RecordHighlighted = true;
    }
  }
  // The key points to a string literal, so the pointer stays valid for later readers.
  m_ResultLineKey = reason;
  ShowLabel(Label(kDisabledMsg), reason ? TextOf(reason) : EmptyText(), m_RecordHighlighted);
}

void cSingleResultScreen::SetSuperScoreText() {
  if (cSimpleLabelComponent* label = Label(kSuperScoreBoxText)) label->SetText(EmptyText());
}

// Counts results up to 100, the value that ends the asking. A stored 9 means this is the 10th
// result: next is 10 and the prompt offers "LATER". At 69 next is 70, the prompt offers "NEVER"
// instead, and the counter jumps to 100.
void cSingleResultScreen::AskForRating() {
  u8& counter = userProfile.m_AASection.m_Data.m_RatingCounter;
  if (counter > 99) return;
  u8 next = u8(counter + 1);
  if (counter == 9 || counter == 29 || counter == 49 || counter == 69) {
    m_RatingPrompt.Set(new cGUIMsgBoxProcess(PureString("RATEUS"), 0, 1, 0, nullptr));
    m_RatingPrompt->AddFunction(PureString("MBOK"), 0,
                                cGUIMsgBoxProcess::tFunction::create<cSingleResultScreen, &cSingleResultScreen::OnRateOK>(this));
    if (next <= 69) {
      m_RatingPrompt->AddFunction(PureString("LATER"), 1, cGUIMsgBoxProcess::tFunction());
    } else {
      m_RatingPrompt->AddFunction(PureString("NEVER"), 1, cGUIMsgBoxProcess::tFunction());
      next = kRatingDone;
    }
  }
  counter = next;
  userProfile.write();
}

// Agreeing ends the asking for good: the counter goes straight to 100 and AskForRating returns at
// its first test from then on.
void cSingleResultScreen::OnRateOK(cGUIMsgBoxProcess*) {
  rate();
  userProfile.m_AASection.m_Data.m_RatingCounter = kRatingDone;
  userProfile.write();
}

void cSingleResultScreen::OnUpdate(f32) {
  if (!m_EventsSetUp) {
    // Checked anew on each update until the process has finished. The buttons already work during
    // this wait.
    if (!m_FinishProcess || m_FinishProcess->GetState() != PlatformLib::PS_Finished) return;
    // Set before the error test so that a failed process is handled once. The events are then
    // never started, and ProcessEvents finds index -1 and returns.
    m_EventsSetUp = true;
    if (m_FinishProcess->HasError()) {
      // The figures were not recorded: the start values stay, the buttons
      // work.
      SetButtons();
      return;
    }
    SetupEvents();
    // Called again because SetupEvents may have found something to share, which brings in the
    // share button.
    SetButtons();
    m_Events.Start();
  }
  m_Events.ProcessEvents();
}

// Queues the events in the order they play and picks what can be shared. Later finds replace
// earlier ones: first place on the total board wins over first place on the table's board, and
// both win over a plain new best.
void cSingleResultScreen::SetupEvents() {
  if (!m_FinishProcess) return;
  const cPinballScoreCounter& c = m_FinishProcess->GetCounter();
  m_SharedTable = m_Table ? m_Table->contextId : c.m_Table;
  if (c.m_OldBest < c.m_Score && c.m_Flags == 0) {
    m_ShareKind = kNewBest;
    m_SharedValue = c.m_Score;
  }
  const sTableNodeBase* node = userProfile.m_TablesSection.PeekNode(c.m_Table);
  // A table without a node in the profile counts up to 0.
  const s64 best = node ? node->m_BestScore : 0;
  const Rv::PureUcs2 tableName = m_Table ? Rv::PureUcs2(m_Table->name) : EmptyText();
  // Together the lines read as a sum: this table's best, plus the other tables' bests, equals the
  // total, which has no caption of its own.
  m_Events.AddScoreCountEvent(kTableName, kTableTopScore, tableName, 0, best, cGUISFX::kSnap2, false);
  m_Events.AddScoreCountEvent(kOtherTables, kOtherTablesScore, TextOf("SR_OTHERTABLES"), '+', c.m_OtherBests,
                              cGUISFX::kSnap2, false);
  m_Events.AddScoreCountEvent(-1, kSumScore, EmptyText(), '=', c.m_NewTotal, cGUISFX::kSnap2, false);
  m_Events.AddScoreCountEvent(kSuperScore, kSuperScoreScore, TextOf("SR_YOURSUPERSCORE"), '=', c.m_NewTotalPublic,
                              cGUISFX::kSnap1, false);
  SetSuperScoreText();
  // The second calculation appears only when the wizard figures are valid: the public total, plus
  // the friends' total, times the number of tables, equals the wizard score, the one line that is
  // highlighted.
  if (c.m_WizardValid) {
    m_Events.AddScoreCountEvent(kSuperScore2, kSuperScore2Score, TextOf("SR_YOURSUPERSCORE"), 0, c.m_NewTotalPublic,
                                cGUISFX::kSnap2, false);
    m_Events.AddScoreCountEvent(kFriendsSuperScore, kFriendsSuperScoreScore, TextOf("SR_FRIENDSSUPERSCORE"), '+',
                                c.m_OthersTotal, cGUISFX::kSnap2, false);
    m_Events.AddScoreCountEvent(kOwnedTables, kOwnedTablesScore, TextOf("SR_MULTIPLIER"), '*',
                                s64(c.m_TablesWithScore), cGUISFX::kSnap2, false);
    m_Events.AddScoreCountEvent(kWizardScore, kWizardScoreScore, TextOf("YOURWIZARDSCORE"), '=', c.m_WizardScore,
                                cGUISFX::kSnap1, true);
  }
  SetWizardsScoreText();
  // Comes after the counters because it may add the climb, which is to play last. It also runs
  // before the flag test, so a game that does not count still gets its friends' list.
  SetupLB();
  if (c.m_Flags != 0) return;
  const s32 tableBoard = m_Table ? m_Table->leaderboardAllTime : -1;
  if (CheckNewPosOnLB(ScoreListHandler::kTotalScoreBoard, c.m_NewTotalPublic, c.m_OldTotalPublic)) {
    m_ShareKind = kFirstOnTotal;
    m_SharedValue = c.m_NewTotalPublic;
  } else if (tableBoard >= 0 && CheckNewPosOnLB(tableBoard, c.m_Score, c.m_OldBest)) {
    m_ShareKind = kFirstOnTable;
    m_SharedValue = c.m_Score;
  }
}

// Tells whether this game brought the player to first place among friends. The board's data may
// date from before or after the new score, so the player's own row decides which comparison is
// made.
bool cSingleResultScreen::CheckNewPosOnLB(int leaderboard, long long newValue, long long oldValue) const {
  if (newValue <= oldValue) return false;
  // Held in a local reference for as long as the plain data pointer below is in use.
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(leaderboard, -1.0f);
  const FriendsLBInfoHolder::FriendLBData* data = node ? node->m_Data.Get() : nullptr;
  if (!data) return false;
  const int count = data->m_Count < FriendsLBInfoHolder::kMaxRows ? data->m_Count : FriendsLBInfoHolder::kMaxRows;
  // With fewer than two rows there is nobody to overtake.
  if (count < 2) return false;
  const int own = data->m_UserIndex >= 0 && data->m_UserIndex < count ? data->m_UserIndex : -1;
  // A player who is not on the list takes the lead by beating the top row.
  if (own < 0) return newValue > data->m_Rows[0].m_Score;
  // The player's row still lies below the top: with 500 stored, 700 on top and a new value of 900
  // the lead is new.
  if (own > 0) return data->m_Rows[own].m_Score != newValue && newValue > data->m_Rows[0].m_Score;
  // The player is on top and the row no longer holds the old value, so the question is whether the
  // old one was behind the runner-up. With 700 in second place an old 600 gives true, an old 800
  // false. If the row still holds the old value, the player led before the game.
  if (data->m_Rows[0].m_Score != oldValue) return oldValue < data->m_Rows[1].m_Score;
  return false;
}

void cSingleResultScreen::SetupLB() {
  if (!m_FinishProcess) return;
  const cPinballScoreCounter& c = m_FinishProcess->GetCounter();
  const s32 tableBoard = m_Table ? m_Table->leaderboardAllTime : -1;
  const PlatformLib::OnlineID own = FriendsLBInfoHolder::Get()->m_UserID;
  // Without a comparable score the board is shown as it stands and no climb is queued.
  if (c.m_Flags > 0 || userProfile.AreScoresNotComparable()) {
    m_Rows->SetScoreboard(tableBoard, own);
  } else {
    m_Rows->Reset();
    // The table's own board comes first; the total board is tried when the table has no data or
    // the player did not move up there. CheckLB changes nothing when it lacks data, so the table's
    // rows then remain.
    const bool tableData = tableBoard >= 0 && m_Rows->CheckLB(tableBoard, own, c.m_OldBest, c.m_Score);
    if (!tableData || !m_Rows->HasPlaceChange()) {
      m_Rows->CheckLB(ScoreListHandler::kTotalScoreBoard, own, c.m_OldTotalPublic, c.m_NewTotalPublic);
    }
  }
  SetLBText();
  if (m_Rows->HasPlaceChange()) {
    m_Events.AddPlaceChangeEvent(m_Rows->GetFromRow(), m_Rows->GetToRow(), m_ListBox, m_Rows.get());
  }
}

// A shown board of -1 means that there is none, and the message then tells the player what is
// missing: a sign-in, or being online. It is worked out again on each return to the screen, as
// that state may have changed meanwhile.
void cSingleResultScreen::SetLBText() {
  const s32 shown = m_Rows->GetShownLeaderboard();
  if (shown == ScoreListHandler::kTotalScoreBoard) {
    SetLabelKey(kListTitle, "LBMODEARCADE");
    SetLabel(kDisabledLB, EmptyText());
  } else {
    Rv::EmbeddedUcs2<256> title;
    title.format(TextOf("SR_ALLTIMETITLE"), m_Table ? Rv::PureUcs2(m_Table->name) : EmptyText());
    SetLabel(kListTitle, title);
    if (shown >= 0) {
      SetLabel(kDisabledLB, EmptyText());
    } else if (net.IsSignedIn()) {
      SetLabel(kDisabledLB, net.IsUserOnline() ? EmptyText() : TextOf("SR_SIGN_IN_SCOREBOARD"));
    } else {
      SetLabelKey(kDisabledLB, "SR_SIGN_IN_VEZARORUR");
    }
  }
  // Has to come last, since the branches above clear this label for a board that is shown.
  if (shown >= 0 && m_Rows->GetRowCount() == 0) SetLabelKey(kDisabledLB, "LBNOTRANKEDYET");
}

// Explains an empty wizard score only when the cause is a missing sign-in or connection; otherwise
// the label is cleared.
void cSingleResultScreen::SetWizardsScoreText() {
  const bool valid = m_FinishProcess && m_FinishProcess->GetCounter().m_WizardValid;
  if (valid) {
    SetLabel(kDisabledWizardScore, EmptyText());
  } else if (!net.IsSignedIn()) {
    SetLabelKey(kDisabledWizardScore, "SR_OFFLINE_VEZARORUR");
  } else if (!net.IsUserOnline()) {
    SetLabelKey(kDisabledWizardScore, "SR_SIGN_IN_VEZARORUR");
  } else {
    SetLabel(kDisabledWizardScore, EmptyText());
  }
}

void cSingleResultScreen::SetButtons() {
  // Null when the movie has no share button.
  GUI::cGUIComponent* share = m_Group ? m_Group->GetComponent(kFacebook) : nullptr;
  if (m_ShareKind == kNothing) {
    ActivateButtonLayer();
    if (share) share->Deactivated();
  } else {
    ActivateButtonLayer(m_ShareButtonSet);
    if (share) share->Activate();
  }
  // Done after the button layer is activated, so that the layer does not bring the leaderboards
  // button back while the player is offline.
  if (!net.IsUserOnline()) {
    if (GUI::cGUIComponent* boards = m_Group ? m_Group->GetComponent(kLeaderboards) : nullptr) boards->Deactivated();
  }
}

// The handler restores the counter lines; the messages around them are not part of any event and
// are written again here.
void cSingleResultScreen::RestoreEvents() {
  m_Events.RestoreEvents();
  SetWizardsScoreText();
  SetLBText();
  SetSuperScoreText();
}

void cSingleResultScreen::OnRestartTable() {
  // The result is given up before the game resumes; a new one arrives through SetResult.
  m_FinishProcess.Set(nullptr);
  if (OnResumeGame()) RestartTable(true);
}

void cSingleResultScreen::SigninCB_Leaderboard(bool signedIn) {
  if (signedIn && m_Collection) m_Collection->NavForward(PureString("LBScreen"), 0, 0);
}

// Also called directly with true when no sign-in was needed. The story must be handed over before
// navigating, so that the share screen opens with it; if its handler is no cResultShareTarget, the
// screen opens without one.
void cSingleResultScreen::SigninCB_Facebook(bool signedIn) {
  if (!signedIn || !m_Collection) return;
  GUI::cGUIScreen* publish = m_Collection->GetScreenByName(PureString("PublishToFBScreen"));
  auto* target = publish ? dynamic_cast<cResultShareTarget*>(publish->GetHandler()) : nullptr;
  if (target) {
    target->SetStory(m_ShareKind, m_SharedTable, m_SharedValue,
                     Rv::Delegate<void()>::create<cSingleResultScreen, &cSingleResultScreen::OnFBPublishFinished>(this));
  }
  m_Collection->NavForward(PureString("PublishToFBScreen"), 0, 0);
}

// The same achievement is not offered twice: the next SetButtons call takes the share button away.
void cSingleResultScreen::OnFBPublishFinished() { m_ShareKind = kNothing; }

bool cSingleResultScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != 0) return false;
  switch (event.m_Button) {
    case 0:
      // IsRunning is false both before the sequence starts and after it ends, so accept restarts
      // the table in either case and skips only in between.
      if (!m_Events.IsRunning()) {
        PlaySound(cGUISFX::kButtonPress);
        OnRestartTable();
      } else {
        PlaySound(cGUISFX::kSnap1);
        m_Events.SkipEvents();
      }
      return true;
    case 1:
      PlaySound(cGUISFX::kButtonPress);
      ChangeToMainMenu();
      return true;
    case 2:
      // True means the player can go on at once; otherwise the callback does the navigation after
      // the sign-in.
      if (net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Leaderboard>(this))) {
        if (m_Collection) m_Collection->NavForward(PureString("LBScreen"), 0, 1);
        PlaySound(cGUISFX::kButtonPress);
      }
      return true;
    case 3:
      if (m_ShareKind != kNothing) {
        PlaySound(cGUISFX::kButtonPress);
        if (net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Facebook>(this))) {
          SigninCB_Facebook(true);
        }
      }
      // The button counts as handled even when there is nothing to share.
      return true;
    default: return false;
  }
}

// The on-screen buttons lead to the same actions as OnButtonEvent, but without playing the press
// sound here.
void cSingleResultScreen::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  switch (id) {
    case kRestart: OnRestartTable(); break;
    case kLeaderboards:
      if (net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Leaderboard>(this)) &&
          m_Collection) {
        m_Collection->NavForward(PureString("LBScreen"), 0, 1);
      }
      break;
    case kFacebook:
      if (m_ShareKind != kNothing &&
          net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Facebook>(this))) {
        SigninCB_Facebook(true);
      }
      break;
    case kHome: ChangeToMainMenu(); break;
    default: break;
  }
}

void cSingleResultScreen::OnGestureEvent(GUI::sGestureData& event) {
  if (event.m_Type == GUI::sGestureData::kStart) {
    m_GestureTouch = event.m_TouchId;
  } else if (event.m_Type == GUI::sGestureData::kTap && event.m_TouchId == m_GestureTouch && m_Events.IsRunning()) {
    PlaySound(cGUISFX::kSnap1);
    m_Events.SkipEvents();
  }
}

void cSingleResultScreen::Deactivate(s32 param) {
  // Kept because Deactivated, which runs later and has no parameter, needs it to decide on writing
  // the profile.
  m_DeactivateParam = param;
  cDelayedActivationScreen::Deactivate(param);
  if (cGameGUIRVAnim* anim = m_AnimNode.AsAnim()) {
    anim->ActivateClip(1);
    anim->SetPlaying(true);
  }
}

bool cSingleResultScreen::OnDeactivate(f32 dt) {
  const cGameGUIRVAnim* anim = m_AnimNode.AsAnim();
  // The base class is asked only once the leaving clip has stopped, because && does not evaluate
  // its right side before that.
  return (!anim || !anim->IsPlaying()) && cDelayedActivationScreen::OnDeactivate(dt);
}

void cSingleResultScreen::Deactivated() {
  if (m_DeactivateParam == 0) userProfile.forceWrite(true);
  // StartActivation takes the icon reference again, so nothing is lost by giving it up while the
  // screen is hidden.
  m_Icon.Destroy();
  cDelayedActivationScreen::Deactivated();
}
