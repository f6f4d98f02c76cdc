/*
 * Menu options that configuration fills through registered setters, together with the handlers
 * they run on widget events. A setter that meets a bad value keeps the first reason in m_Refused,
 * and CheckConfiguration later reports it along with targets or members that do not match.
 * SetupOption then binds an option to a widget, Refresh pulls the target's state into that widget,
 * and OnEvent carries the user's action back to the target before the base class runs the
 * handlers. Options hold the target's class rather than its object and ask the menu interface for
 * the object at each use, so a missing interface, target or member leads to a fallback or to
 * nothing being done.
 */
#include "QOM_GUI/Screens/MenuOptions.h"

#include "GUI/GUIBasicComponent.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "Game/ScoreText.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/MenuInterface.h"

#include "rv/StaticUcs2.h"
#include "rv/Ucs2.h"

using Rv::PureString;

GUI_REGISTER(cGUIMenuOptionEventHandler, "cGUIMenuOptionEventHandler") { GUI_PROP(Event); }
GUI_REGISTER(cGUIFunctionMenuOptionEventHandler, "cGUIFunctionMenuOptionEventHandler") {
  r.Setter("Target", &Self::SetTarget);
  r.Setter("Function", &Self::SetFunction);
}
GUI_REGISTER(cSimpleFunctionMenuEventHandler, "cSimpleFunctionMenuEventHandler") {}
GUI_REGISTER(cSimpleChooserMenuEventHandler, "cSimpleChooserMenuEventHandler") {}
GUI_REGISTER(cSimpleSliderMenuEventHandler, "cSimpleSliderMenuEventHandler") {}
// "Param" is left unregistered on purpose of its type: it is an object configuration, so it
// arrives through SerializeCustom, which creates the object.
GUI_REGISTER(cParamOwnerMenuEventHandler, "cParamOwnerMenuEventHandler") {}

GUI_REGISTER(cGUIMenuOption, "cGUIMenuOption") {
  GUI_PROP(Delay);
  GUI_PROP(Size);
  r.Setter("Component", &Self::SetComponent);
  r.Setter("Caption", &Self::SetCaption);
  r.Setter("Tooltip", &Self::SetTooltip);
  // The option owns the handlers listed here and deletes them in its destructor, so a handler must
  // not be shared between options.
  r.Prop("EventHandlers", &Self::m_EventHandlers);
}
GUI_REGISTER(cGUIMenuButtonBase, "cGUIMenuButtonBase") {
  GUI_PROP(OnlineCheck);
  GUI_PROP(TableCheck);
  GUI_PROP(UpperCase);
}
GUI_REGISTER(cGUIMenuButton, "cGUIMenuButton") {
  GUI_PROP(Command);
  GUI_PROP(Param);
  r.Setter("TargetScreen", &Self::SetTargetScreen);
}
GUI_REGISTER(cComplexGUIMenuButton, "cComplexGUIMenuButton") {
  r.Setter("OnSelected", &Self::SetOnSelected);
  r.Setter("GetCaptionText", &Self::SetGetCaptionText);
  r.Setter("IsDisabled", &Self::SetIsDisabled);
  r.Setter("IsActive", &Self::SetIsActive);
  GUI_PROP(Param);
  r.Setter("Target", &Self::SetTarget);
}
// "Options", "OptionsPattern" and "NumericOptions" are not registered here. As unregistered keys
// they go to SerializeCustom, which turns all three into entries of m_Choices.
GUI_REGISTER(cGUIMenuChooser, "cGUIMenuChooser") {
  r.Setter("Property", &Self::SetProperty);
  r.Setter("IsDisabled", &Self::SetIsDisabled);
  r.Setter("StepCallback", &Self::SetStepCallback);
  r.Setter("Target", &Self::SetTarget);
}
GUI_REGISTER(cGUIMenuSlider, "cGUIMenuSlider") {
  r.Setter("Property", &Self::SetProperty);
  r.Setter("IsDisabled", &Self::SetIsDisabled);
  r.Setter("Target", &Self::SetTarget);
}

