#pragma once
// The options of a menu set (MenuSet.h) and the handlers they run on their
// widgets' events. Each option is laid out on one free widget of its
// screen's pool that its "Component" class accepts and is bound to it
// (SetupOption); the widget's events come back through OnEvent.
//
//   cGUIMenuButton         "Command" 0 NavToScreen("TargetScreen", "Param"),
//                          1 NavBack("Param"), 3 StartGame("Param"), 4 none
//   cComplexGUIMenuButton  asks its target's functions: "IsActive",
//                          "IsDisabled" and "GetCaptionText" with its
//                          "OnSelected" name, and calls "OnSelected"
//                          ("Param") when pressed
//   cGUIMenuChooser        the target's int "Property" selects the choice
//                          carrying it and takes the chosen one's data
//   cGUIMenuSlider         the target's float "Property" is the value
//
// Buttons with "OnlineCheck" or "TableCheck" do nothing at all when the
// interface's check fails. Appear delays: "Delay" when above -0.5, else
// the option's index in its menu times 0.05 s.
//
//   Options = [ { Class = cGUIMenuButton Caption = "MENU_PLAY" Command = 3 Param = 1 }
//               { Class = cGUIMenuChooser Caption = "MENU_BALLS" Target = cOptionsScreen
//                 Property = "Balls" NumericOptions = [ 3 5 ] } ]
//
// Chooser choices, appended in the order their keys are read: "Options"
// (objects with "Key", at most 32 bytes, and "UserData"; other entries
// are skipped), "OptionsPattern" (an object: "Num" choices 0 .. Num-1
// whose key is "Key" with %n replaced by the number) and "NumericOptions"
// (integers shown as scores). At most 256 choices.
//
// Loading checks (CheckConfiguration, run by the screen once its menu
// interface is known): texts over their capacities (64 bytes for
// captions, tooltips, target screens and function names; 32 for choice
// keys), unknown class names, a "Target" the interface does not provide,
// a function or "Property" the target lacks (or of another kind), a
// "Command" other than 0, 1, 3 and 4, and too many choices each refuse
// the option, with the reason.
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cBasicGUIComponent;
class cConfigSerializer;
class cGUIChooserBase;
class cGUIMenuInterface;
class cGUIMenuOption;
class cGUISlider;

// The descriptor of the option and handler families: configuration keys
// that are no registered property go to the object's own SerializeCustom.
template <class Root>
class tMenuCustomKeysRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override {
    if (Root* root = CastObject<Root>(object)) root->SerializeCustom(node, serializer);
  }
};
class cGUIMenuOptionEventHandler;
using tGUIMenuOptionClassRTI = tMenuCustomKeysRTI<cGUIMenuOption>;
using tGUIMenuOptionEventHandlerClassRTI = tMenuCustomKeysRTI<cGUIMenuOptionEventHandler>;

// What a loading check finds out about an option: the object the target
// class names, and why the option is refused (empty while it is not).
struct sMenuCheck {
  cGUIMenuInterface* m_Interface = nullptr;
  Rv::String m_Why;

  bool Refuse(const Rv::PureString& why) {
    if (m_Why.isEmpty()) m_Why = Rv::String(why);
    return false;
  }
  // The target object of the class; false (the reason kept) without one.
  bool Target(const cClassRTIBase* target, cObjectPtr& object);
  // The named property of the target is a P; an empty name passes.
  template <class P>
  bool Member(const cClassRTIBase* target, const Rv::PureString& name, const char* key, const char* kind) {
    if (name.isEmpty()) return true;
    cObjectPtr object;
    if (!Target(target, object)) return false;
    if (dynamic_cast<P*>(object.GetProperty(name))) return true;
    return NoMember(target, name, key, kind);
  }
  bool NoMember(const cClassRTIBase* target, const Rv::PureString& name, const char* key, const char* kind);
};

// Calls and values of a target's named members (nothing without the
// target or the member).
namespace MenuTarget {
template <class Sig>
tRTIFunctionProperty<Sig>* Function(cObjectPtr target, const Rv::PureString& name) {
  if (target.IsNull() || name.isEmpty()) return nullptr;
  return dynamic_cast<tRTIFunctionProperty<Sig>*>(target.GetProperty(name));
}
template <class T>
tRTIPropertyBase<T>* Value(cObjectPtr target, const Rv::PureString& name) {
  if (target.IsNull() || name.isEmpty()) return nullptr;
  return dynamic_cast<tRTIPropertyBase<T>*>(target.GetProperty(name));
}
}  // namespace MenuTarget

