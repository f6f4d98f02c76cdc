// The in-game progress texts and the meta-game info layer on the kit's
// movies (ingame_progress.cfg, meta_game_gui.cfg) with the kit's texts,
// over a played table and a meta game of the test's own: tables of scores
// to the shown text and bar, the hot-seat race as a game goes on, the
// meta game's clock and limits, the played table's answers without an
// engine, and the hot-seat next-player text seen
// (tests/golden/ingame_hotseat_next.png, the kit's 180 x 320 frame).
#include "GUI/GUI.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIRVMovie.h"
#include "Game/StringTable.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/InGameProgressText.h"
#include "QOM_GUI/Components/MetaGameInfoLayer.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/scene/Scene.h"
#include "support/AllocationCounter.h"
#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/InGameDoubles.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rv::PureString;
using rvtest::utf8;

constexpr s32 kWidth = 180;
constexpr s32 kHeight = 320;
constexpr f32 kFrame = 1.0f / 60.0f;
// The tests write a best score for this table into the global userProfile, and TearDown puts it
// back to 0.
constexpr s32 kTableId = 5;

// SetUpTestSuite copies these keys from the kit's string table into the holder's text map. A text
// under any other key is not copied.
const char* const kKeys[] = {"DRC_ATTEMPT_OWN_ALLTIME", "DRC_OWN_BEATEN", "DRC_HOTSEAT_TAKEOVER", "DRC_HOTSEAT_LEAD",
                             "HOT_SEAT_PLAYER", "INGAME_TIMELIMIT", "INGAME_SCORELIMIT", "INGAME_PENALTY"};

// The rig, the string table and s_game are shared by the whole suite. GoogleTest builds a new
// fixture object for each test, so the doubles, the component group and the movie start afresh
// every time.
class InGameTexts : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig(nullptr, false, kWidth, kHeight)) return;
    rvtest::KitPackages::open(s_rig->holder());
    rvtest::GuiParamHolderDouble& holder = s_rig->holder();
    // The kit's English table: the GUI's texts and the score texts' table.
    s_savedTable = StringTable::sInstance;
    // The global string table is replaced for the length of the suite. The old pointer is kept in
    // s_savedTable and put back by TearDownTestSuite, so suites that run later in the same process
    // find their own table again.
    StringTable::sInstance = new StringTable();
    EXPECT_TRUE(StringTable::sInstance->addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false));
    for (const char* key : kKeys) {
      const Rv::PureUcs2 text = StringTable::sInstance->getData(PureString(key));
      // The text is copied with its explicit length, so the map owns its characters and does not
      // depend on the table's storage or on a terminator.
      holder.texts[key] = std::u16string(reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.length()));
    }
    s_rig->initialize();
    // The layer tests trigger this object's shown and hidden events to switch the layer on and
    // off.
    s_game = new cQOMGUIParamHolder();
  }
  // Things are taken down in the reverse order of SetUpTestSuite, with the rig last because the
  // others were made on top of it.
  static void TearDownTestSuite() {
    delete s_game;
    s_game = nullptr;
    delete StringTable::sInstance;
    StringTable::sInstance = s_savedTable;
    rvtest::KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
  void TearDown() override {
    userProfile.m_TablesSection.GetNode(kTableId)->m_BestScore = 0;
    // Any message the GUI logged during the test fails it, even when every other expectation held.
    EXPECT_TRUE(m_log.messages.empty()) << "the GUI logged:\n" << m_log.text();
    GuiMovieSuite::TearDown();
  }

  // The order matters: Initialize is handed the load repository, loadAndUpload then brings in what
  // was requested, and only after that do PostInitialize and Show run.
  Rv::SharedPointer<cGUIRVMovie> kitMovie(const char* file) {
    Rv::SharedPointer<cGUIRVMovie> made(new cGUIRVMovie(PureString(file)));
    EXPECT_TRUE(made->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene)) << file;
    loadAndUpload();
    made->PostInitialize();
    made->Show();
    return made;
  }

  // A progress text of class T on the kit's block, post-initialised and
  // active.
  template <class T>
  T& text() {
    // The old group goes first, then its movie is hidden, and only then are both replaced. This
    // lets a table-driven test call text() once per row, but a reference from an earlier call must
    // not be used after the next one.
    m_group.reset();
    TearDownMovie();
    m_group = std::make_unique<GUI::cGUIComponentGroup>();
    m_movie = kitMovie("ingame_progress.cfg");
    auto* made = new T(m_group.get(), m_movie, PureString("Root.Progress"), 0);
    m_group->PostInitialize();
    // Texts that need only scores can be read straight after Activate. The clock of a time limit
    // needs one more Update.
    made->Activate();
    return *made;
  }
  template <class T>
  void frames(T& component, int n) {
    // Only the component is updated; neither the group nor the movie is stepped.
    for (int i = 0; i < n; ++i) component.Update(kFrame);
  }

  // The layer over the kit's movie, post-initialised (not yet active).
  Rv::SharedPointer<cMetaGameInfoLayer> layer() {
    // The caller activates the layer, by Activate or by the shown event, and ends with Destroy,
    // which also stops it from hearing s_game's events.
    Rv::SharedPointer<cMetaGameInfoLayer> made(new cMetaGameInfoLayer(PureString("MetaGameLayer1"), 2, nullptr));
    made->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    made->Upload(s_rig->holder().GetUploadRepository());
    made->SetScene(&m_scene);
    made->PostInitialize();
    return made;
  }

  std::vector<u8> draw() { return rvtest::drawKitFrame(m_scene, s_rig->holder(), kWidth, kHeight); }

  void TearDownMovie() {
    // A missing or already hidden movie is skipped, so both text() and the destructor can call
    // this in any state.
    if (m_movie && m_movie->IsShown()) m_movie->Hide();
  }
  ~InGameTexts() override {
    // Members are destroyed in reverse order of declaration, which would release m_movie before
    // m_group. The explicit reset keeps the order used in text(): group first, then movie.
    m_group.reset();
    TearDownMovie();
  }

  rvtest::PlayedTableDouble m_table;
  rvtest::RecordingMetaGame m_meta;
  // Declared after the two doubles it points to, so it is destroyed before them and the played
  // table and meta game do not outlive their registration.
  rvtest::ScopedPlayed m_played{&m_table, &m_meta};
  std::unique_ptr<GUI::cGUIComponentGroup> m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;

  static inline cQOMGUIParamHolder* s_game = nullptr;
  static inline StringTable* s_savedTable = nullptr;
};

