/*
 * Shows a running game's progress as one text and one bar, the bar being an animation clip set to
 * a time between its start and end. Three components feed it: own best score or a competition, the
 * players of a hot-seat game, and the members of a meta game. PostInitialize has to come first,
 * since it fetches the data sources and binds the nodes; Activate then draws with force, so the
 * bar jumps to its place. After that Update polls the scores, redraws when what it remembers has
 * changed, and lets UpdateBar move the clip towards the new target.
 */
#include "QOM_GUI/Components/InGameProgressText.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/PinballMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedTableInfo.h"

#include "rv/StaticUcs2.h"
#include "rv/scene/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

GUI_REGISTER(cInGameProgressComponent, "cInGameProgressComponent") {}
GUI_REGISTER(cInGameProgressText, "cInGameProgressText") {}
GUI_REGISTER(cInGameSSProgressText, "cInGameSSProgressText") {}
GUI_REGISTER(cInGameHSProgressText, "cInGameHSProgressText") {}

namespace {

// The starting value of the search in ClosestAhead: every smaller score beats it, so the first
// score ahead is taken.
constexpr s64 kNoScore = std::numeric_limits<s64>::max();
// An s64 has at most 19 digits, so this leaves 21 units for a sign and whatever separators
// getScoreString adds.
constexpr s32 kScoreCapacity = 40;

// A score as the GUI writes it, with no upper limit.
struct ScoreText {
  explicit ScoreText(s64 score) {
    Rv::StaticUcs2 out(m_Units);
    getScoreString(score, out);
    m_Length = out.length();
  }
  // The view refers to this object's own buffer, so it is good only while the object lives. A
  // temporary passed straight into a format call is enough, as it lasts to the end of that
  // statement.
  Rv::PureUcs2 view() const { return Rv::PureUcs2(m_Units, m_Length); }
  u16 m_Units[kScoreCapacity] = {};
  s32 m_Length = 0;
};

// "%n\n%n / %n": a heading over a score and its goal.
void HeadingWithGoal(Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity>& out, const Rv::PureUcs2& heading,
                     s64 score, s64 goal) {
  out.format(Rv::PureString("%n\n%n / %n"), heading, ScoreText(score).view(), ScoreText(goal).view());
}

// The closest one ahead of score among 0 .. count - 1 other than self: the
// lowest score above it, the first one found of equal ones (-1 and the
// largest score: nobody is ahead).
template <class ScoreOf>
void ClosestAhead(s32 count, s32 self, s64 score, ScoreOf scoreOf, s32& who, s64& whoScore) {
  who = -1;
  whoScore = kNoScore;
  for (s32 i = 0; i < count; ++i) {
    if (i == self) continue;
    const s64 s = scoreOf(i);
    // Both comparisons are strict. With self 0 at 500 and the others at 900, 700 and 700, the
    // search takes 900, then the first 700, and keeps that one over the second. Players level with
    // the own score are not ahead.
    if (s > score && s < whoScore) {
      who = i;
      whoScore = s;
    }
  }
}

// The text of "HOT_SEAT_PLAYER" for a player or member counted from 0.
void PlayerName(Rv::EmbeddedUcs2<64>& out, s32 index) {
  out.format(InGameText::Text("HOT_SEAT_PLAYER"), index + 1);
}

}  // namespace

