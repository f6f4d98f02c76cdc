#pragma once
// cSingleResultScreen ("cSingleResultScreen", "ResultScreen"): the result
// of a single game. The table host hands it the game's finish process and
// the table's catalogue entry (SetResult), empties its events and
// activates it with kNewResult. It shows the score, why the game did not
// count or the new-record line and the table's icon; once the finish
// process has finished it counts up, one after the other, the table's
// best, the other tables' bests, the total and the public total, and with
// the friends' data the friends' totals, the tables played and the wizard
// score; then the player's row climbs in the friends' list. It offers
// restart, leaderboards, home and, when there is an achievement to share,
// the share button; every so often it asks the player to rate the game.
// Home leaves as the other screens do (cDelayedActivationScreen's
// ChangeToMainMenu): with a table loaded through the collection's
// "LoadingScreen" to the main menu, else to "CollectionScreen".
//
//   ResultScreen = { Handler = { Class = cSingleResultScreen ShowTop = 2 }
//                    Movie = "result_screen.cfg" }
//
// Keys (defaults): those of cDelayedActivationScreen (UseAutoNav off
// here), ShowTop (2; the leading rows of the friends' list always shown).
// Accept or a tap while the events run shows every final value at once;
// accept once they are done restarts the table. Any activation parameter
// other than kNewResult comes back to the same result: the events started
// so far show their final values and the next one follows after the delay
// that was left.
#include "Process/PinballFinishSingleGameProcess.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "QOM_GUI/Components/ButtonLayer.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "QOM_GUI/Screens/SingleResultLBDesc.h"
#include "TableFlow/ResultScreenInterface.h"

#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"

#include "rv/Delegate.h"
#include "rv/DynamicArray.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

struct TableInfo;
class cGUIListBox;
class cGUIMsgBoxProcess;
class cSimpleLabelComponent;

namespace GUI {
class cGUIComponentGroup;
}

// What the share screen ("PublishToFBScreen") takes from the result: the
// kind of achievement, the table, the value and the call made once a post
// went out.
class cResultShareTarget {
 public:
  virtual ~cResultShareTarget() = default;
  virtual void SetStory(s32 kind, s32 table, s64 value, Rv::Delegate<void()> published) = 0;
};

// The result screen's sequence of counters and the friends' list climb.
class cResultEventHandler {
 public:
  enum eKind : u8 { kScoreCount = 0, kPlaceChange = 1 };
  static constexpr s32 kTextCapacity = 256;
  static constexpr s32 kGap = 45;           // updates between two events
  static constexpr s32 kCountSteps = 30;    // a counter takes 30 to 60 updates
  static constexpr s32 kClimbFrames = 60;
  static constexpr s64 kValueLimit = 1000000000;

  struct sEvent {
    u8 m_Kind = kScoreCount;
    s32 m_TextLength = 0;
    u16 m_Text[kTextCapacity] = {};
    cSimpleLabelComponent* m_Value = nullptr;
    cSimpleLabelComponent* m_Caption = nullptr;
    s32 m_From = 0;
    s32 m_To = 0;
    s64 m_Current = 0;
    s64 m_Target = 0;
    cGUIListBox* m_List = nullptr;
    SingleResultLBDesc* m_Rows = nullptr;
    s32 m_Sound = -1;
    bool m_FirstStep = true;
    bool m_Highlight = false;
    char m_Sign = 0;
  };

  void SetGroup(GUI::cGUIComponentGroup* group) { m_Group = group; }
  void AddScoreCountEvent(s32 captionId, s32 valueId, const Rv::PureUcs2& text, char sign, long long target, s32 sound,
                          bool highlight);
  void AddPlaceChangeEvent(s32 from, s32 to, cGUIListBox* list, SingleResultLBDesc* rows);
  void ProcessEvents();
  void SkipEvents();
  void RestoreEvents();
  void ResetEvents();
  // Starts the sequence (index 0, no delay).
  void Start();
  // One counter step towards the target: the step sound, or at the end
  // the target and the end sound.
  static void rinc(s64& current, s64& target, s32 sound, s32 steps);

  s32 GetIndex() const { return m_Index; }
  s32 GetDelay() const { return m_Delay; }
  s32 GetEventCount() const { return m_Events.count(); }
  const sEvent& GetEvent(s32 i) const { return m_Events[i]; }
  bool IsRunning() const { return m_Index >= 0 && m_Index < m_Events.count(); }

 private:
  bool ProcessScoreCountEvent(sEvent& event);
  bool ProcessPlaceChangeEvent(sEvent& event);
  void SkipEvent(sEvent& event);
  void SkipScoreCountEvent(sEvent& event);
  void ShowValue(sEvent& event);
  void ShowCaption(sEvent& event);

