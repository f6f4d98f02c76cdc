// Message boxes on a headless 64 x 64 rig: the handler's order and results
// over a table of request sequences, the answer rules of a YES/NO box, the
// button layout, progress and wait boxes, the mended rows (a third button,
// a stopped service, a refusal, a destroyed layer), bad texts, the pointer,
// and the boxes seen against their goldens.
//
// The movie is the test's own: a model with the camera "Cam_GUI" (the
// frame's orthographic view, one pixel per hundredth of a unit), a dimming
// backdrop, the window (0.5 x 0.36, its area and its text rectangle) and
// the three button dummies (x -0.12, 0, 0.12 at y -0.1); a button model
// (face, area 0.2 x 0.08 and caption); clips "in" 0-0.2 s and "out"
// 0.2-0.4 s for the window and the backdrop.
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/QOMChatDisplay.h"
#include "QOM_GUI/Components/QOMGuiServices.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Game/Applet.h"
#include "Game/Services.h"
#include "Game/StringTable.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"
#include "support/GuiMovieFrame.h"
#include "support/MsgBoxMovie.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
using rvtest::MsgBoxSuite;
using rvtest::text16;

// --- The handler's order and results.

// One step of a sequence: open a request (its name, priority, flags),
// answer the box on screen with a button code, close a request, or let the
// frames run until the screen has settled.
struct Step {
  enum Kind { kOpen, kAnswer, kClose, kSettle } kind;
  char name = 0;
  s8 priority = 0;
  u8 flags = 0;
  s32 code = 0;
};
Step open(char name, s8 priority = 0, u8 flags = 0) { return {Step::kOpen, name, priority, flags}; }
Step answer(s32 code) { return {Step::kAnswer, 0, 0, 0, code}; }
Step close(char name) { return {Step::kClose, name}; }
Step settle() { return {Step::kSettle}; }

struct Sequence {
  const char* what;
  std::vector<Step> steps;
  std::string shown;                      // the requests in the order they took the screen
  std::map<char, std::string> results;    // each request's results, in order, as they changed
};

class MsgBoxHandlerTable : public MsgBoxSuite {};