namespace {

// The class of the name; null (and the reason) for an unknown one.
cClassRTIBase* KnownClass(const PureString& name, const char* key, Rv::String& refused) {
  // An empty name counts as "no class" and is not refused here. It becomes an error in
  // sMenuCheck::Target once a function or property is named as well.
  if (name.isEmpty()) return nullptr;
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(name);
  // The first reason is kept, so a later bad key does not hide the one that was read before it.
  if (!rti && refused.isEmpty()) refused.format("\"%n\" names no class (\"%n\")", PureString(key), name);
  return rti;
}

}  // namespace

// --- Loading checks.

bool sMenuCheck::Target(const cClassRTIBase* target, cObjectPtr& object) {
  // Without an interface the object is the null pair, so an option that names any member is
  // refused, while one that names none does not get here.
  object = m_Interface ? m_Interface->FindTarget(target) : cObjectPtr();
  if (!object.IsNull()) return true;
  Rv::String why;
  if (target) {
    why.format("its Target \"%n\" is not provided by the screen's menu interface", target->GetName());
  } else {
    why = Rv::String(PureString("it names functions or properties but no Target"));
  }
  return Refuse(why);
}

// Reached when the target object exists but the cast to the wanted property type failed. A member
// that is absent and one with another signature or value type give the same message.
bool sMenuCheck::NoMember(const cClassRTIBase* target, const PureString& name, const char* key, const char* kind) {
  Rv::String why;
  why.format("its %n \"%n\" is no %n of \"%n\"", PureString(key), name, PureString(kind),
             target ? target->GetName() : PureString());
  return Refuse(why);
}

// Refuse returns false, so the expression is true exactly when no setter recorded a problem.
bool cGUIMenuOptionEventHandler::CheckConfiguration(sMenuCheck& check) const {
  return m_Refused.isEmpty() || check.Refuse(m_Refused);
}

void cGUIFunctionMenuOptionEventHandler::SetTarget(const PureString& name) {
  m_Target = KnownClass(name, "Target", m_Refused);
}

void cGUIFunctionMenuOptionEventHandler::SetFunction(const PureString& name) {
  // A name of exactly 64 bytes still fits. A longer one is not cut: m_Function keeps its previous
  // value and the refusal is recorded.
  if (name.length() <= kNameCapacity) {
    m_Function.set(name);
  } else if (m_Refused.isEmpty()) {
    m_Refused.format("its handler's Function is longer than %n bytes", kNameCapacity);
  }
}

// Looks the function up by name and exact signature, then asks the derived class for the argument.
// Argument runs only once a function was found, and when it returns false the call is dropped, so
// an option with nothing to pass does not send the zero value of A.
template <class A>
void tFunctionMenuEventHandler<A>::Trigger(cGUIMenuOption* option, cGUIMenuInterface* menuInterface) {
  if (!menuInterface) return;
  const cObjectPtr target = menuInterface->FindTarget(m_Target);
  auto* function = MenuTarget::Function<Signature>(target, m_Function.view());
  A argument{};
  if (function && Argument(option, argument)) function->Invoke(target, argument);
}

// The setters' refusals come first, so a Target with an unknown name is reported as such and not
// as a missing Target. An empty Function passes; Trigger then finds no function and does nothing.
template <class A>
bool tFunctionMenuEventHandler<A>::CheckConfiguration(sMenuCheck& check) const {
  if (!cGUIMenuOptionEventHandler::CheckConfiguration(check)) return false;
  return check.Member<tRTIFunctionProperty<Signature>>(m_Target, m_Function.view(), "handler's Function",
                                                        "function of that kind");
}

// The member bodies of the template are in this file, so each argument type needs an instantiation
// here. A handler with a new argument type must add its own line or it will not link.
template class tFunctionMenuEventHandler<s32>;
template class tFunctionMenuEventHandler<f32>;
template class tFunctionMenuEventHandler<cObjectPtr>;

