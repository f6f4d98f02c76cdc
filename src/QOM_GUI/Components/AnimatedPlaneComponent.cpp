/*
 * Swaps the picture on a plane node between an "out" and an "in" clip. A new texture goes into
 * m_Next first; ActivateTexture makes m_Shown refer to it and lends m_Shown to the plane, so the
 * plane has to drop that pointer before m_Shown is destroyed. ChangeTexture starts the swap and
 * Update carries it through the states. Activate skips the clips and shows at once what the
 * texture path or m_Next holds.
 */
#include "QOM_GUI/Components/AnimatedPlaneComponent.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Animation.h"

cAnimatedPlaneComponent::cAnimatedPlaneComponent(GUI::cGUIComponentGroup* group, Rv::SharedPointer<cGUIRVMovie>& movie,
                                                 const Rv::PureString& path, s32 id)
    : cBasicGUIComponent(group, movie, path, id) {}

void cAnimatedPlaneComponent::SetTexturePath(const Rv::PureString& path) {
  if (!m_TexturePath.set(path)) {
    GUI::log_gui.write(Rv::logError, "animated plane: the texture name '%n' is longer than %n bytes; none is shown",
                       path, Rv::EmbeddedString<1024>::capacity());
    // Emptied so that the next Activate finds no path to load.
    m_TexturePath.set(Rv::PureString(""));
  }
}

void cAnimatedPlaneComponent::PostInitialize() {
  m_State = kIdle;
  SetupNodes();
}

// Both owners are invalidated first, so a missing child makes Anim or Plane return null, which the
// callers check.
void cAnimatedPlaneComponent::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  m_Anim.Invalidate();
  m_Plane.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(Rv::PureString("Anim"))) m_Anim.Set(movie, anim);
  if (cGUIRVMovieNode* plane = m_Node.GetNodeByName(Rv::PureString("Plane"))) m_Plane.Set(movie, plane);
}

cGameGUIRVAnim* cAnimatedPlaneComponent::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

cGUIRVPlaneNode* cAnimatedPlaneComponent::Plane() const { return m_Plane.IsValid() ? m_Plane.AsPlane() : nullptr; }

bool cAnimatedPlaneComponent::PlayClip(const char* name) {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return false;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(Rv::PureString(name));
  if (clip < 0) return false;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
  return true;
}

void cAnimatedPlaneComponent::PoseIn() {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(Rv::PureString("in"));
  if (clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(false);
  anim->SetTime(anim->GetClipEnd());
}

// A missing animation counts as stopped, so Update does not hang in kOut or kIn.
bool cAnimatedPlaneComponent::AnimStopped() const {
  const cGameGUIRVAnim* anim = Anim();
  return !anim || !anim->IsPlaying();
}

void cAnimatedPlaneComponent::Activate() {
  SetFlag(kActive, true);
  // A path wins over a texture noted by ChangeTexture while inactive; without one, m_Next is used
  // as it stands.
  if (m_TexturePath.count() > 0) {
    m_Next.Destroy();
    m_Next.Create(m_TexturePath.view(), true);
    Rv::bitmapRepository.updateBitmapManagers();
    m_Next.Upload();
  }
  cGUIRVPlaneNode* plane = Plane();
  if (m_Next.IsLoaded()) {
    ActivateTexture();
  } else if (plane) {
    plane->SetDefaultTexture(false);
  }
  m_State = kIdle;
  PoseIn();
}

void cAnimatedPlaneComponent::ActivateTexture() {
  cGUIRVPlaneNode* plane = Plane();
  // The plane lets go of the shown texture before it changes.
  if (plane && plane->GetCurrentTexture() == &m_Shown) plane->SetDefaultTexture(false);
  m_Shown.Destroy();
  // m_Shown gets a reference of its own, and m_Next keeps its texture.
  if (auto* texture = dynamic_cast<Rv::PlaneTexture*>(m_Next.GetTexture())) m_Shown.CreateRef(texture);
  m_Shown.Upload();
  if (plane) plane->SetTexture(&m_Shown);
}

void cAnimatedPlaneComponent::ChangeTexture(Rv::PlaneTexture* texture) {
  // Otherwise the next Activate would load the file over this texture.
  m_TexturePath.set(Rv::PureString(""));
  m_Next.Destroy();
  if (texture) {
    m_Next.CreateRef(texture);
  } else if (cGUIRVPlaneNode* plane = Plane()) {
    m_Next.Create(*plane->GetDefaultTexture());
  }
  if (!IsActive()) return;
  // A change in any state starts over here; m_Next already holds the newest texture, so an earlier
  // one still waiting is not shown.
  m_State = kOut;
  PlayClip("out");
}

void cAnimatedPlaneComponent::Update(f32) {
  switch (m_State) {
    case kOut:
      if (!AnimStopped()) return;
      if (cGUIRVPlaneNode* plane = Plane()) plane->SetDefaultTexture(false);
      m_Shown.Destroy();
      m_State = kWaiting;
      // With the new texture already loaded, one call goes from 1 through 2 to 3, and the default
      // texture is not left on the plane for a frame.
      [[fallthrough]];
    case kWaiting:
      if (!m_Next.IsLoaded()) return;
      ActivateTexture();
      m_State = kIn;
      PlayClip("in");
      return;
    case kIn:
      if (AnimStopped()) m_State = kIdle;
      return;
    default:
      return;
  }
}

// The textures stay on the plane for now; Deactivated takes them off.
void cAnimatedPlaneComponent::Deactivate() { SetFlag(kActive, false); }

void cAnimatedPlaneComponent::Deactivated() {
  SetFlag(kActive, false);
  cGUIRVPlaneNode* plane = Plane();
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  if (plane && (movie && movie->IsShown())) plane->SetDefaultTexture(false);
  // The plane must not keep the shown texture it borrowed.
  if (plane && plane->GetCurrentTexture() == &m_Shown) plane->SetDefaultTexture(true);
  m_Shown.Destroy();
  // With m_Next and the path gone, the next Activate shows the default texture unless a new one
  // has been given by then.
  m_Next.Destroy();
  m_TexturePath.set(Rv::PureString(""));
}