// The bar is score divided by best score, so 250 of 1,000 gives 0.25. Equalling the best is not
// yet a new best; 1,001 is. A best of 0 gives a full bar instead of a division by zero. An active
// competition takes precedence even when the score has passed the best, and its bar is 50 / 200 =
// 0.25.
TEST_F(InGameTexts, BestScoreProgressByScore) {
  struct Row {
    s64 best, score;
    bool competition;
    const char* text;
    f32 bar;
    u8 mode;
  };
  const Row rows[] = {
      {1000, 1000, false, "Your best score\n1,000 / 1,000", 1.0f, cInGameProgressText::kModeBest},
      {1000, 1001, false, "New best score!\n1,001", 1.0f, cInGameProgressText::kModeNewBest},
      {1000, 250, false, "Your best score\n250 / 1,000", 0.25f, cInGameProgressText::kModeBest},
      {0, 0, false, "Your best score\n0 / 0", 1.0f, cInGameProgressText::kModeBest},
      {1000, 5000, true, "Beat Ann\n150 to go", 0.25f, cInGameProgressText::kModeCompetition},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    m_table.tableId = kTableId;
    userProfile.m_TablesSection.GetNode(kTableId)->m_BestScore = row.best;
    m_table.score = row.score;
    m_table.competitionActive = row.competition;
    // The competition is filled in for every row. The first four rows thereby show that it is
    // ignored while competitionActive is false.
    m_table.competition.m_Update = 3;
    m_table.competition.m_Score = 50;
    m_table.competition.m_Target = 200;
    m_table.competitionText = u"Beat Ann\n150 to go";
    cInGameProgressText& shown = text<cInGameProgressText>();
    EXPECT_EQ(shown.GetMode(), row.mode);
    EXPECT_EQ(utf8(shown.GetText()), row.text);
    EXPECT_FLOAT_EQ(shown.GetBarValue(), row.bar);
    EXPECT_NEAR(shown.GetBarTime(), row.bar, 1e-4f);  // the bar's animation is 1 s long
  }
}

