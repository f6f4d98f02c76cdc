#pragma once
// cPreviewTableInfo: a table that is announced but not installed, as the
// game configuration ("PreviewTables") and the downloadable data package
// describe it. The catalogue reads its fields.
//
// After its entries are read (PostSerialize) the record resolves its icon:
// the texture registry's texture of that name, else the file of that name
// in the file system the configuration was read from, else the file under
// the game's data path; a texture loaded here is registered under the name
// and uploaded when there is a display. No file: no icon. "GUIIndex" -1
// becomes the context id, and "SkinPath" is put under the data path.
// "IconTextureUnlocked" names a texture of the registry (none when the
// registry does not hold it).
//
// "New" is an inline cDate (a reference to another object is refused).
//
// Outside data: an "IconTexture" of more than 64 bytes, and an icon or skin
// path that is absolute or has a ".." component, is refused (logged; the
// record keeps its default).
#include "Game/Date.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/Texture.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

// The records' descriptor: entries without a property go to the record's
// SerializeCustom, the end of reading to its PostSerialize.
class cPreviewTableInfoClass : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  void PostSerialize(cObjectPtr object, cConfigSerializer* serializer) override;
};

class cPreviewTableInfo {
  GUI_FAMILY_ROOT_CLASS(cPreviewTableInfo, cPreviewTableInfoClass)

 public:
  static constexpr s32 kIconNameCapacity = 64;
  static constexpr f32 kDefaultSkinChannel = 140.0f / 255.0f;

  cPreviewTableInfo() = default;
  virtual ~cPreviewTableInfo();
  cPreviewTableInfo(const cPreviewTableInfo&) = delete;
  cPreviewTableInfo& operator=(const cPreviewTableInfo&) = delete;

  virtual void SerializeCustom(const Rv::ConfigNode&, cConfigSerializer*) {}
  virtual void PostSerialize(cConfigSerializer* serializer);
  // Up to and including the "New" day (UTC); false without one.
  virtual bool IsNew() const;

  void SetIconTexture(const Rv::PureString& name);
  void SetIconTextureUnlocked(const Rv::PureString& name);
  void SetSkinPath(const Rv::PureString& path);
  // "r g b" with components 0..1, or one decimal 0xRRGGBB number.
  void SetSkinColor1(const Rv::PureString& text) { ParseColor(text, m_SkinColor1); }
  void SetSkinColor2(const Rv::PureString& text) { ParseColor(text, m_SkinColor2); }
  static void ParseColor(const Rv::PureString& text, f32 (&color)[3]);
  // The last day on which the table counts as new (null: none).
  void SetNew(const cDate* date);

  Rv::PureString GetIconTextureName() const { return m_IconTextureName.view(); }
  const cDate* GetNew() const { return m_HasNew ? &m_New : nullptr; }

  GUI_MEMBER(s32, ContextID, -1)
  GUI_MEMBER(s32, GroupID, -1)
  GUI_MEMBER(s32, GUIIndex, -1)
  GUI_MEMBER(s32, GuiGroup, -1)
  Rv::SharedPointer<Rv::Texture> m_IconTexture;
  Rv::SharedPointer<Rv::Texture> m_IconTextureUnlocked;
  GUI_MEMBER(Rv::String, NameKey)
  GUI_MEMBER(Rv::String, DescriptionKey)
  GUI_MEMBER(Rv::String, PackageName)
  GUI_MEMBER(Rv::String, PackageDesc)
  GUI_MEMBER(s32, UpdatetoVersion, 0)
  GUI_MEMBER(s32, AllTimeLBID, -1)
  GUI_MEMBER(s32, WeeklyLBID, -1)
  GUI_MEMBER(s32, MultiLBID, -1)
  GUI_MEMBER(bool, ComingSoon, false)
  f32 m_SkinColor1[3] = {kDefaultSkinChannel, kDefaultSkinChannel, kDefaultSkinChannel};
  f32 m_SkinColor2[3] = {kDefaultSkinChannel, kDefaultSkinChannel, kDefaultSkinChannel};
  Rv::String m_SkinPath;
  GUI_MEMBER(s32, RequiredAppVersion, 1)
  GUI_MEMBER(Rv::String, FeaturesKey)
  GUI_MEMBER(Rv::String, TrailerURL)

 private:
  void LoadIcon(cConfigSerializer* serializer);

  Rv::EmbeddedString<kIconNameCapacity> m_IconTextureName;
  cDate m_New;
  bool m_HasNew = false;
};