// An option that is not bound to a widget has the identifier -1, and that value is passed on; the
// call is dropped only for a null option.
bool cSimpleFunctionMenuEventHandler::Argument(cGUIMenuOption* option, s32& argument) {
  argument = option ? option->GetWidgetId() : -1;
  return option != nullptr;
}

// Succeeds only for a cGUIMenuChooser that is bound to its widget; on another kind of option the
// handler does nothing.
bool cSimpleChooserMenuEventHandler::Argument(cGUIMenuOption* option, s32& argument) {
  auto* chooser = dynamic_cast<cGUIMenuChooser*>(option);
  if (!chooser || !chooser->GetChooser()) return false;
  argument = chooser->GetChooser()->GetSelectedData();
  return true;
}

// Like the chooser's handler: the option must be a cGUIMenuSlider with a bound widget, otherwise
// nothing is called.
bool cSimpleSliderMenuEventHandler::Argument(cGUIMenuOption* option, f32& argument) {
  auto* slider = dynamic_cast<cGUIMenuSlider*>(option);
  if (!slider || !slider->GetSlider()) return false;
  argument = slider->GetSlider()->GetValue();
  return true;
}

void cParamOwnerMenuEventHandler::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (node.name != PureString("Param") || !serializer) return;
  // A value that is no object is reported and leaves an earlier Param in place.
  if (!serializer->GetValue(node.value).isStruct()) {
    serializer->Error(node.name, "expects an object configuration");
    return;
  }
  // The handler owns the object, so a repeated Param key has to delete the earlier one before the
  // pair is overwritten.
  m_Param.Delete();
  m_Param = serializer->CreateObject(node.name, node.value);
}

// Passes the pair even when no Param was configured, so the called function must accept a null
// object. Ownership stays with the handler: the object goes away in its destructor and the
// function must not delete it.
bool cParamOwnerMenuEventHandler::Argument(cGUIMenuOption*, cObjectPtr& argument) {
  argument = m_Param;
  return true;
}

// --- Options.

cGUIMenuOption::~cGUIMenuOption() {
  for (cGUIMenuOptionEventHandler* handler : m_EventHandlers) delete handler;
}

// Overrides call this last, after their own command or property write, so handlers see the target
// already updated. Entries may be null and are skipped.
void cGUIMenuOption::OnEvent(cGUIMenuInterface* menuInterface, s32 event) {
  for (cGUIMenuOptionEventHandler* handler : m_EventHandlers) {
    if (handler && handler->m_Event == event) handler->Trigger(this, menuInterface);
  }
}

bool cGUIMenuOption::CheckComponent(cBasicGUIComponent* widget) const {
  // The widget is paired with its own run-time class, so a widget of a class derived from
  // "Component" is accepted too.
  return widget && m_Component && cObjectPtr(widget, widget->GetClass()).IsInstanceOf(m_Component);
}

// Overrides run this check before their own. Stored refusals go first, because a setter that
// refused left its member empty or at an old value, and checking that member would give a
// misleading reason.
bool cGUIMenuOption::CheckConfiguration(sMenuCheck& check) const {
  if (!m_Refused.isEmpty()) return check.Refuse(m_Refused);
  if (!m_Component) return check.Refuse(PureString("it names no Component class"));
  for (cGUIMenuOptionEventHandler* handler : m_EventHandlers) {
    if (handler && !handler->CheckConfiguration(check)) return false;
  }
  return true;
}

void cGUIMenuOption::SetComponent(const PureString& name) {
  // An unknown or empty name leaves the class set by the option's constructor. The Target setters
  // differ: they store the null result.
  if (cClassRTIBase* rti = ClassNamed(name, "Component")) m_Component = rti;
}

