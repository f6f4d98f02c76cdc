#pragma once
// GUI objects that hold graphics data (rendered texts, GUI textures,
// models) are put on the graphics device after they are created and taken
// off when they go. cGUIManagedGraphicsResource is their base:
// Upload and RemoveFrom are idempotent, so after a lost context the whole
// list can simply be uploaded again. cGUIManagedGraphicsResourceHandler is
// the list (intrusive, not owning); a resource leaves its list when it is
// destroyed.
#include "rv/Types.h"

namespace Rv {
class GraphicsContext;
namespace Fp {
class Scene;
}  // namespace Fp
}  // namespace Rv

class cGUIManagedGraphicsResourceHandler;

class cGUIManagedGraphicsResource {
 public:
  cGUIManagedGraphicsResource() = default;
  virtual ~cGUIManagedGraphicsResource();
  cGUIManagedGraphicsResource(const cGUIManagedGraphicsResource&) = delete;
  cGUIManagedGraphicsResource& operator=(const cGUIManagedGraphicsResource&) = delete;

  // OnUpload unless already uploaded; true.
  virtual bool Upload(Rv::GraphicsContext& context);
  // OnRemoveFrom when uploaded; false.
  virtual bool RemoveFrom(Rv::GraphicsContext& context);
  virtual bool IsUploaded() const { return m_Uploaded; }
  virtual void AddRenderableTo(Rv::Fp::Scene*) {}
  virtual void RemoveRenderableFrom(Rv::Fp::Scene*) {}
  virtual void Release() {}

  cGUIManagedGraphicsResource* GetPrevious() const { return m_Previous; }
  cGUIManagedGraphicsResource* GetNext() const { return m_Next; }
  cGUIManagedGraphicsResourceHandler* GetList() const { return m_List; }

 protected:
  virtual void OnUpload(Rv::GraphicsContext& context) = 0;
  virtual void OnRemoveFrom(Rv::GraphicsContext& context) = 0;

 private:
  friend class cGUIManagedGraphicsResourceHandler;
  cGUIManagedGraphicsResource* m_Previous = nullptr;
  cGUIManagedGraphicsResource* m_Next = nullptr;
  cGUIManagedGraphicsResourceHandler* m_List = nullptr;
  bool m_Uploaded = false;
};

class cGUIManagedGraphicsResourceHandler {
 public:
  cGUIManagedGraphicsResourceHandler() = default;
  // The resources left stay alive, unlinked.
  ~cGUIManagedGraphicsResourceHandler();
  cGUIManagedGraphicsResourceHandler(const cGUIManagedGraphicsResourceHandler&) = delete;
  cGUIManagedGraphicsResourceHandler& operator=(const cGUIManagedGraphicsResourceHandler&) = delete;

  // Appends at the end (a resource of another list leaves that one first;
  // one already here stays where it is).
  void Add(cGUIManagedGraphicsResource& resource);
  // Unlinks it; nothing for a resource of another list or of none.
  void Remove(cGUIManagedGraphicsResource& resource);
  // Upload on every resource, first to last (uploaded ones are skipped).
  void Upload(Rv::GraphicsContext& context);

  cGUIManagedGraphicsResource* GetFirst() const { return m_First; }
  cGUIManagedGraphicsResource* GetLast() const { return m_Last; }
  bool IsEmpty() const { return m_First == nullptr; }

 private:
  cGUIManagedGraphicsResource* m_First = nullptr;
  cGUIManagedGraphicsResource* m_Last = nullptr;
};
