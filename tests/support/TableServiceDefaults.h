#pragma once
// The neutral answers of the table's interfaces for the tests' and the
// benchmarks' hand-built tables, which implement only what they exercise:
// no controller input, no game, normal lamp priority, no display, no
// operator menu, no profile, no host camera. The product's interfaces are
// pure, so a product class that forgets an operation does not compile;
// a double derives from XDefaults instead of X and overrides what it
// records or sets.
//
// OfferTableServices(table) sets every table interface that the double
// derives from on its engine's services (VTEngine::Services), as the table
// engine does for itself; a double calls it from its constructor (a
// derived double again from its own).
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableFrameServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/ScoreTextDisplay.h"
#include "BallManager/ScoreTextMessage.h"
#include "BallManager/ScoreTextTemplate.h"
#include "DotMatrix/MenuEntryServices.h"
#include "Elements/ElementHostServices.h"
#include "Elements/LampHostServices.h"
#include "Elements/ToyHostServices.h"
#include "Lamps/LampTableServices.h"
#include "Runtime/CameraTableServices.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Runtime/TableObjectServices.h"
#include "Sound/TableSoundServices.h"

#include "Engine/EngineServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTUcs2.h"

#include <type_traits>

namespace rvtest {

// TableServices' nudge, tilt, lamp-priority and platform answers of a table
// without a controller, a game or lamps (the first nine operations are the
// double's own).
class TableServicesDefaults : public TableServices {
 public:
  NudgeGesture GetNudgeGesture() override { return {}; }
  bool GetControllerTilt() override { return false; }
  void SetControllerTilt(bool) override {}
  void Nudge(f32, f32) override {}
  bool IsGameRunning() override { return false; }
  s32 GetBalloutAt() override { return 0; }
  void SetBalloutAt(s32) override {}
  s32 GetBallsLeftOnThePlayfield() override { return 0; }
  s32 GetLaunchSequenceInitiated() override { return 0; }
  void SaveBallOff() override {}
  void SetScoringEnabled(bool) override {}
  s32 GetLampPriority() override { return 1; }
  void SetLampPriority(s32) override {}
  void SetLightsDirty() override {}
  s32 GetApplePlatform() override { return 1; }
};

// A watchdog whose frame checks nothing and which holds no legal balls.
class StickBarrierDefaults : public StickBarrierServices {
 public:
  void Process() override {}
  void ResetRunningValue() override {}
  u32 GetLegalBalls() const override { return 0; }
};

// A target that asks for no notification.
class AnimFinishedDefaults : public AnimFinishedNotificationTarget {
 public:
  bool NeedAnimNotification() override { return false; }
  void AnimFinished(bool) override {}
};

class ScoreTextMessageDefaults : public ScoreTextMessage {
 public:
  void SetText(const VTUcs2&) override {}
  void ClearTimer() override {}
};

class ScoreTextTemplateDefaults : public ScoreTextTemplate {
 public:
  VTTarget* MakeMessage() override { return nullptr; }
};

class ScoreTextDisplayDefaults : public ScoreTextDisplay {
 public:
  void AddMsg(VTTarget&) override {}
  void Clear() override {}
  void On() override {}
  VTTarget* FindMsg(const VTStr&) override { return nullptr; }
};

class GameStateDefaults : public GameStateServices {
 public:
  void SetHotseatSaveMode(bool) override {}
  u32 GetStoredStateVersion() override { return 16; }
  void ResetTable() override {}
  void StopVibration() override {}
  bool GetDotmatrixVisible() override { return true; }
  f32 GetBallCollisionNudgeLimit() override { return 0.0f; }
  void SetBallCollisionNudgeLimit(f32) override {}
};

// No host music.
class TableSoundDefaults : public TableSoundServices {
 public:
  void ChangeMusic(s32) override {}
};

// Point magnets bound to the table's node as the table engine binds them.
class ElementHostDefaults : public ElementHostServices {
 public:
  bool AddPointMagnet(const Rv::PureString& nodeName, Physics::PointMagnet& magnet) override {
    TableServices* table = dynamic_cast<TableServices*>(this);
    Physics::SceneNode* node = table ? table->GetSpaceByName(nodeName) : nullptr;
    if (!node) return false;
    magnet.m_node = node;
    table->GetTable().scene().add(magnet);
    return true;
  }
};

// The engine's first "GlobalLampOnOffHandler", as the table engine finds it.
class LampHostDefaults : public LampHostServices {
 public:
  LampOnOffServices* GetLampOnOffHandler() override {
    VTEngine* engine = dynamic_cast<VTEngine*>(this);
    VTTarget* handler =
        engine ? engine->GetTypeManager().GetSingleton(Rv::PureString("GlobalLampOnOffHandler")) : nullptr;
    return dynamic_cast<LampOnOffServices*>(handler);
  }
};

class DotMatrixTableDefaults : public DotMatrixTableServices {
 public:
  DotMatrixTableState* GetDotMatrixState() override { return nullptr; }
  s32 GetPlatform() override { return 4; }
};

// No input, the operator menu's fixed masks, mode and nudging left alone.
class MenuEntryDefaults : public MenuEntryServices {
 public:
  MenuInput GetMenuInput() override { return {}; }
  u32 GetMenuEnterMask() override { return 1; }
  u32 GetMenuBackMask() override { return 2; }
  void SetOperatorMenuMode(s32) override {}
  void SetNudgeEnabled(bool) override {}
};

class ToyRendererDefaults : public ToyRenderer {
 public:
  bool holdsLoadedState() const override { return false; }
};

class TableObjectDefaults : public TableObjectServices {
 public:
  s32 GetDisplayMode() override { return 0; }
  void SetDisplayMode(s32) override {}
  void SetDisplaySize(s32) override {}
  void SetDisplayPosition(s32) override {}
  void SetDisplayPalette(s32) override {}
  bool UsesPresetPalette() override { return true; }
  void SetDisplaySubtitles(bool) override {}
  void SetDetailedScoreFeedback(bool) override {}
  bool OnFactorySettings() override { return true; }
  s32 GetGameLegalState() override { return 0; }
  void EarnAchievement(s32) override {}
  s32 GetHighScoreCount() override { return 0; }
  s64 GetHighScoreValue(s32) override { return 0; }
  VTUcs2 GetHighScoreInitials(s32) override { return VTUcs2(); }
  void EnterLocalHighScore(const VTUcs2&, s64) override {}
  void ResetLocalHighScores() override {}
  u64 GetPlayerScore(s32) override { return 0; }
  void HostPlayerChange(s32) override {}
  OSBState GetOSBRecord(OSBComponent) override { return OSBState(); }
  void SendOSBState(OSBComponent, const OSBState&) override {}
};

// A table without the host's camera modes, view button, operator menu,
// ball manager, watchdog or permanent storage.
class CameraTableDefaults : public CameraTableServices {
 public:
  void SetFixedCameraMode(const Rv::PureString&, bool) override {}
  void SetSingleBallCameraMode(s32, const Rv::PureString&, const Rv::PureString&, const Rv::PureString&,
                               const Rv::PureString&, const Rv::PureString&, bool) override {}
  void SetSixaxisCameraMode(const Rv::PureString&, const Rv::PureString&, const Rv::PureString&,
                            const Rv::PureString&, const Rv::PureString&) override {}
  void SetPipOff() override {}
  bool IsViewButtonHeld() override { return false; }
  bool IsOperatorMenuMode() override { return false; }
  s32 GetBallsInGame() override { return 0; }
  u32 GetLegalSensorBalls() override { return 0; }
  PermanentStorage* GetCameraStorage() override { return nullptr; }
  void AttachToBall(s32, const Rv::PureString&, s32, f32) override {}
  void DetachFromBall(s32, const Rv::PureString&) override {}
  void DetachFromAllBall(const Rv::PureString&) override {}
  bool GetNodeLocalMatrix(const Rv::PureString&, Rv::Matrix_float&) override { return false; }
  void SetNodeLocalMatrix(const Rv::PureString&, const Rv::Matrix_float&) override {}
  void SetPipCamera(const Rv::PureString&) override {}
  s32 GetPipMode() override { return 0; }
  s32 GetPlatform() override { return 4; }
  s32 GetTableVersion() override { return 1; }
};

template <class I, class T>
void OfferTableService(EngineServices& services, T& table) {
  if constexpr (std::is_base_of_v<I, T>) services.Set<I>(static_cast<I*>(&table));
}

// Every table interface the double derives from, set on its engine.
template <class T>
void OfferTableServices(T& table) {
  EngineServices& services = static_cast<VTEngine&>(table).Services();
  OfferTableService<TableServices>(services, table);
  OfferTableService<TableAnimationServices>(services, table);
  OfferTableService<TableSoundServices>(services, table);
  OfferTableService<GameFlowServices>(services, table);
  OfferTableService<ElementHostServices>(services, table);
  OfferTableService<DotMatrixTableServices>(services, table);
  OfferTableService<LampTableServices>(services, table);
  OfferTableService<LampHostServices>(services, table);
  OfferTableService<ToyHostServices>(services, table);
  OfferTableService<GameStateServices>(services, table);
  OfferTableService<TableObjectServices>(services, table);
  OfferTableService<CameraTableServices>(services, table);
  OfferTableService<MenuEntryServices>(services, table);
  OfferTableService<OperatorMenuTable>(services, table);
}

// A double's first member: offers the double's interfaces as it is made
// (its bases are made by then).
struct OfferedServices {
  template <class T>
  explicit OfferedServices(T& table) {
    OfferTableServices(table);
  }
};

}  // namespace rvtest