void cGUIMenuOption::SetCaption(const PureString& text) { StoreText(m_Caption, text, "Caption"); }
void cGUIMenuOption::SetTooltip(const PureString& text) { StoreText(m_Tooltip, text, "Tooltip"); }

// Called in place of storing the text, so an overlong text is refused as a whole and not
// shortened.
void cGUIMenuOption::Refuse(const char* key, const PureString& text, s32 capacity) {
  if (!m_Refused.isEmpty()) return;
  m_Refused.format("its %n \"%n\" is longer than %n bytes", PureString(key), text, capacity);
}

cClassRTIBase* cGUIMenuOption::ClassNamed(const PureString& name, const char* key) {
  return KnownClass(name, key, m_Refused);
}

void cGUIMenuOption::EnableWidget(cBasicGUIComponent* widget, bool enabled) const {
  if (!widget) return;
  if (enabled) {
    widget->Enable();
  } else {
    widget->Disable();
  }
}

// The fallback covers an empty function name, a missing interface, a missing target and a function
// of another signature alike. Callers choose it so that silence means a usable option:
// "IsDisabled" falls back to false and "IsActive" to true.
bool cGUIMenuOption::AskTarget(cGUIMenuInterface* menuInterface, const cClassRTIBase* target,
                               const PureString& function, const PureString& argument, bool fallback) {
  if (function.isEmpty() || !menuInterface) return fallback;
  const cObjectPtr object = menuInterface->FindTarget(target);
  auto* call = MenuTarget::Function<bool(const PureString&)>(object, function);
  return call ? call->Invoke(object, argument) : fallback;
}

// --- Buttons.

cGUIMenuButtonBase::cGUIMenuButtonBase() { m_Component = &cMenuButtonComponent::s_ClassRTI; }

void cGUIMenuButtonBase::SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface*) {
  if (!widget) return;
  // "Component" can name a class that is no cMenuButtonComponent. Such a widget gets no caption,
  // tooltip or delay but is still bound by its identifier.
  if (auto* button = dynamic_cast<cMenuButtonComponent*>(widget)) {
    button->SetCaption(m_Caption.view());
    button->m_TooltipKey.set(m_Tooltip.view());
    button->m_AppearDelay = AppearDelay(index);
  }
  // The identifier is held in eight bits, with -1 for an unbound option, so widget identifiers
  // have to lie between 0 and 127.
  m_WidgetId = s8(widget->GetId());
}

bool cGUIMenuButtonBase::CheckComponent(cBasicGUIComponent* widget) const {
  if (!cGUIMenuOption::CheckComponent(widget)) return false;
  // Any value other than 0 and 1 accepts both kinds of caption. With UpperCase = 1 an upper-cased
  // button compares true with true and is taken; with 0 it compares true with false and is passed
  // over. A widget that is no menu button counts as not upper-cased.
  if (m_UpperCase != 0 && m_UpperCase != 1) return true;
  auto* button = dynamic_cast<cMenuButtonComponent*>(widget);
  const bool upper = button && button->IsCaptionUpperCase();
  return upper == (m_UpperCase == 1);
}

// A press without an interface fails here, which lets callers use menuInterface without a test of
// their own afterwards. The table is not checked once the online check has failed.
bool cGUIMenuButtonBase::PassChecks(cGUIMenuInterface* menuInterface) {
  if (!menuInterface) return false;
  if (m_OnlineCheck && !menuInterface->CheckOnline(this)) return false;
  return !m_TableCheck || menuInterface->CheckTable();
}

void cGUIMenuButton::OnEvent(cGUIMenuInterface* menuInterface, s32 event) {
  if (event == 0) {
    // Returning here also skips the handlers of event 0, so a failed check stops the whole press.
    // Other events are not subject to the checks.
    if (!PassChecks(menuInterface)) return;
    switch (m_Command) {
      case kNavigate:
        menuInterface->NavToScreen(m_TargetScreen.view(), m_Param);
        break;
      case kBack:
        menuInterface->NavBack(m_Param);
        break;
      case kStartGame:
        menuInterface->StartGame(m_Param);
        break;
      // kNone ends here: the button has no command of its own and leaves the press to its
      // handlers.
      default:
        break;
    }
  }
  // Runs after the command, so the option and its handlers must still exist when NavToScreen,
  // NavBack or StartGame returns.
  cGUIMenuOption::OnEvent(menuInterface, event);
}

