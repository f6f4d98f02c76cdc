#pragma once
// cGUIRVTexture: the GUI's counted handle on one texture: a texture file
// entered in the global texture registry (Rv::bitmapRepository), the
// texture of a model's plane, or a texture made at run time (a
// TextureObject, such as a downloaded player picture).
//
// The handle holds one reference on the texture it holds. Destroy takes the
// texture out of the registry when the registry and this handle are its
// last users (count 2), so two handles on one file share one entry and the
// last one to go frees it.
//
// Names: a name holding '/', '\\' or '|' is a path (or a package member)
// and is used as it stands; any other name is looked for in the GUI
// graphics folder (the parameter holder's GetGFxPath in front). A file that
// cannot be loaded shows as the registry's entry 0, the missing texture.
//
// Upload puts the texture on the holder's graphics context once the GUI is
// initialised (GUI::gGraphicsEnvironment) and enters the handle in the
// graphics library's managed resources, which take it off and put it back
// when the context is lost and restored. Before the GUI is initialised
// Upload only enters it there, and the next upload of the managed
// resources puts it on the context.
//
// Threads: Create may run where configurations are read (the loader
// thread); Upload(Rv::UploadRepository&) only queues. Everything else runs
// on the main thread, which owns the graphics context.
#include "GUI/GUIManagedGraphicsResource.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv {
class EffectMaterial;
class PlaneTexture;
class Texture;
class UploadRepository;
namespace Fp {
class Space;
}  // namespace Fp
}  // namespace Rv

// A texture made at run time. Its producer sets the plane texture, fills
// the pixel buffer and keeps the uploaded flag; handles follow it through
// Set. The object owns its texture by holding one reference on it, so a
// handle letting go of the texture never deletes it under the object.
class TextureObject : public Rv::ReferenceCounted {
 public:
  TextureObject() = default;
  // Destroys the texture and frees the pixels.
  ~TextureObject() override;
  TextureObject(const TextureObject&) = delete;
  TextureObject& operator=(const TextureObject&) = delete;

  // Destroys the texture held so far and takes a reference on this one.
  void SetTexture(Rv::PlaneTexture* texture);
  // With a texture: off the GUI's graphics context when uploaded, out of
  // the registry, its reference released (deleted when that was the last);
  // uploaded cleared.
  void DestroyTexture();

  Rv::PlaneTexture* m_Texture = nullptr;  // one reference held
  Rv::DynamicArray<u8> m_Pixels;
  bool m_Uploaded = false;
};

class cGUIRVTexture {
 public:
  // The handle in the graphics library's managed resources: a context
  // upload calls the handle's Upload, a removal its RemoveFrom.
  class cResourceInterface : public cGUIManagedGraphicsResource {
   public:
    explicit cResourceInterface(cGUIRVTexture& owner) : m_Owner(owner) {}
    void MarkUploaded(bool uploaded) { SetUploaded(uploaded); }
    // The interface counts as uploaded exactly while the handle is, so a
    // handle that could not upload yet is tried again by the next upload
    // of the managed resources.
    bool Upload(Rv::GraphicsContext& context) override;
    bool RemoveFrom(Rv::GraphicsContext& context) override;

   protected:
    void OnUpload(Rv::GraphicsContext& context) override;
    void OnRemoveFrom(Rv::GraphicsContext& context) override;

   private:
    cGUIRVTexture& m_Owner;
  };

  // Empty: no texture, index -1, not uploaded, not registered.
  cGUIRVTexture();
  // The source's index, texture (one more reference) and run-time texture;
  // uploaded (and registered) on its own when the source is uploaded.
  cGUIRVTexture(const cGUIRVTexture& other);
  cGUIRVTexture& operator=(const cGUIRVTexture&) = delete;
  // Destroy, and the run-time texture released.
  virtual ~cGUIRVTexture();

  // A texture file by name (see the file comment): loaded now, or entered
  // in the registry for its next batch load.
  void Create(const Rv::PureString& name, bool loadNow);
  // Destroy, then the other's index and texture (not its run-time one).
  void Create(const cGUIRVTexture& other);
  // Makes the texture resident on the GUI's graphics context.
  void Upload();
  // Queues the texture (fetched from the registry if none is held) in the
  // repository, which uploads it on the main thread.
  void Upload(Rv::UploadRepository& repository);
  // Off the context when uploaded; with a run-time texture the texture
  // reference goes too (it is fetched again later).
  void RemoveFrom();
  // Back to empty (see the file comment).
  void Destroy();
  // Follows a run-time texture: Destroy, then its current texture, uploaded
  // when there is one.
  void Set(Rv::SharedPointer<TextureObject> object);
  // Holds the given texture and uploads it, keeping its pixels in main
  // memory: the texture is its owner's (a catalogue's table icon), which
  // outlives this GUI and may need it on the context again after the last
  // handle took it off.
  void CreateRef(Rv::PlaneTexture* texture);
  // Holds the texture that material materialIndex of the node's renderable
  // has in "textureSampler" (no upload: it is the plane's own). A node,
  // material or parameter that is not there is logged once and changes
  // nothing.
  void CreateRef(Rv::Fp::Space* space, s32 materialIndex);
  // Sets "textureSampler" of that material to the held texture (logged and
  // skipped as above).
  void SetPlane(Rv::Fp::Space* space, s32 materialIndex);
  // Whether a texture is held; a run-time texture's texture is taken (and
  // uploaded once its producer has uploaded it) when it has one.
  bool IsLoaded();

  // Whether Create takes the name as it stands: it holds '/', '\\' or '|'.
  static bool IsPathName(const Rv::PureString& name);

  Rv::Texture* GetTexture() const { return m_Texture; }
  s32 GetIndex() const { return m_Index; }
  bool IsUploaded() const { return m_Uploaded; }
  bool IsRegistered() const { return m_Registered; }
  const Rv::SharedPointer<TextureObject>& GetTextureObject() const { return m_TextureObject; }

 private:
  // Takes a reference on texture (null: nothing) and holds it.
  void Hold(Rv::Texture* texture);
  // Drops the held reference (the texture is deleted at zero).
  void Drop();
  // The effect material of the node's renderable's surface, and the index
  // of its "textureSampler"; null (reported once) when there is none.
  Rv::EffectMaterial* Sampler(Rv::Fp::Space* space, s32 materialIndex, s32& parameter, const char* operation);

  Rv::Texture* m_Texture = nullptr;
  s32 m_Index = -1;
  bool m_Uploaded = false;
  bool m_Registered = false;
  // Uploads never free the pixels (CreateRef of another owner's texture).
  bool m_KeepPixels = false;
  // A material without "textureSampler" has been reported.
  bool m_Reported = false;
  Rv::SharedPointer<TextureObject> m_TextureObject;
  cResourceInterface m_Resource{*this};
};
