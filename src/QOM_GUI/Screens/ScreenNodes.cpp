#include "QOM_GUI/Screens/ScreenNodes.h"

#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"

void BindScreenNode(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* path) {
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
  return !player || !player->IsPlaying();
}