bool cGUIMenuButton::CheckConfiguration(sMenuCheck& check) const {
  if (!cGUIMenuButtonBase::CheckConfiguration(check)) return false;
  // m_Command is a plain s8 filled from configuration and can hold a value outside eCommand.
  // Command = 2, for example, is refused here.
  if (m_Command == kNavigate || m_Command == kBack || m_Command == kStartGame || m_Command == kNone) return true;
  Rv::String why;
  why.format("its Command %n is none of 0, 1, 3 and 4", s32(m_Command));
  return check.Refuse(why);
}

void cComplexGUIMenuButton::SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) {
  // Stored even when null, so that Refresh stops at once for an option without a widget. It must
  // be set before the Refresh below, which also supplies the caption.
  m_Widget = widget;
  if (!widget) return;
  if (auto* button = dynamic_cast<cMenuButtonComponent*>(widget)) button->m_AppearDelay = AppearDelay(index);
  m_WidgetId = s8(widget->GetId());
  if (!widget->IsActive()) widget->Activate();
  Refresh(menuInterface);
}

void cComplexGUIMenuButton::Refresh(cGUIMenuInterface* menuInterface) {
  if (!m_Widget) return;
  // The target's functions receive the OnSelected name as their argument, so one IsDisabled or
  // GetCaptionText function can serve several buttons and tell them apart by it.
  EnableWidget(m_Widget, !AskTarget(menuInterface, m_Target, m_IsDisabled.view(), m_OnSelected.view(), false));
  auto* button = dynamic_cast<cMenuButtonComponent*>(m_Widget);
  if (!button) return;
  const cObjectPtr target = menuInterface ? menuInterface->FindTarget(m_Target) : cObjectPtr();
  if (auto* caption = MenuTarget::Function<Rv::Ucs2(const PureString&)>(target, m_GetCaptionText.view())) {
    const Rv::Ucs2 text = caption->Invoke(target, m_OnSelected.view());
    button->SetCaption(Rv::PureUcs2(text), true);
  } else {
    // Without a usable GetCaptionText function the configured Caption is shown.
    button->SetCaption(m_Caption.view());
  }
}

void cComplexGUIMenuButton::OnEvent(cGUIMenuInterface* menuInterface, s32 event) {
  if (event == 0) {
    if (!PassChecks(menuInterface)) return;
    const cObjectPtr target = menuInterface->FindTarget(m_Target);
    // Param is passed as configured. If the target or an OnSelected function taking one int is
    // missing, the press goes straight on to the handlers.
    if (auto* selected = MenuTarget::Function<void(s32)>(target, m_OnSelected.view())) selected->Invoke(target, m_Param);
  }
  cGUIMenuOption::OnEvent(menuInterface, event);
}

bool cComplexGUIMenuButton::IsActive(cGUIMenuInterface* menuInterface) const {
  return AskTarget(menuInterface, m_Target, m_IsActive.view(), m_OnSelected.view(), true);
}

// The chain stops at the first failure, which is the reason that gets reported. Empty names pass,
// so a button that names none of the four functions needs no Target. Signatures must match
// exactly, since Member tests them with a dynamic_cast.
bool cComplexGUIMenuButton::CheckConfiguration(sMenuCheck& check) const {
  using Ask = tRTIFunctionProperty<bool(const PureString&)>;
  return cGUIMenuButtonBase::CheckConfiguration(check) &&
         check.Member<tRTIFunctionProperty<void(s32)>>(m_Target, m_OnSelected.view(), "OnSelected",
                                                        "void (int) function") &&
         check.Member<tRTIFunctionProperty<Rv::Ucs2(const PureString&)>>(m_Target, m_GetCaptionText.view(),
                                                                          "GetCaptionText", "text (name) function") &&
         check.Member<Ask>(m_Target, m_IsDisabled.view(), "IsDisabled", "bool (name) function") &&
         check.Member<Ask>(m_Target, m_IsActive.view(), "IsActive", "bool (name) function");
}

