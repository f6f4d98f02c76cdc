/*
 * Gathers the numbered widgets of a movie into one pool and has a menu set place and bind menu
 * options on them. The first layout runs directly from StartActivation. A later change takes two
 * steps: ActivateMenu stores the index and starts closing the group, and OnUpdate lays the menu
 * out once the group has finished. Widget events go down to the menu set, while option actions
 * come back through the menu interface to the navigation, table and book functions here. The menu
 * set, the custom interface and the pool must be in place before the first activation.
 */
#include "QOM_GUI/Screens/MenuScreen.h"

#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Process/Net.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/BookScreenInterface.h"
#include "QOM_GUI/Screens/BookScreenOpenParams.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/scene/Animation.h"

using Rv::PureString;

GUI_REGISTER(cMenuScreenInterface, "cMenuScreenInterface") { r.InterfaceCall<cMenuScreen, &Self::GetScreen>(); }

GUI_REGISTER(cMenuScreen, "cMenuScreen") {
  r.Setter("MenuSet", &Self::SetMenuSet);
  GUI_PROP(ForceDefaultFocused);
  r.Setter("CustomInterface", &Self::SetCustomInterface);
  r.Function("NavToScreen", &Self::NavToScreen);
  r.Function("NavToBookScreen", &Self::NavToBookScreen);
  GUI_PROP(ForceSide);
  r.Function("IsSideChangeDisabled", &Self::IsSideChangeDisabled);
}

cMenuScreen::cMenuScreen() = default;

// The screen owns both objects. The set goes first because it may still hold a raw pointer to the
// interface that lives in m_CustomObject.
cMenuScreen::~cMenuScreen() {
  delete m_MenuSet;
  m_CustomObject.Delete();
}

void cMenuScreen::SetMenuSet(cGUIMenuSet* set) {
  // Setting the same set again must do nothing: the delete below would otherwise free the very
  // object that is then stored.
  if (set == m_MenuSet) return;
  delete m_MenuSet;
  m_MenuSet = set;
}

void cMenuScreen::SetCustomInterface(const PureString& className) {
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(className);
  cObjectPtr made = rti ? rti->CreateObject() : cObjectPtr();
  auto* menuInterface = made.GetInterface<cGUIMenuInterface>();
  auto* forScreen = dynamic_cast<tGUIMenuInterface<cMenuScreen>*>(menuInterface);
  // One test covers an unknown class name, an object without a menu interface and an interface
  // meant for another kind of screen. The return comes before any member changes, so a custom
  // interface accepted earlier stays in use.
  if (!forScreen) {
    GUI::log_gui.write(Rv::logError, "menu screen: CustomInterface \"%n\" is no menu interface of a menu screen; the "
                       "built-in one serves", className);
    made.Delete();
    return;
  }
  // The previous object is released only once its replacement has been accepted. m_Custom points
  // into m_CustomObject, so the two must change together. OnInitialize hands m_Custom to the menu
  // set, hence a call after it does not reach the set.
  m_CustomObject.Delete();
  m_CustomObject = made;
  m_Custom = menuInterface;
  forScreen->SetScreen(this);
}

// --- The widget pool.

template <class Make>
void cMenuScreen::AddSeries(const char* name, Make make) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  for (s32 n = 1; movie; ++n) {
    Rv::EmbeddedString<64> path;
    path.format(PureString("Root.Buttons.%n0%n"), PureString(name), n);
    if (!movie->GetNode(path.view())) return;
    // The limit is tested after the node was found, so a movie with exactly 127 widgets logs
    // nothing. m_PoolLogged is shared by the three series, which keeps it to one line per screen.
    if (m_Pool.count() >= kMaxWidgets) {
      if (!m_PoolLogged) {
        m_PoolLogged = true;
        GUI::log_gui.write(Rv::logError, "screen \"%n\": more than %n menu widgets; \"%n\" and later are left out",
                           m_Screen->GetName(), kMaxWidgets, path.view());
      }
      return;
    }
    // The id is the count before the add and therefore equals the widget's index in m_Pool. The
    // delay starts again with each series: the fourth chooser waits 0.05 * 3 = 0.15 s however many
    // buttons precede it.
    cBasicGUIComponent* widget = make(movie, path.view(), m_Pool.count(), kWidgetDelay * f32(n - 1));
    widget->SetFlag(GUI::cGUIComponent::kEnabled, false);
    m_Pool.add(widget);
  }
}

