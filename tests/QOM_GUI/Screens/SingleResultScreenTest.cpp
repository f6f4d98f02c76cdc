// The single-game result screen on the harness's screen layer, stepped on
// the fixed frame time: first place among friends, the share decision and
// the result line, the counters' timing and sounds, skipping and the
// restart, coming back from the leaderboards, the rating question and
// the share button after a post.
#include "QOM_GUI/Screens/SingleResultScreen.h"

#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "Game/PlatformFunctions.h"
#include "Profile/ScoreListHandler.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"

#include "ResultScreenFixture.h"
#include "support/ScreenLayerDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using resulttest::Friend;
using resulttest::kContext;
using resulttest::kMe;
using Rv::PureString;

using ResultScreen = resulttest::ResultScreens;
using OnlineResultScreen = resulttest::OnlineResultScreens;

// The tests keep the returned event in a named variable before handing it to OnButtonEvent, and
// build a fresh one for a second press.
GUI::sButtonEventData accept() {
  GUI::sButtonEventData event;
  event.m_Button = GUI::kButtonConfirm;
  return event;
}

// Writes straight into the global profile, so a value stays from one loop pass to the next until
// it is set again. The tests call this before finish(), so that the game is judged against this
// best. The context must have a node, as the result of GetNode is dereferenced at once.
void best(s32 context, s64 score) { userProfile.m_TablesSection.GetNode(context)->m_BestScore = score; }

// The frames' sound names, one string per frame ("" for none).
std::vector<std::string> soundsPerFrame(const rvtest::GuiFrameLog& log) {
  // The index into the result is the position in the log, so subtracting two indices gives the
  // number of frames between two sounds.
  std::vector<std::string> out;
  for (const auto& record : log.records()) {
    std::string line;
    // Sounds of the same frame are joined with a space. A frame with both a step and an end sound
    // therefore equals neither name alone and fails a comparison with one of them.
    for (const std::string& name : rvtest::GuiSoundTable::Names(record.sounds)) line += (line.empty() ? "" : " ") + name;
    out.push_back(line);
  }
  return out;
}

TEST_F(ResultScreen, FirstPlaceAmongFriends) {
  struct Row {
    const char* name;
    std::vector<Friend> list;
    int mine;
    s64 newValue, oldValue;
    bool first;
  };
  // A mine of -1 means the player is not in the list. First place has to be gained by this game:
  // with 900 on the list against 700, an old value of 600 was behind and gives true, while 800 was
  // already ahead and gives false. A tie is not enough: an unlisted 500 against A's 500 gives
  // false.
  const std::vector<Row> table = {
      {"no better than before", {{1, 500, "A"}, {kMe, 400, "Me"}}, 1, 400, 400, false},
      {"fewer than two rows", {{kMe, 400, "Me"}}, 0, 900, 400, false},
      {"not listed, beats the first", {{1, 500, "A"}, {2, 300, "B"}}, -1, 600, 0, true},
      {"not listed, below the first", {{1, 500, "A"}, {2, 300, "B"}}, -1, 500, 0, false},
      {"listed below, already holds the new", {{1, 900, "A"}, {kMe, 800, "Me"}}, 1, 800, 700, false},
      {"listed below, beats the first", {{1, 500, "A"}, {kMe, 400, "Me"}}, 1, 600, 400, true},
      {"first, list has the new, was behind", {{kMe, 900, "Me"}, {1, 700, "A"}}, 0, 900, 600, true},
      {"first, list has the new, was ahead", {{kMe, 900, "Me"}, {1, 700, "A"}}, 0, 900, 800, false},
      {"first already before", {{kMe, 600, "Me"}, {1, 500, "A"}}, 0, 900, 600, false},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    rows(resulttest::kTableBoard, row.list, row.mine);
    // The new value goes before the old one here, while SingleResultLBDesc::CheckLB takes the old
    // score first. Both are plain scores, so the compiler does not notice a swap.
    EXPECT_EQ(screen().CheckNewPosOnLB(resulttest::kTableBoard, row.newValue, row.oldValue), row.first);
  }
  EXPECT_FALSE(screen().CheckNewPosOnLB(resulttest::kTableBoard + 1, 900, 0)) << "a board without data";
}

