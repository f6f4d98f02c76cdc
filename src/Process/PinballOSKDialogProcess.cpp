/*
 * Shows the platform keyboard and polls it until the player leaves it. OnWork makes a controller,
 * which drives the one shared overlay, then reads how it closed and puts a posted text into m_Text
 * for the caller. The overlay's state, not the controller's m_Cancelled flag, decides the outcome.
 */
#include "Process/PinballOSKDialogProcess.h"

#include "platform/KeyboardOverlay.h"

namespace {

Rv::Platform::KeyboardOverlay& Overlay() { return Rv::Platform::KeyboardOverlay::instance(); }

}  // namespace

// --- The keyboard screen.

CustomKeyboardViewController::CustomKeyboardViewController() = default;

CustomKeyboardViewController::~CustomKeyboardViewController() {
  // The overlay is shared, so it is reset only if this controller has shown it and it is still
  // open.
  if (m_Shown && Overlay().isOpen()) Overlay().reset();
}

void CustomKeyboardViewController::Show() {
  m_Shown = true;
  m_Cancelled = false;
  Overlay().open();
}

void CustomKeyboardViewController::Hide() {
  if (Overlay().isOpen()) m_Cancelled ? Overlay().cancel() : Overlay().post();
}

std::string CustomKeyboardViewController::GetText() const { return Overlay().text(); }

bool CustomKeyboardViewController::IsCancelled() const {
  return m_Shown && Overlay().state() == Rv::Platform::KeyboardOverlay::State::Cancelled;
}

bool CustomKeyboardViewController::IsDismissed() const {
  // Without the m_Shown test, a state left by an earlier keyboard could pass for this one's.
  if (!m_Shown || Overlay().isOpen()) return false;
  return Overlay().state() == Rv::Platform::KeyboardOverlay::State::Posted ||
         Overlay().state() == Rv::Platform::KeyboardOverlay::State::Cancelled;
}

void CustomKeyboardViewController::buttonPressed() {
  // Set before Hide, which picks posting or cancelling by this flag.
  m_Cancelled = false;
  Hide();
}

void CustomKeyboardViewController::buttonCancelPressed() {
  m_Cancelled = true;
  Hide();
}

// --- The process.

cPinballOSKDialogProcess* cPinballOSKDialogProcess::Create(const Rv::PureUcs2& text) {
  return new cAppleOSKDialogProcess(text);
}

cAppleOSKDialogProcess::~cAppleOSKDialogProcess() = default;

bool cAppleOSKDialogProcess::OnWork(double) {
  switch (m_Step) {
    case kNotShown:
      m_Controller = std::make_unique<CustomKeyboardViewController>();
      m_Controller->SetText(m_Text);
      m_Controller->Show();
      m_Step = kShown;
      return false;
    case kShown:
      if (!m_Controller->IsDismissed()) return false;
      // Checked before the text is read, so a text the player cancelled does not reach m_Text.
      if (m_Controller->IsCancelled()) {
        m_Step = kCancelled;
        return false;
      }
      {
        const std::string typed = m_Controller->GetText();
        if (!m_Text.set(typed.data(), s32(typed.size()))) {
          // A character the game's text cannot hold: asked again.
          ++m_Refusals;
          // The step stays kShown, so later updates poll the reopened keyboard.
          m_Controller->Show();
          return false;
        }
      }
      m_Step = kConfirmed;
      return false;
    case kConfirmed: return true;
    default:
      SetError(kErrorCancelled);
      return true;
  }
}

bool cAppleOSKDialogProcess::OnCancel(double) {
  // Destroying the controller closes a keyboard that is still open, through its destructor.
  m_Controller.reset();
  return true;
}
