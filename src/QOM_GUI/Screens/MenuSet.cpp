/*
 * Lays the active options of one menu out on a shared widget pool, and routes refreshes and events
 * to the options of the menu laid out last. CheckOptions first strips unusable entries, so that
 * layout works on the shortened lists. ActivateMenu then frees the pool, adds up the active sizes
 * to find the start position, and gives each option a widget. A widget's active state is the only
 * record that it is taken.
 */
#include "QOM_GUI/Screens/MenuSet.h"

#include "GUI/GUIBasicComponent.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Screens/MenuInterface.h"
#include "QOM_GUI/Screens/MenuOptions.h"

#include "rv/Format.h"

using Rv::PureString;

GUI_REGISTER(cGUIMenuInterface, "cGUIMenuInterface") {}
GUI_REGISTER(cGUIMenuList, "cGUIMenuList") { r.Prop("Options", &Self::m_Options); }
GUI_REGISTER(cGUIMenuSet, "cGUIMenuSet") {
  GUI_PROP(FirstDummy);
  GUI_PROP(DummyNum);
  GUI_PROP(DummyNumP);
  GUI_PROP(AlignCenter);
  GUI_PROP(DummyNameFormat);
  r.Prop("Menu", &Self::m_Menu);
}

cObjectPtr cGUIMenuInterface::FindTarget(const cClassRTIBase* target) {
  if (!target) return cObjectPtr();
  // The cast to void* yields the address of the complete object, which is what has to accompany
  // the class from GetClass; the address of a base part could differ.
  return cObjectPtr(dynamic_cast<void*>(this), GetClass()).GetInterface(target);
}

cGUIMenuList::~cGUIMenuList() {
  for (cGUIMenuOption* option : m_Options) delete option;
}

cGUIMenuSet::~cGUIMenuSet() {
  for (cGUIMenuList* list : m_Menu) delete list;
}

Rv::String cGUIMenuSet::DummyName(s32 position) const {
  Rv::String name;
  name.format(m_DummyNameFormat, Rv::fs32(2, Rv::alignZeros, position));
  return name;
}

cBasicGUIComponent* cGUIMenuSet::FreeWidget(const cGUIMenuOption& option, const tWidgetPool& pool) {
  for (cBasicGUIComponent* widget : pool) {
    if (widget && !widget->IsActive() && option.CheckComponent(widget)) return widget;
  }
  return nullptr;
}

void cGUIMenuSet::PlaceWidget(cBasicGUIComponent* widget, s32 position) {
  auto* node = dynamic_cast<cGUIRVModelNode*>(widget->GetNodeOwner().GetNode());
  if (!node) {
    if (!m_NoModelLogged) {
      m_NoModelLogged = true;
      GUI::log_gui.write(Rv::logError, "menu set: the widget on \"%n\" is no model node; it stays where it is",
                         widget->GetNodePath());
    }
    // The caller does not learn of this: the widget is still bound and activated, and its position
    // is used up.
    return;
  }
  node->SetPositionDummyName(DummyName(position));
}

void cGUIMenuSet::ActivateMenu(s32 index, s32 orientation, const tWidgetPool& pool) {
  if (pool.count() == 0) {
    if (!m_EmptyPoolLogged) {
      m_EmptyPoolLogged = true;
      GUI::log_gui.write(Rv::logError, "menu set: the screen has no widgets; menu %n is not laid out", index);
    }
    return;
  }
  // Frees the widgets of the previous menu. FreeWidget skips active ones, so without this a new
  // menu would find them taken.
  for (cBasicGUIComponent* widget : pool) {
    if (widget) widget->Deactivated();
  }
  cGUIMenuList* menu = GetMenu(index);
  if (!menu) {
    // By now the widgets are down, but m_ActiveMenu still names the previous menu.
    if (m_Interface) m_Interface->NavBack(0);
    return;
  }
  m_ActiveMenu = index;
  s32 sizes = 0;
  for (cGUIMenuOption* option : menu->m_Options) {
    if (!option) continue;
    option->Reset();
    // Counts active options even if no widget is found for them later, so the centring can reserve
    // room that stays empty.
    if (option->IsActive(m_Interface)) sizes += option->GetSize();
  }
  s32 position = m_FirstDummy;
  if (m_AlignCenter) {
    const s32 dummies = orientation == 0 || orientation == 2 ? m_DummyNum : m_DummyNumP;
    // With FirstDummy 1, 8 dummies and sizes of 3, the offset is (8 - 3 + 1) / 2 = 3, so positions
    // 4 to 6 are used and the odd gap falls in front. Sizes of 11 give -2 / 2 = -1 and start at 0,
    // ahead of FirstDummy.
    position += (dummies - sizes + 1) / 2;
  }
  for (s32 i = 0; i < menu->m_Options.count(); ++i) {
    cGUIMenuOption* option = menu->m_Options[i];
    if (!option || !option->IsActive(m_Interface)) continue;
    cBasicGUIComponent* widget = FreeWidget(*option, pool);
    if (!widget) continue;
    PlaceWidget(widget, position);
    // i is the index in the whole list, with inactive and unplaced options counted.
    option->SetupOption(i, widget, m_Interface);
    // Setup may already have activated the widget, which must not happen twice.
    if (!widget->IsActive()) widget->Activate();
    position += option->GetSize();
  }
  if (m_Interface) m_Interface->SetDefaultFocused(pool[0]);
}

void cGUIMenuSet::Refresh() {
  cGUIMenuList* menu = GetMenu(m_ActiveMenu);
  if (!menu) return;
  for (cGUIMenuOption* option : menu->m_Options) {
    if (option) option->Refresh(m_Interface);
  }
}

void cGUIMenuSet::OnEvent(s32 widgetId, s32 event) {
  cGUIMenuList* menu = GetMenu(m_ActiveMenu);
  // Refusing negative ids keeps them from matching an option whose own widget id is negative.
  if (!menu || widgetId < 0) return;
  for (cGUIMenuOption* option : menu->m_Options) {
    if (option && option->GetWidgetId() == widgetId) {
      option->OnEvent(m_Interface, event);
      return;
    }
  }
}

s32 cGUIMenuSet::CheckOptions(const PureString& screenName) {
  s32 left = 0;
  for (s32 m = 0; m < m_Menu.count(); ++m) {
    cGUIMenuList* menu = m_Menu[m];
    if (!menu) continue;
    Rv::DynamicArray<cGUIMenuOption*>& options = menu->m_Options;
    s32 removed = 0;
    // i advances only past kept options, because a removal moves the next one into the same slot.
    // i + removed restores the configured index for the log: if option 1 of three was dropped, the
    // last sits at 1 and is reported as 1 + 1 = 2. Empty entries go without a log line but count
    // in the result.
    for (s32 i = 0; i < options.count();) {
      cGUIMenuOption* option = options[i];
      sMenuCheck check;
      check.m_Interface = m_Interface;
      if (option && option->CheckConfiguration(check)) {
        ++i;
        continue;
      }
      if (option) {
        GUI::log_gui.write(Rv::logError, "screen \"%n\": menu %n, option %n (%n \"%n\"): %n; the option is left out",
                           screenName, m, i + removed, option->GetClass()->GetName(), option->GetCaption(), check.m_Why);
      }
      delete option;
      options.removeAt(i);
      ++removed;
      ++left;
    }
  }
  return left;
}