TEST_F(InGameTexts, TheBarJumpsForSmallChangesAndRunsForLargeOnes) {
  m_table.tableId = kTableId;
  userProfile.m_TablesSection.GetNode(kTableId)->m_BestScore = 1000;
  m_table.score = 500;
  cInGameProgressText& shown = text<cInGameProgressText>();
  ASSERT_NEAR(shown.GetBarTime(), 0.5f, 1e-4f);
  m_table.score = 505;  // 0.005 of the bar
  frames(shown, 1);
  EXPECT_FALSE(shown.IsBarRunning());
  EXPECT_NEAR(shown.GetBarTime(), 0.505f, 1e-4f);
  // From 0.505 to 0.8 is a large step, so after one frame the bar is under way but still short of
  // its target.
  m_table.score = 800;
  frames(shown, 1);
  EXPECT_TRUE(shown.IsBarRunning());
  EXPECT_LT(shown.GetBarTime(), 0.8f);
  // With the frame above this makes 31 frames, about half a second, by which time the bar must
  // have arrived and stopped.
  frames(shown, 30);
  EXPECT_FALSE(shown.IsBarRunning());
  EXPECT_NEAR(shown.GetBarTime(), 0.8f, 1e-4f);
  m_table.score = 100;  // back down: it runs backwards
  frames(shown, 1);
  EXPECT_TRUE(shown.IsBarRunning());
  frames(shown, 60);
  EXPECT_NEAR(shown.GetBarTime(), 0.1f, 1e-4f);
}