TEST_F(MsgBoxHandlerTable, SequencesShowInOrderAndEveryRequestEndsWithOneResult) {
  const std::vector<Sequence> table = {
      {"two of equal priority: the second takes the screen, the first returns",
       {open('A'), settle(), open('B'), settle(), answer(0), settle(), answer(1), settle()},
       "ABA",
       {{'A', "7 -1 1"}, {'B', "0"}}},
      {"flag bit 0 keeps the box on screen; the other waits",
       {open('A', 0, 1), settle(), open('B', -3), settle(), answer(0), settle(), answer(0), settle()},
       "AB",
       {{'A', "0"}, {'B', "0"}}},
      {"a less urgent request waits for the one shown",
       {open('A', 0), settle(), open('B', 2), settle(), answer(1), settle(), answer(0), settle()},
       "AB",
       {{'A', "1"}, {'B', "0"}}},
      {"a more urgent request comes first among the queued",
       {open('A', 0, 1), settle(), open('B', 5), open('C', 1), settle(), answer(0), settle(), answer(0), settle(),
        answer(0), settle()},
       "ACB",
       {{'A', "0"}, {'B', "0"}, {'C', "0"}}},
      {"closing a queued request gives 6 and removes it",
       {open('A', 0, 1), settle(), open('B', 1), close('B'), settle(), answer(0), settle()},
       "A",
       {{'A', "0"}, {'B', "6"}}},
      {"closing the shown one plays it out and the next appears",
       {open('A', 0, 1), settle(), open('B', 1), close('A'), settle(), answer(1), settle()},
       "AB",
       {{'A', "6"}, {'B', "1"}}},
      {"an answered box leaving the screen is not pre-empted",
       {open('A'), settle(), answer(0), open('B'), settle(), answer(0), settle()},
       "AB",
       {{'A', "0"}, {'B', "0"}}},
      {"code 12 answers the last button",
       {open('A'), settle(), answer(12), settle()},
       "A",
       {{'A', "1"}}},
  };
  for (const Sequence& sequence : table) {
    SCOPED_TRACE(sequence.what);
    std::map<char, RCOReference<cGUIDefaultMsgBoxInstance>> requests;
    std::map<char, std::string> results;
    std::map<char, s8> last;
    std::string shown;
    cGUIMsgBoxInstance* onScreen = nullptr;
    const auto watch = [&] {
      cGUIMsgBoxInstance* active = handler().GetActive();
      if (active && active != onScreen && active->m_Result == kMsgBoxNoAnswer) {
        for (auto& [name, request] : requests) {
          if (request.Get() == active) shown += name;
        }
      }
      onScreen = active;
      for (auto& [name, request] : requests) {
        if (request->m_Result != last[name]) {
          results[name] += (results[name].empty() ? "" : " ") + std::to_string(request->m_Result);
          last[name] = request->m_Result;
        }
      }
    };
    for (const Step& step : sequence.steps) {
      switch (step.kind) {
        case Step::kOpen: {
          RCOReference<cGUIDefaultMsgBoxInstance> request(yesNoRequest(step.priority, step.flags));
          requests[step.name] = request;
          last[step.name] = kMsgBoxNoAnswer;
          handler().OpenMsgBox(request.Get());
          break;
        }
        case Step::kAnswer:
          ASSERT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kShown);
          press(step.code);
          break;
        case Step::kClose:
          handler().CloseMsgBox(requests[step.name].Get());
          break;
        case Step::kSettle:
          for (int i = 0; i < 40; ++i) {
            frame();
            watch();
          }
          break;
      }
      watch();
    }
    EXPECT_EQ(shown, sequence.shown);
    EXPECT_EQ(results, sequence.results);
    for (auto& [name, request] : requests) {
      EXPECT_FALSE(request->m_Open) << name;
      EXPECT_FALSE(request->m_Shown) << name;
    }
    EXPECT_FALSE(handler().IsActive());
    EXPECT_EQ(handler().GetQueueCount(), 0);
    EXPECT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kHidden);
  }
}

// --- A YES/NO box.

class MsgBoxYesNo : public MsgBoxSuite {
 protected:
  struct Asker {
    void Yes(cGUIMsgBoxProcess*) { ++yes; }
    int yes = 0;
  };
  // The "AYS_EXIT" question as the game asks it, shown.
  cGUIMsgBoxProcess* ask() {
    auto* box = new cGUIMsgBoxProcess(PureString("AYS_EXIT"), 4, 1, 0, nullptr);
    box->AddFunction(PureString("YES"), 0, cGUIMsgBoxProcess::tFunction::create<Asker, &Asker::Yes>(&asker));
    box->AddFunction(PureString("GUI_NO"), 1, cGUIMsgBoxProcess::tFunction());
    process = RCOReference<PlatformLib::Process>(box);
    frames(30);
    EXPECT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kShown);
    return box;
  }
  void finish() {
    frames(40);
    EXPECT_TRUE(process->IsFinished());
  }
  Asker asker;
  RCOReference<PlatformLib::Process> process;
};

TEST_F(MsgBoxYesNo, CodeTwelveAndBackAnswerNoWithoutCallingYes) {
  for (const s32 code : {12, s32(GUI::kButtonBack)}) {
    SCOPED_TRACE(code);
    cGUIMsgBoxProcess* box = ask();
    press(code);
    finish();
    EXPECT_EQ(box->GetInstance()->m_Result, 1);
    EXPECT_FALSE(box->HasError());
    EXPECT_EQ(asker.yes, 0);
  }
}

