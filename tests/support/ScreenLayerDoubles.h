#pragma once
// Recording doubles for the game's screen layers: a screen handler and a
// screen-layer handler registered under test names of their own
// ("cTestPlaneScreenHandler", "cTestRecordingScreenLayerHandler"), and a
// layer-wide component that follows movie changes. Every call is noted in
// one journal as "who:Call" ("layer" or "component"; the screens note
// theirs there too, as "name:Call arg", while the journal is installed in
// RecordingScreenHandler::journal).
//
// A screen entry of a layer whose Handler is the recording layer handler
// makes one screen:
//
//   main = { Movie = "screen.cfg"        // the screen's movie
//            PreActivateFrames = 2       // frames each step waits (0: done at once)
//            ActivateFrames = 0
//            DeactivateFrames = 3
//            Plane = 0xff000080 }        // drawn in OnRender: a plane of that
//                                        // RGBA over the middle of the viewport
//
// The layer handler also adds one recording component to the layer's group.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIScreen.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "rv/LoadRepository.h"

#include <string>
#include <vector>

namespace rvtest {

std::vector<std::string>& screenLayerJournal();
// The number of journal lines equal to the text.
int journalCount(const std::string& line);

// The GUI rig's recording screen handler (its steps may take frames) that
// counts its OnRender calls and draws its plane in them.
class PlaneScreenHandler : public RecordingScreenHandler {
  GUI_CLASS(PlaneScreenHandler, RecordingScreenHandler)

 public:
  void OnRender() override;

  u32 m_Plane = 0;
  s32 renders = 0;
};

class RecordingMovieComponent : public cBasicGUIComponent {
  GUI_CLASS(RecordingMovieComponent, cBasicGUIComponent)

 public:
  RecordingMovieComponent() = default;
  RecordingMovieComponent(GUI::cGUIComponentGroup* group, s32 id);
  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override {}
};

class RecordingScreenLayerHandler : public cQOMScreenLayerHandler {
  GUI_CLASS(RecordingScreenLayerHandler, cQOMScreenLayerHandler)

 public:
  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override;
  void PostInitialize() override { note("PostInitialize"); }
  void Activate(u32 flags) override { note("Activate:" + std::to_string(flags)); }
  void Deactivate(u32 flags) override { note("Deactivate:" + std::to_string(flags)); }
  void Deactivated() override { note("Deactivated"); }
  void Destroy() override { note("Destroy"); }
  void SetMovie(cGUIRVMovie* movie) override;
  void CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) override;
  void SetResolution() override { note("SetResolution"); }

  // The screens' handlers, by the screen's name order of creation.
  std::vector<PlaneScreenHandler*> screens;

 private:
  void note(const std::string& call) const;
};

// The game's part of the screen suites' harness (support/GuiScreenRig.h):
// - GuiSoundTable: the GUI sound table (gGUISFX) filled from a stand-in
//   "gui_sfx.rvp" of silent waves in the rig's files, so that every slot
//   has a sound of its own and a recorded sound id names its slot
//   (Name(id): "button_press"; the copies 5 and 16 are slot 4's; the
//   slingshot, a table's sample, stays without). The table is emptied
//   again when it goes (while the rig still lives).
// - GuiEventRecorder: every GUI event class of the registry (the
//   descriptors that are event emitters) heard while it lives, each event
//   a line "class" or "class screen" (the screen of an enter-screen event;
//   "class screen param p" when it carries a parameter), kept and noted into a GuiFrameLog when given one.
// - screenLayerState: a screen layer's state line for GuiFrameLog probes.
//
//   rvtest::GuiSoundTable sounds(rig);   rvtest::GuiFrameLog log(rig);
//   rvtest::GuiEventRecorder events(&log);
//   log.addProbe([&] { return rvtest::screenLayerState(*menu); });
//   log.frame();
//   EXPECT_EQ(rvtest::GuiSoundTable::Names(log.last().sounds), std::vector<std::string>{"button_press"});
class GuiSoundTable {
 public:
  explicit GuiSoundTable(GuiRig& rig);
  ~GuiSoundTable();
  GuiSoundTable(const GuiSoundTable&) = delete;
  GuiSoundTable& operator=(const GuiSoundTable&) = delete;

  // The slot name of a sound id ("-1" for no sound, "#id" for a sound of
  // no slot).
  static std::string Name(s32 id);
  static std::vector<std::string> Names(const std::vector<s32>& ids);

 private:
  GuiRig& m_rig;
  Rv::LoadRepository m_waves;  // where the silent waves wait (never loaded)
  std::vector<std::string> m_files;
};

class GuiEventRecorder {
 public:
  explicit GuiEventRecorder(GuiFrameLog* log = nullptr);
  ~GuiEventRecorder();
  GuiEventRecorder(const GuiEventRecorder&) = delete;
  GuiEventRecorder& operator=(const GuiEventRecorder&) = delete;

  std::vector<std::string> lines;

 private:
  void OnEvent(cObjectPtr event);

  GuiFrameLog* m_log;
  std::vector<tEventEmitterRTIClass*> m_classes;
};

// "Menu o<layer orientation> s<orientation state> <screen>/<phase>" (the
// screen part only with a current screen).
std::string screenLayerState(const cQOMScreenLayer& layer);

// The screen handler of the layer's screen of that name (null if none).
PlaneScreenHandler* screenHandler(cQOMScreenLayer& layer, const char* name);

// Draws a plane of that RGBA (alpha blended) over the middle half of the
// viewport, through the display manager's OpenGL table (the system's
// without a context).
void drawTranslucentPlane(u32 rgba);

}  // namespace rvtest
