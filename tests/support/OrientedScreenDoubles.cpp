/*
 * Registers a screen handler with the GUI's type system and supplies the screens a tablet handler
 * makes while the recording factory is installed. The factory passes both movie names to a
 * recording screen, which hands its base class the one chosen for the current orientation. The
 * start-tip double answers from plain fields a test sets.
 */
#include "support/OrientedScreenDoubles.h"

#include "GUI/GUI.h"
#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(rvtest::RecordingOrientedScreenHandler, "cTestOrientedScreenHandler") {
  GUI_PROP(OnlineStateRequired);
  GUI_PROP(Page);
}

namespace rvtest {

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

GUI::cGUIScreen* makeRecordingScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name,
                                     const Rv::PureString& movie, const Rv::PureString& moviePortrait,
                                     cQOMScreenLayer* layer) {
  return new RecordingOrientedScreen(handler, name, movie, moviePortrait, layer);
}

// Orientations 1 and 3 take the portrait movie, unless it is empty; with orientation 1 and no
// portrait name the result is still the ordinary movie.
Rv::PureString movieFor(const Rv::PureString& movie, const Rv::PureString& moviePortrait) {
  const s32 orientation = GUI::gGUI.GetOrientation();
  return (orientation == 1 || orientation == 3) && !moviePortrait.isEmpty() ? moviePortrait : movie;
}

}  // namespace

// The orientation is read once for the base class and again for shownMovie, so the two agree as
// long as it does not change during construction.
RecordingOrientedScreen::RecordingOrientedScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name,
                                                 const Rv::PureString& movieName,
                                                 const Rv::PureString& moviePortraitName, cQOMScreenLayer* layer)
    : GUI::cGUIScreen(handler, name, movieFor(movieName, moviePortraitName), layer),
      movie(text(movieName)),
      moviePortrait(text(moviePortraitName)),
      shownMovie(text(movieFor(movieName, moviePortraitName))) {}

void RecordingOrientedScreen::Activate(u32 param) {
  activations.push_back(param);
  GUI::cGUIScreen::Activate(param);
}

void installRecordingScreens() { cTabletScreenLayerHandler::SetScreenFactory(&makeRecordingScreen); }
void uninstallRecordingScreens() { cTabletScreenLayerHandler::SetScreenFactory(nullptr); }

// Without a tip the output arguments keep the values the caller gave them.
bool MenuServicesDouble::GetStartTip(s32& id, s32& showCount, Rv::String& text) const {
  if (!hasTip) return false;
  id = tipId;
  showCount = tipCount;
  text = Rv::PureString(tipText.data(), s32(tipText.size()));
  return true;
}

}  // namespace rvtest