// --- Choosers.

cGUIMenuChooser::cGUIMenuChooser() { m_Component = &cGUIChooserBase::s_ClassRTI; }

// Checks the length before an entry is added, so a refused key leaves no half-filled choice. A key
// of 32 bytes is accepted and one of 33 refused; likewise the 256th choice is added and the 257th
// refused.
void cGUIMenuChooser::AddChoice(const PureString& key, s32 data) {
  if (key.length() > kKeyCapacity) {
    Refuse("choice key", key, kKeyCapacity);
    return;
  }
  if (m_Choices.count() >= kMaxChoices) {
    if (m_Refused.isEmpty()) m_Refused.format("it has more than %n choices", kMaxChoices);
    return;
  }
  sChoice& choice = m_Choices.add();
  choice.m_Key.set(key);
  choice.m_UserData = data;
}

// Each key appends to m_Choices, so the three forms can be combined. Values are resolved through
// the serializer when there is one and read as they stand otherwise.
void cGUIMenuChooser::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  const auto text = [&](const Rv::ConfigValue& value) {
    return serializer ? serializer->GetValueText(value) : value.string();
  };
  const Rv::ConfigValue& value = serializer ? serializer->GetValue(node.value) : node.value;
  if (node.name == PureString("Options")) {
    for (s32 i = 0; i < value.count(); ++i) {
      const Rv::Config* entry = value[i].structure();
      if (!entry) {
        if (serializer) serializer->Error(node.name, "holds an entry that is no object; it is skipped");
        continue;
      }
      const Rv::ConfigValue* key = entry->find(PureString("Key"));
      const Rv::ConfigValue* data = entry->find(PureString("UserData"));
      const PureString keyText = key ? text(*key) : PureString();
      const PureString dataText = data ? text(*data) : PureString();
      // A missing Key becomes an empty one, which SetupOption shows as the score text of the data.
      // A missing UserData becomes 0.
      AddChoice(keyText.isNull() ? PureString("") : keyText, dataText.isNull() ? 0 : dataText.asS32());
    }
  } else if (node.name == PureString("OptionsPattern")) {
    const Rv::Config* pattern = value.structure();
    const Rv::ConfigValue* num = pattern ? pattern->find(PureString("Num")) : nullptr;
    const Rv::ConfigValue* key = pattern ? pattern->find(PureString("Key")) : nullptr;
    if (!num || !key || text(*num).isNull() || text(*key).isNull()) {
      if (serializer) serializer->Error(node.name, "expects an object with Num and Key");
      return;
    }
    const s32 count = text(*num).asS32();
    // A Num of zero or less adds nothing. Testing m_Refused bounds the loop: with Num = 300, the
    // numbers 0 to 255 are added, 256 is refused, and the loop ends there. It also adds nothing if
    // an earlier key of this option was refused.
    for (s32 n = 0; n < count && m_Refused.isEmpty(); ++n) {
      // One byte more than a key may have, so an overlong result can still reach AddChoice with a
      // length above 32 and be refused instead of being cut to a key that fits. With Key =
      // "BALLS_%n" and Num = 3 the choices are BALLS_0, BALLS_1 and BALLS_2, carrying 0, 1 and 2.
      Rv::EmbeddedString<kKeyCapacity + 1> filled;
      filled.format(text(*key), n);
      AddChoice(filled.view(), n);
    }
  } else if (node.name == PureString("NumericOptions")) {
    for (s32 i = 0; i < value.count(); ++i) {
      const PureString number = text(value[i]);
      if (number.isNull()) {
        if (serializer) serializer->Error(node.name, "holds an entry that is no number; it is skipped");
        continue;
      }
      AddChoice(PureString(""), number.asS32());
    }
  }
}