TEST_F(OnlineResultScreen, ANewBestIsSharedAndAnEqualScoreIsNot) {
  struct Row {
    s64 score;
    s32 shareKind;
    bool record;
  };
  // The order of the rows matters for the server check after the loop: the game with 1000 runs
  // last, and the board must still show 5000.
  for (const Row& row : {Row{5000, cSingleResultScreen::kNewBest, true}, Row{1000, cSingleResultScreen::kNothing, false}}) {
    SCOPED_TRACE(row.score);
    leaveResult();
    // Set again in each pass, so that the second game compares 1000 with 1000 whatever the first
    // one left in the profile.
    best(kContext, 1000);
    const auto process = finish(row.score);
    showResult(process);
    // The events are set up during the frames after the screen is shown. The limit of 10 frames
    // turns a screen that does not get there into a failed assertion instead of an endless loop.
    for (s32 i = 0; i < 10 && !screen().AreEventsSetUp(); ++i) frame();
    cSingleResultScreen& s = screen();
    ASSERT_TRUE(s.AreEventsSetUp());
    EXPECT_EQ(s.GetShareKind(), row.shareKind);
    if (row.record) EXPECT_EQ(s.GetSharedValue(), row.score);
    EXPECT_EQ(s.IsRecordLineHighlighted(), row.record);
    // Without friends' data: the table, the other tables, the total and
    // the public total only, and no climb.
    EXPECT_EQ(s.GetEventHandler().GetEventCount(), 4);
    EXPECT_FALSE(s.GetRows().HasPlaceChange());
    // The first counter runs to the higher of the game's score and the old best: 5000 over 1000
    // gives 5000, and the equal game gives 1000.
    EXPECT_EQ(s.GetEventHandler().GetEvent(0).m_Target, std::max<s64>(row.score, 1000));
  }
  // The finish process sent the table's score to the game server.
  const u32 me = net.GetGameServer()->GetServerUserId();
  for (s32 i = 0; i < 600 && m_server.scoresOf(me) == 0; ++i) frame();
  const std::vector<rvtest::GameServerStandIn::Row> top = m_server.topRows(u32(-kServerTableBoard), 1, 1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].userId, me);
  EXPECT_EQ(top[0].score, 5000u);
}

TEST_F(ResultScreen, TheResultLineTellsWhyAGameDoesNotCount) {
  struct Row {
    s32 flags;
    s64 score;
    const char* key;
    bool highlighted;
  };
  // With a best of 1000, a game without flags gets the record line for 5000 and no line for 500.
  // Flags 1 and 2 each have their own text, but 3, which is both bits together, falls to the
  // generic one.
  const std::vector<Row> table = {
      {0, 5000, "GAMEOVER_ALLTIMERECORD", true},
      {0, 500, nullptr, false},
      {1, 5000, "GAMEOVER_SLOW_KEY", false},
      {2, 5000, "GAMEOVER_NOT_DEFAULT", false},
      // Flags the counter does not name: the generic text.
      {3, 5000, "GAMEOVER_NOT_COUNTED", false},
      {64, 5000, "GAMEOVER_NOT_COUNTED", false},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::to_string(row.flags) + " " + std::to_string(row.score));
    leaveResult();
    best(kContext, 1000);
    showResult(finish(row.score, row.flags));
    for (s32 i = 0; i < 10 && !screen().AreEventsSetUp(); ++i) frame();
    cSingleResultScreen& s = screen();
    ASSERT_TRUE(s.AreEventsSetUp());
    // EXPECT_STREQ takes two null pointers as equal, so the row with a nullptr key demands that
    // the screen has no line at all.
    EXPECT_STREQ(s.GetResultLineKey(), row.key);
    EXPECT_EQ(s.IsRecordLineHighlighted(), row.highlighted);
    // A game that counts for nothing has nothing to share.
    if (row.flags != 0) EXPECT_EQ(s.GetShareKind(), cSingleResultScreen::kNothing);
  }
}