class cGUIMenuOptionEventHandler {
  GUI_ABSTRACT_FAMILY_ROOT_CLASS(cGUIMenuOptionEventHandler, tGUIMenuOptionEventHandlerClassRTI)

 public:
  virtual ~cGUIMenuOptionEventHandler() = default;
  virtual void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) = 0;
  virtual void SerializeCustom(const Rv::ConfigNode&, cConfigSerializer*) {}
  virtual bool CheckConfiguration(sMenuCheck& check) const;

  // The widget event it answers.
  GUI_MEMBER(s32, Event, -1)

 protected:
  Rv::String m_Refused;
};

class cGUIFunctionMenuOptionEventHandler : public cGUIMenuOptionEventHandler {
  GUI_ABSTRACT_CLASS(cGUIFunctionMenuOptionEventHandler, cGUIMenuOptionEventHandler)

 public:
  static constexpr s32 kNameCapacity = 64;

  void SetTarget(const Rv::PureString& name);
  void SetFunction(const Rv::PureString& name);
  const cClassRTIBase* GetTarget() const { return m_Target; }
  Rv::PureString GetFunction() const { return m_Function.view(); }

 protected:
  cClassRTIBase* m_Target = nullptr;
  Rv::EmbeddedString<kNameCapacity> m_Function;
};

// The handlers that call "Function" with one argument of type A, which
// Argument takes from the option.
template <class A>
class tFunctionMenuEventHandler : public cGUIFunctionMenuOptionEventHandler {
 public:
  using Signature = void(A);
  void Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) override;
  bool CheckConfiguration(sMenuCheck& check) const override;

 protected:
  // False when the option has nothing to pass.
  virtual bool Argument(cGUIMenuOption* option, A& argument) = 0;
};

// The identifier of the option's widget.
class cSimpleFunctionMenuEventHandler : public tFunctionMenuEventHandler<s32> {
  GUI_CLASS(cSimpleFunctionMenuEventHandler, cGUIFunctionMenuOptionEventHandler)

 protected:
  bool Argument(cGUIMenuOption* option, s32& argument) override;
};

// The data of the chooser's selected choice.
class cSimpleChooserMenuEventHandler : public tFunctionMenuEventHandler<s32> {
  GUI_CLASS(cSimpleChooserMenuEventHandler, cGUIFunctionMenuOptionEventHandler)

 protected:
  bool Argument(cGUIMenuOption* option, s32& argument) override;
};

// The slider's value.
class cSimpleSliderMenuEventHandler : public tFunctionMenuEventHandler<f32> {
  GUI_CLASS(cSimpleSliderMenuEventHandler, cGUIFunctionMenuOptionEventHandler)

 protected:
  bool Argument(cGUIMenuOption* option, f32& argument) override;
};

// Its "Param" object (an object configuration, made and owned by the
// handler).
class cParamOwnerMenuEventHandler : public tFunctionMenuEventHandler<cObjectPtr> {
  GUI_CLASS(cParamOwnerMenuEventHandler, cGUIFunctionMenuOptionEventHandler)

 public:
  cParamOwnerMenuEventHandler() = default;
  ~cParamOwnerMenuEventHandler() override { m_Param.Delete(); }
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  cObjectPtr GetParam() const { return m_Param; }

 protected:
  bool Argument(cGUIMenuOption* option, cObjectPtr& argument) override;

 private:
  cObjectPtr m_Param;
};

class cGUIMenuOption {
  GUI_ABSTRACT_FAMILY_ROOT_CLASS(cGUIMenuOption, tGUIMenuOptionClassRTI)

 public:
  static constexpr s32 kTextCapacity = 64;
  static constexpr f32 kIndexDelay = 0.05f;
  // A "Delay" at or below it means the index's delay.
  static constexpr f32 kIndexDelayBelow = -0.5f;
  using Text = Rv::EmbeddedString<kTextCapacity>;

  cGUIMenuOption() = default;
  virtual ~cGUIMenuOption();
  cGUIMenuOption(const cGUIMenuOption&) = delete;
  cGUIMenuOption& operator=(const cGUIMenuOption&) = delete;

