/*
 * Offers three menu buttons that each open the shared book screen with a different set of texts.
 * OnInitialize binds the nodes, creates the buttons and links them with home and back for pad
 * navigation. A press arrives in OnComponentEvent, which picks the text prefix, title and
 * alignment by button ID and passes them to OpenBook. OpenBook configures the book screen's
 * handler before navigating to it.
 */
#include "QOM_GUI/Screens/HelpScreen.h"

#include "Game/StringTable.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Screens/BookScreenInterface.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/scene/Animation.h"

GUI_REGISTER(cHelpScreen, "cHelpScreen") {}

using Rv::PureString;

namespace {

struct sHelpButton {
  const char* m_Path;
  f32 m_Delay;
};
// The position in this table becomes the component ID, so the order has to match eId.
constexpr sHelpButton kButtons[] = {
    {"Root.Buttons.HTP", 0.05f}, {"Root.Buttons.Credits", 0.1f}, {"Root.Buttons.About", 0.15f}};

}  // namespace

cHelpScreen::cHelpScreen() { m_UseAutoNav = false; }

void cHelpScreen::SetupNodes() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_AnimNode, movie, "Root.Anim");
  BindScreenNode(m_ClipArea, movie, "Root.Buttons.ClipArea");
}

void cHelpScreen::OnInitialize(Rv::LoadRepository&) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  // The buttons below are given m_ClipArea, so it must be bound before they are created.
  SetupNodes();
  cMenuButtonComponent* buttons[3] = {};
  for (s32 i = 0; i < 3; ++i) {
    buttons[i] = new cMenuButtonComponent(m_Group, movie, PureString(kButtons[i].m_Path), i, kButtons[i].m_Delay,
                                          m_ClipArea, true);
  }
  if (m_Layout) {
    GUI::cGUINavigationNode* htp = &buttons[kHowToPlayId]->GetNavigationNode();
    GUI::cGUINavigationNode* credits = &buttons[kCreditsId]->GetNavigationNode();
    GUI::cGUINavigationNode* about = &buttons[kAboutId]->GetNavigationNode();
    GUI::cGUINavigationNode* home = &GetHomeNode();
    GUI::cGUINavigationNode* back = &GetBackNode();
    m_Layout->SetDefault(htp);
    m_Layout->SetVLink(htp, credits);
    m_Layout->SetVLink(credits, about);
    m_Layout->SetVLink(about, home);
    // Closes the vertical loop: moving down from home returns to the first button.
    m_Layout->SetVLink(home, htp);
    // Back stands outside the loop, so it gets its own way up and down without changing the links
    // of the other nodes' loop.
    m_Layout->SetVPath(about, back, htp);
    back->m_Layout = m_Layout;
    m_Layout->SetHLink(home, back);
    m_Layout->SetHLink(back, home);
  }
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cHelpScreen::StartActivation() {
  ActivateButtonLayer();
  ShowScreenClipEnd(m_AnimNode, m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), "in");
}

// Finds the screen by name and talks to its handler only through cBookScreenInterface. A missing
// screen and a handler of another type both end in the same log entry, and the help screen stays
// open.
void cHelpScreen::OpenBook(const char* prefix, const char* titleKey, s32 hAlign, s32 vAlign) {
  GUI::cGUIScreen* book = m_Collection ? m_Collection->GetScreenByName(PureString("BookScreen")) : nullptr;
  auto* handler = book ? dynamic_cast<cBookScreenInterface*>(book->GetHandler()) : nullptr;
  if (!handler) {
    GUI::log_gui.write(Rv::logError, "help screen: the collection has no book screen \"BookScreen\"");
    return;
  }
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  handler->SetInfo(holder ? holder->GetGFxPath() : PureString(""), PureString(prefix), StringTable::sInstance,
                   PureString(titleKey), hAlign, vAlign);
  // Comes after SetInfo so that the book has its content before it is opened. m_Collection cannot
  // be null here, since the handler was found through it.
  m_Collection->NavForward(PureString("BookScreen"), 0, 0);
}

void cHelpScreen::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  switch (id) {
    case kHowToPlayId:
      OpenBook("HTP_GENERAL", "HOWTOPLAY", 4, 1);
      break;
    case kCreditsId:
      OpenBook("CREDITS_SCROLLING", "CREDITS", 2, 1);
      break;
    case kAboutId:
      OpenBook("ABOUT", "ABOUT", 4, 1);
      break;
    // This ID follows the three given out in OnInitialize; no button created there uses it.
    case kBackId:
      OnDefaultBack();
      break;
    default:
      break;
  }
}
