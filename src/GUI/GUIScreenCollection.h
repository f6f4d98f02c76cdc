#pragma once
// GUI::cGUIScreenCollection: a GUI layer holding the screens of one menu.
// It shows one current screen, plus the screens that were left and are
// still playing their deactivation (drawn beneath the current one, in the
// order they were left). Navigation moves between screens by name and
// keeps a history so that "back" returns along the way the player came;
// the history rules live in a navigator object (reference counted,
// replaceable at any time):
//
//   cDefaultGUIScreenCollectionNavigator   history = the stack of screens
//   cQB3GUIScreenCollectionNavigator       independent screens, one step
//                                          back at a time, a visit log
//
//   collection.AddScreen(new GUI::cGUIScreen(handler, "main", "main.cfg", &collection));
//   collection.Activate("main", 0);            // the entry point
//   collection.NavForward("options", 0, 0);    // main is left, options entered
//   collection.NavBack(1, 0, 0);               // back to main
//
// The first navigation parameter goes to the entered screen's Activate,
// the second to the left screen's Deactivate. Touches and gestures are
// converted into the scene camera's space before they reach the current
// screen. Once no screen is current and none deactivating, the collection
// is inactive and its history and visit log are empty.
//
// Bad input: a navigation to a name no screen bears, or to a screen whose
// movie failed to load, is logged with the name and changes nothing (the
// current screen and the history stay as they were).
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv::Fp {
class Scene;
}

namespace GUI {

class cGUIScreen;
class cGUIScreenCollection;

class cGUIScreenCollectionNavigationInterface : public Rv::ReferenceCounted {
  GUI_ABSTRACT_ROOT_CLASS(cGUIScreenCollectionNavigationInterface)

 public:
  cGUIScreenCollectionNavigationInterface() = default;
  explicit cGUIScreenCollectionNavigationInterface(cGUIScreenCollection* collection) : m_Collection(collection) {}
  ~cGUIScreenCollectionNavigationInterface() override = default;

