/*
 * Takes a texture through its life: found or loaded in Rv::bitmapRepository, put on the graphics
 * context, taken off, released. The handle changes its reference only through Hold, and Destroy
 * empties it before a new file, handle, run-time object or plane texture is taken.
 * gGraphicsEnvironment decides whether an upload can happen yet; until then the handle just joins
 * the managed resources, whose upload calls back through cResourceInterface.
 */
#include "GUI/GUIRVTexture.h"

#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GraphicsLib.h"

#include "rv/LoadRepository.h"
#include "rv/String.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

namespace {

using GUI::gGraphicsEnvironment;

// Null until a parameter holder is set; callers then skip the context call.
Rv::GraphicsContext* Context() {
  const GUI::cGUIParamHolder* holder = gGraphicsEnvironment.m_Holder;
  return holder ? holder->GetGraphicsContext() : nullptr;
}

void Release(Rv::Texture* texture) {
  if (texture && texture->releaseReference() == 0) delete texture;
}

// The missing texture and the entries that hold it are never taken out.
bool IsPlaceholder(const Rv::Texture* texture) {
  return texture == static_cast<const Rv::Texture*>(Rv::bitmapRepository.missingTexture());
}

}  // namespace

namespace GUI {
sGraphicsEnvironment gGraphicsEnvironment;
}  // namespace GUI

bool cGUIRVTexture::IsPathName(const Rv::PureString& name) {
  for (s32 i = 0; i < name.length(); ++i) {
    const char c = name.data()[i];
    if (c == '/' || c == '\\' || c == '|') return true;
  }
  return false;
}

// --- TextureObject.

TextureObject::~TextureObject() { DestroyTexture(); }

// The early return matters: destroying first would drop what may be the last reference on the very
// texture being set.
void TextureObject::SetTexture(Rv::PlaneTexture* texture) {
  if (texture == m_Texture) return;
  DestroyTexture();
  m_Texture = texture;
  if (m_Texture) m_Texture->addReference();
}

// The context comes first, while the reference still keeps the texture alive; the release comes
// last because it may delete it.
void TextureObject::DestroyTexture() {
  if (!m_Texture) return;
  if (m_Uploaded) {
    if (Rv::GraphicsContext* context = Context()) m_Texture->removeFrom(*context);
  }
  Rv::bitmapRepository.remove(*m_Texture);
  Release(m_Texture);
  m_Texture = nullptr;
  m_Uploaded = false;
}

// --- The resource interface.

bool cGUIRVTexture::cResourceInterface::Upload(Rv::GraphicsContext&) {
  m_Owner.Upload();
  SetUploaded(m_Owner.IsUploaded());
  return true;
}

bool cGUIRVTexture::cResourceInterface::RemoveFrom(Rv::GraphicsContext&) {
  m_Owner.RemoveFrom();
  SetUploaded(false);
  return false;
}

void cGUIRVTexture::cResourceInterface::OnUpload(Rv::GraphicsContext&) { m_Owner.Upload(); }

void cGUIRVTexture::cResourceInterface::OnRemoveFrom(Rv::GraphicsContext&) { m_Owner.RemoveFrom(); }

// --- The handle.

cGUIRVTexture::cGUIRVTexture() = default;

cGUIRVTexture::cGUIRVTexture(const cGUIRVTexture& other)
    : m_Index(other.m_Index), m_TextureObject(other.m_TextureObject) {
  Hold(other.m_Texture);
  if (other.m_Uploaded) Upload();
}

cGUIRVTexture::~cGUIRVTexture() {
  Destroy();
  m_TextureObject.reset();
}

// The new reference is taken before the old one is released, so holding the same texture again
// cannot bring its count to zero.
void cGUIRVTexture::Hold(Rv::Texture* texture) {
  if (texture) texture->addReference();
  Rv::Texture* old = m_Texture;
  m_Texture = texture;
  Release(old);
}

void cGUIRVTexture::Drop() { Hold(nullptr); }

void cGUIRVTexture::Create(const Rv::PureString& name, bool loadNow) {
  Destroy();
  Rv::String path;
  const GUI::cGUIParamHolder* holder = gGraphicsEnvironment.m_Holder;
  // With a graphics folder "gfx/", the name "flag" becomes "gfx/flag", while "a/flag" stays as it
  // is; without a holder a name is taken as given.
  if (IsPathName(name) || !holder) {
    path = Rv::String(name);
  } else {
    path.format("%n%n", holder->GetGFxPath(), name);
  }

  // Only the index is kept here; m_Texture stays null until an Upload fetches the entry's texture
  // by that index.
  if (!loadNow) {
    // The registry gives a name it will not open the missing texture.
    m_Index = Rv::bitmapRepository.addTexture(path, false);
    return;
  }

  // Looking the path up first lets a second handle on the same file share the entry instead of
  // loading it again.
  s32 index = Rv::bitmapRepository.findTexture(path);
  if (index < 0) {
    index = 0;
    if (!Rv::LoadRepository::isSafeName(path)) {
      GUI::log_gui.write(Rv::logError, "texture '%n': an absolute name or one with '..' is not opened",
                         Rv::PureString(path));
    } else if (Rv::Texture* texture = Rv::BitmapLoader::sloadTexture(path, nullptr, nullptr)) {
      index = Rv::bitmapRepository.add(*texture, false);
    } else {
      GUI::log_gui.write(Rv::logError, "texture '%n' cannot be loaded; the missing texture stands in",
                         Rv::PureString(path));
    }
  }
  m_Index = index;
  Hold(Rv::bitmapRepository.texture(index));
}

