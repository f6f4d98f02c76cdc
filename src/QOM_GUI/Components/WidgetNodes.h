#pragma once
// What the game's choosers and sliders share about their nodes: the
// required lookup that refuses a broken widget movie with a message naming
// the movie and the path, the optional lookup, the typed view of a bound
// node, and the "Tooltip" and "DMD" values of a widget's "Data" node.
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"

// The child of the widget's node (GetNodeByName); null when it is missing,
// with a message naming the movie and the path.
cGUIRVMovieNode* RequireWidgetNode(const cGUIRVMovieNodeOwner& node, const Rv::PureString& path, const char* widget,
                                   const char* child);
// The optional child bound into handle (left unbound when missing).
void BindWidgetNode(const cGUIRVMovieNodeOwner& node, cGUIRVMovieNodeOwner& handle, const char* child);
// The path of the node's movie, "(none)" without one.
Rv::PureString WidgetMovieName(const cGUIRVMovieNodeOwner& node);
// The text of the Data node's "Tooltip" key (the string table's text for
// missing keys when it has none); the empty text without a Data node.
Rv::PureUcs2 WidgetTooltip(const cGUIRVMovieNodeOwner& data);
// The Data node's "DMD" value, empty without one.
Rv::PureString WidgetDMDClip(const cGUIRVMovieNodeOwner& data);

template <class T>
T* NodeAs(cGUIRVMovieNode* node) {
  return dynamic_cast<T*>(node);
}
