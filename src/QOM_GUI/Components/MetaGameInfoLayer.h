#pragma once
// cMetaGameInfoLayer: over the table being played, the rules of a
// multiplayer meta game: the penalty line ("Root.MultiplayPenalty",
// "INGAME_PENALTY" with the penalty's text) and the goal line
// ("Root.MultiplayGoal": "INGAME_SCORELIMIT" with the score limit's text,
// or "INGAME_TIMELIMIT" with a running "mm:ss" of the time left, and the
// score-limit text of the time-limit code once the time has run out). Its
// movie is "meta_game_gui.cfg".
//
// The table flow object adds one per table of a multiplay-like meta game
// ("MetaGameLayer1" at priority 2, "MetaGameLayer2" at 3, with the table's
// engine). The layer follows the in-game GUI: it activates with the game
// GUI parameters' in-game-GUI-shown event and deactivates with the hidden
// one. The labels show only while the dot-matrix display is larger than
// size 1 and either the display is visible or a game is in progress; over
// a meta game that is not multiplay-like (or none) the labels are
// deactivated once and nothing shows.
//
// It draws into the scene given with SetScene, else the game's menu scene.
#include "GUI/Components/GUILabels.h"
#include "GUI/GUIComponent.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Scene;
}

class VTTable;
class cGUIRVMovie;
class cPlayedTableInfo;

class cMetaGameInfoLayer : public cQOMGUILayer {
  GUI_CLASS(cMetaGameInfoLayer, cQOMGUILayer)

 public:
  static constexpr s32 kPenaltyId = 0;
  static constexpr s32 kGoalId = 1;
  static constexpr s32 kNoTimeShown = 0x7FFFFFFF;
  static constexpr s32 kTextCapacity = 256;

  cMetaGameInfoLayer();
  cMetaGameInfoLayer(const Rv::PureString& name, s32 priority, VTTable* engine);
  ~cMetaGameInfoLayer() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return false; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
  void SetOwner(cQOMMenuObject*) override {}

  void Activate();
  void Deactivate();
  void UpdateMetaGameText();

  // Before PostInitialize.
  void SetScene(Rv::Fp::Scene* scene) { m_Scene = scene; }

  bool IsShowingLabels() const { return m_Visible; }
  bool IsShowCounter() const { return m_ShowCounter; }
  s32 GetShownTimeLeft() const { return m_LastTimeLeft; }
  Rv::PureUcs2 GetPenaltyText() const { return m_PenaltyText.view(); }
  Rv::PureUcs2 GetGoalText() const { return m_GoalText.view(); }
  cSimpleLabelComponent* GetPenaltyLabel() const { return m_Penalty; }
  cSimpleLabelComponent* GetGoalLabel() const { return m_Goal; }
  const Rv::SharedPointer<cGUIRVMovie>& GetMovie() const { return m_Movie; }

 private:
  void OnInGameGUIShown() { Activate(); }
  void OnInGameGUIHidden() { Deactivate(); }
  void Unregister();
  bool MovieShown() const;
  // show-counter and visible from the table now.
  bool ComputeVisible();
  void ShowLabels(bool show);
  void SetGoalText(const Rv::PureUcs2& text);
  void SetGoalTimeText(s32 seconds);

  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  GUI::cGUIComponentGroup m_Group;
  cSimpleLabelComponent* m_Penalty = nullptr;  // owned by the group
  cSimpleLabelComponent* m_Goal = nullptr;     // owned by the group
  VTTable* m_Engine = nullptr;
  cPlayedTableInfo* m_Table = nullptr;
  Rv::Fp::Scene* m_Scene = nullptr;
  bool m_Active = false;
  bool m_TextsSet = false;
  bool m_ShowCounter = false;
  bool m_Visible = false;
  s32 m_LastTimeLeft = kNoTimeShown;
  Rv::EmbeddedUcs2<kTextCapacity> m_PenaltyText;
  Rv::EmbeddedUcs2<kTextCapacity> m_GoalText;
};
