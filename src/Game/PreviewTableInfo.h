#pragma once
// cPreviewTableInfo: a table that is announced but not installed, as the
// game configuration ("PreviewTables") and the downloadable data package
// describe it. The catalogue reads its fields; whether it is new is the
// data package's test (IsNew, false here). Its icon textures are those of
// the texture registry named by "IconTexture" and "IconTextureUnlocked"
// (none when the registry does not hold them).
#include "Game/GuiClassRegistry.h"

#include "rv/graphics/Texture.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cPreviewTableInfo {
 public:
  virtual ~cPreviewTableInfo() = default;
  virtual bool IsNew() const { return false; }

  void SetIconTexture(const Rv::PureString& name);
  void SetIconTextureUnlocked(const Rv::PureString& name);
  // "r g b" with components 0..1, or one decimal 0xRRGGBB number.
  void SetSkinColor1(const Rv::PureString& text) { ParseColor(text, m_SkinColor1); }
  void SetSkinColor2(const Rv::PureString& text) { ParseColor(text, m_SkinColor2); }
  static void ParseColor(const Rv::PureString& text, f32 (&color)[3]);

  s32 m_ContextID = -1;
  s32 m_GroupID = -1;
  s32 m_GUIIndex = 0;
  s32 m_GuiGroup = -1;
  Rv::SharedPointer<Rv::Texture> m_IconTexture;
  Rv::SharedPointer<Rv::Texture> m_IconTextureUnlocked;
  Rv::String m_NameKey;
  Rv::String m_DescriptionKey;
  Rv::String m_PackageName;
  Rv::String m_PackageDesc;
  s32 m_UpdatetoVersion = 0;
  s32 m_AllTimeLBID = -1;
  s32 m_MultiLBID = -1;
  bool m_ComingSoon = false;
  f32 m_SkinColor1[3] = {1, 1, 1};
  f32 m_SkinColor2[3] = {1, 1, 1};
  Rv::String m_SkinPath;
  s32 m_RequiredAppVersion = 0;
  Rv::String m_FeaturesKey;
  Rv::String m_TrailerURL;

  static tClassRTI<cPreviewTableInfo> s_ClassRTI;
  static void InitClass(cClassRTIBase& rti);
};
