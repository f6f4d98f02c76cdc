#pragma once
// cPreviewTableInfo: a table that is announced but not installed, as the
// game configuration ("PreviewTables") and the downloadable data package
// describe it. The catalogue reads its fields; whether it is new is the
// data package's test (IsNew, false here). Its icon textures are those of
// the texture registry named by "IconTexture" and "IconTextureUnlocked"
// (none when the registry does not hold them).
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/Texture.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cPreviewTableInfo {
  GUI_ROOT_CLASS(cPreviewTableInfo)

 public:
  virtual ~cPreviewTableInfo() = default;
  virtual bool IsNew() const { return false; }

  void SetIconTexture(const Rv::PureString& name);
  void SetIconTextureUnlocked(const Rv::PureString& name);
  // "r g b" with components 0..1, or one decimal 0xRRGGBB number.
  void SetSkinColor1(const Rv::PureString& text) { ParseColor(text, m_SkinColor1); }
  void SetSkinColor2(const Rv::PureString& text) { ParseColor(text, m_SkinColor2); }
  static void ParseColor(const Rv::PureString& text, f32 (&color)[3]);

  GUI_MEMBER(s32, ContextID, -1)
  GUI_MEMBER(s32, GroupID, -1)
  GUI_MEMBER(s32, GUIIndex, 0)
  GUI_MEMBER(s32, GuiGroup, -1)
  Rv::SharedPointer<Rv::Texture> m_IconTexture;
  Rv::SharedPointer<Rv::Texture> m_IconTextureUnlocked;
  GUI_MEMBER(Rv::String, NameKey)
  GUI_MEMBER(Rv::String, DescriptionKey)
  GUI_MEMBER(Rv::String, PackageName)
  GUI_MEMBER(Rv::String, PackageDesc)
  GUI_MEMBER(s32, UpdatetoVersion, 0)
  GUI_MEMBER(s32, AllTimeLBID, -1)
  GUI_MEMBER(s32, MultiLBID, -1)
  GUI_MEMBER(bool, ComingSoon, false)
  f32 m_SkinColor1[3] = {1, 1, 1};
  f32 m_SkinColor2[3] = {1, 1, 1};
  GUI_MEMBER(Rv::String, SkinPath)
  GUI_MEMBER(s32, RequiredAppVersion, 0)
  GUI_MEMBER(Rv::String, FeaturesKey)
  GUI_MEMBER(Rv::String, TrailerURL)
};
