#pragma once
// Screens in the GUI rig: a screen collection layer, a screen handler and a
// component that record what they are asked, and a touch button that
// hit-tests display pixels (so touches need no camera).
//
//   rvtest::GuiRig rig;  rig.addFile("gui/a.cfg", rvtest::kGroupMovie);  rig.initialize();
//   auto* screens = rvtest::GuiRigScreens::Make("menu");     // added to the root
//   auto* a = screens->Add("a", "a.cfg");                    // its RecordingScreenHandler
//   screens->Load(rig);                                      // Initialize .. PostInitialize
//   screens->Activate("a", 0);
//
// The handler's steps can take frames: preFrames, activateFrames and
// deactivateFrames count the calls that carry time (dt > 0) a step answers
// false to before it finishes (the deactivation also waits for the
// component group). Calls are noted as "screen:Call" in the handler's list
// and in the shared journal.
//
// The screen suites' harness (with GuiRig's window input, turnWindow and
// captureFrame):
// - GuiLayerSet: layers of the root built from a GUI configuration text
//   (in memory, or the kit's real entries: KitSource), loaded
//   as a menu loads them (Initialize with the set's scene, the graphics
//   library's files, Upload, PostInitialize) and added to the root; they
//   leave the root when the set goes (which must be before the rig).
// - GuiFrameLog: one record per frame it steps: the GUI sounds the holder
//   was asked to play, the lines noted during the frame (GUI events, by the
//   game's recorders of support/ScreenLayerDoubles.h) and the states of the
//   root's layers ("name:on" / "name:off", a screen collection's current
//   screen and phase as "name:on screen/4"), plus the probes added.
//
//   rvtest::GuiLayerSet layers(rig);
//   layers.Load("Menu = { Class = cQOMScreenLayer ... main = { ... } }");
//   layers.Get<cQOMScreenLayer>("Menu")->Activate("main", 0);
//   rvtest::GuiFrameLog log(rig);
//   log.frames(3);
//   EXPECT_EQ(log.last().states[0], "Menu:on main/4");
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/GUITouchButton.h"

#include "GUI/GUI.h"

#include "rv/scene/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace rvtest {

class GuiRig;

// A movie configuration of one empty group.
inline constexpr const char* kGroupMovie = "Root = { Class = cGUIRVGroupNode }";

class RecordingScreenHandler : public GUI::cGUIScreenHandler {
  GUI_CLASS(RecordingScreenHandler, GUI::cGUIScreenHandler)

 public:
  void OnInitialize(Rv::LoadRepository&) override { note("OnInitialize"); }
  void OnPostInitialize() override { note("OnPostInitialize"); }
  void Activate(s32 param) override;
  bool OnPreActivate(f32 dt) override { return step(preFrames, dt, "PreActivated"); }
  void StartActivation() override { note("StartActivation"); }
  bool OnActivate(f32 dt) override { return step(activateFrames, dt, "Activated"); }
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override { note("Deactivated"); }
  void OnComponentEvent(s32 event, s32 id) override { events.push_back({event, id}); }
  bool OnButtonEvent(GUI::sButtonEventData&) override;
  bool OnTouchEvent(GUI::sTouchEventData&) override;
  void OnGestureEvent(GUI::sGestureData& event) override;

  s32 preFrames = 0;
  s32 activateFrames = 0;
  s32 deactivateFrames = 0;
  bool takesButtons = false;
  bool takesTouches = false;
  bool consumesGestures = false;
  std::vector<std::string> calls;
  std::vector<std::pair<s32, s32>> events;
  s32 buttons = 0, touches = 0, gestures = 0;
  static inline std::vector<std::string>* journal = nullptr;

 private:
  bool step(s32 frames, f32 dt, const char* done);
  void note(const std::string& call);
  s32 m_waited = 0;
};

class GuiRigScreens : public GUI::cGUIScreenCollection {
  GUI_CLASS(GuiRigScreens, GUI::cGUIScreenCollection)

 public:
  // A collection named so, added to the root (which holds it).
  static GuiRigScreens* Make(const char* name, s16 priority = 0);
  // A screen with a recording handler (or the given one).
  RecordingScreenHandler* Add(const char* name, const char* movie);
  GUI::cGUIScreen* Add(const char* name, const char* movie, GUI::cGUIScreenHandler* handler);
  // Initialize, the graphics library's load and upload, Upload and
  // PostInitialize.
  void Load(GuiRig& rig);
  // Destroy, and out of the root (which deletes the collection).
  void Drop();
  RecordingScreenHandler* Handler(const char* name) const;
  // The names of the history, bottom first, as "a b c".
  std::string History() const;
  std::string Deactivating() const;

  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
  void OnResolutionChanged() override {}
};

// Layers of the root made from a configuration text.
class GuiLayerSet {
 public:
  explicit GuiLayerSet(GuiRig& rig) : m_rig(rig) {}
  ~GuiLayerSet() { Unload(); }
  GuiLayerSet(const GuiLayerSet&) = delete;
  GuiLayerSet& operator=(const GuiLayerSet&) = delete;

