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
#include "support/GuiScreenRig.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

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

// The screen handler of the layer's screen of that name (null if none).
PlaneScreenHandler* screenHandler(cQOMScreenLayer& layer, const char* name);

// Draws a plane of that RGBA (alpha blended) over the middle half of the
// viewport, through the display manager's OpenGL table (the system's
// without a context).
void drawTranslucentPlane(u32 rgba);

}  // namespace rvtest
