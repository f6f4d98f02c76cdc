#pragma once
// Recording doubles of what the input controller and the table HUD layout
// read from their neighbours (library game_testsupport): the control
// settings and the HUD word of the player's profile, and the in-game
// layer's launch button position. Each answers the values it holds and
// counts the reads; the first reads are kept in order. Recording allocates
// nothing, so the doubles can stand in an allocation test.
#include "Game/Controller.h"
#include "Game/TableHudLayout.h"

#include <string>

namespace rvtest {

class RecordingControllerSettings : public Game::ControllerSettings {
 public:
  static constexpr int kKept = 32;

  // The desktop's controls: arms 9, nudge 13, analog launch 12, launch 0,
  // view 1, extra 15, screen layout 15; sensitivity 0.5.
  RecordingControllerSettings() = default;

  u8 controlSetting(Game::ControlSetting which) override;
  f32 nudgeSensitivity() override {
    ++sensitivityReads;
    return sensitivity;
  }
  void set(Game::ControlSetting which, u8 value) { values[u8(which)] = value; }
  // The kept reads by name ("arms nudge analogLaunch ..."), and forgetting
  // them.
  std::string order() const;
  void clearReads();

  u8 values[Game::kControlSettingCount] = {9, 13, 12, 0, 1, 15, 15};
  f32 sensitivity = 0.5f;
  int reads = 0;
  int sensitivityReads = 0;
  Game::ControlSetting kept[kKept] = {};
};

class RecordingHudSettings : public Game::HudSettings {
 public:
  u16 hudLayoutWord() override {
    ++reads;
    return word;
  }
  s32 hudMarginX() override {
    ++reads;
    return marginX;
  }
  s32 hudMarginY() override {
    ++reads;
    return marginY;
  }

  u16 word = 0;
  s32 marginX = 0;
  s32 marginY = 0;
  int reads = 0;
};

class RecordingInGameLayer : public Game::InGameLayerInfo {
 public:
  s32 launchButtonPos() override {
    ++reads;
    return position;
  }

  s32 position = 0;
  int reads = 0;
};

// Installs a layer as Game::inGameLayerInfo for its lifetime.
class ScopedInGameLayer {
 public:
  explicit ScopedInGameLayer(Game::InGameLayerInfo* layer) : m_previous(Game::inGameLayerInfo) {
    Game::inGameLayerInfo = layer;
  }
  ~ScopedInGameLayer() { Game::inGameLayerInfo = m_previous; }
  ScopedInGameLayer(const ScopedInGameLayer&) = delete;
  ScopedInGameLayer& operator=(const ScopedInGameLayer&) = delete;

 private:
  Game::InGameLayerInfo* m_previous;
};

}  // namespace rvtest