// The next player is the one with the lowest score strictly above the current player's. With 100
// against 400 and 200 that is index 2, shown as "Player 3" because names count from 1. The bar is
// own score over that score, here 0.5. With nobody ahead the index is -1 and the bar is full, even
// at 0 points.
TEST_F(InGameTexts, HotSeatNamesTheClosestPlayerAhead) {
  struct Row {
    std::vector<s64> scores;
    s32 player;
    s32 next;
    const char* text;
    f32 bar;
  };
  const Row rows[] = {
      {{100, 300, 300, 50}, 0, 1, "Overtake Player 2\n100 / 300", 1.0f / 3.0f},  // a tie: the lower index
      {{100, 400, 200}, 0, 2, "Overtake Player 3\n100 / 200", 0.5f},
      {{300, 100, 300}, 2, -1, "In the lead: 300", 1.0f},  // an equal score is not ahead
      {{500, 300}, 0, -1, "In the lead: 500", 1.0f},
      {{0, 0}, 1, -1, "In the lead: 0", 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    m_table.scores = row.scores;
    m_table.player = row.player;
    // Must be set before the text is made and activated: without a running game the text stays
    // empty and no next player is named.
    m_table.gameRunning = true;
    cInGameHSProgressText& shown = text<cInGameHSProgressText>();
    EXPECT_EQ(shown.GetNextPlayer(), row.next);
    EXPECT_EQ(utf8(shown.GetText()), row.text);
    EXPECT_FLOAT_EQ(shown.GetBarValue(), row.bar);
  }
}

TEST_F(InGameTexts, HotSeatFollowsTheGameFromBeginToEnd) {
  m_table.scores = {100, 200, 400};
  m_table.player = 0;
  cInGameHSProgressText& shown = text<cInGameHSProgressText>();
  EXPECT_FALSE(shown.IsStarted());
  EXPECT_EQ(shown.GetText().length(), 0);
  // The component is sent no event; it notices the start, the score changes, the change of player
  // and the end by reading the table in Update.
  m_table.gameRunning = true;
  frames(shown, 1);
  EXPECT_TRUE(shown.IsStarted());
  EXPECT_EQ(utf8(shown.GetText()), "Overtake Player 2\n100 / 200");
  // Passing the next player names the following one at once, then the lead.
  m_table.scores[0] = 250;
  frames(shown, 1);
  EXPECT_EQ(utf8(shown.GetText()), "Overtake Player 3\n250 / 400");
  m_table.scores[0] = 401;
  frames(shown, 1);
  EXPECT_EQ(utf8(shown.GetText()), "In the lead: 401");
  // The turn passes to the last player, who leads.
  m_table.player = 2;
  // The scores are now 401, 200 and 400, so the player at index 2 trails only index 0.
  frames(shown, 1);
  EXPECT_EQ(shown.GetCurrentPlayer(), 2);
  EXPECT_EQ(utf8(shown.GetText()), "Overtake Player 1\n400 / 401");
  m_table.gameRunning = false;
  // The end of the game clears everything: no current player (-1), an empty text and the bar back
  // at its start.
  frames(shown, 1);
  EXPECT_FALSE(shown.IsStarted());
  EXPECT_EQ(shown.GetCurrentPlayer(), -1);
  EXPECT_EQ(shown.GetText().length(), 0);
  EXPECT_FLOAT_EQ(shown.GetBarTime(), 0.0f);
}

// The sign of the limit picks the goal: a positive value is a score, a negative one a time in
// seconds, so -300 is five minutes. The goal line appears only when nobody is ahead; otherwise the
// second line compares the two scores. 65.2 s counts as 65 whole seconds, giving 01:05 and a bar
// of 65 / 300. At -0.8 s the time is up, and the score limit text stands alone with an empty bar.
// An empty or absent name becomes "Player" and a number.
TEST_F(InGameTexts, MetaGameMembersAndGoals) {
  struct Row {
    std::vector<s64> scores;
    std::vector<std::u16string> names;
    s64 limit;
    f32 timeLeft;
    const char* text;
    f32 bar;
  };
  const Row rows[] = {
      {{100, 300, 300}, {}, 5000000, 1, "Overtake Player 2\n100 / 300", 1.0f / 3.0f},
      {{100, 300}, {u"", u"Bob"}, 5000000, 1, "Overtake Bob\n100 / 300", 1.0f / 3.0f},
      {{900, 300}, {}, 1000, 1, "In the lead: 900\n900 / 1,000", 0.9f},
      {{900}, {}, 0, 1, "In the lead: 900\n900 / 0", 1.0f},
      {{900}, {}, -300, 65.2f, "In the lead: 900\nTime left: 01:05", 65.0f / 300.0f},
      {{900}, {}, -300, 300, "In the lead: 900\nTime left: 05:00", 1.0f},
      {{900}, {}, -300, -0.8f, "Score limit: 5 minutes", 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    m_meta.scores = row.scores;
    m_meta.names = row.names;
    m_meta.SetLimit(row.limit);
    m_meta.timeLeft = row.timeLeft;
    // The host score is kept equal to the first member's score, so the player's own score and the
    // member list agree.
    m_table.hostScore = row.scores[0];
    cInGameSSProgressText& shown = text<cInGameSSProgressText>();
    frames(shown, 1);  // the clock is read once the texts run
    EXPECT_EQ(utf8(shown.GetText()), row.text);
    EXPECT_FLOAT_EQ(shown.GetBarValue(), row.bar);
  }
}

TEST_F(InGameTexts, WithoutAMetaGameTheMembersTextShowsNothing) {
  // Takes out the meta game that m_played put in, before the text is created.
  QOMGui::setPlayedMetaGame(nullptr);
  cInGameSSProgressText& shown = text<cInGameSSProgressText>();
  frames(shown, 3);
  EXPECT_EQ(shown.GetText().length(), 0);
}

TEST(InGameTextClock, WholeSecondsAsMinutesAndSeconds) {
  // Minutes are padded to two digits but may grow beyond them, as 6000 s gives 100:00. Negative
  // seconds are shown as zero.
  const std::pair<s32, const char*> rows[] = {{65, "01:05"}, {0, "00:00"}, {599, "09:59"}, {600, "10:00"},
                                              {6000, "100:00"}, {-5, "00:00"}};
  for (const auto& [seconds, shown] : rows) {
    Rv::EmbeddedUcs2<16> clock;
    InGameText::MinutesSeconds(seconds, clock);
    EXPECT_EQ(utf8(clock.view()), shown) << seconds;
  }
  // Seconds are rounded to the nearest whole number. NaN becomes -1, and huge values stop at
  // 2,000,000,000, which still fits an s32; converting an out-of-range float directly would be
  // undefined behaviour.
  EXPECT_EQ(InGameText::WholeSeconds(299.6f), 300);
  EXPECT_EQ(InGameText::WholeSeconds(std::numeric_limits<f32>::quiet_NaN()), -1);
  EXPECT_EQ(InGameText::WholeSeconds(1e30f), 2000000000);
  // A goal of zero or less counts as reached, which is why the texts above show a full bar for "0
  // / 0" and "900 / 0".
  EXPECT_FLOAT_EQ(InGameText::Ratio(5, 0), 1.0f);
  EXPECT_FLOAT_EQ(InGameText::Ratio(5, -10), 1.0f);
}

TEST(PlayedTableInfo, WithoutAnEngineEveryAnswerIsTheEmptyOne) {
  rvtest::PlayedTableDouble table;
  // A score of 7 differs from the empty answer 0, so it tells whether this double or the default
  // replied.
  table.score = 7;
  for (int index : {0, 1, 2, -1}) {
    SCOPED_TRACE(index);
    // Any index yields a usable reference, including -1 and 2, so callers need no null check. The
    // table id is the one number whose empty answer is -1 and not 0.
    cPlayedTableInfo& info = QOMGui::playedTableInfo(index);
    sPlayedCompetition competition;
    EXPECT_EQ(info.GetScore(), 0);
    EXPECT_EQ(info.GetHostScore(), 0);
    EXPECT_EQ(info.GetPlayerCount(), 0);
    EXPECT_EQ(info.GetPlayerScore(0), 0);
    EXPECT_FALSE(info.IsGameInProgress());
    EXPECT_FALSE(info.IsDotMatrixVisible());
    EXPECT_EQ(info.GetDMSize(), 0);
    EXPECT_EQ(info.GetTableId(), -1);
    EXPECT_FALSE(info.GetCompetition(competition));
  }
  // One set in its place answers until it is taken out again; other
  // indices are not touched.
  QOMGui::setPlayedTableInfo(1, &table);
  // Index 2 is out of range: setting it has no effect, and the query below still gets the empty
  // answer.
  QOMGui::setPlayedTableInfo(2, &table);
  EXPECT_EQ(QOMGui::playedTableInfo(1).GetScore(), 7);
  EXPECT_EQ(QOMGui::playedTableInfo(0).GetScore(), 0);
  EXPECT_EQ(QOMGui::playedTableInfo(2).GetScore(), 0);
  // The double is a local variable, so it has to be taken out before the test returns.
  QOMGui::setPlayedTableInfo(1, nullptr);
  EXPECT_EQ(QOMGui::playedTableInfo(1).GetScore(), 0);
}

// --- The meta-game info layer.

TEST_F(InGameTexts, TheLayerRunsTheClockAndSwitchesToTheScoreLimitWhenTimeIsUp) {
  // A negative limit is a time in seconds, here five minutes.
  m_meta.SetLimit(-300);
  m_meta.SetPenalty(25);
  m_meta.timeLeft = 299.6f;
  m_table.dmSize = 2;
  m_table.gameRunning = true;
  auto shown = layer();
  // The layer is not activated directly here: its subscription to this event has to do it.
  s_game->m_OnInGameGUIShown.Trigger();
  ASSERT_TRUE(shown->IsActive());
  EXPECT_TRUE(shown->IsShowingLabels());
  EXPECT_EQ(utf8(shown->GetPenaltyText()), "Penalty: 25 %");
  // Activation writes only the label's prefix; the time is added by the first Process.
  EXPECT_EQ(utf8(shown->GetGoalText()), "Time left: ");
  shown->Process(kFrame);
  EXPECT_EQ(utf8(shown->GetGoalText()), "Time left: 05:00");
  m_meta.timeLeft = 299.55f;  // the same whole second
  // 299.55 also rounds to 300. The clock is still asked once per frame, but the shown value does
  // not change. 299.4 below rounds to 299, hence 04:59.
  const s32 asked = m_meta.timeQuestions;
  shown->Process(kFrame);
  EXPECT_EQ(m_meta.timeQuestions, asked + 1);
  EXPECT_EQ(shown->GetShownTimeLeft(), 300);
  m_meta.timeLeft = 299.4f;
  shown->Process(kFrame);
  EXPECT_EQ(utf8(shown->GetGoalText()), "Time left: 04:59");
  // -0.6 rounds to -1, below zero, so the label changes from the running clock to the text for the
  // limit itself.
  m_meta.timeLeft = -0.6f;
  shown->Process(kFrame);
  EXPECT_EQ(utf8(shown->GetGoalText()), "Score limit: 5 minutes");
  EXPECT_TRUE(shown->GetGoalLabel()->GetNodeOwner().GetNode()->IsVisible());
  s_game->m_OnInGameGUIHidden.Trigger();
  EXPECT_FALSE(shown->IsActive());
  EXPECT_FALSE(shown->GetMovie()->IsShown());
  shown->Destroy();
  s_game->m_OnInGameGUIShown.Trigger();  // no longer heard
  EXPECT_FALSE(shown->IsActive());
}

TEST_F(InGameTexts, TheLayerShowsPenaltiesAndScoreLimitsByTheirTexts) {
  struct Row {
    s32 penalty;
    s64 limit;
    const char* penaltyText;
    const char* goalText;
  };
  // Penalties and score limits are looked up as codes, not formatted, so 7 and 1234 leave just the
  // prefix. The last limit has a bit set above its low 32 bits; only the low word, 5000000,
  // selects the text.
  const Row rows[] = {
      {0, 1000000, "Penalty: none", "Score limit: 1,000,000"},
      {100, 100000000, "Penalty: 100 %", "Score limit: 100,000,000"},
      {7, 1234, "Penalty: ", "Score limit: "},  // codes without a text
      {5, (s64(1) << 32) | 5000000, "Penalty: 5 %", "Score limit: 5,000,000"},  // the limit's low word
  };
  m_table.dmSize = 3;
  // A visible dot matrix is enough to show the labels; no game is running in this test.
  m_table.dotMatrixVisible = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.goalText);
    m_meta.SetPenalty(row.penalty);
    m_meta.SetLimit(row.limit);
    auto shown = layer();
    shown->Activate();
    shown->Process(kFrame);
    EXPECT_EQ(utf8(shown->GetPenaltyText()), row.penaltyText);
    EXPECT_EQ(utf8(shown->GetGoalText()), row.goalText);
    EXPECT_TRUE(shown->GetPenaltyLabel()->GetNodeOwner().GetNode()->IsVisible());
    shown->Deactivate();
    shown->Destroy();
  }
}

