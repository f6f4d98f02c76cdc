#pragma once
// A message-box layer without a movie, for driving the message-box handler
// alone ("cTestMsgBoxLayer"): it offers the handler's interface, opens a
// box in `openFrames` of its Process and plays it out in `closeFrames`,
// and is answered by the test (Answer: a button index, or 6 for a tap
// outside the window). It keeps the requests it was given, in order.
#include "GUI/GUI.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

#include <vector>

namespace rvtest {

class MsgBoxLayerDouble : public cGUIMsgBoxLayerBase {
  GUI_CLASS(MsgBoxLayerDouble, cGUIMsgBoxLayerBase)

 public:
  MsgBoxLayerDouble() { m_Interface.SetLayer(this); }

  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override {}
  void PostInitialize() override {}
  void Destroy() override {}
  void PreRender() override {}
  void Render() override {}

  void ActivateInstance(cGUIMsgBoxInstance* instance) override {
    shown.push_back(instance);
    m_Instance.Set(instance);
    m_State = kOpening;
    m_Frames = 0;
  }
  void DeactivateInstance(cGUIMsgBoxInstance* instance) override {
    if (instance != m_Instance.Get() || m_State == kHidden || m_State == kClosing) return;
    m_State = kClosing;
    m_Frames = 0;
  }
  void Process(f32) override {
    ++m_Frames;
    if (m_State == kOpening && m_Frames >= openFrames) m_State = kShown;
    if (m_State == kClosing && m_Frames >= closeFrames) {
      m_Instance.Set(nullptr);
      m_State = kHidden;
    }
  }
  // Only while shown, as the real layer answers.
  bool Answer(s8 result) {
    if (!m_Instance || m_State != kShown) return false;
    m_Instance->m_Result = result;
    DeactivateInstance(m_Instance.Get());
    return true;
  }

  cGUIDefaultMsgBoxHandlerInterface m_Interface;
  s32 openFrames = 2;
  s32 closeFrames = 3;
  std::vector<cGUIMsgBoxInstance*> shown;

 private:
  s32 m_Frames = 0;
};

// For a case: the class registry initialised, a layer double on the GUI
// root and the message-box handler made; both go with the scope.
class MsgBoxScope {
 public:
  MsgBoxScope() {
    if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
    layer = new MsgBoxLayerDouble();
    layer->SetLayerName(Rv::String("Boxes"));
    GUI::gGUI.AddGUILayer(layer.get());
    handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
  }
  ~MsgBoxScope() {
    GUI::gGUI.RemoveGUILayer(layer.get());
    if (cGUIMsgBoxHandler* made = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
      made->Unregister();
      made->Shutdown_AtExit();
    }
  }
  MsgBoxScope(const MsgBoxScope&) = delete;
  MsgBoxScope& operator=(const MsgBoxScope&) = delete;

  Rv::SharedPointer<MsgBoxLayerDouble> layer;
  cGUIMsgBoxHandler* handler = nullptr;
};

}  // namespace rvtest