TEST_F(MsgBoxYesNo, TouchingYesCallsItOnceAndATapOutsideCallsNothing) {
  cGUIMsgBoxProcess* box = ask();
  tap(32 - 12, 32 + 10);  // the first button, at dummy_button01
  finish();
  EXPECT_EQ(box->GetInstance()->m_Result, 0);
  EXPECT_EQ(asker.yes, 1);
  EXPECT_FALSE(box->HasError());

  box = ask();
  tap(2, 2);  // the dimmed corner, outside the window
  finish();
  EXPECT_EQ(box->GetInstance()->m_Result, kMsgBoxClosed);
  EXPECT_EQ(asker.yes, 1);
  EXPECT_FALSE(box->HasError());
}

TEST_F(MsgBoxYesNo, ThePointerIsShownWhileTheBoxIsUpAndTheChatDisplayHidden) {
  struct Chat final : cQOMChatDisplay {
    void DisableDisplay() override { ++count; }
    void EnableDisplay() override { --count; }
    int count = 0;
  } chat;
  cQOMChatDisplay::Set(&chat);
  const s32 before = gApplet.cursorCounter();
  ask();
  EXPECT_EQ(gApplet.cursorCounter(), before + 1);
  EXPECT_EQ(chat.count, 1);
  press(1);
  finish();
  EXPECT_EQ(gApplet.cursorCounter(), before);
  EXPECT_EQ(chat.count, 0);
  cQOMChatDisplay::Set(nullptr);
}

// --- Layout, texts, progress and waiting.

class MsgBoxLayout : public MsgBoxSuite {};

TEST_F(MsgBoxLayout, OneButtonSitsAtTheMiddleDummyTwoAtTheOuterOnes) {
  RCOReference<cGUIDefaultMsgBoxInstance> one(new cGUIDefaultMsgBoxInstance());
  one->AddButton(0, PureString("MBOK"));
  handler().OpenMsgBox(one.Get());
  frames(30);
  EXPECT_EQ(layer().GetButton(0).GetDummy(), PureString("dummy_button02"));
  EXPECT_TRUE(layer().GetButton(0).IsVisible());
  EXPECT_FALSE(layer().GetButton(1).IsVisible());
  EXPECT_NEAR(buttonX(0), 0.0f, 1e-4f);
  press(0);
  frames(40);

  RCOReference<cGUIDefaultMsgBoxInstance> two(yesNoRequest(0, 0));
  handler().OpenMsgBox(two.Get());
  frames(30);
  EXPECT_EQ(layer().GetButton(0).GetDummy(), PureString("dummy_button01"));
  EXPECT_EQ(layer().GetButton(1).GetDummy(), PureString("dummy_button03"));
  EXPECT_TRUE(layer().GetButton(1).IsVisible());
  EXPECT_NEAR(buttonX(0), -0.12f, 1e-4f);
  EXPECT_NEAR(buttonX(1), 0.12f, 1e-4f);
  press(0);
  frames(40);
}

// "ButtonTextureA" and "ButtonTextureB" of a layer's configuration: the
// confirm texture in the first slot and the cancel texture in the second,
// swapped where the confirm and cancel buttons are; Destroy lets both go.
TEST_F(MsgBoxLayout, ButtonTexturesFollowTheConfirmCancelSwapAndGoWithTheLayer) {
  s_rig->addFile("gui/gfx/box_ok.rvt", rvtest::pixelTexture(0, 200, 0));
  s_rig->addFile("gui/gfx/box_cancel.rvt", rvtest::pixelTexture(200, 0, 0));
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "as configured");
    s_rig->holder().xoSwitch = swapped;
    const std::string path = swapped ? "gui/box_textures_swapped.cfg" : "gui/box_textures.cfg";
    s_rig->addFile(path, "Box = { Class = cGUIMsgBoxLayer Movie = msgbox.cfg\n"
                         "  ButtonTextureA = box_ok.rvt ButtonTextureB = box_cancel.rvt }\n");
    Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
    GUI::cGUILayer::CreateLayersFrom(PureString(path.data(), s32(path.size())), layers);
    s_rig->holder().xoSwitch = false;
    ASSERT_EQ(layers.count(), 1);
    auto* box = dynamic_cast<cGUIMsgBoxLayer*>(layers[0].get());
    ASSERT_NE(box, nullptr);
    box->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    // The same files through handles of their own share the entries.
    cGUIRVTexture ok, cancel;
    ok.Create(PureString("box_ok.rvt"), true);
    cancel.Create(PureString("box_cancel.rvt"), true);
    ASSERT_GE(ok.GetIndex(), 0);
    ASSERT_GE(cancel.GetIndex(), 0);
    ASSERT_NE(ok.GetIndex(), cancel.GetIndex());
    const cGUIRVTexture* first = box->GetButtonTexture(0);
    const cGUIRVTexture* second = box->GetButtonTexture(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetIndex(), swapped ? cancel.GetIndex() : ok.GetIndex());
    EXPECT_EQ(second->GetIndex(), swapped ? ok.GetIndex() : cancel.GetIndex());
    box->Destroy();
    EXPECT_EQ(box->GetButtonTexture(0), nullptr);
    EXPECT_EQ(box->GetButtonTexture(1), nullptr);
    // The last handles on the files take them out of the registry.
    const s32 okIndex = ok.GetIndex();
    ok.Destroy();
    cancel.Destroy();
    EXPECT_FALSE(Rv::bitmapRepository.hasTexture(okIndex)) << "something still holds the texture";
  }
}