TEST_F(ResultScreen, AGameThatDoesNotCountShowsTheBoardAsItIsWithoutAClimb) {
  // A score that would take the player from third to first, in a game
  // that counts for nothing (as when the profile's scores are not
  // comparable): the table's board as it stands.
  signIn();
  // The board has to be filled before showResult, because the screen picks its rows while it sets
  // up its events. The last argument is the player's index in the list.
  rows(resulttest::kTableBoard, {{1, 5000, "A"}, {2, 4000, "B"}, {kMe, 1000, "Me"}}, 2);
  best(kContext, 1000);
  showResult(finish(9000, 1));
  for (s32 i = 0; i < 10 && !screen().AreEventsSetUp(); ++i) frame();
  cSingleResultScreen& s = screen();
  ASSERT_TRUE(s.AreEventsSetUp());
  const SingleResultLBDesc& r = s.GetRows();
  EXPECT_EQ(r.GetShownLeaderboard(), resulttest::kTableBoard);
  EXPECT_FALSE(r.HasPlaceChange());
  ASSERT_EQ(r.GetRowCount(), 3);
  EXPECT_EQ(r.GetRow(0).m_ID, 1);
  EXPECT_EQ(r.GetRow(2).m_ID, kMe);
  // The row keeps the 1000 of the list; the 9000 of this game must not show up in it.
  EXPECT_EQ(r.GetRow(2).m_Score, 1000);
  // A climb would be an event of kind kPlaceChange, so finding plain counters throughout proves
  // that none was queued.
  for (s32 i = 0; i < s.GetEventHandler().GetEventCount(); ++i) {
    EXPECT_EQ(s.GetEventHandler().GetEvent(i).m_Kind, cResultEventHandler::kScoreCount) << i;
  }
  EXPECT_EQ(s.GetShareKind(), cSingleResultScreen::kNothing);
}

TEST_F(ResultScreen, AFinishProcessThatFailedLeavesTheStartValuesAndTheButtons) {
  rvtest::GuiSoundTable sounds(*s_rig);
  const auto process = finish(5000);
  // The error is set before the screen is given the process, so the screen meets it as failed from
  // its first frame and queues no events.
  process->SetError(-5);
  showResult(process);
  rvtest::GuiFrameLog log(*s_rig);
  log.frames(5);
  cSingleResultScreen& s = screen();
  EXPECT_EQ(s.GetEventHandler().GetEventCount(), 0);
  EXPECT_FALSE(s.GetEventHandler().IsRunning());
  GUI::sButtonEventData press = accept();
  // With no counters running there is nothing to skip, so the first confirm press already acts as
  // the button and plays button_press, not the sr_snap1 of a skip.
  EXPECT_TRUE(s.OnButtonEvent(press));
  log.frame();
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
}

TEST_F(OnlineResultScreen, CountersRunOneAfterTheOtherWithTheirSounds) {
  rvtest::GuiSoundTable sounds(*s_rig);
  best(5, 40000000);
  // The last argument leaves the process unfinished, so that the screen can be seen waiting for
  // it; runToEnd then completes it.
  const auto process = finish(60000000, 0, false);
  showResult(process);
  EXPECT_FALSE(screen().AreEventsSetUp()) << "started before the finish process had finished";
  runToEnd(process);
  rvtest::GuiFrameLog log(*s_rig);
  frames(log, 500);
  const cResultEventHandler& events = screen().GetEventHandler();
  ASSERT_EQ(events.GetEventCount(), 4);
  // The index equals the event count once the last event is over.
  EXPECT_EQ(events.GetIndex(), 4) << "not finished";
  // Each event: a run of step sounds and its end sound, 45 updates after
  // the previous end.
  const std::vector<std::string> frames = soundsPerFrame(log);
  // The last counter closes with a sound of its own, so the order of this array follows the order
  // of the events.
  const char* const ends[4] = {"sr_snap2", "sr_snap2", "sr_snap2", "sr_snap1"};
  // start is the frame of the current event's first sound, or -1 between events; lastEnd is the
  // frame of the previous end sound, or -1 before the first one.
  s32 event = 0, start = -1, lastEnd = -1;
  for (s32 f = 0; f < s32(frames.size()) && event < 4; ++f) {
    if (frames[f].empty()) continue;
    if (start < 0) {
      start = f;
      if (lastEnd >= 0) EXPECT_EQ(f - lastEnd, cResultEventHandler::kGap) << "event " << event;
    }
    // Step sounds keep the event open. The first sound that is something else has to be the
    // event's end sound.
    if (frames[f] == "sr_count") continue;
    EXPECT_EQ(frames[f], ends[event]) << "event " << event << " frame " << f;
    // Both the first and the last frame count: sounds from frame 10 to frame 54 make 45 updates.
    // The limits below are checked for large targets alone, as a small one may be done sooner.
    const s32 updates = f - start + 1;
    if (events.GetEvent(event).m_Target >= 3600) {
      EXPECT_GE(updates, 30) << "event " << event;
      EXPECT_LE(updates, 60) << "event " << event;
    }
    EXPECT_EQ(events.GetEvent(event).m_Current, events.GetEvent(event).m_Target);
    lastEnd = f;
    start = -1;
    ++event;
  }
  // Without this check a log with too few end sounds would pass, because the loop would simply run
  // out of frames.
  EXPECT_EQ(event, 4);
}

