#include "Game/PreviewTableInfo.h"

#include "Game/GuiClassProperties.h"

#include "rv/graphics/BitmapRepository.h"

tClassRTI<cPreviewTableInfo> cPreviewTableInfo::s_ClassRTI("cPreviewTableInfo", &cPreviewTableInfo::InitClass);

namespace {

Rv::SharedPointer<Rv::Texture> registeredTexture(const Rv::PureString& name) {
  const s32 index = Rv::bitmapRepository.findTexture(name);
  return Rv::SharedPointer<Rv::Texture>(index >= 0 ? Rv::bitmapRepository.texture(index) : nullptr);
}

}  // namespace

void cPreviewTableInfo::SetIconTexture(const Rv::PureString& name) { m_IconTexture = registeredTexture(name); }

void cPreviewTableInfo::SetIconTextureUnlocked(const Rv::PureString& name) {
  m_IconTextureUnlocked = registeredTexture(name);
}

void cPreviewTableInfo::ParseColor(const Rv::PureString& text, f32 (&color)[3]) {
  if (text.isS64()) {
    const u32 rgb = text.asU32();
    color[0] = f32((rgb >> 16) & 0xFF) / 255.0f;
    color[1] = f32((rgb >> 8) & 0xFF) / 255.0f;
    color[2] = f32(rgb & 0xFF) / 255.0f;
    return;
  }
  Rv::ConstString rest = text;
  for (f32& c : color) {
    s32 line = 0;
    rest.removeLeading_wsnlhc(line);
    s32 n = 0;
    while (n < rest.length() && rest[n] != ' ' && rest[n] != '\t') ++n;
    c = rest.sub(0, n).asFloat();
    rest.advance(n);
  }
}

void cPreviewTableInfo::InitClass(cClassRTIBase& rti) {
  using C = cPreviewTableInfo;
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("ContextID", &C::m_ContextID));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GroupID", &C::m_GroupID));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GUIIndex", &C::m_GUIIndex));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("GuiGroup", &C::m_GuiGroup));
  rti.AddProperty(new tManualRTIProperty<C>("IconTexture", &C::SetIconTexture));
  rti.AddProperty(new tManualRTIProperty<C>("IconTextureUnlocked", &C::SetIconTextureUnlocked));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("NameKey", &C::m_NameKey));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("DescriptionKey", &C::m_DescriptionKey));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("PackageName", &C::m_PackageName));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("PackageDesc", &C::m_PackageDesc));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("UpdatetoVersion", &C::m_UpdatetoVersion));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("AllTimeLBID", &C::m_AllTimeLBID));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("MultiLBID", &C::m_MultiLBID));
  rti.AddProperty(new tSimpleRTIProperty<C, bool>("ComingSoon", &C::m_ComingSoon));
  rti.AddProperty(new tManualRTIProperty<C>("SkinColor1", &C::SetSkinColor1));
  rti.AddProperty(new tManualRTIProperty<C>("SkinColor2", &C::SetSkinColor2));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("SkinPath", &C::m_SkinPath));
  rti.AddProperty(new tSimpleRTIProperty<C, s32>("RequiredAppVersion", &C::m_RequiredAppVersion));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("FeaturesKey", &C::m_FeaturesKey));
  rti.AddProperty(new tComplexRTIProperty<C, Rv::String>("TrailerURL", &C::m_TrailerURL));
}
