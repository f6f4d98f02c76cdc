#pragma once
// The player avatar textures as the menus use them: put on the graphics
// context when a menu uploads, taken off when it leaves. The texture
// manager of the online services implements it and installs itself; until
// one is installed the menus skip both steps.
namespace Rv {
class GraphicsContext;
}

class cQOMAvatarTextures {
 public:
  virtual ~cQOMAvatarTextures() = default;
  virtual void OnUpload(Rv::GraphicsContext& context) = 0;
  virtual void OnRemoveFrom(Rv::GraphicsContext& context) = 0;

  // The one in use (null: none); not owned.
  static cQOMAvatarTextures* Get() { return s_Instance; }
  static void Set(cQOMAvatarTextures* textures) { s_Instance = textures; }

 private:
  static inline cQOMAvatarTextures* s_Instance = nullptr;
};