namespace InGameText {

// A goal of 0 or less counts as reached and gives 1, which also avoids dividing by zero: 250 of
// 1000 is 0.25, 0 of 0 is 1. The result may exceed 1; SetProgressBar clamps it.
f32 Ratio(s64 a, s64 b) {
  const f32 divisor = f32(b);
  return divisor > 0.5f ? f32(a) / divisor : 1.0f;
}

// The seconds are written digit by digit to keep their leading zero: 125 gives 2, 0 and 5, so
// "02:05". Negative input shows as "00:00", and from 100 minutes on the text simply grows, 6000
// giving "100:00".
void MinutesSeconds(s32 seconds, Rv::EmbeddedUcs2<16>& out) {
  const s32 t = std::max(seconds, 0);
  const s32 minutes = t / 60;
  const s32 rest = t % 60;
  out.format(Rv::PureString(minutes < 10 ? "0%n:%n%n" : "%n:%n%n"), minutes, rest / 10, rest % 10);
}

Rv::PureUcs2 Text(const char* key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetText(Rv::PureString(key)) : Empty();
}

// Works without a parameter holder too: the static zero unit outlives the call, so the returned
// view stays valid.
Rv::PureUcs2 Empty() {
  static const u16 kNone[1] = {0};
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetEmptyText() : Rv::PureUcs2(kNone, 0);
}

// NaN becomes -1, which cInGameSSProgressText treats as having no time to show. The clamp keeps
// the rounded value inside s32, infinities included. Halves round away from zero: 89.5 gives 90,
// -0.5 gives -1, but -0.4 gives 0.
s32 WholeSeconds(f32 seconds) {
  if (std::isnan(seconds)) return -1;
  return s32(std::lround(std::clamp(seconds, -2.0e9f, 2.0e9f)));
}

}  // namespace InGameText

// --- The shared bar and text.

void cInGameProgressComponent::SetupNodes() {
  cGUIRVMovieNodeOwner& node = m_Node;
  // The old handles are dropped before the node is checked, so a repeated setup can't leave them
  // pointing at earlier children. A child that isn't found stays invalid, and the bar methods test
  // for that.
  m_Anim.Invalidate();
  m_InfoText.Invalidate();
  m_Running = false;
  if (!node.IsValid()) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = node.GetMovie();
  if (cGUIRVMovieNode* anim = node.GetNodeByName(Rv::PureString("Anim"))) m_Anim.Set(movie, anim);
  if (cGUIRVMovieNode* text = node.GetNodeByName(Rv::PureString("InfoText"))) m_InfoText.Set(movie, text);
  // Stays hidden until Activate shows it.
  node.Hide();
  node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
}

void cInGameProgressComponent::SetProgressText(const Rv::PureUcs2& text) {
  // Callers pass views of their local buffers, so the text goes into the member first and is laid
  // out from there.
  m_Text.set(text);
  LayOutLabelText(m_InfoText, m_Text.view());
}

// The clip's duration in seconds: a length of 60 at rate 30 gives 2. Without a usable animation it
// is 0, which puts the bar's target at 0 as well.
f32 cInGameProgressComponent::Length() const {
  const cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  const Rv::Fp::Animation* animation = anim ? anim->GetAnimation() : nullptr;
  if (!animation || animation->rate() <= 0) return 0;
  return animation->length() / animation->rate();
}

f32 cInGameProgressComponent::GetBarTime() const {
  const cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  return anim ? anim->GetTime() : 0.0f;
}

void cInGameProgressComponent::SetProgressBar(f32 value, bool immediate) {
  // NaN is caught first because clamp would let it through.
  m_Value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  m_Target = m_Value * Length();
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim) return;
  // The clip must not play by itself, as UpdateBar sets its time step by step.
  anim->SetPlaying(false);
  // Only a gap larger than kJumpBelow is run through over time; a smaller one, or an immediate
  // call, is set at once. A value of 0.25 on a 4 second clip makes the target 1.0.
  if (!immediate && std::fabs(anim->GetTime() - m_Target) > kJumpBelow) {
    m_Running = true;
    return;
  }
  m_Running = false;
  anim->SetTime(m_Target);
}

// Moves the clip at one clip second per second, forwards or backwards. The last step lands exactly
// on the target instead of passing it: from 1.5 to 1.7 with dt 0.15 it goes 1.65, then 1.7. A
// negative dt counts as 0.
void cInGameProgressComponent::UpdateBar(f32 dt) {
  if (!m_Running) return;
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim) {
    m_Running = false;
    return;
  }
  const f32 now = anim->GetTime();
  const f32 step = std::max(dt, 0.0f);
  if (std::fabs(m_Target - now) <= step) {
    anim->SetTime(m_Target);
    m_Running = false;
  } else {
    anim->SetTime(m_Target > now ? now + step : now - step);
  }
}