TEST_F(OnlineResultScreen, AcceptShowsTheFinalValuesThenRestarts) {
  rvtest::GuiSoundTable sounds(*s_rig);
  best(5, 40000000);
  const auto process = finish(60000000);
  showResult(process);
  rvtest::GuiFrameLog log(*s_rig);
  frames(log, 10);
  cSingleResultScreen& s = screen();
  // The press must come while a counter runs, otherwise it would be taken as the restart.
  ASSERT_TRUE(s.GetEventHandler().IsRunning());
  GUI::sButtonEventData press = accept();
  EXPECT_TRUE(s.OnButtonEvent(press));
  frames(log, 1);
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"sr_snap1"});
  const cResultEventHandler& events = s.GetEventHandler();
  EXPECT_FALSE(events.IsRunning());
  for (s32 i = 0; i < events.GetEventCount(); ++i) EXPECT_EQ(events.GetEvent(i).m_Current, events.GetEvent(i).m_Target);
  frames(log, 3);
  for (const auto& record : log.records()) {
    // Records count from 0: 0 to 9 are the frames before the press, 10 holds the skip's sr_snap1,
    // and 11 to 13 have to be silent.
    if (record.frame > 10) EXPECT_TRUE(record.sounds.empty()) << "a counter went on after the skip";
  }
  // The restart lets the finish process go.
  const s32 held = process->GetReferenceCount();
  press = accept();
  EXPECT_TRUE(s.OnButtonEvent(press));
  frames(log, 1);
  EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
  EXPECT_EQ(process->GetReferenceCount(), held - 1);
}

TEST_F(OnlineResultScreen, ComingBackFromTheLeaderboardsKeepsTheDelay) {
  best(5, 40000000);
  showResult(finish(60000000));
  cSingleResultScreen& s = screen();
  const cResultEventHandler& events = s.GetEventHandler();
  // In the gap after the first counter, 10 updates into it.
  for (s32 i = 0; i < 100 && events.GetIndex() < 1; ++i) frame();
  ASSERT_EQ(events.GetIndex(), 1);
  for (s32 i = 0; i < 10; ++i) frame();
  const s32 delay = events.GetDelay();
  // The checks after the return allow one update less and then step all but one of those left, so
  // the delay must be more than 1 to mean anything.
  ASSERT_GT(delay, 1);
  menu().NavForward(PureString("LBScreen"), 0, 1);
  // If the delay ran on while the other screen is shown, these 10 frames would take it well below
  // the limit of delay - 1 checked later.
  for (s32 i = 0; i < 10; ++i) frame();
  menu().NavBack(1, 0, 0);
  for (s32 i = 0; i < 20 && menu().GetCurrentScreen()->GetPhase() != GUI::cGUIScreen::kRunning; ++i) frame();
  ASSERT_EQ(menu().GetCurrentScreen()->GetName(), PureString("ResultScreen"));
  // The started events final, the index past them, the delay as it was.
  EXPECT_EQ(events.GetIndex(), 2);
  for (s32 i = 0; i < 2; ++i) EXPECT_EQ(events.GetEvent(i).m_Current, events.GetEvent(i).m_Target) << i;
  EXPECT_LE(events.GetDelay(), delay);
  EXPECT_GE(events.GetDelay(), delay - 1);
  const s32 left = events.GetDelay();
  // One update of the delay is left after this loop, so event 2 must still stand at 0. The two
  // frames after the check end the delay and let the counting begin.
  for (s32 i = 0; i < left - 1; ++i) frame();
  EXPECT_EQ(events.GetEvent(2).m_Current, 0) << "the next counter started before the delay ran out";
  frame();
  frame();
  EXPECT_GT(events.GetEvent(2).m_Current, 0);
}

// The hook is a plain function without captures, so its count lives at file scope and is reset
// before use.
s32 g_rated = 0;
void countRate() { ++g_rated; }

