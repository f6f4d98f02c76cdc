/*
 * Lookups shared by widget code: a handle to a movie node goes in, and a child node, a name or a
 * text comes out. An invalid handle is accepted throughout and leads to null, an unbound handle or
 * a fallback value.
 */
#include "QOM_GUI/Components/WidgetNodes.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"

#include "rv/Config.h"

cGUIRVMovieNode* RequireWidgetNode(const cGUIRVMovieNodeOwner& node, const Rv::PureString& path, const char* widget,
                                   const char* child) {
  // An invalid widget handle takes the same way as a missing child, so both end in the log message
  // and null.
  cGUIRVMovieNode* found = node.IsValid() ? node.GetNodeByName(Rv::PureString(child)) : nullptr;
  if (found) return found;
  GUI::log_gui.write(Rv::logError, "%n: the movie '%n' has no node '%n.%n'; the %n is left out", Rv::PureString(widget),
                     WidgetMovieName(node), path, Rv::PureString(child), Rv::PureString(widget));
  return nullptr;
}

void BindWidgetNode(const cGUIRVMovieNodeOwner& node, cGUIRVMovieNodeOwner& handle, const char* child) {
  // Cleared before the search, so that a handle bound a second time cannot keep a node of an
  // earlier movie.
  handle.Invalidate();
  if (!node.IsValid()) return;
  if (cGUIRVMovieNode* found = node.GetNodeByName(Rv::PureString(child))) handle.Set(node.GetMovie(), found);
}

Rv::PureString WidgetMovieName(const cGUIRVMovieNodeOwner& node) {
  const Rv::SharedPointer<cGUIRVMovie>& movie = node.GetMovie();
  return movie ? movie->GetPath() : Rv::PureString("(none)");
}

Rv::PureUcs2 WidgetTooltip(const cGUIRVMovieNodeOwner& data) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a holder there is neither a table nor its empty text to ask for, so a
  // default-constructed text is returned.
  if (!holder) return Rv::PureUcs2();
  const Rv::Config* config = data.IsValid() ? data.AsData() : nullptr;
  if (!config) return holder->GetEmptyText();
  // A missing key asks the table for the empty key: its missing-key text.
  Rv::PureString key;
  if (const Rv::ConfigValue* value = config->find(Rv::PureString("Tooltip"))) key = value->string();
  return holder->GetText(key);
}

Rv::PureString WidgetDMDClip(const cGUIRVMovieNodeOwner& data) {
  const Rv::Config* config = data.IsValid() ? data.AsData() : nullptr;
  const Rv::ConfigValue* value = config ? config->find(Rv::PureString("DMD")) : nullptr;
  return value ? value->string() : Rv::PureString("");
}
