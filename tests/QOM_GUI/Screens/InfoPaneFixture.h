#pragma once
// The info-pane layer on the GUI rig, as the layer suites share it: a
// layer made from a configuration text (its frame movie, two or more test
// panes), a screen layer "Screens" holding the info-pane spot, and frames
// stepped through the GUI root at the rig's fixed frame time.
//
// The layer movie ("ipl.cfg"): a frame quad, the clips "in" and "out" of
// "Root.Anim" (0.2 s each), "Root.PaneBox" with its dummy spaces (the
// centre, 8 units left and right), the dial's Area 8 x 5, the left and
// right touch areas (1 x 5 at -3.5 and 3.5) and two filter buttons with a
// selection plane each, one RVA page space "dummy_info_page01", and under
// the dial an "Anim" (the same clips) and two colour material nodes
// ("color" white at first). "iplp.cfg" is its portrait twin with another
// frame colour. Each test pane ("pane_a.cfg" red, "pane_b.cfg" green,
// "pane_c.cfg" blue) is one 6 x 4 quad; "pane_i.cfg" is the green one
// with a "Root.Indicator" node; "pane_ap.cfg", a portrait movie, is the
// blue one with a "Root.ContentClipArea" node. A frame is drawn 64 x 64 through
// an orthographic camera over (-5, 5).
#include "GUI/GUIBasicComponent.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/InfoPaneDialSwitch.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"

#include "support/GuiMovieFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace iptest {

// A pane whose data the test switches; it notes the button codes and the
// ProcessPane calls it is given.
class TestInfoPane : public cInfoPane {
  GUI_CLASS(TestInfoPane, cInfoPane)

 public:
  void Activate(s32 mode) override { ActivatePane(u32(mode)); }
  void Deactivate(s32 mode) override { DeActivatePane(u32(mode)); }
  void ProcessPane(bool online, s32 tableID, s32 tableIndex) override;
  Rv::PureUcs2 GetHeaderText() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;

  void SetValid(bool valid) { m_DataValid = valid; }
  void SetLoading(bool loading) { m_Loading = loading; }

  s32 processed = 0;
  s32 focused = 0;
  bool lastOnline = true;
  s32 lastTable = -2;
  std::vector<s32> buttons;
};

// A page indicator ("cTestRecordingIndicator") that notes what it is told.
class RecordingIndicator : public cBasicGUIComponent, public cIndicatorInterface {
  GUI_CLASS(RecordingIndicator, cBasicGUIComponent)

 public:
  void SetupNodes() override {}
  void Activate() override { SetFlag(kActive, true); }
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override { SetFlag(kActive, false); }
  void SetSize(s32 pages) override { size = pages; }
  void SetLoading(bool on) override { loading = on; }
  void SetSelected(s32 page) override { selected.push_back(page); }
  void SetPosition(f32 position, f32 length) override {
    positions.push_back(position);
    this->length = length;
  }

  s32 size = -1;
  bool loading = false;
  std::vector<s32> selected;
  std::vector<f32> positions;
  f32 length = 0;
};

// The layer configuration with the panes named (each "Name:movie" or
// "Name:movie:portraitMovie").
std::string layerConfig(const std::string& layerKeys, const std::vector<std::string>& panes);

class InfoPaneSuite : public rvtest::GuiMovieSuite {
 public:
  static constexpr f32 kFrame = rvtest::GuiRig::kFrameTime;

  // The rig (with a window of the offscreen driver when asked) and the
  // suite's files; addFiles (when given) adds a suite's own before the rig
  // is initialised (a suite that draws texts calls addTextFiles there);
  // with a text model (the text of a model file holding the text material
  // "text"), also the font f.fnt for the panes' texts.
  static void OpenSuite(const char* prefix, bool window, const std::function<void()>& addFiles = nullptr,
                        const std::string& textModel = "");
  void TearDown() override;

  // The layers of the configuration text made, loaded and added to the
  // root beside "Screens"; the one named "InfoPane" returned (null when
  // none was made).
  cInfoPaneLayer* make(const std::string& config);
  // The default layer: the plain movie and the panes A and B.
  cInfoPaneLayer* makeDefault(const char* dial = "cInfoPaneDefaultDialSwitch");

  void frame(s32 n = 1) { s_rig->frames(n); }
  // Frames until the layer is in the state (at most limit); true when it
  // got there.
  bool frameUntil(s32 state, s32 limit = 200);
  // Activates and steps to the shown state.
  bool open();
  TestInfoPane* pane(s32 i) const;
  // The index of the current pane (-1: none).
  s32 current() const;
  std::vector<u8> draw();

  cQOMScreenLayer* m_screens = nullptr;
  cInfoPaneLayer* m_layer = nullptr;
  std::vector<std::string> m_names;
};

}  // namespace iptest
