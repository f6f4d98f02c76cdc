#pragma once
// cHSResultScreen ("cHSResultScreen", "HSResultScreen"): the result of a
// hot-seat game. The table host hands it the players (SetPlayers, 2 to 4,
// in the order it writes them: the highest player number first) and
// activates it with 0. It ranks the players by score and shows a panel
// for each on an anchor of the panel model: "HOT_SEAT_PLAYER" with the
// player's number, the score, a gold, silver or bronze icon for places 1
// to 3 (none for the fourth) and the player's colour. The panels come in
// one after the other and leave in the reverse order. Buttons: restart the
// table (Restart, button 0) and the main menu (Home, button 1).
//
//   HSResultScreen = { Handler = { Class = cHSResultScreen Color1 = 0xE03020
//                                  Color2 = 0x2060E0 Color3 = 0x20A040 Color4 = 0xE0A020 }
//                      Movie = hs_result.cfg MovieP = hs_result_p.cfg }
//
// Keys (defaults): those of cDelayedActivationScreen, Color1 .. Color4 (0:
// the panel keeps its material's colour; else 0xRRGGBB to the material
// parameter "color" of the panel's "Material" node).
//
// The movie: "Root.Restart", "Root.Home" (button-set buttons),
// "Root.Players.Player01" .. "Player04" (each a model with "Anim" (clip 0
// in, clip 1 out), "Panel" with "RankIcon", "Name", "Score" and
// "Material"), "Root.Panel" (the model whose spaces "dummy_pos01" ..
// "dummy_pos07" are the anchors; its "ContentClipArea" clips the panels
// while they move) and "Root.Anim" (set to the end of its first clip).
//
// Anchors: in landscape place i of n players takes 2i - n + 5 (1, 3, 5, 7
// for four, 2, 4, 6 for three, 3, 5 for two); in portrait four take 1, 2,
// 6, 7, three 1, 2, 6 and two 3, 5. Players that tie keep the selection
// sort's order (see SortPlayers).
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "TableFlow/HotseatResultInterface.h"

#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Types.h"

class cHSPlayerResultComponent : public cBasicGUIComponent {
  GUI_CLASS(cHSPlayerResultComponent, cBasicGUIComponent)

 public:
  enum eStep : s32 { kWaiting = 0, kAnimating = 1, kDone = 2 };

  cHSPlayerResultComponent();
  cHSPlayerResultComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                           const Rv::PureString& path, s32 id, f32 delay, const cGUIRVMovieNodeOwner* clip);

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  // The panel's texts, rank icon (places 1 to 3) and colour (0: kept).
  void SetData(int playerNumber, int place, long long score, int colour);
  void SetDelays(f32 appear, f32 total) {
    m_AppearDelay = appear;
    m_TotalDelay = total;
  }

  s32 GetStep() const { return m_Step; }
  // The texts shown.
  Rv::PureUcs2 GetName() const { return m_Name.view(); }
  Rv::PureUcs2 GetScore() const { return m_Score.view(); }
  f32 GetAppearDelay() const { return m_AppearDelay; }
  f32 GetTotalDelay() const { return m_TotalDelay; }
  f32 GetCountdown() const { return m_Countdown; }
  const cGUIRVTexture& GetRankIcon() const { return m_RankIcon; }
  const cGUIRVMovieNodeOwner& GetIconNode() const { return m_IconNode; }
  const cGUIRVMovieNodeOwner& GetNameNode() const { return m_NameNode; }
  const cGUIRVMovieNodeOwner& GetScoreNode() const { return m_ScoreNode; }
  const cGUIRVMovieNodeOwner& GetMaterialNode() const { return m_MaterialNode; }

 private:
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_PanelNode;
  cGUIRVMovieNodeOwner m_IconNode;
  cGUIRVMovieNodeOwner m_NameNode;
  cGUIRVMovieNodeOwner m_ScoreNode;
  cGUIRVMovieNodeOwner m_MaterialNode;
  cGUIRVTexture m_RankIcon;
  Rv::EmbeddedUcs2<64> m_Name;
  Rv::EmbeddedUcs2<32> m_Score;
  f32 m_AppearDelay = 0;
  f32 m_TotalDelay = 0;
  f32 m_Countdown = 0;
  const cGUIRVMovieNodeOwner* m_Clip = nullptr;
  s32 m_Step = kWaiting;
};

class cHSResultScreen : public cDelayedActivationScreen, public cHotseatResultInterface {
  GUI_CLASS(cHSResultScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kMaxPlayers = 4;
  enum eComponent : s32 { kRestart = 0, kHome = 1, kFirstPlayer = 2 };

  struct sHotSeatPlayer {
    int m_Player = 0;
    s64 m_Score = 0;
    // Higher scores first.
    static bool ByScore(const sHotSeatPlayer& a, const sHotSeatPlayer& b) { return a.m_Score > b.m_Score; }
  };

  // Place by place from the first, the highest score of the rest (the
  // first of equal ones) swapped into the place.
  static void SortPlayers(sHotSeatPlayer* players, s32 count);
  // The anchor (1 to 7) and appear delay of a place for that orientation
  // (0 to 3) and player count; false for a count outside 2 to 4.
  static bool PanelAnchor(s32 orientation, s32 count, s32 place, s32& anchor, f32& delay);

  void OnInitialize(Rv::LoadRepository& load) override;
  void OnUpload(Rv::UploadRepository&) override {}
  void OnPostInitialize() override;
  void StartActivation() override;
  void OnUpdate(f32) override {}
  void Deactivated() override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;

  // --- cHotseatResultInterface.
  void SetPlayers(const Table::HotseatResult* entries, s32 count) override;

  void SetPlayer(int place, int anchor, float delay);
  void OnRestartTable();

  s32 GetPlayerCount() const { return m_PlayerCount; }
  const sHotSeatPlayer& GetPlayer(s32 i) const { return m_Players[i]; }
  cHSPlayerResultComponent* GetPanel(s32 place) const;
  s32 GetColour(s32 playerNumber) const;
  // The anchor each place's panel took in the last activation (0: none).
  s32 GetPlacedAnchor(s32 place) const { return m_Anchors[place]; }

  GUI_MEMBER(s32, Color1, 0)
  GUI_MEMBER(s32, Color2, 0)
  GUI_MEMBER(s32, Color3, 0)
  GUI_MEMBER(s32, Color4, 0)

 private:
  cGUIRVMovieNodeOwner m_ClipNode;
  cGUIRVMovieNodeOwner m_PanelNode;
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVTexture m_Icons[3];
  sHotSeatPlayer m_Players[kMaxPlayers];
  s32 m_PlayerCount = 0;
  s32 m_Anchors[kMaxPlayers] = {};
};