TEST_F(MsgBoxLayout, AThirdButtonIsDroppedWithALogLine) {
  auto* box = new cGUIMsgBoxProcess(PureString("RATE_US"), 0, 0, 0, nullptr);
  RCOReference<PlatformLib::Process> held(box);
  box->AddFunction(PureString("MBOK"), 0, {});
  box->AddFunction(PureString("NEVER"), 1, {});
  box->AddFunction(PureString("LATER"), 2, {});
  EXPECT_EQ(box->GetInstance()->GetButtonCount(), 2);
  EXPECT_EQ(box->GetFunctionCount(), 3);
  EXPECT_EQ(logged("\"LATER\" is left out"), 1u);
  frames(30);
  EXPECT_TRUE(layer().GetButton(1).IsVisible());
  press(1);
  frames(40);
  EXPECT_TRUE(held->IsFinished());
}

TEST_F(MsgBoxLayout, TextsNeverFormatAndALongTipWrapsInsideTheWindow) {
  // Not a key of the string table: shown as it stands, its "%n"
  // untouched; a missing button key shows the table's missing-key text.
  StringTable table;
  StringTable::sInstance = &table;
  auto* box = new cGUIMsgBoxProcess(PureString("100%n sure? %d"), 0, 0, 0, nullptr);
  RCOReference<PlatformLib::Process> held(box);
  box->AddFunction(PureString("NO_SUCH_KEY"), 0, {});
  frames(30);
  StringTable::sInstance = nullptr;
  EXPECT_EQ(text16(box->GetInstance()->m_Text), u"100%n sure? %d");
  press(0);
  frames(40);

  std::string tip;
  while (tip.size() < 3000) tip += "Supercalifragilisticexpialidociousness and an extraordinarilylongword ";
  tip.resize(3000);
  s_rig->holder().texts["START_TIP"] = std::u16string(tip.begin(), tip.end());
  box = new cGUIMsgBoxProcess(PureString("START_TIP"), 0, 0, 0, nullptr);
  held = RCOReference<PlatformLib::Process>(box);
  box->AddFunction(PureString("MBOK"), 0, {});
  frames(30);
  ASSERT_EQ(box->GetInstance()->m_Text.length(), 3000);
  cRenderableTextObject* text = layer().GetMsgNode().AsText();
  ASSERT_TRUE(text);
  const GUI::sTextInfo& info = text->TextInfo();
  // Every line within the window's width (the long words are cut); what
  // does not fit below is left out.
  EXPECT_GT(info.m_LineCount, 1);
  EXPECT_LE(info.m_Width, text->BoxWidth() + 1e-4f);
  press(0);
  frames(40);
  s_rig->holder().texts.erase("START_TIP");
}