  virtual void SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) = 0;
  virtual void Refresh(cGUIMenuInterface* menuInterface) = 0;
  // Runs the handlers of the event, in list order.
  virtual void OnEvent(cGUIMenuInterface* menuInterface, s32 event);
  virtual void SerializeCustom(const Rv::ConfigNode&, cConfigSerializer*) {}
  // The widget is an instance of "Component".
  virtual bool CheckComponent(cBasicGUIComponent* widget) const;
  virtual bool IsActive(cGUIMenuInterface*) const { return true; }
  // Unbinds (the option kinds also forget their widget).
  virtual void Reset() { m_WidgetId = -1; }
  // The loading check (see above): false with the reason in check.
  virtual bool CheckConfiguration(sMenuCheck& check) const;

  // The delay of the option at that index of its menu.
  f32 AppearDelay(s32 index) const { return m_Delay > kIndexDelayBelow ? m_Delay : f32(index) * kIndexDelay; }
  s32 GetWidgetId() const { return m_WidgetId; }
  s32 GetSize() const { return m_Size; }
  Rv::PureString GetCaption() const { return m_Caption.view(); }
  const cClassRTIBase* GetComponent() const { return m_Component; }
  const Rv::DynamicArray<cGUIMenuOptionEventHandler*>& GetEventHandlers() const { return m_EventHandlers; }

  void SetComponent(const Rv::PureString& name);
  void SetCaption(const Rv::PureString& text);
  void SetTooltip(const Rv::PureString& text);

  GUI_MEMBER(f32, Delay, -1.0f)
  GUI_MEMBER(s8, Size, 2)

 protected:
  // Copies the text, or records the refusal of the key.
  template <std::size_t N>
  void StoreText(Rv::EmbeddedString<N>& to, const Rv::PureString& text, const char* key) {
    if (text.length() <= s32(N)) {
      to.set(text);
    } else {
      Refuse(key, text, s32(N));
    }
  }
  void Refuse(const char* key, const Rv::PureString& text, s32 capacity);
  // The class of that name; unknown names are refused.
  cClassRTIBase* ClassNamed(const Rv::PureString& name, const char* key);
  void EnableWidget(cBasicGUIComponent* widget, bool enabled) const;
  // Calls a bool (name) function of the target with arg: "IsDisabled"
  // and "IsActive"; fallback without the function.
  static bool AskTarget(cGUIMenuInterface* menuInterface, const cClassRTIBase* target, const Rv::PureString& function,
                        const Rv::PureString& argument, bool fallback);

  cClassRTIBase* m_Component = nullptr;
  Text m_Caption;
  Text m_Tooltip;
  Rv::DynamicArray<cGUIMenuOptionEventHandler*> m_EventHandlers;
  s8 m_WidgetId = -1;
  Rv::String m_Refused;
};

class cGUIMenuButtonBase : public cGUIMenuOption {
  GUI_ABSTRACT_CLASS(cGUIMenuButtonBase, cGUIMenuOption)

 public:
  cGUIMenuButtonBase();
  void SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) override;
  void Refresh(cGUIMenuInterface*) override {}
  // Also by "UpperCase": 2 any caption, 1 upper-cased ones, 0 the others.
  bool CheckComponent(cBasicGUIComponent* widget) const override;

  GUI_MEMBER(bool, OnlineCheck, false)
  GUI_MEMBER(bool, TableCheck, false)
  GUI_MEMBER(s8, UpperCase, 2)

 protected:
  // The online and table checks of a press; false stops it.
  bool PassChecks(cGUIMenuInterface* menuInterface);
};

class cGUIMenuButton : public cGUIMenuButtonBase {
  GUI_CLASS(cGUIMenuButton, cGUIMenuButtonBase)

 public:
  enum eCommand : s8 { kNavigate = 0, kBack = 1, kStartGame = 3, kNone = 4 };

  void OnEvent(cGUIMenuInterface* menuInterface, s32 event) override;
  bool CheckConfiguration(sMenuCheck& check) const override;
  void SetTargetScreen(const Rv::PureString& name) { StoreText(m_TargetScreen, name, "TargetScreen"); }

  GUI_MEMBER(s8, Command, kNavigate)
  GUI_MEMBER(s8, Param, 0)
  Text m_TargetScreen;
};

