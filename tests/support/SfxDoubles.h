#pragma once
// The player's saved volumes as the audio manager reads them at start-up:
// fixed values per voice type (1.0 unless set).
#include "Game/SfxManager.h"

namespace rvtest {

class FixedSfxVolumes final : public Game::SfxVolumeSettings {
 public:
  f32 savedVolume(s32 type) override {
    ++reads;
    return type >= 0 && type < 3 ? volumes[type] : 1.0f;
  }
  f32 volumes[3] = {1.0f, 1.0f, 1.0f};
  s32 reads = 0;
};

}  // namespace rvtest
