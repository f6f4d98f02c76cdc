/*
 * Runs message boxes as processes that poll a shared request object. In both OnWork methods
 * FirstSteps composes the text and opens the request on the first call; later calls watch m_Open
 * and, once it is false, act on m_Result. The text is composed once, at opening, so parameters
 * have to be added before the first work step. The handler is looked up at each use and may be
 * absent.
 */
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Game/StringTable.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"

#include "rv/StaticUcs2.h"
#include "rv/String.h"

#include <cmath>

namespace {

cGUIMsgBoxHandler* Handler() { return PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek(); }

// Hands the request to the handler; without one (no GUI was started) the
// request is closed unanswered at once.
void Open(cGUIMsgBoxInstance& instance, const cGUIMsgBoxText& text) {
  text.SetInstanceText(instance);
  if (cGUIMsgBoxHandler* handler = Handler()) {
    handler->OpenMsgBox(&instance);
    return;
  }
  // These two values let the next work step finish normally: cGUIMsgBoxProcess calls no function
  // on kMsgBoxClosed, and the waiting process skips its cancel function.
  instance.m_Result = kMsgBoxClosed;
  instance.m_Open = false;
  GUI::log_gui.write(Rv::logWarning, "message box \"%n\" closed unanswered: there is no message-box service",
                     instance.GetLogName());
}

// Step 0 opens the request; a step other than 0 and 1 is an error. True
// when the run ends there, with what the work step answers in done.
bool FirstSteps(PlatformLib::Process& process, s32& step, cGUIMsgBoxInstance& instance, const cGUIMsgBoxText& text,
                bool& done) {
  if (step == 0) {
    Open(instance, text);
    // The step ends here even if the request was closed at once, so a result is read one call
    // later at the earliest.
    step = 1;
    done = process.HasError();
    return true;
  }
  if (step == 1) return false;
  process.SetError(-1);
  done = true;
  return true;
}

}  // namespace

// --- cGUIMsgBoxText

void cGUIMsgBoxText::SetText(const Rv::PureString& text, cGUIMsgBoxInstance& instance) {
  // Without a string table every text is taken for a key (the GUI's own
  // text lookup answers it).
  instance.SetLogName(text);
  const bool key = !StringTable::sInstance || StringTable::sInstance->getIndex(text) >= 0;
  // A key that m_Key cannot hold falls through and is kept as a literal text.
  if (key && m_Key.set(text)) return;
  m_Key.set(Rv::PureString(""));
  m_Literal.set(text);
}

void cGUIMsgBoxText::AddParam(const Rv::FormatParameter_Ucs2& parameter) {
  if (m_Params.isFull()) return;
  Rv::Ucs2 printed;
  // Printing at once keeps only the finished text, so the caller's value need not live until the
  // box opens.
  printed.formatArray(Rv::PureString("%n"), 1, &parameter);
  m_Params.add(printed);
}

void cGUIMsgBoxText::SetInstanceText(cGUIMsgBoxInstance& instance) const {
  Rv::PureUcs2 text = m_Literal;
  // An empty literal means that the key decides; without a parameter holder the text becomes
  // empty.
  if (m_Literal.length() == 0) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    text = holder ? holder->GetText(m_Key.view()) : Rv::PureUcs2();
  }
  if (m_Params.count() == 0) {
    instance.m_Text.set(text);
  } else {
    // The entries all start as parameter 0, and the loop replaces those from 1 up to the count.
    // Two parameters a and b give {a, b, a}, of which formatArray is told to use two.
    Rv::FormatParameter_Ucs2 parameters[kMaxParams] = {m_Params[0], m_Params[0], m_Params[0]};
    for (s32 i = 1; i < m_Params.count(); ++i) parameters[i] = Rv::FormatParameter_Ucs2(m_Params[i]);
    instance.m_Text.formatArray(text, m_Params.count(), parameters);
  }
}

// --- cGUIMsgBoxProcess

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Rv::PureString& text, u32 kind, s8 priority, u8 flags,
                                     cGUIDefaultMsgBoxInstance* instance)
    : Process(Rv::String("cGUIMsgBoxProcess"), true),
      m_Instance(instance ? instance : new cGUIDefaultMsgBoxInstance()) {
  // The constructor only fills the request, overwriting these fields in an instance passed in;
  // nothing is opened until the first work step.
  m_Instance->m_Flags = flags;
  m_Instance->m_Priority = priority;
  m_Instance->m_Kind = kind;
  m_Text.SetText(text, *m_Instance);
}

void cGUIMsgBoxProcess::AddFunction(const Rv::PureString& textKey, s32 keyCode, tFunction function) {
  if (m_FunctionCount >= kMaxFunctions) return;
  // The function is stored in the same call that adds its button, because OnWork uses the result
  // as an index into m_Functions.
  m_Functions[m_FunctionCount++] = function;
  m_Instance->AddButton(keyCode, textKey);
}

