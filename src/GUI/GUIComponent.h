#pragma once
// Components: the interactive and animated elements of a screen (buttons,
// choosers, texts, sliders). A screen's component group owns them,
// activates, updates and deactivates them together and forwards their
// events (GenerateEvent) to the screen's handler with the component's id.
//
// Flags: 1 active; 2 enabled (activated with its group); 4 busy (its group
// keeps processing while any component is busy, e.g. during an exit
// animation); 8 follows movie changes; 16 focused; 32 takes part in focus
// navigation; 128 is left to buttons.
//
//   class cBlinker : public cBasicGUIComponent {       // GUIBasicComponent.h
//     GUI_CLASS(cBlinker, cBasicGUIComponent)
//     void Activate() override { m_Flags |= kActive; }
//     void Deactivate() override { m_Flags = (m_Flags & ~kActive) | kBusy; }  // busy until its fade ends
//     ...
//   };
//   new cBlinker(&group, 7);                            // the group owns it
//
// Group: Activate activates the enabled components; Update updates the
// active and busy ones; Deactivate deactivates the active ones and leaves
// the group processing until an Update finds none busy.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Delegate.h"
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace GUI {

class cGUIComponentGroup;

class cGUIComponent {
  GUI_ABSTRACT_ROOT_CLASS(cGUIComponent)

 public:
  enum eFlags : u32 {
    kActive = 1,
    kEnabled = 2,
    kBusy = 4,
    kFollowsMovie = 8,
    kFocused = 16,
    kNavigable = 32,
    kButtonFlag = 128,
  };

  cGUIComponent() = default;
  // Flags 2; the group (when not null) adds the component.
  cGUIComponent(cGUIComponentGroup* group, s32 id);
  // Leaves its group's list.
  virtual ~cGUIComponent();
  cGUIComponent(const cGUIComponent&) = delete;
  cGUIComponent& operator=(const cGUIComponent&) = delete;

  virtual void Initialize() {}
  virtual void PostInitialize() {}
  virtual void Activate() = 0;
  virtual void Update(f32) {}
  virtual void Deactivate() = 0;
  virtual void Deactivated() = 0;
  virtual void Disable() {}
  virtual void Enable() {}

  // The owner's OnComponentEvent(event, id); nothing without an owner.
  void GenerateEvent(s32 event) const;

  u32 GetFlags() const { return m_Flags; }
  bool HasFlag(u32 flag) const { return (m_Flags & flag) != 0; }
  void SetFlag(u32 flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
  bool IsActive() const { return HasFlag(kActive); }
  bool IsEnabled() const { return HasFlag(kEnabled); }
  bool IsBusy() const { return HasFlag(kBusy); }
  s32 GetId() const { return m_Id; }
  void SetId(s32 id) { m_Id = id; }
  cGUIComponentGroup* GetOwner() const { return m_Owner; }

 protected:
  friend class cGUIComponentGroup;
  cGUIComponentGroup* m_Owner = nullptr;
  u32 m_Flags = kEnabled;
  s32 m_Id = -1;
};

class cGUIComponentGroup {
 public:
  using EventDelegate = Rv::DelegateBaseVoid2<s32, s32>;
  enum eFlags : u8 { kActive = 1, kProcessing = 2 };

  cGUIComponentGroup() = default;
  // Deletes the components.
  virtual ~cGUIComponentGroup();
  cGUIComponentGroup(const cGUIComponentGroup&) = delete;
  cGUIComponentGroup& operator=(const cGUIComponentGroup&) = delete;

  virtual void Initialize();
  virtual void PostInitialize();
  virtual void Activate();
  virtual void Update(f32 dt);
  virtual void Deactivate();
  virtual void Deactivated();
  virtual bool IsActive() const { return (m_Flags & kActive) != 0; }
  // Active, or still waiting for busy components after Deactivate.
  virtual bool IsProcessing() const { return (m_Flags & (kActive | kProcessing)) != 0; }
  virtual void OnComponentEvent(s32 event, s32 componentId);

  // Appends the component (owned from now on) and sets its owner; null and
  // a component already in the group are ignored.
  void AddComponent(cGUIComponent* component);
  // Takes the component out of the list without deleting it.
  void RemoveComponent(cGUIComponent* component);
  s32 FindComponent(s32 id) const;
  cGUIComponent* GetComponent(s32 id) const;
  void ActivateComponent(s32 id);
  void ActivateComponentByIndex(s32 index);
  void DeactivateComponent(s32 id, bool finish);
  void DeactivateComponentByIndex(s32 index, bool finish);

  s32 GetComponentCount() const { return m_Components.count(); }
  cGUIComponent* GetComponentByIndex(s32 index) const {
    return index >= 0 && index < m_Components.count() ? m_Components[index] : nullptr;
  }
  void SetEventDelegate(const EventDelegate& delegate) { m_Event = delegate; }

 private:
  EventDelegate m_Event;
  Rv::DynamicArray<cGUIComponent*> m_Components;
  u8 m_Flags = 0;
};

}  // namespace GUI
