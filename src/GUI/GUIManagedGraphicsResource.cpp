#include "GUI/GUIManagedGraphicsResource.h"

cGUIManagedGraphicsResource::~cGUIManagedGraphicsResource() {
  if (m_List) m_List->Remove(*this);
}

bool cGUIManagedGraphicsResource::Upload(Rv::GraphicsContext& context) {
  if (m_Uploaded) return true;
  OnUpload(context);
  m_Uploaded = true;
  return true;
}

bool cGUIManagedGraphicsResource::RemoveFrom(Rv::GraphicsContext& context) {
  if (m_Uploaded) {
    OnRemoveFrom(context);
    m_Uploaded = false;
  }
  return false;
}

cGUIManagedGraphicsResourceHandler::~cGUIManagedGraphicsResourceHandler() {
  while (m_First) Remove(*m_First);
}

void cGUIManagedGraphicsResourceHandler::Add(cGUIManagedGraphicsResource& resource) {
  if (resource.m_List == this) return;
  if (resource.m_List) resource.m_List->Remove(resource);
  resource.m_List = this;
  resource.m_Previous = m_Last;
  resource.m_Next = nullptr;
  if (m_Last) {
    m_Last->m_Next = &resource;
  } else {
    m_First = &resource;
  }
  m_Last = &resource;
}

void cGUIManagedGraphicsResourceHandler::Remove(cGUIManagedGraphicsResource& resource) {
  if (resource.m_List != this) return;
  if (resource.m_Previous) {
    resource.m_Previous->m_Next = resource.m_Next;
  } else {
    m_First = resource.m_Next;
  }
  if (resource.m_Next) {
    resource.m_Next->m_Previous = resource.m_Previous;
  } else {
    m_Last = resource.m_Previous;
  }
  resource.m_Previous = nullptr;
  resource.m_Next = nullptr;
  resource.m_List = nullptr;
}

void cGUIManagedGraphicsResourceHandler::Upload(Rv::GraphicsContext& context) {
  for (cGUIManagedGraphicsResource* resource = m_First; resource; resource = resource->m_Next) {
    resource->Upload(context);
  }
}