void cMenuScreen::OnInitialize(Rv::LoadRepository&) {
  const PureString screenName = m_Screen ? m_Screen->GetName() : PureString();
  if (m_MenuSet) {
    // The interface has to be set before CheckOptions, which passes it to each option's check. One
    // that the set already has is kept.
    if (!m_MenuSet->GetInterface()) m_MenuSet->SetInterface(m_Custom ? m_Custom : &m_BuiltIn);
    m_MenuSet->CheckOptions(screenName);
  } else {
    GUI::log_gui.write(Rv::logError, "screen \"%n\": the menu screen has no MenuSet; it lays out nothing", screenName);
  }
  if (!m_Screen || !m_Group) return;
  using Movie = Rv::SharedPointer<cGUIRVMovie>;
  // The order of the three series matters: it fixes the ids, the order in which free widgets are
  // searched, and which widget is pool[0], the one offered as default focus after a layout.
  AddSeries("Menu", [&](const Movie& movie, const PureString& path, s32 id, f32 delay) -> cBasicGUIComponent* {
    return new cMenuButtonComponent(m_Group, movie, path, id, delay);
  });
  AddSeries("Chooser", [&](const Movie& movie, const PureString& path, s32 id, f32 delay) -> cBasicGUIComponent* {
    cGUIChooserBase::sDescriptor descriptor;
    descriptor.m_NextKey = GUI::kButtonRight;
    descriptor.m_PrevKey = GUI::kButtonLeft;
    return new cGUIChooser(m_Group, movie, path, descriptor, id, delay);
  });
  AddSeries("Slider", [&](const Movie& movie, const PureString& path, s32 id, f32 delay) -> cBasicGUIComponent* {
    cGUISlider::sDescriptor descriptor{GUI::kButtonRight, GUI::kButtonLeft, 0.01f, 0.0f,
                                       cGUITouchAreaBase::kFilterHorizontal};
    return new cGUISlider(m_Group, movie, path, descriptor, id, delay);
  });
  m_Screen->AutoRegisterTouchableComponents(false);
}

void cMenuScreen::SetupNodes() {
  BindScreenNode(m_Anim, m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), "Root.Anim");
}

// --- Activation and menu changes.

void cMenuScreen::PoseAnimAtEndOfIn() {
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim || !anim->GetAnimation()) return;
  const s32 in = anim->GetAnimation()->findClipIndexByName(PureString("in"));
  if (in < 0) return;
  // The clip is selected before its end is asked for, then playback stops there, so the screen
  // appears in its finished pose without running the intro.
  anim->ActivateClip(in);
  anim->SetTime(anim->GetClipEnd());
  anim->SetPlaying(false);
}

void cMenuScreen::StartActivation() {
  ActivateButtonLayer();
  PoseAnimAtEndOfIn();
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  // SetDefaultFocused is reached from inside this layout and reads the flag; while it is set,
  // "ForceDefaultFocused" does not move the focus.
  m_LayoutInProgress = true;
  if (m_MenuSet) m_MenuSet->ActivateMenu(0, GetOrientation(), m_Pool);
  m_LayoutInProgress = false;
  // Drops a change left pending from before, which would otherwise replace menu 0 on the next
  // update.
  m_PendingMenu = -1;
  m_ChangePending = false;
}

// The index is not checked here; one outside the set ends in NavBack when it is laid out. Only the
// first request closes the group: ActivateMenu(2) followed by ActivateMenu(5) before the group is
// done gives one Deactivate and one layout, of menu 5.
bool cMenuScreen::ActivateMenu(s32 index) {
  m_PendingMenu = index;
  if (!m_ChangePending) {
    if (m_Group) m_Group->Deactivate();
    m_ChangePending = true;
  }
  return true;
}

void cMenuScreen::OnUpdate(f32) {
  if (!m_ChangePending || (m_Group && m_Group->IsProcessing())) return;
  if (m_Group) {
    m_Group->Deactivated();
    m_Group->Activate();
  }
  // The request is cleared before the layout, not after it, so that a change requested by an
  // option during its setup survives until a later update.
  m_ChangePending = false;
  const s32 index = m_PendingMenu;
  m_PendingMenu = -1;
  if (m_MenuSet) m_MenuSet->ActivateMenu(index, GetOrientation(), m_Pool);
}

void cMenuScreen::OnComponentEvent(s32 event, s32 widgetId) {
  // The two arguments swap places here. Both are s32, so the compiler would not notice a mix-up.
  if (m_MenuSet) m_MenuSet->OnEvent(widgetId, event);
}

