#pragma once
// The start-up chain into the menus: three flow objects, each handing over
// to the next from its own process once the game flow has finished the
// previous change (and never while it is quitting):
//
//   cGUIStarterObject    draws the empty menu scene for one frame
//   cGUISplashObjectP1   loads the splash and starts its clip 0
//   cGUISplashObjectP2   keeps the splash playing while the default layers
//                        and the main menu load on the loader thread; once
//                        the clip has ended, changes to the main menu's
//                        flow object with what it built
//
// There are no timers: the splash lasts as long as its clip 0, or longer if
// the main menu takes longer to load.
//
// cSplashLayer ("SplashPlayer", priority 100) plays the model animation
// "gui_splash_screen.rvm"/".rva" of the GUI graphics folder, or its portrait
// version "gui_splash_screen_p.rvm"/".rva" in orientations 1 and 3; a
// rotation swaps the model at the same clip time. When a splash file is
// missing the splash is skipped (logged once) and the chain goes on.
#include "GUI/GUILayer.h"
#include "GUI/GUIRVAnimNode.h"
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/QOMMenuObject.h"
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"

class cGUIMainMenuObject;
class cQOMDefaultLayersHolder;

class cSplashLayer : public GUI::cGUILayer {
 public:
  static constexpr s16 kPriority = 100;
  static constexpr const char* kModel = "gui_splash_screen.rvm";
  static constexpr const char* kAnimation = "gui_splash_screen.rva";
  static constexpr const char* kModelPortrait = "gui_splash_screen_p.rvm";
  static constexpr const char* kAnimationPortrait = "gui_splash_screen_p.rva";

  cSplashLayer();
  ~cSplashLayer() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32 orientation) override;
  void OnResolutionChanged() override;

  // Both models and their textures onto the display's context, and off.
  void Upload();
  void RemoveFrom();
  // Clip 0 from its start; the GUI's controller device forgotten.
  void Activate(u32 flags);
  bool IsPlaying() const { return m_Player.IsPlaying(); }
  // A splash file was missing: nothing is shown.
  bool IsSkipped() const { return m_Skipped; }

  const cGameGUIRVAnim& GetPlayer() const { return m_Player; }
  Rv::Fp::Model* GetCurrentModel() const { return m_Current; }
  Rv::Fp::Model& GetLandscapeModel() { return m_Landscape; }
  Rv::Fp::Model& GetPortraitModel() { return m_Portrait; }
  s32 GetCurrentOrientation() const { return m_Orientation; }

 private:
  Rv::Fp::Animation& AnimationOf(const Rv::Fp::Model* model) {
    return model == &m_Portrait ? m_PortraitAnimation : m_LandscapeAnimation;
  }
  void Bind(Rv::Fp::Model& model);
  void SetupCamera(s32 orientation);

  Rv::Fp::Model m_Landscape;
  Rv::Fp::Animation m_LandscapeAnimation;
  cGameGUIRVAnim m_Player;
  Rv::Fp::Scene* m_Scene = nullptr;
  Rv::Fp::Model* m_Current = nullptr;
  Rv::Fp::Model m_Portrait;
  Rv::Fp::Animation m_PortraitAnimation;
  bool m_Active = false;
  bool m_Skipped = false;
  bool m_InScene = false;
  bool m_Uploaded = false;
  s32 m_Orientation = -1;
  cQOMRenderCamera m_RenderCamera;
};

// The splash's menu object: its one layer, drawn over a cleared screen.
class cSplashMenuObject : public cQOMMenuObject {
 public:
  cSplashMenuObject();

  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void render() override;

  cSplashLayer& GetSplashLayer() { return *m_SplashLayer; }

 private:
  Rv::SharedPointer<cSplashLayer> m_SplashLayer;
};

// The starter's menu object: no layers; the menu scene on the primary
// display.
class cGUIStarterMenuObject : public cQOMMenuObject {
 public:
  void render() override;
};

class cGUIStarterObject : public GameFlowObject {
 public:
  s32 addTo(Rv::LoadRepository&) override { return 0; }
  void removeFrom() override;
  void process(float dt) override;
  void render() override { m_Menu.render(); }
  void onResolutionChanged() override { m_Menu.OnResolutionChanged(); }

 private:
  cGUIStarterMenuObject m_Menu;
  bool m_Pending = true;
};

class cGUISplashObjectP1 : public GameFlowObject {
 public:
  cGUISplashObjectP1();
  // The splash menu goes with it unless the change to the second object,
  // which takes it, is completing.
  ~cGUISplashObjectP1() override;

  s32 addTo(Rv::LoadRepository& repository) override;
  void initialize(Rv::UploadRepository& repository) override { m_Splash->initialize(repository); }
  void upload() override { m_Splash->upload(); }
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override {}
  void process(float dt) override;
  void prerender() override { m_Splash->prerender(); }
  void render() override { m_Splash->render(); }
  void onResolutionChanged() override { m_Splash->OnResolutionChanged(); }

  cSplashMenuObject* GetSplashMenu() const { return m_Splash; }

 private:
  cSplashMenuObject* m_Splash = nullptr;
  bool m_Ready = false;
  bool m_HandedOn = false;
};

class cGUISplashObjectP2 : public GameFlowObject {
 public:
  // Takes the splash menu once it becomes current (a change to it that
  // does not complete leaves the menu with the first object).
  explicit cGUISplashObjectP2(cSplashMenuObject* splash);
  ~cGUISplashObjectP2() override;

  s32 addTo(Rv::LoadRepository& repository) override;
  void upload() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;
  void prerender() override { m_Splash->prerender(); }
  void render() override { m_Splash->render(); }
  void onResolutionChanged() override { m_Splash->OnResolutionChanged(); }

  cSplashMenuObject* GetSplashMenu() const { return m_Splash; }
  cGUIMainMenuObject* GetMainMenu() const { return m_MainMenu; }

 private:
  cSplashMenuObject* m_Splash = nullptr;
  cGUIMainMenuObject* m_MainMenu = nullptr;
  cQOMDefaultLayersHolder* m_DefaultLayers = nullptr;
  bool m_OwnsSplash = false;
};
