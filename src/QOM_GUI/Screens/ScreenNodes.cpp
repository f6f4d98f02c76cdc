/*
 * Binds movie nodes, plays or poses animation clips, and sets up lists and layouts for the
 * screens. The functions keep no state between calls, and the animation helpers accept a handle
 * with no animation behind it. PlayScreenAnim starts a clip, and ScreenAnimDone is then polled for
 * its end.
 */
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/Layout/GUILayoutContainer.h"

#include "rv/Random.h"
#include "rv/scene/Animation.h"

#include "rv/scene/Animation.h"

void BindScreenNode(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* path) {
  // Cleared first, so that a failed lookup leaves the handle unbound instead of on its old node.
  owner.Invalidate();
  if (cGUIRVMovieNode* node = movie ? movie->GetNode(Rv::PureString(path)) : nullptr) owner.Set(movie, node);
}

void PlayScreenAnim(const cGUIRVMovieNodeOwner& anim, s32 clip) {
  if (cGameGUIRVAnim* player = anim.AsAnim()) {
    player->ActivateClip(clip);
    player->SetPlaying(true);
  }
}

bool ScreenAnimDone(const cGUIRVMovieNodeOwner& anim) {
  const cGameGUIRVAnim* player = anim.AsAnim();
  // A missing animation counts as done, so a screen waiting for its closing clip does not hang.
  return !player || !player->IsPlaying();
}

void PoseScreenAnimAtEnd(const cGUIRVMovieNodeOwner& anim, const char* clip) {
  cGameGUIRVAnim* player = anim.AsAnim();
  if (!player || !player->GetAnimation()) return;
  const s32 index = player->GetAnimation()->findClipIndexByName(Rv::PureString(clip));
  if (index < 0) return;
  // Activated before the time is set, because GetClipEnd takes no index and refers to the active
  // clip.
  player->ActivateClip(index);
  player->SetTime(player->GetClipEnd());
  player->SetPlaying(false);
}

void PoseScreenAnimAt(const cGUIRVMovieNodeOwner& anim, s32 clip, f32 fraction) {
  cGameGUIRVAnim* player = anim.AsAnim();
  if (!player || clip < 0 || clip >= player->GetClipCount()) return;
  player->ActivateClip(clip);
  // A clip from 2 to 6 at fraction 0.25 is set to 2 + 0.25 * 4 = 3. The fraction is not clamped.
  player->SetTime(player->GetClipStart() + fraction * (player->GetClipEnd() - player->GetClipStart()));
  player->SetPlaying(false);
}

cAbstractSelector::sDescriptor VerticalListTouch(cGUIRVMovieNodeOwner* area, f32 itemHeight) {
  cAbstractSelector::sDescriptor touch;
  touch.m_Selector = {0.1f, 50.0f, 0.3f, 20.0f, 8.0f, 50, 4.5f, 0.2f, 10, false};
  touch.m_Scroller = {8.0f, itemHeight, 0.1f, area, 2, false};
  touch.m_Vertical = true;
  return touch;
}

void ShowScreenClipEnd(const cGUIRVMovieNodeOwner& anim, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* clip) {
  if (cGameGUIRVAnim* player = anim.AsAnim()) {
    const s32 in = player->GetAnimation() ? player->GetAnimation()->findClipIndexByName(Rv::PureString(clip)) : -1;
    if (in >= 0) {
      player->ActivateClip(in);
      player->SetPlaying(false);
      player->SetTime(player->GetClipEnd());
    }
  }
  // Runs even when the clip was not found.
  if (movie && movie->GetRoot()) {
    cGUIRVMovieNodeOwner root;
    root.Set(movie, movie->GetRoot());
    root.InvalidateWorldMatrix();
  }
}

void ShuffledOrder(u8* order, s32 count) {
  u8 left[256];
  for (s32 i = 0; i < count; ++i) left[i] = u8(i);
  for (s32 n = 0; count > 0; ++n) {
    // The bound is the last index still in left. With count 4 and k = 1, order[0] becomes 1, left
    // closes up to 0, 2, 3 and count drops to 3, so no index comes twice. A count of 0 writes
    // nothing.
    const s32 k = Rv::fastRandom.getU16(u16(count - 1));
    order[n] = left[k];
    for (s32 i = k; i + 1 < count; ++i) left[i] = left[i + 1];
    --count;
  }
}

GUI::cGUILayoutLinear* NewLinearLayout(s8 orientation, s8 vAlign, s8 hAlign, s8 padding, bool fillParent) {
  auto* param = new GUI::cGUILayoutParam();
  param->m_Weight = 1.0f;
  auto* layout = new GUI::cGUILayoutLinear();
  layout->m_Params = param;
  layout->m_Orientation = orientation;
  layout->m_VAlign = vAlign;
  layout->m_HAlign = hAlign;
  layout->m_Padding = padding;
  layout->m_FillParent = fillParent;
  return layout;
}
