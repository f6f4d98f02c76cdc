#pragma once
// What the game screens do with the optional nodes of their movies: bind a
// handle to a node by path (left unbound when the movie lacks it), and run
// the screen's in and out animation ("Root.Anim"), which may be missing.
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGUIRVMovie;

void BindScreenNode(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* path);
// Starts the clip and marks the animation playing (nothing without one).
void PlayScreenAnim(const cGUIRVMovieNodeOwner& anim, s32 clip);
// True when the animation is missing or no longer playing.
bool ScreenAnimDone(const cGUIRVMovieNodeOwner& anim);