// A list box lays its text out as a list whatever the alignment of the
// text node (the test's centres): each item from the left edge of the
// text's rectangle, where the default box centres the same lines.
TEST_F(MsgBoxLayout, AListBoxStartsItsItemsAtTheLeftEdge) {
  s_rig->holder().texts["ITEMS"] = u"- a\n- bb";
  f32 left[2] = {-1.0f, -1.0f};
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "list" : "default");
    auto* box = new cGUIMsgBoxProcess(PureString("ITEMS"), 0, 0, 0, list ? new cGUIMsgBoxListInstance() : nullptr);
    RCOReference<PlatformLib::Process> held(box);
    box->AddFunction(PureString("MBOK"), 0, {});
    frames(30);
    ASSERT_EQ(layer().GetInstance(), box->GetInstance());
    cRenderableTextObject* text = layer().GetMsgNode().AsText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->TextInfo().m_LineCount, 2);
    EXPECT_LE(text->TextInfo().m_Width, text->BoxWidth() + 1e-4f);
    left[list] = text->TextInfo().m_Left;
    press(0);
    frames(40);
    EXPECT_TRUE(held->IsFinished());
  }
  EXPECT_GT(left[0], 0.0f);
  EXPECT_FLOAT_EQ(left[1], 0.0f);
  s_rig->holder().texts.erase("ITEMS");
}

// A turn of the device while a box is up: with one movie for both
// orientations (the default) the box stays as it is; with a landscape and
// a portrait movie the box moves to the portrait one, still open with its
// buttons in place, and answers as before.
TEST_F(MsgBoxLayout, ATurnWhileABoxIsUpKeepsItOpenOnTheOrientationsMovie) {
  RCOReference<cGUIDefaultMsgBoxInstance> request(yesNoRequest(0, 0));
  handler().OpenMsgBox(request.Get());
  frames(30);
  ASSERT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kShown);
  cGUIRVMovie* const movie = layer().GetCurrentMovie();
  layer().ChangeOrientation(1);
  frames(2);
  EXPECT_EQ(layer().GetCurrentMovie(), movie);
  EXPECT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kShown);
  EXPECT_TRUE(layer().GetButton(1).IsVisible());
  layer().ChangeOrientation(0);
  press(0);
  frames(40);
  EXPECT_EQ(request->m_Result, 0);

  s_rig->addFile("gui/msgbox_p.cfg", rvtest::msgBoxMovie());
  GUI::gGUI.RemoveGUILayer(s_layer.get());
  Rv::SharedPointer<cGUIMsgBoxLayer> turning(new cGUIMsgBoxLayer());
  turning->SetLayerName(Rv::String("Turning"));
  turning->SetPriority(100);
  turning->m_FakeOrientationChange = false;
  turning->SetLandscapeMovie(PureString("msgbox.cfg"));
  turning->SetPortraitMovie(PureString("msgbox_p.cfg"));
  turning->Initialize(s_rig->holder().GetLoadRepository(), &lib());
  loadAndUpload();
  turning->PostInitialize();
  GUI::gGUI.AddGUILayer(turning.get());
  RCOReference<cGUIDefaultMsgBoxInstance> turned(yesNoRequest(0, 0));
  handler().OpenMsgBox(turned.Get());
  frames(30);
  ASSERT_EQ(turning->GetState(), cGUIMsgBoxLayerBase::kShown);
  cGUIRVMovie* const landscape = turning->GetCurrentMovie();
  turning->ChangeOrientation(1);
  frames(2);
  EXPECT_NE(turning->GetCurrentMovie(), landscape);
  EXPECT_TRUE(turning->GetCurrentMovie() && turning->GetCurrentMovie()->IsShown());
  EXPECT_FALSE(landscape->IsShown());
  EXPECT_EQ(turning->GetState(), cGUIMsgBoxLayerBase::kShown);
  EXPECT_TRUE(turned->m_Open);
  EXPECT_TRUE(turning->GetButton(0).IsVisible());
  EXPECT_TRUE(turning->GetButton(1).IsVisible());
  EXPECT_EQ(turning->GetButton(1).GetDummy(), PureString("dummy_button03"));
  GUI::sButtonEventData no;
  no.m_Kind = GUI::sButtonEventData::kPressed;
  no.m_Button = 1;
  EXPECT_TRUE(turning->OnButtonEvent(no));
  frames(40);
  EXPECT_EQ(turned->m_Result, 1);
  EXPECT_FALSE(turned->m_Open);
  EXPECT_EQ(turning->GetState(), cGUIMsgBoxLayerBase::kHidden);
  GUI::gGUI.RemoveGUILayer(turning.get());
  turning->Destroy();
  GUI::gGUI.AddGUILayer(s_layer.get());
}