class cComplexGUIMenuButton : public cGUIMenuButtonBase {
  GUI_CLASS(cComplexGUIMenuButton, cGUIMenuButtonBase)

 public:
  void SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, s32 event) override;
  bool IsActive(cGUIMenuInterface* menuInterface) const override;
  bool CheckConfiguration(sMenuCheck& check) const override;
  void Reset() override {
    cGUIMenuButtonBase::Reset();
    m_Widget = nullptr;
  }

  void SetOnSelected(const Rv::PureString& name) { StoreText(m_OnSelected, name, "OnSelected"); }
  void SetGetCaptionText(const Rv::PureString& name) { StoreText(m_GetCaptionText, name, "GetCaptionText"); }
  void SetIsDisabled(const Rv::PureString& name) { StoreText(m_IsDisabled, name, "IsDisabled"); }
  void SetIsActive(const Rv::PureString& name) { StoreText(m_IsActive, name, "IsActive"); }
  void SetTarget(const Rv::PureString& name) { m_Target = ClassNamed(name, "Target"); }
  cBasicGUIComponent* GetWidget() const { return m_Widget; }

  GUI_MEMBER(s32, Param, 0)

 private:
  Text m_OnSelected;
  Text m_GetCaptionText;
  Text m_IsDisabled;
  Text m_IsActive;
  cClassRTIBase* m_Target = nullptr;
  cBasicGUIComponent* m_Widget = nullptr;
};

class cGUIMenuChooser : public cGUIMenuOption {
  GUI_CLASS(cGUIMenuChooser, cGUIMenuOption)

 public:
  static constexpr s32 kKeyCapacity = 32;
  static constexpr s32 kMaxChoices = 256;
  struct sChoice {
    Rv::EmbeddedString<kKeyCapacity> m_Key;
    s32 m_UserData = 0;
  };

  cGUIMenuChooser();
  void SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, s32 event) override;
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  bool CheckConfiguration(sMenuCheck& check) const override;
  void Reset() override {
    cGUIMenuOption::Reset();
    m_Chooser = nullptr;
  }

  void SetProperty(const Rv::PureString& name) { StoreText(m_Property, name, "Property"); }
  void SetIsDisabled(const Rv::PureString& name) { StoreText(m_IsDisabled, name, "IsDisabled"); }
  void SetStepCallback(const Rv::PureString& name) { StoreText(m_StepCallback, name, "StepCallback"); }
  void SetTarget(const Rv::PureString& name) { m_Target = ClassNamed(name, "Target"); }
  const Rv::DynamicArray<sChoice>& GetChoices() const { return m_Choices; }
  cGUIChooserBase* GetChooser() const { return m_Chooser; }

 private:
  void AddChoice(const Rv::PureString& key, s32 data);
  static s32 Step(void* context, s32 index, s32 step, cGUIChooserBase* chooser);

  Text m_Property;
  Text m_IsDisabled;
  Text m_StepCallback;
  cClassRTIBase* m_Target = nullptr;
  Rv::DynamicArray<sChoice> m_Choices;
  cGUIChooserBase* m_Chooser = nullptr;
  cGUIMenuInterface* m_Interface = nullptr;
  bool m_MissLogged = false;
};

class cGUIMenuSlider : public cGUIMenuOption {
  GUI_CLASS(cGUIMenuSlider, cGUIMenuOption)

 public:
  // The fraction of the track at each end that maps to 0 or 1.
  static constexpr f32 kEndMargin = 0.07f;

  cGUIMenuSlider();
  void SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) override;
  void Refresh(cGUIMenuInterface* menuInterface) override;
  void OnEvent(cGUIMenuInterface* menuInterface, s32 event) override;
  bool CheckConfiguration(sMenuCheck& check) const override;
  void Reset() override {
    cGUIMenuOption::Reset();
    m_Slider = nullptr;
  }

  void SetProperty(const Rv::PureString& name) { StoreText(m_Property, name, "Property"); }
  void SetIsDisabled(const Rv::PureString& name) { StoreText(m_IsDisabled, name, "IsDisabled"); }
  void SetTarget(const Rv::PureString& name) { m_Target = ClassNamed(name, "Target"); }
  cGUISlider* GetSlider() const { return m_Slider; }

 private:
  Text m_Property;
  Text m_IsDisabled;
  cClassRTIBase* m_Target = nullptr;
  cGUISlider* m_Slider = nullptr;
};
