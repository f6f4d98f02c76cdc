#pragma once
// cQOMMenuObject: the GUI half of a game-flow object (the main menu, the
// pause menu, the start-up and splash menus). It owns the layers built
// from a GUI configuration file, takes them through the flow's stages,
// registers them with the GUI root, drives the whole GUI every frame and
// draws the menu scene and the layers in a fixed sequence of passes. The
// flow object that owns it forwards its own stages:
//
//   addTo, initialize    loader thread   layers loaded (SetOwner first for
//                                        layers with cQOMGUILayerInterface)
//   upload, postInitialize  main thread  layers registered with the root,
//                                        the configuration cache pruned
//   process, prerender, render  main, every frame
//   removeFrom, destroy  main thread     layers unregistered and destroyed
//
// A menu file that is missing or does not parse is logged, and addTo then
// reports the object as not enterable (the flow change fails).
//
// Passes (flags of QOMRenderFlags.h, the same for every step of a frame):
// PreparePrimaryRender, RenderSceneToPrimary, RenderFlaggedRenderables,
// FinishPrimaryRender, then RenderGUIToPrimaryAfterPost. The secondary
// display's steps do nothing on this platform. Nothing in the passes
// allocates.
//
// Every sub-configuration of a menu object's own configuration (filled by
// SerializeRoot) is a layer; other keys are ignored.
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cQOMGUIParamHolder;

namespace Rv {
class LoadRepository;
class UploadRepository;
namespace Fp {
class Scene;
class Space;
}  // namespace Fp
}  // namespace Rv

// The menu objects' descriptor: keys without a property go to the object.
class tQOMMenuObjectClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

class cQOMMenuObject {
  GUI_ABSTRACT_FAMILY_ROOT_CLASS(cQOMMenuObject, tQOMMenuObjectClassRTI)

 public:
  using tLayerList = Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>>;

  // The scene is the parameter holder's menu scene.
  cQOMMenuObject();
  virtual ~cQOMMenuObject();
  cQOMMenuObject(const cQOMMenuObject&) = delete;
  cQOMMenuObject& operator=(const cQOMMenuObject&) = delete;

  // A sub-configuration becomes a layer; anything else is ignored.
  virtual void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer);
  // 0 when the object can be entered; 1 when its menu file failed.
  virtual s32 addTo(Rv::LoadRepository& repository);
  virtual void initialize(Rv::UploadRepository& repository);
  virtual void upload();
  virtual void postInitialize();
  virtual void removeFrom();
  virtual void destroy();
  virtual void process(f32 dt);
  virtual void prerender();
  virtual void render() {}
  virtual void OnResolutionChanged();
  // The space the stereo pair's parallax is measured to; none in the base.
  virtual Rv::Fp::Space* Get3DCameraSpace() { return nullptr; }

  // The layers of the file named under the GUI configuration folder.
  void CreateFrom(const Rv::PureString& fileName);
  void AddGUILayer(GUI::cGUILayer* layer);

  void PreparePrimaryRender(s32 flags);
  void RenderSceneToPrimary();
  void FinishPrimaryRender(s32 flags);
  void PrepareSecondaryRender(s32) {}
  void RenderSceneToSecondary() {}
  void FinishSecondaryRender(s32) {}
  // The root's active layers with the flagged interface, in the root's
  // order.
  void RenderFlaggedRenderables(s32 flags);
  // After the post effect: a clear when glow is on and flags ask for it
  // (kClearBeforeAfterPost), then the layers with kPassAfterPost added.
  void RenderGUIToPrimaryAfterPost(s32 flags);

  const tLayerList& GetLayers() const { return m_Layers; }
  Rv::Fp::Scene* GetScene() const { return m_Scene; }
  bool IsStereoEnabled() const { return m_StereoEnabled; }
  bool LoadFailed() const { return m_LoadFailed; }
  // What CreateFrom logged when the menu file failed (empty otherwise).
  const Rv::String& GetLoadFailure() const { return m_LoadFailure; }

 protected:
  tLayerList m_Layers;
  Rv::Fp::Scene* m_Scene = nullptr;
  bool m_StereoEnabled = false;

 private:
  bool m_LoadFailed = false;
  Rv::String m_LoadFailure;
};
