// The message-box handler under random sequences: each byte pair is an
// operation (ask a question through a message-box process or hand a bare
// request to the handler, with a random priority and flags; close one;
// answer the box on screen with a button or a tap outside; cancel a
// process; stop the service; let frames pass) on a layer double that
// takes a few frames to open and to close a box. After the sequence the
// frames run until the screen is free. Every request then ends with
// exactly one result: none is open or queued, each holds 0, 1 or 6, each
// process has finished, and each answered question called its function
// exactly once (and no other function ran).
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "support/MsgBoxLayerDouble.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Question {
  RCOReference<cGUIMsgBoxProcess> process;
  int calls[2] = {0, 0};
};

struct Answers {
  std::vector<Question>* questions;
  void Yes(cGUIMsgBoxProcess* p) { Note(p, 0); }
  void No(cGUIMsgBoxProcess* p) { Note(p, 1); }
  void Note(cGUIMsgBoxProcess* p, int button) {
    for (Question& q : *questions) {
      if (q.process.Get() == p) ++q.calls[button];
    }
  }
};

double s_now = 0;
double Clock() { return s_now; }

void Frame(rvtest::MsgBoxLayerDouble& layer) {
  layer.Process(1.0f / 60.0f);
  s_now += 1.0 / 60.0;
  PlatformLib::gProcessManager.Update();
}

void Check(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "gui_msgbox: the check at line %d failed\n", line);
  std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = (cClassRTIRegistry::GetInstance().Initialize(), GUI::log_gui.setLevel(5),
                                   PlatformLib::gProcessManager.SetUptimeSource(&Clock), true);
  (void)initialised;
  Rv::SharedPointer<rvtest::MsgBoxLayerDouble> layer(new rvtest::MsgBoxLayerDouble());
  layer->SetLayerName(Rv::String("Boxes"));
  GUI::gGUI.AddGUILayer(layer.get());
  cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
  Frame(*layer);

  std::vector<Question> questions;
  std::vector<RCOReference<cGUIDefaultMsgBoxInstance>> requests;
  Answers answers{&questions};
  questions.reserve(size);
  // The player picks one of the box's buttons, as the layer offers them.
  const auto answer = [&](int pick) {
    auto* shown = dynamic_cast<cGUIDefaultMsgBoxInstance*>(layer->GetInstance());
    if (!shown) return;
    const s32 n = shown->GetButtonCount();
    layer->Answer(s8(n > 0 ? pick % n : kMsgBoxClosed));
  };
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    const uint8_t arg = data[i + 1];
    const s8 priority = s8(s32(arg % 5) - 2);
    const u8 flags = u8((arg >> 3) & 1);
    switch (op % 9) {
      case 0: {
        auto* box = new cGUIMsgBoxProcess(Rv::PureString("QUESTION"), 0, priority, flags, nullptr);
        questions.push_back(Question{RCOReference<cGUIMsgBoxProcess>(box)});
        box->AddFunction(Rv::PureString("YES"), 0, cGUIMsgBoxProcess::tFunction::create<Answers, &Answers::Yes>(&answers));
        box->AddFunction(Rv::PureString("GUI_NO"), 1, cGUIMsgBoxProcess::tFunction::create<Answers, &Answers::No>(&answers));
        break;
      }
      case 1: {
        RCOReference<cGUIDefaultMsgBoxInstance> request(new cGUIDefaultMsgBoxInstance());
        request->m_Priority = priority;
        request->m_Flags = flags;
        request->AddButton(0, Rv::PureString("MBOK"));
        requests.push_back(request);
        handler->OpenMsgBox(request.Get());
        break;
      }
      case 2:
        if (!requests.empty()) handler->CloseMsgBox(requests[arg % requests.size()].Get());
        break;
      case 3:
        answer(arg);
        break;
      case 4:
        layer->Answer(kMsgBoxClosed);
        break;
      case 5:
        if (!questions.empty()) questions[arg % questions.size()].process->Cancel();
        break;
      case 6:
        if (arg % 16 == 0) handler->Stop();
        break;
      default:
        for (int f = 0; f <= arg % 8; ++f) Frame(*layer);
        break;
    }
    // The queue never holds a request twice, and holds nothing answered.
    for (s32 a = 0; a < handler->GetQueueCount(); ++a) {
      const s8 result = handler->GetQueued(a)->m_Result;
      CHECK(result == kMsgBoxNoAnswer || result == kMsgBoxPreempted);
      for (s32 b = a + 1; b < handler->GetQueueCount(); ++b) CHECK(handler->GetQueued(a) != handler->GetQueued(b));
    }
  }
  // The player answers whatever is still up, then the screen settles.
  const auto busy = [&] {
    for (const Question& q : questions) {
      if (!q.process->IsFinished()) return true;
    }
    return handler->IsActive() || handler->GetQueueCount() > 0;
  };
  for (int f = 0; f < 4000 && busy(); ++f) {
    answer(f);
    Frame(*layer);
  }
  for (int f = 0; f < 4; ++f) Frame(*layer);

  CHECK(!handler->IsActive() && handler->GetQueueCount() == 0);
  for (const RCOReference<cGUIDefaultMsgBoxInstance>& request : requests) {
    CHECK(!request->m_Open);
    CHECK(request->m_Result == 0 || request->m_Result == kMsgBoxClosed);
  }
  for (const Question& q : questions) {
    const cGUIMsgBoxProcess& p = *q.process;
    const s8 result = p.GetInstance()->m_Result;
    CHECK(p.IsFinished());
    CHECK(!p.GetInstance()->m_Open);
    if (p.IsCancelled()) {
      CHECK(q.calls[0] + q.calls[1] <= 1);
      continue;
    }
    CHECK(result == 0 || result == 1 || result == kMsgBoxClosed);
    CHECK(q.calls[0] == (result == 0 ? 1 : 0));
    CHECK(q.calls[1] == (result == 1 ? 1 : 0));
    CHECK(!p.HasError());
  }
  GUI::gGUI.RemoveGUILayer(layer.get());
  return 0;
}
