#pragma once
// GUI::cGUIScreen: one page of a menu: a movie, the components bound to its
// nodes (a component group), the focus navigation between them, the touch
// handler that routes touches to them and the screen handler (owned) with
// the page's own logic. The screen runs its activation and deactivation as
// a small state machine whose every step the handler may stretch over
// frames (fades, slides):
//
//   phase 0 idle -Activate-> 1 pre-activation -OnPreActivate-> 2 activation
//         -OnActivate-> 4 running -Deactivate-> 3 deactivation
//         -OnDeactivate-> Deactivated -> idle
//
// A handler step answers true when it is done; the screen moves on within
// the same Update. Deactivate during pre-activation ends the screen at
// once, without the handler's Deactivate. Input reaches the screen only
// while running.
//
// GUI::cGUIScreenHandler: the reflective base of screen handlers; the
// defaults below do nothing and finish each step at once, except
// OnDeactivate, which waits until the component group is done.
//
//   class cOptionsHandler : public GUI::cGUIScreenHandler {
//     GUI_CLASS(cOptionsHandler, GUI::cGUIScreenHandler)
//     void OnInitialize(Rv::LoadRepository&) override { new cSlider(m_Group, kVolume ...); }
//     void OnComponentEvent(int event, int id) override { ... }
//   };
//   auto* screen = new GUI::cGUIScreen(new cOptionsHandler, "options", "options.cfg", collection);
//
// A screen's name holds at most 32 bytes (longer names are cut). A screen
// without a handler gets the base handler. A movie that fails to load is
// logged; the screen reports it (IsLoaded) and its collection refuses to
// navigate to it.
#include "GUI/GUIComponent.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {
class LoadRepository;
class UploadRepository;
namespace Fp {
class Scene;
}
}  // namespace Rv

class cGraphicsLib;

namespace GUI {

struct sButtonEventData;
struct sTouchEventData;
struct sGestureData;
class cGUIScreen;
class cGUIScreenCollection;

class cGUIScreenHandler {
  GUI_ROOT_CLASS(cGUIScreenHandler)

 public:
  cGUIScreenHandler() = default;
  virtual ~cGUIScreenHandler() = default;
  cGUIScreenHandler(const cGUIScreenHandler&) = delete;
  cGUIScreenHandler& operator=(const cGUIScreenHandler&) = delete;

  virtual void OnInitialize(Rv::LoadRepository&) {}
  virtual void OnUpload(Rv::UploadRepository&) {}
  virtual void OnPostInitialize() {}
  virtual void Activate(s32) {}
  virtual bool OnPreActivate(f32) { return true; }
  virtual void StartActivation() {}
  virtual bool OnActivate(f32) { return true; }
  virtual void OnUpdate(f32) {}
  virtual void Deactivate(s32) {}
  // True once the component group is no longer processing.
  virtual bool OnDeactivate(f32 dt);
  virtual void Deactivated() {}
  virtual void OnComponentEvent(s32, s32) {}
  virtual bool OnButtonEvent(sButtonEventData&) { return false; }
  virtual bool OnTouchEvent(sTouchEventData&) { return false; }
  virtual void OnGestureEvent(sGestureData&) {}
  virtual void OnPreRender() {}
  virtual void OnRender() {}

  // The group's event delegate: OnComponentEvent.
  void ComponentCallback(s32 event, s32 componentId) { OnComponentEvent(event, componentId); }

  cGUIScreen* GetScreen() const { return m_Screen; }
  cGUIComponentGroup* GetComponentGroup() const { return m_Group; }
  cGUINavigationLayout* GetNavigationLayout() const { return m_Layout; }
  cGUITouchHandler* GetTouchHandler() const { return m_TouchHandler; }
  cGUIScreenCollection* GetScreenCollection() const { return m_Collection; }

 protected:
  friend class cGUIScreen;
  cGUIScreen* m_Screen = nullptr;
  cGUIComponentGroup* m_Group = nullptr;
  cGUINavigationLayout* m_Layout = nullptr;
  cGUITouchHandler* m_TouchHandler = nullptr;
  cGUIScreenCollection* m_Collection = nullptr;
};

class cGUIScreen : public cGUIRVMovieNodeOwner {
 public:
  static constexpr s32 kNameCapacity = 32;
  enum ePhase : u8 { kIdle = 0, kPreActivation = 1, kActivation = 2, kDeactivation = 3, kRunning = 4 };

  // Takes the handler (null: the base handler); the movie is named, not
  // read yet.
  cGUIScreen(cGUIScreenHandler* handler, const Rv::PureString& name, const Rv::PureString& movieName,
             cGUIScreenCollection* collection);
  // Hides the movie if shown; deletes the handler.
  ~cGUIScreen() override;
  cGUIScreen(const cGUIScreen&) = delete;
  cGUIScreen& operator=(const cGUIScreen&) = delete;

  virtual void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib, Rv::Fp::Scene* scene);
  virtual void Upload(Rv::UploadRepository& upload);
  virtual void PostInitialize();
  virtual void Activate(u32 param);
  virtual void Deactivate(u32 param);
  virtual void Deactivated();
  virtual void Update(f32 dt);
  virtual bool OnButtonEvent(sButtonEventData& event);
  virtual bool OnTouchEvent(sTouchEventData& event);
  virtual void OnGestureEvent(sGestureData& event);
  virtual void PreRender();
  virtual void Render();
  virtual bool IsActive() const { return m_Active != 0; }

  // Empties the touch handler when asked, then adds every component with a
  // touch input handler interface, in group order.
  void AutoRegisterTouchableComponents(bool clear);

  Rv::PureString GetName() const { return m_Name.view(); }
  ePhase GetPhase() const { return ePhase(m_Phase); }
  bool IsIndependent() const { return m_Independent != 0; }
  void SetIndependent(bool on) { m_Independent = on; }
  // The movie gave a root at Initialize.
  bool IsLoaded() const { return m_Loaded; }
  // A handler that cannot run on its configuration takes the screen out
  // (from its OnInitialize on): nothing navigates to it.
  void Refuse() { m_Loaded = false; }

  cGUIComponentGroup& GetComponentGroup() { return m_Group; }
  cGUINavigationLayout& GetNavigationLayout() { return m_Layout; }
  cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  cGUIScreenHandler* GetHandler() const { return m_Handler; }
  cGUIScreenCollection* GetCollection() const { return m_Collection; }
  void SetCollection(cGUIScreenCollection* collection);

 protected:
  bool IsMovieShown() const;

  cGUIComponentGroup m_Group;
  cGUINavigationLayout m_Layout;
  cGUITouchHandler m_TouchHandler;
  cGUIScreenHandler* m_Handler = nullptr;
  cGUIScreenCollection* m_Collection = nullptr;
  u8 m_Active = 0;
  u8 m_Phase = kIdle;
  Rv::EmbeddedString<kNameCapacity> m_Name;
  u8 m_Independent = 1;
  bool m_Loaded = false;
};

}  // namespace GUI
