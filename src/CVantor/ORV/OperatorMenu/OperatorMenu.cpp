/*
 * Runs the operator menu from its root: Activate links the table and gives the first child the
 * focus, and each Step then reads one input, passes it to the focused element, plays the matching
 * sound and draws. A non-null m_table means open, and m_focus decides who acts. The elements
 * change the focus through SetFocus, so Step checks it again after each input. The root also
 * answers whether the adjustments hold their factory values.
 */
#include "OperatorMenu/OperatorMenu.h"

#include "OperatorMenu/GUIDisplay.h"

#include "Ball/SampleServices.h"
#include "Sound/Sample.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

VT_REGISTER(OperatorMenu, "OperatorMenu") {
  VT_PROP(IdleCount, kVTSaved);
  VT_PROP_AS(font, VTFontPVP, kVTSaved);
  VT_PROP_AS(snd_enter, VTObjectPVPSampleBase, kVTSaved);
  VT_PROP_AS(snd_back, VTObjectPVPSampleBase, kVTSaved);
  VT_PROP_AS(snd_nav_left, VTObjectPVPSampleBase, kVTSaved);
  VT_PROP_AS(snd_nav_right, VTObjectPVPSampleBase, kVTSaved);
  VT_PROP_AS(snd_failed, VTObjectPVPSampleBase, kVTSaved);
  VT_PROP_AS(snd_save, VTObjectPVPSampleBase, kVTSaved);
  r.Slot("end", &Self::Onend);
  r.Slot("DMD_OperatorMenuMode", &Self::OnDMD_OperatorMenuMode);
  r.Slot("DMD_size_OFF", &Self::OnOverlaySize<0>);
  r.Slot("DMD_size_Small", &Self::OnOverlaySize<1>);
  r.Slot("DMD_size_Medium", &Self::OnOverlaySize<2>);
  r.Slot("DMD_size_Large", &Self::OnOverlaySize<3>);
  r.Slot("DMD_Position_Center", &Self::OnOverlayPosition<-1>);
  r.Slot("DMD_Position_topLeft", &Self::OnOverlayPosition<0>);
  r.Slot("DMD_Position_topCenter", &Self::OnOverlayPosition<1>);
  r.Slot("DMD_Position_topRight", &Self::OnOverlayPosition<2>);
  r.Slot("DMD_Position_bottomLeft", &Self::OnOverlayPosition<3>);
  r.Slot("DMD_Position_bottomRight", &Self::OnOverlayPosition<4>);
  VT_SIG(needAnExit);
}

void OperatorMenu::Initialize() {
  m_table = nullptr;
  Focus root;
  root.m_parent = this;
  Raise(Childs, root);
  m_forceFactory = false;
  m_idleFrames = 0;
}

void OperatorMenu::FocusBack(GUIParent*) { Raise(needAnExit); }

void OperatorMenu::Activate() {
  // A root without children returns before the table is linked, so the menu stays closed.
  GUIElement* first = Child(0);
  if (!first) return;
  m_table = &OperatorMenuTable::Of(GetEngine());
  m_forceFactory = false;
  m_idleFrames = 0;
  first->TakeFocus();
}

void OperatorMenu::Close() {
  // Unlike the "end" slot, this does not reset the table.
  m_focus = nullptr;
  m_table = nullptr;
}

void OperatorMenu::Onend() {
  m_focus = nullptr;
  // The table is fetched from the engine instead of m_table, so the reset also works when the menu
  // is not open.
  OperatorMenuTable::Of(GetEngine()).MenuResetTable();
  m_table = nullptr;
}

void OperatorMenu::OnDMD_OperatorMenuMode(const bool& on) {
  if (m_table) m_table->MenuSetOverlay(on);
}

bool OperatorMenu::IsFactorySettings() {
  VTEngine* engine = GetEngine();
  // Without an engine there are no settings to ask, which counts as factory.
  if (!engine) return true;
  bool factory = true;
  VTTypeManager::Iterator it = engine->GetTypeManager().GetIterator(Rv::PureString("Setting"));
  VTTarget* object = nullptr;
  // The search stops at the first adjustment that differs from its factory value; objects of
  // "FreeSetting" are passed over.
  while (factory && it.GetNext(object)) {
    if (!object || VTTarget::IsInstanceOf(object->GetDesc(), Rv::PureString("FreeSetting"))) continue;
    if (AdjustmentFactoryState* adjustment = dynamic_cast<AdjustmentFactoryState*>(object)) {
      factory = adjustment->IsFactorySetting();
    }
  }
  return factory;
}

void OperatorMenu::PlaySound(VTTarget* sound) {
  if (SampleBase* sample = dynamic_cast<SampleBase*>(sound)) {
    SfxInstance voice = sample->Play();
    voice.release();
  }
}

bool OperatorMenu::Step() {
  if (!m_table) return false;
  // An element that clears the focus during an input is noticed here, on the next Step.
  if (!m_focus) {
    // Closed without a reset: the overlay goes off with it.
    m_table->MenuSetOverlay(false);
    m_table = nullptr;
    return false;
  }

  const OperatorMenuTable::Input input = m_table->MenuInput();
  const u32 pressed = input.pressed;
  enum class Key { kNone, kEnter, kLeft, kRight, kBack };
  Key key = Key::kNone;
  // The order of the tests settles simultaneous inputs, with Enter first. The stick counts only
  // when it crosses the limit: -0.5 then -0.95 is Left, while -0.95 in both frames is nothing, so
  // holding it does not repeat.
  if (pressed & m_enterMask) {
    key = Key::kEnter;
  } else if ((input.stickBefore >= -0.9f && input.stickNow < -0.9f) || (pressed & 0xC0u)) {
    key = Key::kLeft;
  } else if ((input.stickBefore <= 0.9f && input.stickNow > 0.9f) || (pressed & 0x30u)) {
    key = Key::kRight;
  } else if (pressed & m_backMask) {
    key = Key::kBack;
  }
  if (key != Key::kNone) {
    m_idleFrames = 0;
    // The operation may move m_focus, so the element that receives the input is fixed beforehand.
    GUIParent* focus = m_focus;
    bool accepted = false;
    VTTarget* sound = nullptr;
    switch (key) {
      case Key::kEnter:
        accepted = focus->Enter();
        sound = m_snd_enter;
        break;
      case Key::kLeft:
        accepted = focus->Left();
        sound = m_snd_nav_left;
        break;
      case Key::kRight:
        accepted = focus->Right();
        sound = m_snd_nav_right;
        break;
      default:
        accepted = focus->Back();
        sound = m_snd_back;
        break;
    }
    PlaySound(accepted ? sound : m_snd_failed);
  }

  // The operation above may have cleared the focus, in which case nothing is drawn.
  if (m_focus) {
    ++m_idleFrames;
    GUIDisplay display;
    display.m_menu = this;
    display.m_blinkOn = (m_idleFrames / kBlinkFrames) % 2 == 0;
    m_focus->Render(display);
  }
  // With IdleCount 240, Idle first runs at count 241 and then on every frame until an input sets
  // the count back to 0.
  if (m_focus && static_cast<s64>(m_idleFrames) > m_IdleCount) m_focus->Idle();
  return m_table != nullptr;
}