void cGUIRVTexture::Create(const cGUIRVTexture& other) {
  if (&other == this) return;
  Destroy();
  m_Index = other.m_Index;
  Hold(other.m_Texture);
}

void cGUIRVTexture::Upload() {
  if (m_Uploaded) return;
  if (!m_Texture) {
    if (m_TextureObject) {
      Hold(m_TextureObject->m_Texture);
    } else if (m_Index >= 0) {
      Hold(Rv::bitmapRepository.texture(m_Index));
    }
  }
  Rv::GraphicsContext* context = Context();
  if (m_Texture && context && gGraphicsEnvironment.m_Initialised) {
    m_Texture->upload(*context, gGraphicsEnvironment.m_FreeTexturesFromMainMemory && !m_KeepPixels);
    m_Uploaded = true;
  }
  m_Resource.MarkUploaded(m_Uploaded);
  // Registration does not depend on the upload having worked: a handle that came too early is
  // reached again through the managed resources. m_Registered keeps it from being added twice.
  if (!m_Registered && gGraphicsEnvironment.m_GraphicsLib) {
    gGraphicsEnvironment.m_GraphicsLib->GetManagedResources().Add(m_Resource);
    m_Registered = true;
  }
}

void cGUIRVTexture::Upload(Rv::UploadRepository& repository) {
  if (!m_Texture && m_Index >= 0) Hold(Rv::bitmapRepository.texture(m_Index));
  if (m_Texture) repository.add(*m_Texture);
}

void cGUIRVTexture::RemoveFrom() {
  if (m_Uploaded) {
    if (Rv::GraphicsContext* context = Context()) m_Texture->removeFrom(*context);
    m_Uploaded = false;
  }
  // The producer may replace its texture meanwhile; with nothing held, the next Upload takes the
  // object's current one. A file's texture stays held.
  if (m_TextureObject) Drop();
}

void cGUIRVTexture::Destroy() {
  if (m_Texture) {
    if (m_Uploaded) {
      if (Rv::GraphicsContext* context = Context()) m_Texture->removeFrom(*context);
    }
    // With two handles on one file the count is 3: the first Destroy only drops it to 2, the
    // second finds 2, takes the entry out and drops its own reference. Entry 0 is never taken out
    // here.
    if (m_Texture->referenceCount() == 2 && m_Texture->m_index > 0 && !IsPlaceholder(m_Texture)) {
      Rv::bitmapRepository.remove(*m_Texture);
    }
    Drop();
    m_Uploaded = false;
  }
  if (m_Registered) {
    // The list it joined (which may have gone before the handle).
    if (Rv::List<cGUIManagedGraphicsResource>* list = m_Resource.list()) list->remove(m_Resource);
    m_Registered = false;
  }
  m_Resource.MarkUploaded(false);
  m_TextureObject.reset();
  m_Index = -1;
  m_KeepPixels = false;
}

void cGUIRVTexture::Set(Rv::SharedPointer<TextureObject> object) {
  // Passing by value keeps the object alive while Destroy releases the handle's own pointer. The
  // assignment has to follow, because Destroy resets m_TextureObject.
  Destroy();
  m_TextureObject = std::move(object);
  if (m_TextureObject && m_TextureObject->m_Texture) {
    Hold(m_TextureObject->m_Texture);
    Upload();
  }
}

void cGUIRVTexture::CreateRef(Rv::PlaneTexture* texture) {
  Destroy();
  Hold(texture);
  // Set after Destroy, which clears it, and before Upload, which reads it.
  m_KeepPixels = true;
  Upload();
}

Rv::EffectMaterial* cGUIRVTexture::Sampler(Rv::Fp::Space* space, s32 materialIndex, s32& parameter,
                                           const char* operation) {
  parameter = -1;
  if (Rv::EffectMaterial* effect = GUISpaceMaterial(space, materialIndex)) {
    for (s32 i = 0; i < effect->parameters.count(); ++i) {
      if (effect->parameters[i].name == Rv::PureString("textureSampler")) {
        parameter = i;
        return effect;
      }
    }
  }
  // Destroy does not clear m_Reported, so a handle logs this once in its life, whether CreateRef
  // or SetPlane met it first.
  if (!m_Reported) {
    m_Reported = true;
    GUI::log_gui.write(Rv::logWarning, "%n: material %n of node '%n' has no \"textureSampler\"; nothing changed",
                       Rv::PureString(operation), materialIndex,
                       space ? space->name().view() : Rv::PureString("(none)"));
  }
  return nullptr;
}

void cGUIRVTexture::CreateRef(Rv::Fp::Space* space, s32 materialIndex) {
  s32 parameter = -1;
  if (Rv::EffectMaterial* material = Sampler(space, materialIndex, parameter, "CreateRef")) {
    Hold(material->parameters[parameter].texture.get());
  }
}

void cGUIRVTexture::SetPlane(Rv::Fp::Space* space, s32 materialIndex) {
  s32 parameter = -1;
  if (Rv::EffectMaterial* material = Sampler(space, materialIndex, parameter, "SetPlane")) {
    material->setParameterValue(parameter, m_Texture);
  }
}

// More than a query: it takes a reference on the run-time texture once there is one. Until then it
// returns false, so it can be polled.
bool cGUIRVTexture::IsLoaded() {
  if (m_Texture) return true;
  if (!m_TextureObject) return false;
  if (m_TextureObject->m_Texture) {
    Hold(m_TextureObject->m_Texture);
    if (m_TextureObject->m_Uploaded && gGraphicsEnvironment.m_Initialised) Upload();
  }
  return m_Texture != nullptr;
}