// Clearing the flag lets the next Activate run again. The node is touched only while its movie is
// shown.
void cInGameProgressComponent::Deactivated() {
  SetFlag(kActive, false);
  const cGUIRVMovie* movie = m_Node.GetMovie().get();
  if (m_Node.IsValid() && movie && movie->IsShown()) m_Node.Hide();
}

// --- Best score and competitions.


void cInGameProgressText::ReadBestScore() {
  // A missing table, an id out of range or a missing node gives a best score of 0, so the first
  // point scored already counts as a new best.
  const s32 id = m_Table ? m_Table->GetTableId() : -1;
  const sTableNodeBase* node =
      id >= 0 && id < UserProfileTablesSection::kNodeCount ? userProfile.m_TablesSection.GetNode(id) : nullptr;
  m_BestScore = node ? node->m_BestScore : 0;
}

void cInGameProgressText::PostInitialize() {
  m_Table = &QOMGui::playedTableInfo(0);
  // No mode matches this value, so the first update draws even without force.
  m_Mode = kModeNone;
  m_LastScore = 0;
  ReadBestScore();
  m_LastUpdate = -1;
  SetupNodes();
}

void cInGameProgressText::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  // The best score is read here and not in Update, so during play the score is compared with the
  // value found at activation.
  ReadBestScore();
  m_Node.Show();
  UpdateInfo(true);
}

void cInGameProgressText::Update(f32 dt) {
  UpdateInfo(false);
  UpdateBar(dt);
}


void cInGameProgressText::UpdateInfo(bool force) {
  if (!m_Table) return;
  sPlayedCompetition competition;
  // A competition takes precedence over the best score. A score equal to the best still counts as
  // an attempt and shows a full bar; only a higher one switches to the new best text.
  if (m_Table->GetCompetition(competition)) {
    UpdateCompetitionInfo(force, competition);
    return;
  }
  const s64 score = m_Table->GetScore();
  if (score > m_BestScore) {
    UpdateNewHighscoreInfo(force, score);
  } else {
    UpdateHighscoreInfo(force, score);
  }
}

void cInGameProgressText::UpdateHighscoreInfo(bool force, s64 score) {
  // The mode is tested along with the score because both best score texts share m_LastScore. After
  // a competition ends with the score unchanged, the differing mode still forces the redraw.
  if (!force && m_Mode == kModeBest && score == m_LastScore) return;
  m_Mode = kModeBest;
  m_LastScore = score;
  Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> text;
  HeadingWithGoal(text, InGameText::Text("DRC_ATTEMPT_OWN_ALLTIME"), score, m_BestScore);
  SetProgressBar(InGameText::Ratio(score, m_BestScore), force);
  SetProgressText(text.view());
}

void cInGameProgressText::UpdateNewHighscoreInfo(bool force, s64 score) {
  if (!force && m_Mode == kModeNewBest && score == m_LastScore) return;
  m_Mode = kModeNewBest;
  m_LastScore = score;
  Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> text;
  text.format(Rv::PureString("%n\n%n"), InGameText::Text("DRC_OWN_BEATEN"), ScoreText(score).view());
  SetProgressBar(1.0f, force);
  SetProgressText(text.view());
}

void cInGameProgressText::UpdateCompetitionInfo(bool force, const sPlayedCompetition& competition) {
  // Changes are recognised by m_Update alone, so a new score, target or text appears only once
  // that value differs from the last one drawn.
  if (!force && m_Mode == kModeCompetition && competition.m_Update == m_LastUpdate) return;
  m_Mode = kModeCompetition;
  m_LastUpdate = competition.m_Update;
  SetProgressBar(InGameText::Ratio(competition.m_Score, competition.m_Target), force);
  SetProgressText(competition.m_Text);
}

// --- Hot seat.


