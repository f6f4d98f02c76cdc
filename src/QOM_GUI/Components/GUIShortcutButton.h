#pragma once
// cGUIShortcutButton: an optional icon and a caption whose width follows its
// text, so that a linear layout can pack a row of them. Its node has the
// children "Icon" (a plane), "Caption" (a static text) and "Area". The
// owner calls Setup (icon, caption key, icon width, touch flag) and
// activates the button itself (the group does not).
//
//   width  = caption text width                (no icon)
//          = caption text width + icon width + 0.05
//   height = caption text height; both 0 while hidden
//
// A touch counts on the Area rectangle from its left edge up to the
// caption's text width, or on the Icon when the icon takes touches. A
// caption key longer than 64 bytes is refused with a log line and the
// caption shows the string table's missing-key text.
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"

#include "rv/EmbeddedString.h"

class cGUIShortcutButton : public cGUIButtonComponent {
  GUI_ABSTRACT_CLASS(cGUIShortcutButton, cGUIButtonComponent)

 public:
  static constexpr s32 kCaptionCapacity = 64;
  // The gap between the icon and the caption.
  static constexpr f32 kIconGap = 0.05f;

  cGUIShortcutButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, s32 id);

  void Setup(cGUIRVTexture* icon, const Rv::PureString& captionKey, f32 iconWidth, bool touchFlag);

  void PostInitialize() override;
  void Activate() override;
  void Update(f32) override {}
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  f32 GetWidth() const override { return m_Width; }
  f32 GetHeight() const override { return m_Height; }
  void SetLayoutPosition(Rv::Fp::Space* parent, const Rv::Matrix_float& offset) override;
  bool NeedPivotCorrection() const override { return false; }

  void ShowButton();
  void HideButton();
  bool HasIcon() const { return m_IconTexture.GetTexture() != nullptr; }
  bool IconTakesTouches() const { return m_IconTouch; }
  Rv::PureString GetCaptionKey() const { return m_CaptionKey.view(); }
  // The caption's laid-out text width (0 without a caption).
  f32 CaptionWidth() const;

 private:
  cGUIRVMovieNodeOwner m_Icon;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVTexture m_IconTexture;
  Rv::EmbeddedString<kCaptionCapacity> m_CaptionKey;
  f32 m_Width = 0;
  f32 m_Height = 0;
  f32 m_IconWidth = 0;
  bool m_TouchFlag = false;
  bool m_IconTouch = false;
};
