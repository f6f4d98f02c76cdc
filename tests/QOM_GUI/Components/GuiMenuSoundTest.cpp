// A menu's sounds, heard: keys pushed as SDL events into a window reach the
// GUI root's input and a layer that plays the step and press sounds through
// the game's parameter holder (a focus step plays "button_navigate", a
// confirm "button_press"); the audio manager plays on an OpenAL Soft
// loopback device that the test renders a frame's samples at a time, so
// that each key's frame is a place in the mix.
#include "GuiSoundRig.h"

#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "GUI/GUI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"

#include "Game/SfxFixture.h"
#include "support/Command.h"
#include "support/GuiRig.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a menu screen does with the player's buttons, as far as sound goes:
// the directions step the focus, confirm presses.
class cGuiSoundMenuLayer : public rvtest::GuiRigLayer {
  GUI_CLASS(cGuiSoundMenuLayer, rvtest::GuiRigLayer)

 public:
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    if (event.m_Kind != GUI::sButtonEventData::kPressed) return false;
    switch (event.m_Button) {
      case GUI::kButtonDown:
      case GUI::kButtonUp:
      case GUI::kButtonLeft:
      case GUI::kButtonRight: play(cGUISFX::kButtonNavigate); return true;
      case GUI::kButtonConfirm: play(cGUISFX::kButtonPress); return true;
      default: return false;
    }
  }
  // Through the game's parameter holder, as the GUI's widgets play.
  void play(s32 slot) {
    played.push_back(slot);
    const GUI::cGUIParamHolder& sounds = *holder;
    if (slot == cGUISFX::kButtonNavigate) {
      sounds.PlayDefaultStepSFX();
    } else {
      sounds.PlaySFX(gGUISFX.GetSfx(slot));
    }
  }
  std::vector<s32> played;
  cQOMGUIParamHolder* holder = nullptr;
};

GUI_REGISTER(cGuiSoundMenuLayer, "cGuiSoundMenuLayer") {}

TEST(GuiMenuSound, EachFocusStepAndConfirmIsHeardAtItsKeysFrame) {
  rvtest::GuiRig::Options options;
  options.window = true;
  options.width = 160;
  options.height = 90;
  rvtest::GuiRig rig(options);
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  // The game's holder answers the sounds (the rig's root keeps its own
  // holder for the rest).
  cGUIConfigLoader* const savedLoader = gGUIConfigLoader;
  auto gameHolder = std::make_unique<cQOMGUIParamHolder>();
  gGUIConfigLoader = savedLoader;
  auto* layer = new cGuiSoundMenuLayer;
  layer->holder = gameHolder.get();
  layer->SetLayerName(Rv::String("menu"));
  GUI::gGUI.AddGUILayer(layer);

  Rv::LoadRepository waves;
  Game::sfxManager.shutdown();
  ASSERT_TRUE(guisound::openLoopback());
  rvtest::LoopbackRecording mix(Game::openALDevice, guisound::kRate);
  Game::sfxManager.setLoadRepository(&waves);
  Game::sfxManager.initialize(44, 6, 4);
  // The GUI package's waves, read at start-up (before the menus' files).
  sfxtest::NamedFiles package;
  package.add("gui_sfx.rvp|button_navigate.wav", rvtest::readFile(guisound::clickWave()));
  package.add("gui_sfx.rvp|button_press.wav", rvtest::readFile(guisound::clickWave()));
  Rv::FileSystem* const menus = Rv::fileSystem;
  Rv::fileSystem = &package;
  gGUISFX.Initialize();
  const bool loaded = waves.load_(nullptr, false);
  Rv::fileSystem = menus;
  ASSERT_TRUE(loaded);
  ASSERT_GE(gGUISFX.GetSfx(cGUISFX::kButtonNavigate), 0);
  ASSERT_GE(gGUISFX.GetSfx(cGUISFX::kButtonPress), 0);

  // A key every eight frames, held for two.
  const s32 keys[] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN,
                      SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN, SDL_SCANCODE_UP};
  constexpr s32 kEvery = 8;
  constexpr s32 kFrames = 6 * kEvery + 24;
  std::vector<s64> keyFrames;
  for (s32 f = 0; f < kFrames; ++f) {
    const s32 k = f / kEvery - 1;
    const bool down = f % kEvery == 0 && k >= 0 && k < 6;
    const bool up = f % kEvery == 2 && k >= 0 && k < 6;
    if (down) rig.pushKey(keys[k], true);
    if (up) rig.pushKey(keys[k], false);
    const size_t before = layer->played.size();
    // What the frame plays starts with the frame's samples.
    const s64 moment = mix.samples();
    rig.frame();
    Game::sfxManager.process(rvtest::GuiRig::kFrameTime);
    if (layer->played.size() != before) keyFrames.push_back(moment);
    if (down) EXPECT_EQ(layer->played.size(), before + 1) << "the key's own frame plays its sound, key " << k;
    mix.advance(rvtest::GuiRig::kFrameTime);
  }
  EXPECT_EQ(layer->played, (std::vector<s32>{cGUISFX::kButtonNavigate, cGUISFX::kButtonNavigate,
                                             cGUISFX::kButtonPress, cGUISFX::kButtonNavigate,
                                             cGUISFX::kButtonPress, cGUISFX::kButtonNavigate}));
  gGUISFX.Release();
  Game::sfxManager.shutdown();
  Game::sfxManager.setLoadRepository(nullptr);
  Game::openALDevice.close();
  GUI::gGUI.RemoveGUILayer(Rv::PureString("menu"));
  EXPECT_TRUE(guisound::onsetsMatch(guisound::clickOnsets(mix), keyFrames));
}

}  // namespace
