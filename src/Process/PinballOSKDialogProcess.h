#pragma once
// The on-screen keyboard as the share screen drives it: a process that
// shows the keyboard screen and ends once the player has left it.
//
//   RCOReference<cPinballOSKDialogProcess> keyboard(cPinballOSKDialogProcess::Create(message));
//   ... keyboard->IsFinished(): keyboard->HasError() ? cancelled : keyboard->GetText()
//
// cAppleOSKDialogProcess's steps: 0 the keyboard screen is made and shown
// (it opens empty, whatever text was given), 1 shown, 2 "Post" pressed,
// 3 "Cancel" pressed. After "Post" the process finishes in its next update
// without error and with the typed text (empty when nothing was typed);
// a typed text with a character outside the 16-bit range is refused: the
// keyboard opens again and the process goes on. After "Cancel" it
// finishes with error kErrorCancelled and the text it was given.
//
// CustomKeyboardViewController is the keyboard screen: the platform's
// keyboard overlay (Rv::Platform::KeyboardOverlay), laid out for portrait
// only. Main thread only.
#include "Process/PlatformLib/Process.h"

#include "rv/PureUcs2.h"
#include "rv/Ucs2.h"

#include <memory>
#include <string>

class CustomKeyboardViewController {
 public:
  static constexpr int kPortrait = 1;

  CustomKeyboardViewController();
  ~CustomKeyboardViewController();

  void Show();
  void Hide();
  // The typing area's text (UTF-8).
  std::string GetText() const;
  // Nothing: the typing area opens empty.
  void SetText(const Rv::PureUcs2&) {}
  // Left through "Cancel" (the button or Escape).
  bool IsCancelled() const;
  // Shown once and left again (posted or cancelled).
  bool IsDismissed() const;
  // "Post" and "Cancel".
  void buttonPressed();
  void buttonCancelPressed();
  static bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == kPortrait; }

 private:
  bool m_Shown = false;
  bool m_Cancelled = false;
};

class cPinballOSKDialogProcess : public PlatformLib::Process {
 public:
  static constexpr int kErrorCancelled = 1;

  // A new process holding the text (count 0: the caller's reference owns
  // it).
  static cPinballOSKDialogProcess* Create(const Rv::PureUcs2& text);

  const Rv::Ucs2& GetText() const { return m_Text; }

 protected:
  explicit cPinballOSKDialogProcess(const Rv::PureUcs2& text)
      : Process(Rv::String("cPinballOSKDialogProcess"), true), m_Text(text) {}

  Rv::Ucs2 m_Text;
};

class cAppleOSKDialogProcess : public cPinballOSKDialogProcess {
 public:
  enum eStep : int { kNotShown = 0, kShown = 1, kConfirmed = 2, kCancelled = 3 };

  explicit cAppleOSKDialogProcess(const Rv::PureUcs2& text) : cPinballOSKDialogProcess(text) {}
  ~cAppleOSKDialogProcess() override;

  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  int GetStep() const { return m_Step; }
  // Times a typed text was refused and the keyboard shown again.
  int GetRefusals() const { return m_Refusals; }

 private:
  int m_Step = kNotShown;
  int m_Refusals = 0;
  std::unique_ptr<CustomKeyboardViewController> m_Controller;
};