class MsgBoxProgress : public MsgBoxSuite {};

TEST_F(MsgBoxProgress, PercentagesAndRedrawOnlyOnARealChange) {
  s_rig->holder().texts["LOADING"] = u"%n";
  auto* box = new cGUIProgressWaitMsgBox(PureString("LOADING"), 10.0f, 0, 0);
  RCOReference<PlatformLib::Process> held(box);
  frames(30);
  cGUIProgressWaitMsgBox::cProgressMsgBoxInstance* request = box->GetProgressInstance();
  const s32 revision = request->m_Revision;
  box->SetProgressState(0.5f);
  EXPECT_EQ(request->GetPercent(), 50);
  EXPECT_EQ(request->m_Revision, revision + 1);
  box->SetProgressState(0.508f);  // less than 0.009: no redraw
  EXPECT_EQ(request->m_Revision, revision + 1);
  EXPECT_EQ(request->GetPercent(), 50);
  box->SetProgressState(0.999f);
  EXPECT_EQ(request->GetPercent(), 99);
  EXPECT_EQ(request->m_Revision, revision + 2);
  box->Cancel();
  frames(40);
  EXPECT_TRUE(held->IsFinished());
}

// A cancellable wait box: its button (key code 1, so the back button too)
// calls the cancel function once and ends the process; the caller's own
// Cancel closes the box with 6 and calls nothing.
TEST_F(MsgBoxProgress, AWaitBoxCancelledByItsButtonCallsItsFunctionOnce) {
  struct Counter {
    void OnCancel(cGUIWaitMsgBoxProcess*) { ++calls; }
    int calls = 0;
  } counter;
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "its button" : "the caller's Cancel");
    counter.calls = 0;
    auto* wait = new cGUIWaitMsgBoxProcess(PureString("PLEASE_WAIT"), 10.0f, 0, 0, 0);
    RCOReference<PlatformLib::Process> held(wait);
    wait->SetCancelable(PureString("GUI_NO"),
                        cGUIWaitMsgBoxProcess::tFunction::create<Counter, &Counter::OnCancel>(&counter));
    frames(30);
    ASSERT_EQ(layer().GetInstance(), wait->GetInstance());
    ASSERT_EQ(wait->GetInstance()->GetButtonCount(), 1);
    EXPECT_EQ(wait->GetInstance()->GetButton(0).m_KeyCode, 1);
    if (byButton) {
      press(1);
    } else {
      wait->Cancel();
    }
    frames(40);
    EXPECT_TRUE(held->IsFinished());
    EXPECT_EQ(wait->GetInstance()->m_Result, byButton ? 0 : kMsgBoxClosed);
    EXPECT_EQ(counter.calls, byButton ? 1 : 0);
    EXPECT_FALSE(handler().IsActive());
  }
}

