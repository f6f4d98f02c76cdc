#pragma once
// What the game screens do with the optional nodes of their movies: bind a
// handle to a node by path (left unbound when the movie lacks it), and run
// the screen's in and out animation ("Root.Anim"), which may be missing;
// and the touch scrolling their vertical lists share.
#include "GUI/Components/TouchScroller.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGUIRVMovie;

namespace GUI {
class cGUILayoutLinear;
}

void BindScreenNode(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* path);
// Starts the clip and marks the animation playing (nothing without one).
void PlayScreenAnim(const cGUIRVMovieNodeOwner& anim, s32 clip);
// True when the animation is missing or no longer playing.
bool ScreenAnimDone(const cGUIRVMovieNodeOwner& anim);
// Shows the end of the named clip, stopped (nothing without the animation
// or the clip).
void PoseScreenAnimAtEnd(const cGUIRVMovieNodeOwner& anim, const char* clip);
// Shows the clip's point at that fraction (0 start, 1 end), stopped.
void PoseScreenAnimAt(const cGUIRVMovieNodeOwner& anim, s32 clip, f32 fraction);
// The screen's final pose at once: the animation set to the end of its
// clip (nothing without the animation or the clip), and the movie's root
// marked for a fresh world matrix.
void ShowScreenClipEnd(const cGUIRVMovieNodeOwner& anim, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* clip);
// A uniform shuffle of 0 .. count - 1 into order, each step drawing one of
// the indices left with the game's fast random numbers (count at most 256).
void ShuffledOrder(u8* order, s32 count);
// A linear layout of weight 1.0 with these settings (its order: orientation,
// vertical and horizontal alignment, padding, filling the parent).
GUI::cGUILayoutLinear* NewLinearLayout(s8 orientation, s8 vAlign, s8 hAlign, s8 padding, bool fillParent);
// A vertical list's touch scrolling over the area: a flick's speed,
// friction and snapping as every list of the screens has them; rows
// itemHeight apart.
cAbstractSelector::sDescriptor VerticalListTouch(cGUIRVMovieNodeOwner* area, f32 itemHeight);