void cGUIMenuChooser::SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) {
  m_Chooser = dynamic_cast<cGUIChooserBase*>(widget);
  // Kept for Step, whose callback signature has no room for the interface.
  m_Interface = menuInterface;
  if (!m_Chooser) return;
  // Setup can run on a widget that already holds choices, and appending to those would mix two
  // lists.
  m_Chooser->GetOptions().removeAll();
  for (const sChoice& choice : m_Choices) {
    // A choice with a key is added by that key. One without is shown as its number formatted by
    // getScoreString, which is how NumericOptions entries appear.
    if (!choice.m_Key.view().isEmpty()) {
      m_Chooser->AddOption(choice.m_Key.view(), choice.m_UserData);
      continue;
    }
    u16 buffer[cGUIChooserBase::kMaxOptionLength];
    Rv::StaticUcs2 score(buffer);
    getScoreString(choice.m_UserData, score);
    cGUIChooserBase::sOption& option = m_Chooser->GetOptions().add();
    option.SetText(score);
    option.m_Data = choice.m_UserData;
  }
  m_Chooser->SetNameKey(m_Caption.view());
  m_Chooser->SetTooltipKey(m_Tooltip.view());
  m_Chooser->SetAppearDelay(AppearDelay(index));
  // The chooser gets a raw pointer to this option as context, so the option has to outlive any
  // step the widget can still make. Without a StepCallback name the chooser's own stepping is left
  // alone.
  if (!m_StepCallback.view().isEmpty()) m_Chooser->SetStepCallback(this, &Step);
  m_WidgetId = s8(widget->GetId());
  // Must follow the filling of the options, because Refresh looks for the property's value among
  // them.
  Refresh(menuInterface);
}

s32 cGUIMenuChooser::Step(void* context, s32 index, s32 step, cGUIChooserBase* chooser) {
  auto* self = static_cast<cGUIMenuChooser*>(context);
  const cObjectPtr target = self->m_Interface ? self->m_Interface->FindTarget(self->m_Target) : cObjectPtr();
  auto* call = MenuTarget::Function<s32(s32, s32, cGUIChooserBase*)>(target, self->m_StepCallback.view());
  // Without the target's function the step is plain addition: index 2 with step -1 gives 1. The
  // sum is not limited to the range of choices here.
  return call ? call->Invoke(target, index, step, chooser) : index + step;
}

void cGUIMenuChooser::Refresh(cGUIMenuInterface* menuInterface) {
  if (!m_Chooser || !menuInterface) return;
  const cObjectPtr target = menuInterface->FindTarget(m_Target);
  if (auto* value = MenuTarget::Value<s32>(target, m_Property.view())) {
    const s32 data = value->GetProperty(target);
    bool found = false;
    // Makes sure some choice carries the value before selecting by it. With the choices 3 and 5
    // and a property of 4 the selection stays as it was, and the mismatch is logged once per
    // option, since Refresh can run repeatedly.
    for (const cGUIChooserBase::sOption& option : m_Chooser->GetOptions()) found = found || option.m_Data == data;
    if (found) {
      m_Chooser->SetSelectedByData(data);
    } else if (!m_MissLogged) {
      m_MissLogged = true;
      GUI::log_gui.write(Rv::logError, "menu chooser \"%n\": its property \"%n\" holds %n, which no choice carries",
                         m_Caption.view(), m_Property.view(), data);
    }
  }
  // IsDisabled is asked with the property's name, so one function can answer for several choosers.
  EnableWidget(m_Chooser, !AskTarget(menuInterface, m_Target, m_IsDisabled.view(), m_Property.view(), false));
}

