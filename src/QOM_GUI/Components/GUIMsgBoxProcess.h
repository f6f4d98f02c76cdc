#pragma once
// The processes through which any part of the game asks the player: each
// fills a message-box request, hands it to the message-box handler in its
// first work step and finishes once the request is closed.
//
//   auto* box = new cGUIMsgBoxProcess(Rv::PureString("AYS_EXIT"), 4, 1, 0, nullptr);
//   box->AddFunction(Rv::PureString("YES"), GUI::kButtonConfirm, onYes);
//   box->AddFunction(Rv::PureString("GUI_NO"), GUI::kButtonBack, {});
//   // the process manager runs it; the caller may drop its handle
//
// cGUIMsgBoxProcess: a question with up to two buttons; the answer calls
// the function of the chosen button (an empty one only ends the process).
// A box closed unanswered (6) calls nothing; no answer at all (-1) or a
// button without a function sets error -1.
//
// cGUIWaitMsgBoxProcess: a waiting text, optionally with a cancel button
// (SetCancelable) and a time-out (m_TimeOut; the time does not run while
// the box is pre-empted). cGUIProgressWaitMsgBox shows a percentage: the
// text is a %n pattern given the progress times 100, cut to a whole
// number, and redrawn when the progress moves by more than 0.009.
//
// Without a message-box handler (the GUI's start makes it) a request is
// closed unanswered (6) at once, logged with its key.
//
// A text that is a key of the string table is shown as its text, any other
// as it stands; with parameters (AddParam, at most three) the text is a %n
// pattern for them, without it is never formatted.
#include "Process/PlatformLib/Process.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"

#include "rv/Delegate.h"
#include "rv/EmbeddedArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Ucs2.h"

// The text, its parameters and their set-up: shared by the processes.
class cGUIMsgBoxText {
 public:
  static constexpr s32 kMaxParams = 3;

  // A key of the string table, or a literal text; the request is named
  // after it in log lines.
  void SetText(const Rv::PureString& text, cGUIMsgBoxInstance& instance);
  // The parameter printed alone ("%n"); a fourth does nothing.
  void AddParam(const Rv::FormatParameter_Ucs2& parameter);
  // The request's text from the key or the literal text and the
  // parameters.
  void SetInstanceText(cGUIMsgBoxInstance& instance) const;
  Rv::PureString GetKey() const { return m_Key.view(); }

 private:
  Rv::EmbeddedFenceArray<Rv::Ucs2, kMaxParams> m_Params;
  Rv::EmbeddedString<64> m_Key;
  Rv::Ucs2 m_Literal;
};

class cGUIMsgBoxProcess : public PlatformLib::Process {
 public:
  using tFunction = Rv::Delegate<void(cGUIMsgBoxProcess*)>;
  static constexpr s32 kMaxFunctions = 4;

  // The text, the kind, the priority, the flags and the request to fill
  // (null: a new default request).
  cGUIMsgBoxProcess(const Rv::PureString& text, u32 kind, s8 priority, u8 flags,
                    cGUIDefaultMsgBoxInstance* instance);

  // A button with the key code and the text key, answered by the function
  // (at most four; a fifth call does nothing).
  void AddFunction(const Rv::PureString& textKey, s32 keyCode, tFunction function);
  void AddParam(const Rv::FormatParameter_Ucs2& parameter) { m_Text.AddParam(parameter); }

  bool OnWork(double dt) override;
  void Cancel() override;

  cGUIDefaultMsgBoxInstance* GetInstance() const { return m_Instance.Get(); }
  s32 GetFunctionCount() const { return m_FunctionCount; }

 private:
  RCOReference<cGUIDefaultMsgBoxInstance> m_Instance;
  tFunction m_Functions[kMaxFunctions];
  s32 m_FunctionCount = 0;
  cGUIMsgBoxText m_Text;
  s32 m_Step = 0;
};

class cGUIWaitMsgBoxProcess : public PlatformLib::Process {
 public:
  using tFunction = Rv::Delegate<void(cGUIWaitMsgBoxProcess*)>;

  // The text, the time in seconds, the kind, the priority and the flags.
  cGUIWaitMsgBoxProcess(const Rv::PureString& text, f32 time, u32 kind, s8 priority, u8 flags);

  // One button (key code 1) with the text key; the function runs when the
  // box is cancelled.
  void SetCancelable(const Rv::PureString& textKey, tFunction function);
  void AddParam(const Rv::FormatParameter_Ucs2& parameter) { m_Text.AddParam(parameter); }

  bool OnWork(double dt) override;
  void Cancel() override;

  cGUIDefaultMsgBoxInstance* GetInstance() const { return m_Instance.Get(); }
  f32 GetTimeLeft() const { return m_Time; }

  // The box closes itself once the time has run out.
  bool m_TimeOut = false;

 protected:
  cGUIWaitMsgBoxProcess(const Rv::PureString& text, f32 time, u32 kind, s8 priority, u8 flags,
                        cGUIDefaultMsgBoxInstance* instance);

  RCOReference<cGUIDefaultMsgBoxInstance> m_Instance;
  tFunction m_CancelFunction;
  cGUIMsgBoxText m_Text;
  s32 m_Step = 0;
  f32 m_Time = 0;
};

class cGUIProgressWaitMsgBox : public cGUIWaitMsgBoxProcess {
 public:
  class cProgressMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
   public:
    // The text as a %n pattern with the percentage (1024 units at most).
    void SetupMsgBoxText(cGUIMsgBoxLayer* layer, cGUIRVMovieNodeOwner& text, bool first) override;
    s32 GetPercent() const { return s32(m_Progress * 100.0f); }

    f32 m_Progress = 0;
  };

  cGUIProgressWaitMsgBox(const Rv::PureString& text, f32 time, s8 priority, u8 flags);

  // Stored, and the box redrawn, when it moves by more than 0.009.
  void SetProgressState(f32 progress);
  cProgressMsgBoxInstance* GetProgressInstance() const { return static_cast<cProgressMsgBoxInstance*>(m_Instance.Get()); }
};