TEST_F(ResultScreen, TheRatingQuestionAt10_30_50And70) {
  cSingleResultScreen& s = screen();
  // A question counts as new when the screen's prompt is a different object from the one seen
  // last. Returns the text keys of its buttons, each followed by a space, or an empty string when
  // nothing new was asked.
  const auto question = [&](cGUIMsgBoxProcess*& last) -> std::string {
    cGUIMsgBoxProcess* now = s.GetRatingPrompt();
    if (now == last) return "";
    last = now;
    const cGUIDefaultMsgBoxInstance& box = *now->GetInstance();
    std::string keys;
    for (s32 i = 0; i < box.GetButtonCount(); ++i) keys += std::string(box.GetButton(i).m_TextKey.view().data(), box.GetButton(i).m_TextKey.view().length()) + " ";
    return keys;
  };
  // Deliberately carried over into the second run: the prompt of the 70th result is still the
  // screen's, and a null here would make it count as a new question at result 1.
  cGUIMsgBoxProcess* last = nullptr;
  std::vector<std::string> asked;
  // Going on to 80 shows that nothing is asked after the 70th result, whose box offers NEVER in
  // place of LATER.
  for (s32 result = 1; result <= 80; ++result) {
    s.AskForRating();
    const std::string keys = question(last);
    if (!keys.empty()) asked.push_back(std::to_string(result) + ": " + keys);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"10: MBOK LATER ", "30: MBOK LATER ", "50: MBOK LATER ", "70: MBOK NEVER "}));
  EXPECT_EQ(userProfile.m_AASection.m_Data.m_RatingCounter, cSingleResultScreen::kRatingDone);

  // OK at the 30th: the store page once, and never again.
  userProfile.m_AASection.m_Data.m_RatingCounter = 0;
  g_rated = 0;
  setRateHookForTesting(&countRate);
  asked.clear();
  for (s32 result = 1; result <= 80; ++result) {
    s.AskForRating();
    if (!question(last).empty()) {
      asked.push_back(std::to_string(result));
      // Stands for the player pressing OK in the box just shown. The questions at 50 and 70 must
      // then be missing from the list.
      if (result == 30) s.OnRateOK(last);
    }
  }
  // Taken out before the checks, so that later tests do not call into this counter.
  setRateHookForTesting(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"10", "30"}));
  EXPECT_EQ(g_rated, 1);

  // The counter is part of the saved profile.
  for (u8 counter : {u8(31), cSingleResultScreen::kRatingDone}) {
    userProfile.m_AASection.m_Data.m_RatingCounter = counter;
    const PlatformLib::RCOReference<PlatformLib::DataBuffer> image = userProfile.CreateFileImage();
    ASSERT_TRUE(image);
    // A separate profile object, so the counter compared below can have come from the file image
    // and not from the global profile.
    UserProfile again;
    ASSERT_TRUE(again.setValuesFrom(image->GetData(), image->GetLength()));
    EXPECT_EQ(again.m_AASection.m_Data.m_RatingCounter, counter);
  }
}

TEST_F(ResultScreen, AStoryIsSharedOncePerResult) {
  for (const bool posted : {true, false}) {
    SCOPED_TRACE(posted ? "posted" : "cancelled");
    leaveResult();
    best(kContext, 1000);
    showResult(finish(5000));
    for (s32 i = 0; i < 10 && !screen().AreEventsSetUp(); ++i) frame();
    cSingleResultScreen& s = screen();
    ASSERT_EQ(s.GetShareKind(), cSingleResultScreen::kNewBest);
    GUI::cGUIComponent* button = s.GetComponentGroup()->GetComponent(cSingleResultScreen::kFacebook);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsActive());
    // Emptied in each pass, so that a size of 1 means exactly one story from this result.
    share().stories.clear();
    s.SigninCB_Facebook(true);
    ASSERT_EQ(share().stories.size(), 1u);
    EXPECT_EQ(share().stories[0].kind, cSingleResultScreen::kNewBest);
    EXPECT_EQ(share().stories[0].table, kContext);
    EXPECT_EQ(share().stories[0].value, 5000);
    // Sending the story does not use up the result; the report that it was published does. The
    // cancelled pass leaves that report out and must keep both the share kind and the active
    // button.
    if (posted) share().published();
    s.SetButtons();
    EXPECT_EQ(button->IsActive(), !posted);
    EXPECT_EQ(s.GetShareKind(), posted ? cSingleResultScreen::kNothing : cSingleResultScreen::kNewBest);
  }
}