void cGUIMenuChooser::OnEvent(cGUIMenuInterface* menuInterface, s32 event) {
  // The property is written before the handlers run, so a function they call already reads the new
  // choice from the target.
  if (event == cGUIChooserBase::kEventChanged && m_Target && m_Chooser && menuInterface) {
    const cObjectPtr target = menuInterface->FindTarget(m_Target);
    if (auto* value = MenuTarget::Value<s32>(target, m_Property.view())) {
      value->SetProperty(target, m_Chooser->GetSelectedData());
    }
  }
  cGUIMenuOption::OnEvent(menuInterface, event);
}

// Property has to be an int property, because the choices' data is s32. StepCallback is checked
// against the same signature that Step looks up.
bool cGUIMenuChooser::CheckConfiguration(sMenuCheck& check) const {
  return cGUIMenuOption::CheckConfiguration(check) &&
         check.Member<tRTIPropertyBase<s32>>(m_Target, m_Property.view(), "Property", "int property") &&
         check.Member<tRTIFunctionProperty<bool(const PureString&)>>(m_Target, m_IsDisabled.view(), "IsDisabled",
                                                                     "bool (name) function") &&
         check.Member<tRTIFunctionProperty<s32(s32, s32, cGUIChooserBase*)>>(
             m_Target, m_StepCallback.view(), "StepCallback", "int (int, int, chooser) function");
}

// --- Sliders.

cGUIMenuSlider::cGUIMenuSlider() { m_Component = &cGUISlider::s_ClassRTI; }

void cGUIMenuSlider::SetupOption(s32 index, cBasicGUIComponent* widget, cGUIMenuInterface* menuInterface) {
  // A widget of another class leaves the option unbound, and Refresh and OnEvent then leave the
  // property alone.
  m_Slider = dynamic_cast<cGUISlider*>(widget);
  if (!m_Slider) return;
  m_Slider->SetCaptionKey(m_Caption.view());
  m_Slider->SetTooltipKey(m_Tooltip.view());
  m_Slider->SetAppearDelay(AppearDelay(index));
  m_Slider->SetMargin(kEndMargin);
  m_WidgetId = s8(widget->GetId());
  Refresh(menuInterface);
}

void cGUIMenuSlider::Refresh(cGUIMenuInterface* menuInterface) {
  if (!m_Slider || !menuInterface) return;
  const cObjectPtr target = menuInterface->FindTarget(m_Target);
  // Without a matching float property the slider keeps its present value; the enabled state below
  // is still updated.
  if (auto* value = MenuTarget::Value<f32>(target, m_Property.view())) m_Slider->SetValue(value->GetProperty(target));
  EnableWidget(m_Slider, !AskTarget(menuInterface, m_Target, m_IsDisabled.view(), m_Property.view(), false));
}

void cGUIMenuSlider::OnEvent(cGUIMenuInterface* menuInterface, s32 event) {
  // Both events store the value, so the property is current whichever of the two a handler
  // answers.
  if ((event == cGUISlider::kEventChanged || event == cGUISlider::kEventCommitted) && m_Target && m_Slider &&
      menuInterface) {
    const cObjectPtr target = menuInterface->FindTarget(m_Target);
    if (auto* value = MenuTarget::Value<f32>(target, m_Property.view())) value->SetProperty(target, m_Slider->GetValue());
  }
  cGUIMenuOption::OnEvent(menuInterface, event);
}

// An int property is refused here as well: the cast asks for tRTIPropertyBase<f32>, the type that
// Refresh and OnEvent look up.
bool cGUIMenuSlider::CheckConfiguration(sMenuCheck& check) const {
  return cGUIMenuOption::CheckConfiguration(check) &&
         check.Member<tRTIPropertyBase<f32>>(m_Target, m_Property.view(), "Property", "float property") &&
         check.Member<tRTIFunctionProperty<bool(const PureString&)>>(m_Target, m_IsDisabled.view(), "IsDisabled",
                                                                     "bool (name) function");
}
