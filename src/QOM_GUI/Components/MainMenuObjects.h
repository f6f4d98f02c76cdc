#pragma once
// The main menu: cGUIMainMenuObject, the menu object whose layers come from
// "main_menu.cfg", and cGUIMainMenuGameFlowObject, the flow object that owns
// it (and, the first time in a run, builds the default layers of
// "layers.cfg" with it). Every change to the main menu hands a new flow
// object to the game flow:
//
//   gameFlow.changeTo(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false));
//
// On entry (postInitialize) the menu finds its main screen layer (the last
// layer of the GUI root with the screen-layer interface), starts the menu
// music and activates its "CollectionScreen" (flags 0x80 on the first entry
// after start-up, else 0), sets the presence "RP_MAINMENU" and, on the first
// entry only, tells of a corrupt profile ("SYS_PROFILE_COPY" when the
// refused file was kept, else "PROFILE_CORRUPT"; OK writes the profile) and
// shows the data package's start tip. Before it, the table's and the
// music's voices are paused and stopped and the non-GUI waves freed.
//
// A missing or broken "main_menu.cfg" fails the change (addTo), with a
// message; the game flow keeps its current object.
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGUIMsgBoxProcess;
class cQOMDefaultLayersHolder;

class cGUIMainMenuObject : public cQOMMenuObject {
  GUI_CLASS(cGUIMainMenuObject, cQOMMenuObject)

 public:
  static constexpr s32 kRenderFlags = 0x3085;
  static constexpr u32 kFirstStartActivation = 0x80;

  cGUIMainMenuObject() : cGUIMainMenuObject(false) {}
  explicit cGUIMainMenuObject(bool firstStart);
  ~cGUIMainMenuObject() override;

  void postInitialize() override;
  void destroy() override;
  void process(f32 dt) override;
  void render() override;
  Rv::Fp::Space* Get3DCameraSpace() override;

  GUI::cGUILayer* GetMainScreenLayer() const { return m_MainScreenLayer.get(); }
  bool IsFirstStart() const { return m_FirstStart; }

 private:
  void OnDataStamp();
  void OnCorruptProfileConfirmed(cGUIMsgBoxProcess*);
  void ShowStartTip();

  Rv::SharedPointer<GUI::cGUILayer> m_MainScreenLayer;
  bool m_FirstStart = false;
  bool m_Registered = false;
};

class cGUIMainMenuGameFlowObject : public GameFlowObject {
 public:
  // With a menu: that menu and those default layers, built elsewhere
  // (build false). Without: a new menu of firstStart and the parameter
  // holder's default layers when they are not built yet (build true).
  cGUIMainMenuGameFlowObject(cGUIMainMenuObject* menu, cQOMDefaultLayersHolder* defaultLayers, bool firstStart);
  ~cGUIMainMenuGameFlowObject() override;

  s32 addTo(Rv::LoadRepository& repository) override;
  void initialize(Rv::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override;
  void render() override;
  void onResolutionChanged() override;

  cGUIMainMenuObject* GetMenu() const { return m_Menu; }
  cQOMDefaultLayersHolder* GetDefaultLayers() const { return m_DefaultLayers; }
  bool Builds() const { return m_Build; }

 private:
  cGUIMainMenuObject* m_Menu = nullptr;
  cQOMDefaultLayersHolder* m_DefaultLayers = nullptr;
  bool m_Build = false;
};
