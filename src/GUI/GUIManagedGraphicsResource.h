#pragma once
// GUI objects that hold graphics data (rendered texts, GUI textures,
// models) are put on the graphics device after they are created and taken
// off when they go. cGUIManagedGraphicsResource is their base:
// Upload and RemoveFrom are idempotent, so after a lost context the whole
// list can simply be uploaded again. cGUIManagedGraphicsResourceHandler is
// the list (intrusive, not owning); a resource leaves its list when it is
// destroyed.
#include "rv/List.h"
#include "rv/Types.h"

namespace Rv {
class GraphicsContext;
namespace Fp {
class Scene;
}  // namespace Fp
}  // namespace Rv

class cGUIManagedGraphicsResource : public Rv::PublicListNode<cGUIManagedGraphicsResource> {
 public:
  cGUIManagedGraphicsResource() = default;
  virtual ~cGUIManagedGraphicsResource() = default;

  // OnUpload unless already uploaded; true.
  virtual bool Upload(Rv::GraphicsContext& context);
  // OnRemoveFrom when uploaded; false.
  virtual bool RemoveFrom(Rv::GraphicsContext& context);
  virtual bool IsUploaded() const { return m_Uploaded; }
  virtual void AddRenderableTo(Rv::Fp::Scene*) {}
  virtual void RemoveRenderableFrom(Rv::Fp::Scene*) {}
  virtual void Release() {}

 protected:
  virtual void OnUpload(Rv::GraphicsContext& context) = 0;
  virtual void OnRemoveFrom(Rv::GraphicsContext& context) = 0;
  // For resources that put themselves on the device outside Upload.
  void SetUploaded(bool uploaded) { m_Uploaded = uploaded; }

 private:
  bool m_Uploaded = false;
};

// Add appends (moving a resource of another list), Remove unlinks.
class cGUIManagedGraphicsResourceHandler : public Rv::List<cGUIManagedGraphicsResource> {
 public:
  void Add(cGUIManagedGraphicsResource& resource) { add(resource); }
  void Remove(cGUIManagedGraphicsResource& resource) { remove(resource); }
  // Upload on every resource, first to last (uploaded ones are skipped).
  void Upload(Rv::GraphicsContext& context);
};
