#pragma once
// cAnimatedPlaneComponent: a picture on a plane node of a movie, changed
// with an animation. The component's node has two children: "Anim" (an
// animation node with the clips "out" and "in") and "Plane" (a plane
// node). ChangeTexture while active plays "out", shows the plane's default
// texture while the new texture is not loaded yet, then plays "in" with the
// new texture; a change during that restarts at "out" with the newest
// texture. ChangeTexture(null) goes to the plane's default texture. While
// inactive a change only takes note; the next Activate shows the texture at
// once, posed at the end of "in".
//
//   states: 0 idle -> 1 "out" -> 2 default texture, waiting -> 3 "in" -> 0
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVTexture.h"

#include "rv/EmbeddedString.h"

namespace Rv {
class PlaneTexture;
}

class cGameGUIRVAnim;
class cGUIRVPlaneNode;

class cAnimatedPlaneComponent : public cBasicGUIComponent {
 public:
  enum eState : s32 { kIdle = 0, kOut = 1, kWaiting = 2, kIn = 3 };

  cAnimatedPlaneComponent(GUI::cGUIComponentGroup* group, Rv::SharedPointer<cGUIRVMovie>& movie,
                          const Rv::PureString& path, s32 id);

  // Shows another texture (null: the Plane node's default texture).
  void ChangeTexture(Rv::PlaneTexture* texture);
  // A texture file the next Activate loads and shows (empty: none); a
  // name longer than the field holds is refused with a message.
  void SetTexturePath(const Rv::PureString& path);

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;

  s32 GetState() const { return m_State; }
  cGUIRVTexture& GetShownTexture() { return m_Shown; }
  cGUIRVTexture& GetNextTexture() { return m_Next; }

 protected:
  cGameGUIRVAnim* Anim() const;
  cGUIRVPlaneNode* Plane() const;
  // Plays the clip of that name ("out", "in"); false when there is none.
  bool PlayClip(const char* name);
  // Poses Anim at the end of clip "in".
  void PoseIn();
  bool AnimStopped() const;
  void ActivateTexture();

  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_Plane;
  s32 m_State = kIdle;
  cGUIRVTexture m_Shown;
  cGUIRVTexture m_Next;
  Rv::EmbeddedString<1024> m_TexturePath;
};