TEST_F(OnlineResultScreen, FriendsTotalsGiveTheWizardFiguresTheClimbAndFirstPlace) {
  // The friends' view of the total-score board from the game service's
  // file: friend 1 ahead with 20, friend 2 with 10, the player third with
  // the old public total 3.
  best(kContext, 3000000);
  boardFile(ScoreListHandler::kTotalScoreBoard, {{1, 20}, {2, 10}, {kMe, 3}});
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> total =
      FriendsLBInfoHolder::Get()->GetLBData(ScoreListHandler::kTotalScoreBoard, 300.0f);
  // The node is returned before its data has arrived, so the test steps frames until m_Data is
  // filled. This must be done before showResult, since without friends' data the screen would
  // queue just four counters and no climb.
  for (s32 i = 0; i < 600 && !total->m_Data; ++i) frame();
  ASSERT_TRUE(total->m_Data) << "the friends' total board never came";
  ASSERT_EQ(total->m_Data->m_Count, 3);
  showResult(finish(30000000));
  cSingleResultScreen& s = screen();
  for (s32 i = 0; i < 10 && !s.AreEventsSetUp(); ++i) frame();
  ASSERT_TRUE(s.AreEventsSetUp());
  // First among friends on the total board, with the new public total.
  EXPECT_EQ(s.GetShareKind(), cSingleResultScreen::kFirstOnTotal);
  EXPECT_EQ(s.GetSharedValue(), 30);
  // The eight counters, the wizard score last of them, then the climb
  // from the third row to the first.
  const cResultEventHandler& events = s.GetEventHandler();
  ASSERT_EQ(events.GetEventCount(), 9);
  EXPECT_EQ(events.GetEvent(4).m_Target, 30) << "the public total";
  // This is 20 + 10 for the two friends; the player's own total is not part of it.
  EXPECT_EQ(events.GetEvent(5).m_Target, 30) << "the friends' totals";
  EXPECT_EQ(events.GetEvent(6).m_Target, 1) << "tables played";
  EXPECT_EQ(events.GetEvent(7).m_Target, 60) << "the wizard score";
  EXPECT_TRUE(events.GetEvent(7).m_Highlight);
  const cResultEventHandler::sEvent& climb = events.GetEvent(8);
  EXPECT_EQ(climb.m_Kind, cResultEventHandler::kPlaceChange);
  // Rows count from 0 while ranks count from 1: the player goes from row 2 to row 0, as 30 passes
  // both 10 and 20.
  EXPECT_EQ(climb.m_From, 2);
  EXPECT_EQ(climb.m_To, 0);
  EXPECT_EQ(s.GetRows().GetShownLeaderboard(), ScoreListHandler::kTotalScoreBoard);
  // Played out: the player's row on top, ranked first.
  for (s32 i = 0; i < 2000 && events.IsRunning(); ++i) frame();
  ASSERT_FALSE(events.IsRunning());
  // The rows change places when the climb has played out, so this is read after the last event.
  // Friend 1, the former leader, is now one row down.
  EXPECT_EQ(s.GetRows().GetRow(0).m_ID, kMe);
  EXPECT_EQ(s.GetRows().GetRow(0).m_Rank, 1);
  EXPECT_EQ(s.GetRows().GetRow(1).m_ID, 1);
}

TEST_F(ResultScreen, HomeLeavesForTheMainMenu) {
  // Without a table loaded the main menu is the collection's entry point;
  // with one the screen base leaves through the loading screen (the demo
  // table's run shows that).
  for (const bool button : {true, false}) {
    SCOPED_TRACE(button ? "button code 1" : "the home button");
    leaveResult();
    rvtest::GuiSoundTable sounds(*s_rig);
    showResult(finish(5000));
    // Started just before the press, so that record 0 is the first frame after it.
    rvtest::GuiFrameLog log(*s_rig);
    cSingleResultScreen& s = screen();
    if (button) {
      GUI::sButtonEventData press;
      press.m_Button = 1;
      EXPECT_TRUE(s.OnButtonEvent(press));
    } else {
      s.OnComponentEvent(0, cSingleResultScreen::kHome);
    }
    log.frames(20);
    // Just the button code goes through OnButtonEvent and plays button_press; the component event
    // handed to the screen directly makes no sound. Both must end on the same screen within the 20
    // frames.
    EXPECT_EQ(rvtest::GuiSoundTable::Names(log.records()[0].sounds),
              button ? std::vector<std::string>{"button_press"} : std::vector<std::string>{});
    ASSERT_NE(menu().GetCurrentScreen(), nullptr);
    EXPECT_EQ(menu().GetCurrentScreen()->GetName(), PureString("CollectionScreen"));
  }
}

}  // namespace
