#include "Game/PreviewTableInfo.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "rv/graphics/BitmapRepository.h"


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

GUI_REGISTER(cPreviewTableInfo, "cPreviewTableInfo") {
  GUI_PROP(ContextID);
  GUI_PROP(GroupID);
  GUI_PROP(GUIIndex);
  GUI_PROP(GuiGroup);
  r.Setter("IconTexture", &Self::SetIconTexture);
  r.Setter("IconTextureUnlocked", &Self::SetIconTextureUnlocked);
  GUI_PROP(NameKey);
  GUI_PROP(DescriptionKey);
  GUI_PROP(PackageName);
  GUI_PROP(PackageDesc);
  GUI_PROP(UpdatetoVersion);
  GUI_PROP(AllTimeLBID);
  GUI_PROP(MultiLBID);
  GUI_PROP(ComingSoon);
  r.Setter("SkinColor1", &Self::SetSkinColor1);
  r.Setter("SkinColor2", &Self::SetSkinColor2);
  GUI_PROP(SkinPath);
  GUI_PROP(RequiredAppVersion);
  GUI_PROP(FeaturesKey);
  GUI_PROP(TrailerURL);
}
