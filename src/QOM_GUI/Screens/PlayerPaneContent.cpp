/*
 * Fills three text labels and an avatar picture for panes that show another player, and bridges
 * the time until the picture's texture has loaded. CreateLabels and BindAvatar attach the object
 * to a movie, after which ShowPlayer or ShowMessage sets what is seen. ShowAvatarBG either puts
 * the loaded texture on the icon or raises m_AvatarPending, and repeated CheckAvatar calls then
 * finish the job. The icon plane holds the address of m_AvatarTexture, so releasing the texture
 * starts by detaching it from the plane.
 */
#include "QOM_GUI/Screens/PlayerPaneContent.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"

#include "rv/String.h"

using Rv::PureString;

Rv::PureUcs2 InfoPaneText(const PureString& key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetText(key) : Rv::PureUcs2();
}

namespace {

// "<root>.<name>"
Rv::String ChildPath(const PureString& root, const char* name) {
  Rv::String path;
  path.format(PureString("%n.%n"), root, PureString(name));
  return path;
}

}  // namespace

void cPlayerPaneContent::CreateLabels(GUI::cGUIComponentGroup& group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                      const PureString& root) {
  // The order has to match eLabel, because i is both the array index and the offset of the
  // component id: i = 2 gives "CenterText" with id 2.
  static const char* const kNames[3] = {"TopText", "BottomText", "CenterText"};
  for (s32 i = 0; i < 3; ++i) {
    m_Labels[i] = new cSimpleLabelComponent(&group, movie, ChildPath(root, kNames[i]), kTopTextId + i, true);
  }
}

void cPlayerPaneContent::BindAvatar(const Rv::SharedPointer<cGUIRVMovie>& movie, const PureString& root,
                                    const char* owner) {
  const auto bind = [&](cGUIRVMovieNodeOwner& node, const char* name) {
    // Cleared first, so that binding again to a movie without this node does not keep the earlier
    // one.
    node.Invalidate();
    if (cGUIRVMovieNode* found = movie ? movie->GetNode(ChildPath(root, name)) : nullptr) node.Set(movie, found);
  };
  bind(m_AvatarBG, "AvatarBG");
  bind(m_AvatarIcon, "AvatarIcon");
  bind(m_AvatarBlack, "AvatarBlack");
  if (!m_AvatarIcon.IsValid() && movie && !m_Reported) {
    m_Reported = true;
    GUI::log_gui.write(Rv::logWarning, "%n: the movie '%n' has no '%n.AvatarIcon'; the pane shows no picture",
                       PureString(owner), movie->GetPath(), root);
  }
}

void cPlayerPaneContent::SetTexts(const Rv::PureUcs2& top, const Rv::PureUcs2& bottom, const Rv::PureUcs2& center) {
  const Rv::PureUcs2 texts[3] = {top, bottom, center};
  for (s32 i = 0; i < 3; ++i) {
    // The text is stored even when the label does not exist. A false result means it was cut to
    // the capacity, which can leave half a surrogate pair at the end.
    if (!m_Texts[i].set(texts[i])) CutAtCharacter(m_Texts[i]);
    if (m_Labels[i]) m_Labels[i]->SetText(m_Texts[i].view());
  }
}

void cPlayerPaneContent::ShowPlayer(const Rv::PureUcs2& top, const Rv::PureUcs2& bottom) {
  SetTexts(top, bottom, Rv::PureUcs2());
  ShowAvatarBG();
}

void cPlayerPaneContent::ShowMessage(const PureString& key) {
  Text center;
  Format(center, key);
  SetTexts(Rv::PureUcs2(), Rv::PureUcs2(), center);
  HideAvatarBG(true);
}

void cPlayerPaneContent::ResetAvatar(bool movieShown) {
  // HideAvatarBG(true) also restores the default texture; the other branch does only that and
  // leaves the nodes' visibility alone.
  if (movieShown) {
    HideAvatarBG(true);
  } else {
    ResetIcon();
  }
  ReleaseAvatarTexture();
  // With the flag down, CheckAvatar no longer brings the icon back.
  m_AvatarPending = false;
}

void cPlayerPaneContent::SetAvatarTexture(Rv::SharedPointer<TextureObject> texture) {
  m_AvatarTexture.Set(std::move(texture));
}

void cPlayerPaneContent::ReleaseAvatarTexture() {
  // The plane is reset only if it currently uses this object's texture; a texture set by someone
  // else stays. This must come before the holder is emptied below, or the plane would go on
  // pointing at an emptied one.
  if (cGUIRVPlaneNode* plane = m_AvatarIcon.AsPlane(); plane && plane->GetCurrentTexture() == &m_AvatarTexture) {
    plane->SetDefaultTexture(false);
  }
  m_AvatarTexture.Set(Rv::SharedPointer<TextureObject>());
}

void cPlayerPaneContent::ShowAvatarBG() {
  if (m_AvatarIcon.IsValid()) {
    m_AvatarIcon.Show();
    if (m_AvatarBlack.IsValid()) m_AvatarBlack.Hide();
    if (m_AvatarTexture.IsLoaded()) {
      if (cGUIRVPlaneNode* plane = m_AvatarIcon.AsPlane()) plane->SetTexture(&m_AvatarTexture);
    } else {
      // CheckAvatar puts the texture on once it has loaded.
      m_AvatarPending = true;
    }
  }
  if (m_AvatarBG.IsValid()) m_AvatarBG.Show();
}

void cPlayerPaneContent::HideAvatarBG(bool resetTexture) {
  if (m_AvatarIcon.IsValid()) {
    if (resetTexture) ResetIcon();
    m_AvatarIcon.Hide();
    if (m_AvatarBlack.IsValid()) m_AvatarBlack.Hide();
  }
  if (m_AvatarBG.IsValid()) m_AvatarBG.Hide();
}

void cPlayerPaneContent::ResetIcon() {
  if (cGUIRVPlaneNode* plane = m_AvatarIcon.AsPlane()) plane->SetDefaultTexture(false);
}

bool cPlayerPaneContent::CheckAvatar(bool active) {
  // An inactive pane keeps its pending flag, so the avatar is still picked up when the pane is
  // active again.
  if (!m_AvatarPending || !active || !m_AvatarIcon.IsValid()) return false;
  if (m_AvatarTexture.IsLoaded()) {
    m_AvatarIcon.Show();
    if (m_AvatarBG.IsValid()) m_AvatarBG.Show();
    if (m_AvatarBlack.IsValid()) m_AvatarBlack.Show();
    if (cGUIRVPlaneNode* plane = m_AvatarIcon.AsPlane()) plane->SetTexture(&m_AvatarTexture);
    m_AvatarPending = false;
    return false;
  }
  ResetIcon();
  return true;
}

void cPlayerPaneContent::Clip(const cGUIRVMovieNodeOwner& area) {
  if (!area.IsValid()) return;
  for (cGUIRVMovieNodeOwner* node : {&m_AvatarBG, &m_AvatarIcon, &m_AvatarBlack}) {
    if (node->IsValid()) node->SetWorldBorder(area, 0);
  }
  for (cSimpleLabelComponent* label : m_Labels) {
    if (label && label->GetNodeOwner().IsValid()) label->GetNodeOwner().SetWorldBorder(area, 0);
  }
}
