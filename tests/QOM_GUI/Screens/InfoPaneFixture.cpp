/*
 * Builds an info-pane layer from generated models, textures and configuration text, and lets tests
 * step it frame by frame. OpenSuite gives the shared rig its files and then initialises it, so the
 * files are in place before a layer is made. Each test then calls make, which loads the layers,
 * adds them to the GUI root and notes their names, and open, which steps frames until the layer is
 * shown. TearDown uses those names to take the layers out again, because the GUI root and the rig
 * outlive a single test.
 */
#include "InfoPaneFixture.h"

#include "GUI/GUI.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/scene/Camera.h"

// layerConfig writes this registered name as the Handler of each pane, so the two strings must
// stay the same.
GUI_REGISTER(iptest::TestInfoPane, "cTestInfoPane") {}
GUI_REGISTER(iptest::RecordingIndicator, "cTestRecordingIndicator") { r.Interface<cIndicatorInterface>(); }

namespace iptest {

namespace {

const char16_t kHeader[] = u"PANE";

// sx and sy are half extents, as the quad mesh is 2 units wide: 3 and 2 make the 6 x 4 pane. The
// frames use z -1 and the panes z 0, which keeps them apart in depth.
std::string quadModel(const char* material, const char* texture, const char* node, f32 sx, f32 sy, f32 z) {
  return std::string("material ") + material + " effect gui_textured.fx priority 3\nparam textureSampler texture " +
         texture + "\nnode " + node + " {\n  node q {\n    mesh quad.obj material " + material + "\n    scale " +
         std::to_string(sx) + " " + std::to_string(sy) + " 1\n    translate 0 0 " + std::to_string(z) +
         "\n  }\n}\n";
}

// The pane box: dummies, the dial area, the side areas and the filter
// buttons' areas and selection planes.
std::string tint(const std::string& name) {
  // The colour starts as white, which is what the dial test expects to find when no colour table
  // is applied.
  return "material " + name +
         " effect gui_text.fx priority 4\nparam alpha float 1\nparam color float4 1 1 1 1\n"
         "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
         "param textureSampler texture white.rvt\n";
}

// The dial area spans -4 to 4, and the side areas cover its outer strips, -4 to -3 and 3 to 4. The
// left and right dummies sit 8 units out, one dial width, so a neighbouring pane rests just beside
// the centre one. The c1 and c2 quads carry the two colour materials and lie at x 20, outside the
// drawn range of -5 to 5, so they never show in a frame.
const std::string kPaneBoxModel =
    tint("c1") + tint("c2") +
    "material sel effect gui_textured.fx priority 5\nparam textureSampler texture white.rvt\n"
    "node box {\n"
    "  node dummy_list {\n  }\n"
    "  node dummy_info_page01 {\n  }\n"
    "  node dummy_list_left {\n    translate -8 0 0\n  }\n"
    "  node dummy_list_right {\n    translate 8 0 0\n  }\n"
    "  node dial_area {\n    rectangle 8 5\n  }\n"
    "  node left_area {\n    rectangle 1 5\n    translate -3.5 0 0\n  }\n"
    "  node right_area {\n    rectangle 1 5\n    translate 3.5 0 0\n  }\n"
    "  node f1area {\n    rectangle 1 1\n    translate -2 -3.2 0\n  }\n"
    "  node f2area {\n    rectangle 1 1\n    translate 2 -3.2 0\n  }\n"
    "  node f1sel {\n    mesh quad.obj material sel\n    scale 0.4 0.4 1\n    translate -2 -3.2 0.2\n  }\n"
    "  node f2sel {\n    mesh quad.obj material sel\n    scale 0.4 0.4 1\n    translate 2 -3.2 0.2\n  }\n"
    "  node c1quad {\n    mesh quad.obj material c1\n    scale 0.1 0.1 1\n    translate 20 0 0\n  }\n"
    "  node c2quad {\n    mesh quad.obj material c2\n    scale 0.1 0.1 1\n    translate 20 1 0\n  }\n"
    "}\n";

// The Rectangle, Plane and Material values name nodes and materials of kPaneBoxModel, so a rename
// there must be made here too. Landscape and portrait differ only in the frame model.
std::string layerMovie(const char* frameModel) {
  return std::string("Root = { Class = cGUIRVModelNode File = ") + frameModel +
         "\n"
         "  Anim = { Class = cGUIRVAnimNode File = ipanim.rva }\n"
         "  PaneBox = { Class = cGUIRVModelNode File = ipbox.rvm\n"
         "    Indicator = { Class = cGUIRVGroupNode }\n"
         "    TouchArea = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = dial_area }\n"
         "      Anim = { Class = cGUIRVAnimNode File = ipanim.rva }\n"
         "      ColorMat01 = { Class = cGUIRVMaterialNode Material = c1 }\n"
         "      ColorMat02 = { Class = cGUIRVMaterialNode Material = c2 } }\n"
         "    LeftTouchArea = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = left_area } }\n"
         "    RightTouchArea = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = right_area } }\n"
         "    ButtonFilter01 = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = f1area }\n"
         "      Selection = { Class = cGUIRVPlaneNode Plane = f1sel } }\n"
         "    ButtonFilter02 = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = f2area }\n"
         "      Selection = { Class = cGUIRVPlaneNode Plane = f2sel } }\n"
         "  } }\n";
}

}  // namespace

void TestInfoPane::ProcessPane(bool online, s32 tableID, s32) {
  ++processed;
  lastOnline = online;
  lastTable = tableID;
}

Rv::PureUcs2 TestInfoPane::GetHeaderText() {
  // sizeof counts bytes including the terminator: 10 / 2 - 1 leaves the 4 characters of the
  // header.
  return Rv::PureUcs2(reinterpret_cast<const u16*>(kHeader), s32(sizeof(kHeader) / 2 - 1));
}

bool TestInfoPane::OnButtonEvent(GUI::sButtonEventData& event) {
  buttons.push_back(event.m_Button);
  return true;
}

void TestInfoPane::OnFocused() {
  ++focused;
  // The base method still runs, so counting the call does not replace the pane's own behaviour.
  cInfoPane::OnFocused();
}

// "PaneA:pane_a.cfg:pane_ap.cfg" has its colons at 5 and 16, so the movie is the 10 characters
// from 6 on and the rest becomes MovieP. Without a second colon the movie runs to the end and no
// MovieP is written. Each entry needs at least the first colon.
std::string layerConfig(const std::string& layerKeys, const std::vector<std::string>& panes) {
  std::string text = "InfoPane = { Class = cInfoPaneLayer " + layerKeys + "\n";
  for (const std::string& pane : panes) {
    const size_t colon = pane.find(':');
    const size_t portrait = pane.find(':', colon + 1);
    text += "  " + pane.substr(0, colon) + " = { Handler = cTestInfoPane Movie = " +
            pane.substr(colon + 1, portrait == std::string::npos ? std::string::npos : portrait - colon - 1);
    if (portrait != std::string::npos) text += " MovieP = " + pane.substr(portrait + 1);
    text += " }\n";
  }
  return text + "}\n";
}

void InfoPaneSuite::OpenSuite(const char* prefix, bool window, const std::function<void()>& addFiles,
                              const std::string& textModel) {
  // When the rig does not open, nothing is added or initialised.
  if (!OpenRig(prefix, window, 64, 64)) return;
  s_rig->addFile("gui/preinit.cfg", "");
  s_rig->holder().initCfgName = "gui/preinit.cfg";
  if (!textModel.empty()) {
    addTextFiles("iptext.rvm");
    s_rig->addFile("gui/gfx/iptext.rvm", rvtest::writeGuiModel(textModel));
  }
  s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
  s_rig->addFile("gui/gfx/red.rvt", rvtest::pixelTexture(220, 40, 40));
  s_rig->addFile("gui/gfx/green.rvt", rvtest::pixelTexture(40, 200, 60));
  s_rig->addFile("gui/gfx/blue.rvt", rvtest::pixelTexture(50, 80, 230));
  s_rig->addFile("gui/gfx/grey.rvt", rvtest::pixelTexture(90, 90, 90));
  s_rig->addFile("gui/gfx/brown.rvt", rvtest::pixelTexture(140, 90, 30));
  // At rate 10 the frames 0 to 2 and 2 to 4 give "in" 0 to 0.2 s and "out" 0.2 to 0.4 s, the times
  // the dial test checks while scrubbing.
  s_rig->addFile("gui/gfx/ipanim.rva", rvaFile("ipanim", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
  // The portrait frame below swaps these half extents and uses another texture, so a drawn image
  // tells which movie is loaded.
  s_rig->addFile("gui/gfx/ipframe.rvm", rvtest::writeGuiModel(quadModel("frame", "grey.rvt", "frame", 4.8f, 3.0f, -1)));
  s_rig->addFile("gui/gfx/ipframep.rvm",
                 rvtest::writeGuiModel(quadModel("framep", "brown.rvt", "framep", 3.0f, 4.8f, -1)));
  s_rig->addFile("gui/gfx/ipbox.rvm", rvtest::writeGuiModel(kPaneBoxModel));
  s_rig->addFile("gui/gfx/pane_a.rvm", rvtest::writeGuiModel(quadModel("pa", "red.rvt", "pa", 3, 2, 0)));
  s_rig->addFile("gui/gfx/pane_b.rvm", rvtest::writeGuiModel(quadModel("pb", "green.rvt", "pb", 3, 2, 0)));
  s_rig->addFile("gui/gfx/pane_c.rvm", rvtest::writeGuiModel(quadModel("pc", "blue.rvt", "pc", 3, 2, 0)));
  s_rig->addFile("gui/ipl.cfg", layerMovie("ipframe.rvm"));
  s_rig->addFile("gui/iplp.cfg", layerMovie("ipframep.rvm"));
  for (const char* p : {"a", "b", "c"}) {
    s_rig->addFile(std::string("gui/pane_") + p + ".cfg",
                   std::string("Root = { Class = cGUIRVModelNode File = pane_") + p + ".rvm }\n");
  }
  // This movie borrows pane C's blue model, so pane A changes from red to blue when its portrait
  // movie is used.
  s_rig->addFile("gui/pane_ap.cfg",
                 "Root = { Class = cGUIRVModelNode File = pane_c.rvm ContentClipArea = { Class = cGUIRVGroupNode } }\n");
  s_rig->addFile("gui/pane_i.cfg",
                 "Root = { Class = cGUIRVModelNode File = pane_b.rvm Indicator = { Class = cGUIRVGroupNode } }\n");
  if (addFiles) addFiles();
  s_rig->initialize();
}

void InfoPaneSuite::TearDown() {
  // The shared pointer keeps the layer alive between Destroy and its removal from the root.
  for (const std::string& name : m_names) {
    Rv::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Rv::PureString(name.data(), s32(name.size())));
    if (layer) layer->Destroy();
    GUI::gGUI.RemoveGUILayer(Rv::PureString(name.data(), s32(name.size())));
  }
  // Some tests call TearDown inside a loop and the framework calls it once more at the end.
  // Clearing the names and the pointers makes that second pass find nothing to remove.
  m_names.clear();
  if (m_screens) GUI::gGUI.RemoveGUILayer(Rv::PureString("Screens"));
  m_screens = nullptr;
  m_layer = nullptr;
  // The rig is shared by the whole suite, so an orientation set by one test would otherwise carry
  // over into the next.
  s_rig->holder().orientation = 0;
  s_rig->frame();
  GuiMovieSuite::TearDown();
}

cInfoPaneLayer* InfoPaneSuite::make(const std::string& config) {
  // "Screens" joins the root before any layer of the configuration is created, so it is already
  // there when they initialise.
  m_screens = new cQOMScreenLayer();
  m_screens->SetLayerName(Rv::String(Rv::PureString("Screens")));
  GUI::gGUI.AddGUILayer(m_screens);
  s_rig->addFile("gui/ip_layers.cfg", config);
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(Rv::PureString("gui/ip_layers.cfg"), layers);
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : layers) {
    // The order matters: Initialize is given the load repository, loadAndUpload works through what
    // was requested, and only then do Upload and PostInitialize run on loaded data.
    layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    layer->Upload(s_rig->holder().GetUploadRepository());
    layer->PostInitialize();
    const Rv::PureString name = layer->GetLayerName();
    // The name is copied with its explicit length, so TearDown has its own string whatever happens
    // to the layer.
    m_names.emplace_back(name.data(), size_t(name.length()));
    GUI::gGUI.AddGUILayer(layer.get());
    // m_layer stays null when no layer has this name or when it is of another class.
    if (name == Rv::PureString("InfoPane")) m_layer = dynamic_cast<cInfoPaneLayer*>(layer.get());
  }
  return m_layer;
}

cInfoPaneLayer* InfoPaneSuite::makeDefault(const char* dial) {
  return make(layerConfig(std::string("Movie = ipl.cfg DialSwitch = ") + dial, {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg"}));
}

bool InfoPaneSuite::frameUntil(s32 state, s32 limit) {
  for (s32 i = 0; i < limit; ++i) {
    // The state is checked before each step, so a layer already there costs no frame. The check
    // after the loop covers the last frame: a limit of 200 means up to 200 frames and 201 checks.
    if (m_layer->GetState() == state) return true;
    frame();
  }
  return m_layer->GetState() == state;
}

bool InfoPaneSuite::open() {
  m_layer->Activate(0);
  return frameUntil(cInfoPaneLayer::kShown);
}

// The result is null when the handler is not a TestInfoPane.
TestInfoPane* InfoPaneSuite::pane(s32 i) const { return dynamic_cast<TestInfoPane*>(m_layer->GetPaneHandler(i)); }

s32 InfoPaneSuite::current() const {
  for (s32 i = 0; i < m_layer->GetPaneCount(); ++i) {
    // Panes are compared by identity, so the index counts all panes of the layer, including those
    // with invalid data, and can differ from the dial's option index.
    if (m_layer->GetPane(i) == m_layer->GetCurrentPane()) return i;
  }
  return -1;
}

std::vector<u8> InfoPaneSuite::draw() {
  rvtest::GuiParamHolderDouble& holder = s_rig->holder();
  // The context and graphics pointers are dereferenced here, so the rig must have both before a
  // test draws. 5.0f is half the height of the orthographic view.
  return rvtest::drawGuiFrame(*m_layer->GetScene(), *holder.context, *holder.graphics, nullptr, 5.0f);
}

}  // namespace iptest
