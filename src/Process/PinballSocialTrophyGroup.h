#pragma once
// cPinballSocialTrophyGroup: one table's trophies as the trophy screen shows
// them, read from the social trophy list ("game_cfg.rvp|SocialTrophyList.cfg"):
//
//   Demo {
//     Class = "cPinballSocialTrophyGroup"
//     ID = 3                          // the group the trophy screen asks for
//     TextureName = "gfx/demo.tga"    // the group's picture
//     Trophies = [
//       { SystemID = "1"  Name = "Lit"  Desc = "All targets lit"  Texture = "gfx/t1.tga" }
//     ]
//   }
//
// "Name" and "Desc" keep at most 32 bytes, "Texture" 64 (whole UTF-8
// sequences); elements of "Trophies" that are not blocks are skipped.
// Picture paths that are absolute or leave their folder ("..") are refused
// with a log line: the group or trophy has no picture.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cGUIRVTexture;
namespace Rv {
class Texture;
}

// The groups' descriptor: it reads the "Trophies" list.
class cPinballSocialTrophyGroupRTIClass : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

class cPinballSocialTrophyGroup {
  GUI_FAMILY_ROOT_CLASS(cPinballSocialTrophyGroup, cPinballSocialTrophyGroupRTIClass)

 public:
  struct sTrophyEntry {
    s32 m_SystemID = 0;
    Rv::EmbeddedString<32> m_Name;
    Rv::EmbeddedString<32> m_Desc;
    Rv::EmbeddedString<64> m_Texture;
  };

  cPinballSocialTrophyGroup() = default;
  virtual ~cPinballSocialTrophyGroup();
  cPinballSocialTrophyGroup(const cPinballSocialTrophyGroup&) = delete;
  cPinballSocialTrophyGroup& operator=(const cPinballSocialTrophyGroup&) = delete;

  // The texture of the group's picture; null without one.
  Rv::Texture* GetTexture() const;
  cGUIRVTexture* GetGUITexture() const { return m_Texture; }
  // "TextureName": the picture is made and loaded now.
  void SetTextureName(const Rv::String& path);
  // Appends one trophy per block of the list.
  void ReadTrophies(const Rv::ConfigValue& list, cConfigSerializer* serializer);

  GUI_MEMBER(s32, ID, -1)
  cGUIRVTexture* m_Texture = nullptr;
  Rv::DynamicArray<sTrophyEntry> m_Trophies;
};

// Whether a picture path from the trophy list may be used (logged if not).
bool AcceptTrophyPicture(const char* key, const Rv::PureString& path);