  virtual void NavForward(const Rv::PureString& name, u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavBack(u32 count, u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavBackPrevious(u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavBackTo(const Rv::PureString& name, u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavBackToEntryPoint(u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavToEntryPoint(const Rv::PureString& name, u32 activateParam, u32 deactivateParam) = 0;
  virtual void NavForwardFromEntryPoint(const Rv::PureString& entryName, const Rv::PureString& name,
                                        u32 activateParam, u32 deactivateParam) = 0;

  cGUIScreenCollection* GetCollection() const { return m_Collection; }
  void SetCollection(cGUIScreenCollection* collection) { m_Collection = collection; }

 protected:
  cGUIScreenCollection* m_Collection = nullptr;
};

class cDefaultGUIScreenCollectionNavigator : public cGUIScreenCollectionNavigationInterface {
  GUI_CLASS(cDefaultGUIScreenCollectionNavigator, cGUIScreenCollectionNavigationInterface)

 public:
  using cGUIScreenCollectionNavigationInterface::cGUIScreenCollectionNavigationInterface;

  void NavForward(const Rv::PureString& name, u32 a, u32 d) override;
  void NavBack(u32 count, u32 a, u32 d) override;
  // Not offered by this navigator: does nothing.
  void NavBackPrevious(u32, u32) override {}
  void NavBackTo(const Rv::PureString& name, u32 a, u32 d) override;
  void NavBackToEntryPoint(u32 a, u32 d) override;
  void NavToEntryPoint(const Rv::PureString& name, u32 a, u32 d) override;
  void NavForwardFromEntryPoint(const Rv::PureString& entryName, const Rv::PureString& name, u32 a,
                                u32 d) override;
};

class cQB3GUIScreenCollectionNavigator : public cDefaultGUIScreenCollectionNavigator {
  GUI_CLASS(cQB3GUIScreenCollectionNavigator, cGUIScreenCollectionNavigationInterface)

 public:
  using cDefaultGUIScreenCollectionNavigator::cDefaultGUIScreenCollectionNavigator;

  void NavForward(const Rv::PureString& name, u32 a, u32 d) override;
  // Pops one entry whatever the count.
  void NavBack(u32 count, u32 a, u32 d) override;
  void NavBackPrevious(u32 a, u32 d) override;
  void NavBackTo(const Rv::PureString& name, u32 a, u32 d) override;
};

class cGUIScreenCollection : public cGUILayer {
  GUI_ABSTRACT_CLASS(cGUIScreenCollection, cGUILayer)

 public:
  using tScreenList = Rv::DynamicArray<cGUIScreen*>;

  // Installs a default navigator.
  cGUIScreenCollection();
  // Destroy.
  ~cGUIScreenCollection() override;

  // Layer slots (the orientation slots are the concrete collection's).
  void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) override;
  void Upload(Rv::UploadRepository& upload) override;
  void PostInitialize() override;
  void Process(f32 dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override;
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(sButtonEventData& event) override;
  bool OnTouchEvent(sTouchEventData& event) override;
  void OnGestureEvent(sGestureData& event) override;
  void Destroy() override;

  // Enters the screen as the entry point.
  virtual void Activate(const Rv::PureString& name, u32 param);
  // Leaves the current screen.
  virtual void Deactivate(u32 param);
  // Process calls it once the collection is inactive: no current screen,
  // empty deactivating screens, history and visit log.
  virtual void Deactivated();

  void NavForward(const Rv::PureString& name, u32 a, u32 d) { m_Navigator->NavForward(name, a, d); }
  void NavBack(u32 count, u32 a, u32 d) { m_Navigator->NavBack(count, a, d); }
  void NavBackPrevious(u32 a, u32 d) { m_Navigator->NavBackPrevious(a, d); }
  void NavBackTo(const Rv::PureString& name, u32 a, u32 d) { m_Navigator->NavBackTo(name, a, d); }
  void NavBackToEntryPoint(u32 a, u32 d) { m_Navigator->NavBackToEntryPoint(a, d); }
  void NavToEntryPoint(const Rv::PureString& name, u32 a, u32 d) { m_Navigator->NavToEntryPoint(name, a, d); }
  void NavForwardFromEntryPoint(const Rv::PureString& entryName, const Rv::PureString& name, u32 a, u32 d) {
    m_Navigator->NavForwardFromEntryPoint(entryName, name, a, d);
  }

  // Appends the screen (owned from now on) and sets its collection.
  void AddScreen(cGUIScreen* screen);
  // A screen whose handler is made by its registered class name (empty:
  // the base handler), appended; null (logged with the screen's name) when
  // no handler class of that name is registered.
  cGUIScreen* AddScreen(const Rv::PureString& handlerClass, const Rv::PureString& name,
                        const Rv::PureString& movieName);
  cGUIScreen* GetScreenByName(const Rv::PureString& name) const;
  s32 FindScreenByName(const Rv::PureString& name) const;
  // The GUI root's orientation.
  s32 GetOrientation() const;
  void RemoveFromActiveList(cGUIScreen* screen);

  // The steps navigators are made of. Leave: the screen's Deactivate(d),
  // and onto the deactivating list while it is still active. Enter: make
  // it current, Activate(a), off the deactivating list.
  void LeaveScreen(cGUIScreen* screen, u32 deactivateParam);
  void EnterScreen(cGUIScreen* screen, u32 activateParam);
  // The screen a navigation may go to: null (logged with the name and the
  // operation) when no screen bears it or its movie failed to load.
  cGUIScreen* NavigationTarget(const Rv::PureString& name, const char* operation) const;

  cGUIScreen* GetCurrentScreen() const { return m_Current; }
  void SetCurrentScreen(cGUIScreen* screen) { m_Current = screen; }
  tScreenList& GetScreens() { return m_Screens; }
  const tScreenList& GetScreens() const { return m_Screens; }
  tScreenList& GetHistory() { return m_History; }
  const tScreenList& GetHistory() const { return m_History; }
  tScreenList& GetVisitLog() { return m_VisitLog; }
  const tScreenList& GetVisitLog() const { return m_VisitLog; }
  tScreenList& GetDeactivatingScreens() { return m_Deactivating; }
  const tScreenList& GetDeactivatingScreens() const { return m_Deactivating; }

  void SetScene(Rv::Fp::Scene* scene) { m_Scene = scene; }
  Rv::Fp::Scene* GetScene() const { return m_Scene; }
  void SetNavigator(const Rv::SharedPointer<cGUIScreenCollectionNavigationInterface>& navigator);
  const Rv::SharedPointer<cGUIScreenCollectionNavigationInterface>& GetNavigator() const { return m_Navigator; }

 protected:
  // Converts into the scene camera's space (unchanged without a camera).
  void ConvertToCamera(sTouchEventData& event) const;
  void ConvertToCamera(sGestureData& event) const;

  tScreenList m_Screens;
  tScreenList m_History;
  tScreenList m_VisitLog;
  cGUIScreen* m_Current = nullptr;
  tScreenList m_Deactivating;
  Rv::Fp::Scene* m_Scene = nullptr;
  Rv::SharedPointer<cGUIScreenCollectionNavigationInterface> m_Navigator;
};

}  // namespace GUI