void cInGameHSProgressText::PostInitialize() {
  m_Table = &QOMGui::playedTableInfo(0);
  m_Player = -1;
  m_Score = 0;
  m_NextScore = 0;
  m_Started = false;
  m_Next = -1;
  SetupNodes();
}

void cInGameHSProgressText::Clear() {
  m_Player = -1;
  m_Score = 0;
  // With nobody ahead m_NextScore isn't read, so it can keep its old value.
  m_Next = -1;
  SetProgressBar(0.0f, true);
  SetProgressText(InGameText::Empty());
}

void cInGameHSProgressText::FindNextPlayer() {
  const s32 count = m_Table ? m_Table->GetPlayerCount() : 0;
  // The lambda uses m_Table unchecked; without a table the count is 0 and it is never called.
  ClosestAhead(count, m_Player, m_Score, [this](s32 i) { return m_Table->GetPlayerScore(i); }, m_Next, m_NextScore);
}

// The caller sets m_Player first. The score has to be read before the search, which compares
// against m_Score, and UpdateInfo needs the results of both.
void cInGameHSProgressText::OnPlayerChanged(bool force) {
  m_Score = m_Table ? m_Table->GetPlayerScore(m_Player) : 0;
  FindNextPlayer();
  UpdateInfo(force);
}

void cInGameHSProgressText::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  m_Node.Show();
  m_Started = m_Table && m_Table->IsGameInProgress();
  if (m_Started) {
    m_Player = m_Table->GetCurrentPlayer();
    OnPlayerChanged(true);
  } else {
    Clear();
  }
}

void cInGameHSProgressText::Update(f32 dt) {
  UpdateBar(dt);
  if (!m_Table) return;
  const bool running = m_Table->IsGameInProgress();
  // m_Started remembers whether a game was running at the last look, so a start and an end are
  // each handled once. The bar was moved above, so a target set here starts to run at the next
  // Update.
  if (!m_Started) {
    if (!running) return;
    m_Player = m_Table->GetCurrentPlayer();
    OnPlayerChanged(false);
    m_Started = true;
    return;
  }
  if (!running) {
    m_Started = false;
    Clear();
    return;
  }
  const s32 player = m_Table->GetCurrentPlayer();
  if (player != m_Player) {
    m_Player = player;
    OnPlayerChanged(false);
    return;
  }
  const s64 score = m_Table->GetPlayerScore(m_Player);
  if (score == m_Score) return;
  m_Score = score;
  // A new goal is sought only once the old one is passed. With rivals at 700 and 900, reaching 700
  // keeps the goal with a full bar, and 750 moves it to 900. A leader has nobody left to seek.
  if (m_Next >= 0 && m_Score > m_NextScore) FindNextPlayer();
  UpdateInfo(false);
}


void cInGameHSProgressText::UpdateInfo(bool force) {
  Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> text;
  f32 bar = 1.0f;
  // Nobody ahead means the player leads, alone or level with others, and the bar stays full.
  if (m_Next < 0) {
    text.format(InGameText::Text("DRC_HOTSEAT_LEAD"), ScoreText(m_Score).view());
  } else {
    bar = InGameText::Ratio(m_Score, m_NextScore);
    Rv::EmbeddedUcs2<64> name;
    PlayerName(name, m_Next);
    Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> heading;
    heading.format(InGameText::Text("DRC_HOTSEAT_TAKEOVER"), name.view());
    HeadingWithGoal(text, heading.view(), m_Score, m_NextScore);
  }
  SetProgressText(text.view());
  SetProgressBar(bar, force);
}

// --- The meta game's members.


void cInGameSSProgressText::PostInitialize() {
  m_MetaGame = QOMGui::playedMetaGame();
  m_Table = &QOMGui::playedTableInfo(0);
  SetupNodes();
}

void cInGameSSProgressText::FindNextPlayer(s64 score, s32& member, s64& memberScore) {
  const s32 count = m_MetaGame ? m_MetaGame->GetMemberNum() : 0;
  ClosestAhead(count, kOwnMember, score, [this](s32 i) { return m_MetaGame->GetScoreOf(i); }, member, memberScore);
}