TEST_F(MsgBoxProgress, AWaitBoxTimesOutButItsTimeStandsWhilePreempted) {
  auto* wait = new cGUIWaitMsgBoxProcess(PureString("PLEASE_WAIT"), 0.5f, 0, 0, 0);
  RCOReference<PlatformLib::Process> held(wait);
  wait->m_TimeOut = true;
  frames(5);
  ASSERT_EQ(handler().GetActive(), wait->GetInstance());
  RCOReference<cGUIDefaultMsgBoxInstance> urgent(yesNoRequest(0, 0));
  handler().OpenMsgBox(urgent.Get());
  frames(30);
  ASSERT_EQ(handler().GetActive(), urgent.Get());
  const f32 left = wait->GetTimeLeft();
  frames(64);  // a second with the wait box pre-empted
  EXPECT_FLOAT_EQ(wait->GetTimeLeft(), left);
  EXPECT_FALSE(held->IsFinished());
  press(0);
  frames(100);
  EXPECT_TRUE(held->IsFinished());
  EXPECT_EQ(wait->GetInstance()->m_Result, kMsgBoxClosed);
  EXPECT_LT(wait->GetTimeLeft(), 0.0f);
}

// --- The mended rows.

class MsgBoxMended : public MsgBoxSuite {};

TEST_F(MsgBoxMended, StoppingTheServiceClosesEveryRequestAndItsProcessFinishes) {
  std::vector<RCOReference<PlatformLib::Process>> held;
  std::vector<cGUIMsgBoxProcess*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* box = new cGUIMsgBoxProcess(PureString("AYS_EXIT"), 0, s8(i), 1, nullptr);
    box->AddFunction(PureString("YES"), 0, {});
    held.emplace_back(box);
    boxes.push_back(box);
  }
  frames(30);
  ASSERT_EQ(handler().GetQueueCount(), 2);
  handler().Stop();
  frames(40);
  for (cGUIMsgBoxProcess* box : boxes) {
    EXPECT_EQ(box->GetInstance()->m_Result, kMsgBoxClosed);
    EXPECT_FALSE(box->GetInstance()->m_Open);
  }
  for (auto& p : held) EXPECT_TRUE(p->IsFinished());
  EXPECT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kHidden);
  // The service is back at work.
  EXPECT_EQ(handler().GetState(), PlatformLib::PS_Work);
}

TEST_F(MsgBoxMended, ARefusalIsLoggedWithItsKeyAndNeverLeftWaiting) {
  GUI::gGUI.RemoveGUILayer(s_layer.get());
  auto* box = new cGUIMsgBoxProcess(PureString("COMING_SOON_MESSAGE"), 0, 0, 0, nullptr);
  RCOReference<PlatformLib::Process> held(box);
  box->AddFunction(PureString("MBOK"), 0, {});
  frames(3);
  EXPECT_TRUE(held->IsFinished());
  EXPECT_EQ(box->GetInstance()->m_Result, kMsgBoxClosed);
  EXPECT_EQ(logged("\"COMING_SOON_MESSAGE\" closed unanswered"), 1u);
  GUI::gGUI.AddGUILayer(s_layer.get());
}

TEST_F(MsgBoxMended, ALayerWithoutItsMovieIsRefusedOnceAndAnswersSix) {
  Rv::SharedPointer<cGUIMsgBoxLayer> bare(new cGUIMsgBoxLayer());
  bare->SetLayerName(Rv::String("Bare"));
  bare->SetPriority(200);
  bare->Initialize(s_rig->holder().GetLoadRepository(), &lib());  // no "msgbox_screen.cfg"
  bare->PostInitialize();
  EXPECT_TRUE(bare->IsRefused());
  EXPECT_EQ(logged("no message-box movie can be loaded"), 1u);
  GUI::gGUI.RemoveGUILayer(s_layer.get());
  GUI::gGUI.AddGUILayer(bare.get());
  for (const char* key : {"FIRST", "SECOND"}) {
    auto* box = new cGUIMsgBoxProcess(PureString(key), 0, 0, 0, nullptr);
    RCOReference<PlatformLib::Process> held(box);
    box->AddFunction(PureString("MBOK"), 0, {});
    frames(4);
    EXPECT_TRUE(held->IsFinished()) << key;
    EXPECT_EQ(box->GetInstance()->m_Result, kMsgBoxClosed);
    EXPECT_EQ(logged(std::string("\"") + key + "\" closed unanswered"), 1u);
  }
  EXPECT_EQ(logged("no message-box movie can be loaded"), 1u);
  GUI::gGUI.RemoveGUILayer(bare.get());
  bare->Destroy();
  GUI::gGUI.AddGUILayer(s_layer.get());
}