bool cGUIMsgBoxProcess::OnWork(double) {
  bool done = false;
  if (FirstSteps(*this, m_Step, *m_Instance, m_Text, done)) return done;
  if (m_Instance->m_Open) return HasError();
  const s32 result = m_Instance->m_Result;
  // With two functions, result 1 calls the second one, while result 2 has no function and sets
  // error -1.
  if (result >= 0 && result <= 5 && result < m_FunctionCount) {
    m_Functions[result](this);
  } else if (result != kMsgBoxClosed) {
    SetError(-1);
  }
  return true;
}

void cGUIMsgBoxProcess::Cancel() {
  if (cGUIMsgBoxHandler* handler = Handler()) handler->CloseMsgBox(m_Instance.Get());
  Process::Cancel();
}

// --- cGUIWaitMsgBoxProcess

cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Rv::PureString& text, f32 time, u32 kind, s8 priority, u8 flags)
    : cGUIWaitMsgBoxProcess(text, time, kind, priority, flags, new cGUIDefaultMsgBoxInstance()) {}

// The instance is dereferenced at once and must not be null, unlike in cGUIMsgBoxProcess; a
// derived class passes its own request type here.
cGUIWaitMsgBoxProcess::cGUIWaitMsgBoxProcess(const Rv::PureString& text, f32 time, u32 kind, s8 priority, u8 flags,
                                             cGUIDefaultMsgBoxInstance* instance)
    : Process(Rv::String("cGUIWaitMsgBoxProcess"), true), m_Instance(instance), m_Time(time) {
  m_Instance->m_Flags = flags;
  m_Instance->m_Priority = priority;
  m_Instance->m_Kind = kind;
  m_Text.SetText(text, *m_Instance);
}

void cGUIWaitMsgBoxProcess::SetCancelable(const Rv::PureString& textKey, tFunction function) {
  // Earlier buttons go first, so the cancel button stands alone and OnWork can take result 0 for
  // it.
  m_Instance->ClearButtons();
  m_Instance->AddButton(1, textKey);
  ++m_Instance->m_Revision;
  m_CancelFunction = function;
}

bool cGUIWaitMsgBoxProcess::OnWork(double dt) {
  bool done = false;
  if (FirstSteps(*this, m_Step, *m_Instance, m_Text, done)) return done;
  if (m_Instance->m_Open) {
    // The time runs down even while m_TimeOut is false, so switching it on late can close the box
    // at the next step.
    if (m_Instance->m_Result != kMsgBoxPreempted) m_Time -= f32(dt);
    // Exactly zero is still in time: 2 seconds at 0.5 a step reach 0 on the fourth countdown and
    // close on the fifth. A time-out finishes the process without calling the cancel function.
    if (m_TimeOut && m_Time < 0) {
      if (cGUIMsgBoxHandler* handler = Handler()) handler->CloseMsgBox(m_Instance.Get());
      return true;
    }
    return HasError();
  }
  const s32 result = m_Instance->m_Result;
  if (result == 0 || result == kMsgBoxNoAnswer) {
    // The error is set before the function runs, so the function can already see it.
    if (result == kMsgBoxNoAnswer) SetError(-1);
    m_CancelFunction(this);
    Cancel();
    // This path ends the process through Cancel and not by reporting a finished step.
    return false;
  }
  return true;
}

void cGUIWaitMsgBoxProcess::Cancel() {
  // The cancel function may have cancelled the process itself before OnWork does; the check keeps
  // the request from being closed twice.
  if (!IsCancelled()) {
    if (cGUIMsgBoxHandler* handler = Handler()) handler->CloseMsgBox(m_Instance.Get());
  }
  Process::Cancel();
}

// --- cGUIProgressWaitMsgBox

cGUIProgressWaitMsgBox::cGUIProgressWaitMsgBox(const Rv::PureString& text, f32 time, s8 priority, u8 flags)
    : cGUIWaitMsgBoxProcess(text, time, 0, priority, flags, new cProgressMsgBoxInstance()) {}

void cGUIProgressWaitMsgBox::SetProgressState(f32 progress) {
  cProgressMsgBoxInstance* instance = GetProgressInstance();
  // The comparison is with the last stored value, so small moves add up: from 0.50, 0.505 is
  // dropped but 0.51 is stored. The negated form also drops a NaN.
  if (!(std::fabs(progress - instance->m_Progress) > 0.009f)) return;
  instance->m_Progress = progress;
  ++instance->m_Revision;
}

void cGUIProgressWaitMsgBox::cProgressMsgBoxInstance::SetupMsgBoxText(cGUIMsgBoxLayer*, cGUIRVMovieNodeOwner& text,
                                                                      bool) {
  cRenderableTextObject* object = text.AsText();
  const auto* node = dynamic_cast<const cGUIRVTextNode*>(text.GetNode());
  if (!object || !node) return;
  u16 buffer[1024];
  Rv::StaticUcs2 shown(buffer);
  const s32 percent = GetPercent();
  // Without parameters SetInstanceText leaves the %n in m_Text, so the pattern can be filled again
  // at each set-up; a progress of 0.755 prints 75.
  shown.format(Rv::PureUcs2(m_Text), percent);
  object->SetText(shown, GUI::cGUITextCreator::eAlign(node->m_VAlign), GUI::cGUITextCreator::eAlign(node->m_HAlign),
                  1.0f);
  object->SetAlpha(1.0f);
}