  // Writes the text to the configuration folder as file, makes its layers
  // and loads them into the root; the number of layers made.
  s32 Load(const std::string& text, const std::string& file = "layers.cfg");
  // The same from a configuration the rig's files hold already (the path
  // in full, "gui/main_menu.cfg").
  s32 LoadPath(const std::string& path);
  // The text of one of the data kit's sources (data/gui/cfg/<name>), to
  // add to the rig's files with the movies it names or to Load.
  static std::string KitSource(const std::string& name);
  // Takes the set's layers off the root and destroys them.
  void Unload();
  // The set's layer of that name as T (null when none is).
  template <class T = GUI::cGUILayer>
  T* Get(const char* name) const {
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_layers) {
      if (layer->GetLayerName() == Rv::PureString(name)) return dynamic_cast<T*>(layer.get());
    }
    return nullptr;
  }
  const GUI::tGUILayerList& layers() const { return m_layers; }
  // The scene the set's screen collections draw in.
  Rv::Fp::Scene& scene() { return m_scene; }

 private:
  GuiRig& m_rig;
  Rv::Fp::Scene m_scene;
  GUI::tGUILayerList m_layers;
};

// Frames of the rig with what each one did.
class GuiFrameLog {
 public:
  struct Record {
    s32 frame = 0;                     // from 0, the log's own count
    std::vector<s32> sounds;           // the holder's PlaySFX ids, in order
    std::vector<std::string> notes;    // noted during the frame (note)
    std::vector<std::string> states;   // after the frame: layers, then probes
  };

  explicit GuiFrameLog(GuiRig& rig);
  // A line of the frame being stepped (or, between frames, of the next).
  void note(std::string line) { m_notes.push_back(std::move(line)); }
  // A state read after every frame, after the layers'.
  void addProbe(std::function<std::string()> probe) { m_probes.push_back(std::move(probe)); }
  // Steps the rig's frames and records them.
  void frame(f32 dt);
  void frame();
  void frames(s32 n);
  const std::vector<Record>& records() const { return m_records; }
  const Record& last() const { return m_records.back(); }
  // The frames (the log's numbers) whose notes hold the text.
  std::vector<s32> framesNoting(const std::string& text) const;
  // The state of every root layer now (as in the records).
  static std::vector<std::string> LayerStates();

 private:
  GuiRig& m_rig;
  size_t m_soundsSeen = 0;
  std::vector<std::string> m_notes;
  std::vector<std::function<std::string()>> m_probes;
  std::vector<Record> m_records;
};

// A component that is busy for busyFrames updates after Deactivate.
class RecordingComponent : public GUI::cGUIComponent {
  GUI_CLASS(RecordingComponent, GUI::cGUIComponent)

 public:
  RecordingComponent() = default;
  RecordingComponent(GUI::cGUIComponentGroup* group, s32 id, s32 busy = 0)
      : GUI::cGUIComponent(group, id), busyFrames(busy) {}
  void Activate() override;
  void Update(f32) override;
  void Deactivate() override;
  void Deactivated() override;

  s32 busyFrames = 0;
  s32 activations = 0, updates = 0, deactivations = 0, finished = 0;

 private:
  s32 m_left = 0;
};

// A touch button on a rectangle of display pixels (bounds inclusive).
class PixelTouchButton : public cGUIBasicTouchButton {
  GUI_CLASS(PixelTouchButton, cGUIBasicTouchButton)

 public:
  PixelTouchButton() = default;
  PixelTouchButton(s32 id, bool clickOnRelease, s32 x, s32 y, s32 w, s32 h)
      : cGUIBasicTouchButton(id, clickOnRelease), m_X(x), m_Y(y), m_W(w), m_H(h) {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override {
    return event.m_X >= m_X && event.m_X <= m_X + m_W && event.m_Y >= m_Y && event.m_Y <= m_Y + m_H;
  }
  bool multiTouch = false;
  bool HandleMultiTouch() const override { return multiTouch; }

 private:
  s32 m_X = 0, m_Y = 0, m_W = 0, m_H = 0;
};

// A button target that notes its clicks (with the time given by clock).
struct ClickLog final : cGUIBasicTouchButton::cGUITouchButtonTarget {
  void OnClick(s32 id) override { clicks.push_back({id, clock ? clock() : 0.0}); }
  bool IsEnabled() const override { return enabled; }
  void OnTouchOver(s32 id, s32) override { overs.push_back(id); }
  void OnTouchLeave(s32 id, s32) override { leaves.push_back(id); }
  struct Click {
    s32 id;
    f64 time;
  };
  std::vector<Click> clicks;
  std::vector<s32> overs, leaves;
  bool enabled = true;
  f64 (*clock)() = nullptr;
};

}  // namespace rvtest
