#pragma once
// The player avatar textures for the menu tests: counts the uploads and
// removals the menus ask for, installed while it lives.
#include "QOM_GUI/Components/QOMAvatarTextures.h"

namespace rvtest {

class AvatarTexturesDouble : public cQOMAvatarTextures {
 public:
  AvatarTexturesDouble() : m_Saved(cQOMAvatarTextures::Get()) { cQOMAvatarTextures::Set(this); }
  ~AvatarTexturesDouble() override { cQOMAvatarTextures::Set(m_Saved); }
  AvatarTexturesDouble(const AvatarTexturesDouble&) = delete;
  AvatarTexturesDouble& operator=(const AvatarTexturesDouble&) = delete;

  void OnUpload(Rv::GraphicsContext&) override { ++uploads; }
  void OnRemoveFrom(Rv::GraphicsContext&) override { ++removals; }

  int uploads = 0;
  int removals = 0;

 private:
  cQOMAvatarTextures* m_Saved;
};

}  // namespace rvtest