void cInGameSSProgressText::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  if (m_MetaGame) {
    m_Limit = InGameText::LimitCode(m_MetaGame->GetLimit());
    m_Score = m_Table ? m_Table->GetHostScore() : 0;
    // Not negative, so a time limit draws its text at once; the first Update then brings in the
    // real seconds.
    m_TimeLeft = 0;
    FindNextPlayer(m_Score, m_Next, m_NextScore);
    UpdateInfo(true);
  }
  m_Node.Show();
}

void cInGameSSProgressText::Update(f32 dt) {
  UpdateBar(dt);
  if (!m_MetaGame) return;
  const s64 score = m_MetaGame->GetScoreOf(kOwnMember);
  s32 member = -1;
  s64 memberScore = kNoScore;
  FindNextPlayer(score, member, memberScore);
  // The search runs at each Update because other members' scores can change too.
  if (member == m_Next && memberScore == m_NextScore && score == m_Score) {
    // The clock is part of the text only when nobody is ahead and the limit is a time, so
    // otherwise there is nothing to redraw. Comparing whole seconds avoids a redraw at each frame.
    if (member >= 0 || m_Limit >= 0) return;
    const s32 left = InGameText::WholeSeconds(m_MetaGame->GetTimeLeft());
    if (left == m_TimeLeft) return;
    m_TimeLeft = left;
    UpdateInfo(false);
    return;
  }
  m_Score = score;
  m_Next = member;
  m_NextScore = memberScore;
  UpdateInfo(false);
}


void cInGameSSProgressText::UpdateInfo(bool force) {
  if (!m_MetaGame) return;
  Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> text;
  // The lead's text takes the own score, as the hot-seat text's does (its
  // placeholder is never shown as it stands).
  Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> lead;
  // Writes into the buffer outside the lambda, so the returned view is still valid when the text
  // is formatted.
  const auto leadText = [&] {
    lead.format(InGameText::Text("DRC_HOTSEAT_LEAD"), ScoreText(m_Score).view());
    return lead.view();
  };
  f32 bar = 0.0f;
  // Someone ahead comes before either limit. After that the sign of m_Limit decides: 0 or more is
  // a score to reach, a negative value is a time limit in seconds.
  if (m_Next >= 0) {
    Rv::EmbeddedUcs2<64> name;
    const Rv::PureUcs2 given = m_MetaGame->GetNameOf(m_Next);
    // A member without a name is shown by number, counted from 1: member 2 becomes player 3.
    if (given.length() > 0) {
      name.set(given);
    } else {
      PlayerName(name, m_Next);
    }
    Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> heading;
    heading.format(InGameText::Text("DRC_HOTSEAT_TAKEOVER"), name.view());
    HeadingWithGoal(text, heading.view(), m_Score, m_NextScore);
    bar = InGameText::Ratio(m_Score, m_NextScore);
  } else if (m_Limit >= 0) {
    HeadingWithGoal(text, leadText(), m_Score, m_Limit);
    bar = InGameText::Ratio(m_Score, m_Limit);
  } else if (m_TimeLeft >= 0) {
    // The limit is negated to get the full time: with m_Limit -300 and 75 seconds left the bar
    // stands at 0.25.
    Rv::EmbeddedUcs2<cInGameProgressComponent::kTextCapacity> limit;
    InGameText::TimeLimitText(m_TimeLeft, limit);
    text.format(Rv::PureString("%n\n%n"), leadText(), limit.view());
    // The share of the time left: full at the start, empty at the end.
    bar = InGameText::Ratio(m_TimeLeft, -s64(m_Limit));
  } else {
    // Reached when the time left rounds below zero or was NaN; the bar stays empty.
    text.format(InGameText::Text("INGAME_SCORELIMIT"), getScoreLimitString(m_Limit));
  }
  SetProgressText(text.view());
  SetProgressBar(bar, force);
}