TEST_F(InGameTexts, TheLayerKeepsItsLabelsHiddenWithASmallDisplayOrNoGame) {
  struct Row {
    s32 dmSize;
    bool dotMatrixVisible, gameRunning, shows;
  };
  // The labels show when the display size is above 1 and either the dot matrix is visible or a
  // game is running. The counter depends on the size alone, so the third row has the counter but
  // no labels.
  const Row rows[] = {{1, true, true, false}, {0, true, true, false}, {2, false, false, false},
                      {2, true, false, true}, {2, false, true, true}};
  m_meta.SetLimit(5000000);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dmSize << row.dotMatrixVisible << row.gameRunning);
    m_table.dmSize = row.dmSize;
    m_table.dotMatrixVisible = row.dotMatrixVisible;
    m_table.gameRunning = row.gameRunning;
    auto shown = layer();
    shown->Activate();
    for (int f = 0; f < 3; ++f) shown->Process(kFrame);
    EXPECT_EQ(shown->IsShowingLabels(), row.shows);
    EXPECT_EQ(shown->IsShowCounter(), row.dmSize > 1);
    EXPECT_EQ(shown->GetGoalLabel()->GetNodeOwner().GetNode()->IsVisible(), row.shows);
    EXPECT_EQ(shown->GetPenaltyLabel()->GetNodeOwner().GetNode()->IsVisible(), row.shows);
    // The display grows: the labels come up with their texts.
    m_table.dmSize = 2;
    // Together with the size of 2 this meets the condition whatever the row started with, so the
    // same layer must bring its labels up within one Process.
    m_table.gameRunning = true;
    shown->Process(kFrame);
    EXPECT_TRUE(shown->GetGoalLabel()->GetNodeOwner().GetNode()->IsVisible());
    EXPECT_EQ(utf8(shown->GetGoalText()), "Score limit: 5,000,000");
    shown->Destroy();
  }
}