  GUI::cGUIComponentGroup* m_Group = nullptr;
  Rv::DynamicArray<sEvent> m_Events;
  s32 m_Index = -1;
  s32 m_Delay = 0;
};

class cSingleResultScreen : public cDelayedActivationScreen, public cResultScreenInterface {
  GUI_CLASS(cSingleResultScreen, cDelayedActivationScreen)

 public:
  enum eShare : s32 { kNothing = -1, kNewBest = 0, kFirstOnTable = 1, kFirstOnTotal = 2 };
  enum eComponent : s32 {
    kScore = 0, kDisabledMsg = 1, kTableName = 2, kTableTopScore = 3, kSumScore = 4, kOtherTables = 5,
    kOtherTablesScore = 6, kSuperScore = 7, kSuperScoreScore = 8, kSuperScore2 = 9, kSuperScore2Score = 10,
    kFriendsSuperScore = 11, kFriendsSuperScoreScore = 12, kOwnedTables = 13, kOwnedTablesScore = 14,
    kWizardScore = 15, kWizardScoreScore = 16, kListTitle = 17, kListBox = 18, kSuperScoreBoxText = 19,
    kDisabledWizardScore = 20, kDisabledLB = 21, kRestart = 22, kLeaderboards = 23, kFacebook = 24, kHome = 25
  };
  // The results after which the player is asked to rate the game, and the
  // counter's value that stops the asking.
  static constexpr u8 kRatingDone = 100;

  cSingleResultScreen();
  ~cSingleResultScreen() override;

  void OnInitialize(Rv::LoadRepository& load) override;
  void OnPostInitialize() override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void SetupNodes() override;

  // The table host's hand-off before the activation with kNewResult.
  void SetResult(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& finish,
                 const TableInfo* table) override;
  void ResetResultEvents() override { m_Events.ResetEvents(); }

  void SetupRows();
  void SetupEvents();
  void SetButtons();
  void SetupLB();
  void SetLBText();
  void SetWizardsScoreText();
  void SetSuperScoreText();
  void RestoreEvents();
  bool CheckNewPosOnLB(int leaderboard, long long newValue, long long oldValue) const;
  void OnRestartTable();
  void SigninCB_Leaderboard(bool signedIn);
  void SigninCB_Facebook(bool signedIn);
  void OnFBPublishFinished();
  void OnRateOK(cGUIMsgBoxProcess* box);
  // After a new result: the rating counter counted and, at the 10th, 30th,
  // 50th and 70th result, the question asked.
  void AskForRating();

  cResultEventHandler& GetEventHandler() { return m_Events; }
  SingleResultLBDesc& GetRows() { return *m_Rows; }
  s32 GetShareKind() const { return m_ShareKind; }
  s32 GetSharedTable() const { return m_SharedTable; }
  s64 GetSharedValue() const { return m_SharedValue; }
  bool AreEventsSetUp() const { return m_EventsSetUp; }
  // Whether the result line shows the new-record text, highlighted.
  bool IsRecordLineHighlighted() const { return m_RecordHighlighted; }
  // The text key of the result line (null: the line is empty).
  const char* GetResultLineKey() const { return m_ResultLineKey; }
  // The last rating question asked (null when none was).
  cGUIMsgBoxProcess* GetRatingPrompt() const { return m_RatingPrompt.Get(); }

  GUI_MEMBER(s32, ShowTop, 2)

 private:
  cSimpleLabelComponent* Label(s32 id) const;
  void SetLabel(s32 id, const Rv::PureUcs2& text) const;
  void SetLabelKey(s32 id, const char* key) const;
  static void PlaySound(s32 slot);

  s32 m_ShareKind = kNothing;
  s32 m_SharedTable = -1;
  s64 m_SharedValue = 0;
  bool m_EventsSetUp = false;
  bool m_RecordHighlighted = false;
  const char* m_ResultLineKey = nullptr;
  Rv::SharedPointer<SingleResultLBDesc> m_Rows;
  cGUIListBox* m_ListBox = nullptr;
  cGUIRVMovieNodeOwner m_IconNode;
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVTexture m_Icon;
  s32 m_GestureTouch = -1;
  s32 m_DeactivateParam = 0;
  cButtonLayer::cButtonSet m_ShareButtonSet;
  cResultEventHandler m_Events;
  PlatformLib::RCOReference<cPinballFinishSingleGameProcess> m_FinishProcess;
  const TableInfo* m_Table = nullptr;
  PlatformLib::RCOReference<cGUIMsgBoxProcess> m_RatingPrompt;
};