TEST_F(MsgBoxMended, DestroyingTheLayerThatShowsABoxClosesIt) {
  Rv::SharedPointer<cGUIMsgBoxLayer> second = makeLayer("Second", 50);  // before the suite's layer
  RCOReference<cGUIDefaultMsgBoxInstance> request(yesNoRequest(0, 0));
  handler().OpenMsgBox(request.Get());
  frames(30);
  ASSERT_EQ(second->GetState(), cGUIMsgBoxLayerBase::kShown);
  GUI::gGUI.RemoveGUILayer(second.get());
  second->Destroy();
  second = nullptr;
  frames(2);
  EXPECT_FALSE(request->m_Open);
  EXPECT_EQ(request->m_Result, kMsgBoxClosed);
  EXPECT_FALSE(handler().IsActive());
}

// --- The game's hooks.

class MsgBoxGame : public MsgBoxSuite {};

TEST_F(MsgBoxGame, TheShellsBoxAskedInTheFirstFrameIsAOneButtonBoxOnScreen) {
  // A fresh start: the GUI's start makes the handler (as initializeGui
  // does), and the box is asked before the processes' first update.
  if (cGUIMsgBoxHandler* previous = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
    previous->Unregister();
    previous->Shutdown_AtExit();
  }
  PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
  Game::GuiServices* const saved = Game::services.gui;
  QOMGui::installGuiServices();
  Game::services.gui->showMessageBox(PureString("COMING_SOON_MESSAGE"), PureString("MBOK"));
  Game::services.gui = saved;
  frame();
  auto* request = dynamic_cast<cGUIDefaultMsgBoxInstance*>(handler().GetActive());
  ASSERT_TRUE(request);
  const RCOReference<cGUIDefaultMsgBoxInstance> held(request);
  EXPECT_EQ(layer().GetInstance(), request);
  EXPECT_EQ(request->GetLogName(), PureString("COMING_SOON_MESSAGE"));
  ASSERT_EQ(request->GetButtonCount(), 1);
  EXPECT_EQ(request->GetButton(0).m_TextKey.view(), PureString("MBOK"));
  EXPECT_EQ(logged("closed unanswered"), 0u);
  frames(30);
  EXPECT_EQ(layer().GetState(), cGUIMsgBoxLayerBase::kShown);
  press(GUI::kButtonConfirm);
  frames(40);
  EXPECT_EQ(request->m_Result, 0);
  EXPECT_FALSE(request->m_Open);
}

// --- Seen.

class MsgBoxSeen : public MsgBoxSuite {};

TEST_F(MsgBoxSeen, AYesNoBoxOverADimmedScreenMatchesTheGolden) {
  s_rig->holder().texts["AYS_EXIT"] = u"Quit?";
  auto* box = new cGUIMsgBoxProcess(PureString("AYS_EXIT"), 4, 1, 0, nullptr);
  RCOReference<PlatformLib::Process> held(box);
  box->AddFunction(PureString("YES"), 0, {});
  box->AddFunction(PureString("GUI_NO"), 1, {});
  frames(30);
  EXPECT_TRUE(rvtest::matchesGolden("gui_msgbox_yesno", draw(), 64, 64, 8));
  press(1);
  frames(40);
}

TEST_F(MsgBoxSeen, TheProgressBoxAtHalfMatchesTheGolden) {
  s_rig->holder().texts["LOADING"] = u"%n";
  auto* box = new cGUIProgressWaitMsgBox(PureString("LOADING"), 10.0f, 0, 0);
  RCOReference<PlatformLib::Process> held(box);
  frames(30);
  box->SetProgressState(0.5f);
  frames(2);
  EXPECT_TRUE(rvtest::matchesGolden("gui_msgbox_progress", draw(), 64, 64, 8));
  box->Cancel();
  frames(40);
}

}  // namespace