// --- What the menu interface forwards.

void cMenuScreen::SetDefaultFocused(cBasicGUIComponent* widget) {
  auto* nav = dynamic_cast<cBasicNavComponent*>(widget);
  if (!nav || !m_Layout) return;
  GUI::cGUINavigationNode* node = &nav->GetNavigationNode();
  m_Layout->SetDefault(node);
  if (!m_ForceDefaultFocused || m_LayoutInProgress) {
    m_Layout->CheckFocusedObject(false);
  } else {
    // The focus is cleared first so that the node is focused afresh even when it already held the
    // focus.
    m_Layout->SetFocused(nullptr);
    m_Layout->SetFocused(node);
  }
}

// The delegate is empty, so nothing here is told how a sign-in ends; the caller has only the
// immediate result.
bool cMenuScreen::CheckOnline(cGUIMenuOption*) { return net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>()); }

bool cMenuScreen::CheckTable() { return CheckTableVersion(findTableInfoByContextId(gActiveTableID)); }

void cMenuScreen::NavToScreen(PureString name, s32 param) {
  // The parameter travels as unsigned: -1 arrives as 4294967295.
  if (m_Collection) m_Collection->NavForward(name, u32(param), 0);
}

void cMenuScreen::NavBack(s32) { OnDefaultBack(); }

void cMenuScreen::StartGame(s32 playerCount) {
  m_PlayerCount = playerCount;
  ChangeToGame(findTableInfoByContextId(gActiveTableID), playerCount, false);
}

// --- Books.

cBookScreenInterface* cMenuScreen::BookScreen(const char* name) {
  GUI::cGUIScreen* screen = m_Collection ? m_Collection->GetScreenByName(PureString(name)) : nullptr;
  auto* book = screen ? dynamic_cast<cBookScreenInterface*>(screen->GetHandler()) : nullptr;
  // A missing collection, a missing screen and a handler of another type all end here. A non-null
  // result therefore also proves that m_Collection is set, which NavToBookScreen relies on when it
  // navigates without testing it.
  if (!book) {
    GUI::log_gui.write(Rv::logError, "screen \"%n\": its collection has no book screen \"%n\"; nothing is opened",
                       m_Screen ? m_Screen->GetName() : PureString(), PureString(name));
  }
  return book;
}

void cMenuScreen::NavToBookScreen(cObjectPtr object) {
  const cBookScreenOpenParams* params = CastObject<cBookScreenOpenParams>(object);
  if (!params) {
    GUI::log_gui.write(Rv::logError, "screen \"%n\": NavToBookScreen was given no cBookScreenOpenParams",
                       m_Screen ? m_Screen->GetName() : PureString());
    return;
  }
  const char* name = params->m_TableGuide ? "TableGuide" : "BookScreen";
  cBookScreenInterface* book = BookScreen(name);
  if (!book) return;
  // A plain book uses the prefix unchanged and opens without a look at its page count; only the
  // table guide depends on the active table.
  if (!params->m_TableGuide) {
    GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    book->SetInfo(holder ? holder->GetGFxPath() : PureString(""), params->m_Prefix.view(), StringTable::sInstance,
                  params->m_Title.view(), params->m_HAlign, params->m_VAlign);
    m_Collection->NavForward(PureString(name), 0, 0);
    return;
  }
  const Rv::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (!table) {
    GUI::log_gui.write(Rv::logError, "screen \"%n\": the active table %n has no catalogue entry; no guide is opened",
                       m_Screen ? m_Screen->GetName() : PureString(), gActiveTableID);
    return;
  }
  Rv::EmbeddedString<128> prefix;
  // For a guide the prefix is a format that receives the table's short name. The whole result is
  // then upper-cased in place, fixed text included: "%n_help" with "abc" becomes "ABC_HELP".
  prefix.format(params->m_Prefix.view(), table->GetShortName());
  Rv::PureStaticString(prefix.writableData(), prefix.length()).toUpperCase();
  book->SetInfo(PureString(""), prefix.view(), StringTable::sInstance, params->m_Title.view(), params->m_HAlign,
                params->m_VAlign);
  // The page count is asked only after SetInfo has told the book which pages to use. A guide
  // without pages keeps that info but is not shown.
  if (book->GetPageCount() >= 1) m_Collection->NavForward(PureString(name), 0, 0);
}

// The name is ignored, so the answer is the same for whichever option asks.
bool cMenuScreen::IsSideChangeDisabled(const PureString&) { return IsPauseMenu(); }
