#pragma once
// The menu-set widgets that a menu set of the game screens places on its
// numbered dummy nodes: cMenuSetButtonComponent, a plain animated button
// made by class name. Its "Anim" plays clip 0 when it takes the focus and
// clip 1 when it loses it; a press of the confirm button or a tap raises
// event 0 with the press sound, the focus raises event 1 (while active).
//
//   cObjectPtr made = registry.GetClass("cMenuSetButtonComponent")->CreateObject();
//   auto* b = made.GetInterface<cMenuSetButtonComponent>();
//   b->SetNode(movie, "Root.Menu.Item01");  group.AddComponent(b);
//   b->PostInitialize();  b->Activate();
//
// A movie without "Area" or "Anim" is refused with a message naming the
// movie and the path; such a button stays inactive.
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUISFX.h"

class cMenuSetButtonComponent : public cMenuSetBasicComponent {
  GUI_CLASS(cMenuSetButtonComponent, cMenuSetBasicComponent)

 public:
  cMenuSetButtonComponent() = default;

  void PostInitialize() override { SetupNodes(); }
  void SetupNodes() override;
  void Activate() override;
  void Update(f32) override {}
  void Deactivate() override;
  void Deactivated() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& event) override;

  // The GUI sound set's slot played on a press (the press sound unless
  // a screen sets another).
  s32 GetPressSound() const { return m_PressSound; }
  void SetPressSound(s32 slot) { m_PressSound = slot; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 private:
  void PlayClip(s32 clip);

  cGUIRVMovieNodeOwner m_Anim;
  s32 m_PressSound = cGUISFX::kButtonPress;
  tQOMAutoNavInterface<cGUIButtonComponent> m_AutoNav{this};
};
