#pragma once
// In-game progress texts: during play, how far the player is from the next
// goal, as a text of two lines and a progress bar, on a node of a movie
// over the table (placed by class name in the table menus' movies). The
// component's node holds "Anim" (an animation node whose time is the bar:
// 0 empty, the animation's length full) and "InfoText" (a text node, laid
// out by its VAlign, HAlign and FontSize, down to size 12). The bar and
// the text are their common base's (cInGameProgressComponent, abstract).
//
// - cInGameProgressText: the player against the all-time best score of the
//   table (the profile's node of the table), or against the rival of a
//   running friend competition (the table's counter, whose text it shows).
// - cInGameHSProgressText: the current player of a game of several players
//   against the closest player ahead ("HOT_SEAT_PLAYER" with the number,
//   from 1), or the lead; it follows the game: tracking starts when a game
//   begins and clears when it ends.
// - cInGameSSProgressText: the own member (0) of the played meta game
//   against the closest member ahead, else the goal: the score limit, the
//   time left ("mm:ss", two digits each, of whole seconds) or, once the
//   time has run out, the score-limit text of the limit's code.
//
// Bars are ratios of the scores in float; a ratio a / b is 1 (a full bar)
// when b is 0.5 or less, so an empty goal (a best of 0) shows full. The
// time bar is the share of the time left: 1 at the start, 0 at the end. A
// bar change of more than 0.01 runs the animation towards the new value at
// its own speed; a smaller one, or a forced update, jumps.
//
// Without a meta game cInGameSSProgressText shows nothing; members that the
// meta game does not name are named as the hot-seat text names players.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cPinballMetaGame;
class cPlayedTableInfo;
struct sPlayedCompetition;

// The bar and the text that the three progress texts share.
class cInGameProgressComponent : public cBasicGUIComponent {
  GUI_ABSTRACT_CLASS(cInGameProgressComponent, cBasicGUIComponent)

 public:
  static constexpr s32 kTextCapacity = 512;
  static constexpr f32 kJumpBelow = 0.01f;

  cInGameProgressComponent() = default;
  cInGameProgressComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                           const Rv::PureString& path, s32 id)
      : cBasicGUIComponent(group, movie, path, id) {}

  // "Anim" and "InfoText" below the node; hides the node and excludes it
  // from its parent's visibility changes.
  void SetupNodes() override;
  void Deactivate() override { SetFlag(kActive, false); }
  // Inactive, the node hidden.
  void Deactivated() override;

  void SetProgressText(const Rv::PureUcs2& text);
  void SetProgressBar(f32 value, bool immediate);

  // The last bar value (clamped to 0..1) and text given.
  f32 GetBarValue() const { return m_Value; }
  bool IsBarRunning() const { return m_Running; }
  // The bar animation's time now (0 without one).
  f32 GetBarTime() const;
  Rv::PureUcs2 GetText() const { return m_Text.view(); }

 protected:
  // Runs the bar towards its value.
  void UpdateBar(f32 dt);

 private:
  f32 Length() const;

  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_InfoText;
  f32 m_Value = 0;
  f32 m_Target = 0;  // seconds of the animation
  bool m_Running = false;
  Rv::EmbeddedUcs2<kTextCapacity> m_Text;
};

class cInGameProgressText : public cInGameProgressComponent {
  GUI_CLASS(cInGameProgressText, cInGameProgressComponent)

 public:
  enum eMode : u8 { kModeBest = 0, kModeCompetition = 1, kModeNewBest = 2, kModeNone = 255 };

  using cInGameProgressComponent::cInGameProgressComponent;

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;

  void UpdateInfo(bool force);
  void UpdateHighscoreInfo(bool force, s64 score);
  void UpdateNewHighscoreInfo(bool force, s64 score);
  void UpdateCompetitionInfo(bool force, const sPlayedCompetition& competition);

  u8 GetMode() const { return m_Mode; }
  s64 GetBestScore() const { return m_BestScore; }

 private:
  void ReadBestScore();

  cPlayedTableInfo* m_Table = nullptr;
  u8 m_Mode = kModeNone;
  s64 m_LastScore = 0;
  s64 m_BestScore = 0;
  s32 m_LastUpdate = -1;
};

class cInGameHSProgressText : public cInGameProgressComponent {
  GUI_CLASS(cInGameHSProgressText, cInGameProgressComponent)

 public:
  using cInGameProgressComponent::cInGameProgressComponent;

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;

  void UpdateInfo(bool force);
  void OnPlayerChanged(bool force);
  void FindNextPlayer();

  s32 GetCurrentPlayer() const { return m_Player; }
  s32 GetNextPlayer() const { return m_Next; }
  bool IsStarted() const { return m_Started; }

 private:
  void Clear();

  cPlayedTableInfo* m_Table = nullptr;
  bool m_Started = false;
  s32 m_Player = -1;
  s64 m_Score = 0;
  s32 m_Next = -1;
  s64 m_NextScore = 0;
};

class cInGameSSProgressText : public cInGameProgressComponent {
  GUI_CLASS(cInGameSSProgressText, cInGameProgressComponent)

 public:
  static constexpr s32 kOwnMember = 0;

  using cInGameProgressComponent::cInGameProgressComponent;

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;

  void UpdateInfo(bool force);
  // The closest member ahead of score (-1 and the largest score: none).
  void FindNextPlayer(s64 score, s32& member, s64& memberScore);

  s32 GetNextMember() const { return m_Next; }
  s32 GetTimeLeft() const { return m_TimeLeft; }

 private:
  cPinballMetaGame* m_MetaGame = nullptr;
  cPlayedTableInfo* m_Table = nullptr;
  s64 m_Score = 0;
  s32 m_Next = -1;
  s64 m_NextScore = 0;
  s32 m_Limit = 0;
  s32 m_TimeLeft = 0;
};

// Shared with the meta-game info layer.
namespace InGameText {
// a / b, or 1 when b is 0.5 or less.
f32 Ratio(s64 a, s64 b);
// Whole seconds as "mm:ss" (negative: "00:00"); a longer minute count keeps
// its digits.
void MinutesSeconds(s32 seconds, Rv::EmbeddedUcs2<16>& out);
// The string table's text of the key, and the holder's empty text (both
// empty without a holder).
Rv::PureUcs2 Text(const char* key);
Rv::PureUcs2 Empty();
// Seconds rounded to the nearest whole one; not a number counts as -1.
s32 WholeSeconds(f32 seconds);
// The low word of a meta game's limit, as the limit codes are.
inline s32 LimitCode(s64 limit) { return s32(u32(u64(limit) & 0xFFFFFFFFu)); }
// "INGAME_TIMELIMIT" with the seconds as "mm:ss".
template <std::size_t N>
void TimeLimitText(s32 seconds, Rv::EmbeddedUcs2<N>& out) {
  Rv::EmbeddedUcs2<16> clock;
  MinutesSeconds(seconds, clock);
  out.format(Text("INGAME_TIMELIMIT"), clock.view());
}
}  // namespace InGameText
