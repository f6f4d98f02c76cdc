#pragma once
// cPlayerPaneContent: what the info panes that show another player (the
// challenge pane, the top-player pane) have in common: three labels under
// the pane's content root ("%n.TopText" id 0, "%n.BottomText" id 1,
// "%n.CenterText" id 2), the player's avatar on the nodes "AvatarBG",
// "AvatarIcon" and "AvatarBlack" under the content root, and the avatar
// texture (TextureManager's shared object of the player).
//
//   m_Content.CreateLabels(*m_Group, movie, GetContentRoot());
//   m_Content.BindAvatar(movie, GetContentRoot(), "challenge pane");
//   m_Content.SetTexts(top, bottom, center);   // also kept for the tests
//   m_Content.ShowAvatarBG();                  // pending until loaded
//
// A missing avatar node leaves that node out; a missing icon leaves the
// pane without a picture (logged once per pane). Texts longer than
// kTextCapacity units are cut, never inside a surrogate pair.
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

#include <cstdint>

class cSimpleLabelComponent;
namespace GUI {
class cGUIComponentGroup;
}

// The text of a string-table key (through the GUI's parameter holder), or
// the empty text without a holder.
Rv::PureUcs2 InfoPaneText(const Rv::PureString& key);

// Drops a high surrogate left alone at the end of the text.
template <std::size_t N>
void CutAtCharacter(Rv::EmbeddedUcs2<N>& text) {
  const s32 n = text.count();
  if (n > 0 && (text.data()[n - 1] & 0xFC00u) == 0xD800u) text.setCount(n - 1);
}

// The points a player with own still needs to pass target: the
// difference, or 1 when that is not above 0 (never wrapping).
inline s64 InfoPanePointsNeeded(s64 target, s64 own) {
  s64 needed = 0;
  if (__builtin_sub_overflow(target, own, &needed)) needed = own < 0 ? INT64_MAX : 1;
  return needed > 0 ? needed : 1;
}

class cPlayerPaneContent {
 public:
  enum eLabel : s32 { kTopTextId = 0, kBottomTextId = 1, kCenterTextId = 2 };
  static constexpr s32 kTextCapacity = 256;
  using Text = Rv::EmbeddedUcs2<kTextCapacity>;

  // The key's text with its %n placeholders filled in order.
  template <class... P>
  static void Format(Text& out, const Rv::PureString& key, const P&... p) {
    const Rv::PureUcs2 pattern = InfoPaneText(key);
    bool fits = true;
    if constexpr (sizeof...(P) == 0) {
      fits = out.set(pattern);
    } else {
      fits = out.format(pattern, p...);
    }
    if (!fits) CutAtCharacter(out);
  }

  void CreateLabels(GUI::cGUIComponentGroup& group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                    const Rv::PureString& root);
  // The avatar nodes of the movie under root; owner names the pane in the
  // one message about a missing icon.
  void BindAvatar(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& root, const char* owner);

  // The three labels' texts (an empty view empties a label).
  void SetTexts(const Rv::PureUcs2& top, const Rv::PureUcs2& bottom, const Rv::PureUcs2& center);
  const Text& GetText(s32 label) const { return m_Texts[label]; }

  // A player shown: the two lines and the avatar.
  void ShowPlayer(const Rv::PureUcs2& top, const Rv::PureUcs2& bottom);
  // A message without a player: the key's text in the middle line, the
  // others empty, the avatar hidden with its default texture.
  void ShowMessage(const Rv::PureString& key);
  // The panes' reset: the avatar hidden (movie shown) or only back to its
  // default texture, the texture let go, nothing pending.
  void ResetAvatar(bool movieShown);

  // The player's texture (the manager's shared object); Release lets go.
  void SetAvatarTexture(Rv::SharedPointer<TextureObject> texture);
  void ReleaseAvatarTexture();
  cGUIRVTexture& GetAvatarTexture() { return m_AvatarTexture; }
  bool IsAvatarPending() const { return m_AvatarPending; }
  void SetAvatarPending(bool pending) { m_AvatarPending = pending; }

  // The icon, its background shown and the black cover hidden; the icon
  // gets the texture when loaded, else the avatar is pending.
  void ShowAvatarBG();
  // The three avatar nodes hidden; with resetTexture the icon goes back to
  // its default texture.
  void HideAvatarBG(bool resetTexture);
  // The icon's default texture (when bound).
  void ResetIcon();
  // A pending avatar of an active pane: shown once loaded. True when it is
  // still loading (the pane's loading mark).
  bool CheckAvatar(bool active);
  // The avatar nodes and the labels' nodes fade at the clip area's borders.
  void Clip(const cGUIRVMovieNodeOwner& area);

  const cGUIRVMovieNodeOwner& GetAvatarIcon() const { return m_AvatarIcon; }
  const cGUIRVMovieNodeOwner& GetAvatarBG() const { return m_AvatarBG; }
  const cGUIRVMovieNodeOwner& GetAvatarBlack() const { return m_AvatarBlack; }

 private:
  cSimpleLabelComponent* m_Labels[3] = {};
  Text m_Texts[3];
  cGUIRVTexture m_AvatarTexture;
  bool m_AvatarPending = false;
  bool m_Reported = false;
  cGUIRVMovieNodeOwner m_AvatarBG;
  cGUIRVMovieNodeOwner m_AvatarIcon;
  cGUIRVMovieNodeOwner m_AvatarBlack;
};