TEST_F(InGameTexts, OverAMetaGameThatIsNotMultiplayLikeTheLayerShowsNothing) {
  m_meta.multiplayLike = false;
  m_table.gameRunning = true;
  auto shown = layer();
  shown->Activate();
  for (int f = 0; f < 5; ++f) shown->Process(kFrame);
  EXPECT_FALSE(shown->GetPenaltyLabel()->IsActive());
  EXPECT_FALSE(shown->GetGoalLabel()->IsActive());
  EXPECT_FALSE(shown->GetGoalLabel()->GetNodeOwner().GetNode()->IsVisible());
  EXPECT_EQ(shown->GetGoalText().length(), 0);
  // The layer must not even ask for the time when the meta game is not of this kind.
  EXPECT_EQ(m_meta.timeQuestions, 0);
  shown->Destroy();
}

// A new text is laid out by the GUI's text objects (which may allocate);
// the frames between changes, with the bar running and the clock read,
// allocate nothing.
TEST_F(InGameTexts, FramesBetweenTextChangesAllocateNothing) {
  m_table.scores = {100, 200, 400};
  m_table.gameRunning = true;
  m_meta.SetLimit(-300);
  // The loop takes off 40 frames of 1/60 s, about 0.67 s, which leaves about 199.73. Start and end
  // both round to 200, so the clock stays at 03:20 and no new text is laid out.
  m_meta.timeLeft = 200.4f;
  cInGameHSProgressText& race = text<cInGameHSProgressText>();
  auto clock = layer();
  clock->Activate();
  // The first Process lays out the clock's text, which may allocate, so it has to happen before
  // counting starts.
  clock->Process(kFrame);
  // The bar's target moves from 100 / 200 to 150 / 200. The Update below lays out the new text and
  // starts the bar, so the counted frames contain only the bar's movement.
  m_table.scores[0] = 150;
  race.Update(kFrame);
  ASSERT_TRUE(race.IsBarRunning());
  rvtest::AllocationCounter counter;
  // Forty frames are enough for the bar to finish, so its stopping is counted too.
  for (int f = 0; f < 40; ++f) {
    m_meta.timeLeft -= kFrame;  // within the same whole second
    race.Update(kFrame);
    clock->Process(kFrame);
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_FALSE(race.IsBarRunning());
  EXPECT_EQ(utf8(clock->GetGoalText()), "Time left: 03:20");
  clock->Destroy();
}

TEST_F(InGameTexts, TheHotSeatNextPlayerTextAsSeen) {
  // The middle player has the highest score, but 30,000 is the closest one ahead of 12,500, so
  // Player 3 is named.
  m_table.scores = {12500, 48000, 30000};
  m_table.player = 0;
  m_table.gameRunning = true;
  cInGameHSProgressText& shown = text<cInGameHSProgressText>();
  ASSERT_EQ(utf8(shown.GetText()), "Overtake Player 3\n12,500 / 30,000");
  // The other tests never step m_movie itself; here it gets one frame before it is drawn.
  m_movie->Process(kFrame);
  EXPECT_TRUE(rvtest::matchesGolden("ingame_hotseat_next", draw(), kWidth, kHeight, 8));
}

}  // namespace
