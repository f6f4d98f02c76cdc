#pragma once
// The tooltip of a widget: its "Tooltip" node with the node's own "Anim"
// (clip 0 shows the tooltip, clip 1 hides it), shown 0.5 s after a touch
// enters the widget, with the "popup" sound, and hidden when it leaves.
//
//   0 hidden -> (Start) 1 waiting -> 0.5 s -> 2 showing -> 3 shown
//   1 -> (Finish) 0;  2 -> (Finish) clip 0 reversed, 4;  3 -> (Finish) clip 1, 4
//   4 hiding -> clip stopped -> 0;  4 -> (Start) clip 1 reversed, 1 (shown at the next update)
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/PureString.h"

class cWidgetTooltip {
 public:
  enum eState : s8 { kHidden = 0, kWaiting = 1, kShowing = 2, kShown = 3, kHiding = 4 };
  static constexpr f32 kDelay = 0.5f;

  // Binds the widget's optional "Tooltip" and its "Anim"; a tooltip
  // without an animation of two clips is left out, logged with the
  // widget's path.
  void Bind(const cGUIRVMovieNodeOwner& widget, const Rv::PureString& path);
  bool IsValid() const { return m_Node.IsValid(); }
  // Hidden, state 0.
  void Reset();
  void Start();
  void Update(f32 dt);
  void Finish();
  // Showing, shown or hiding.
  bool IsUp() const { return m_State > kWaiting; }
  cGUIRVMovieNodeOwner& GetNode() { return m_Node; }

  f32 m_Timer = 0;
  s8 m_State = kHidden;

 private:
  cGUIRVMovieNodeOwner m_Node;
  cGUIRVMovieNodeOwner m_Anim;
};
