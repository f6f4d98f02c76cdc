/*
 * Keeps a flag for each resource, so that repeated uploads or removals do nothing.
 */
#include "GUI/GUIManagedGraphicsResource.h"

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
  // The result is the new uploaded state, not a failure; Upload returns true likewise.
  return false;
}

void cGUIManagedGraphicsResourceHandler::Upload(Rv::GraphicsContext& context) {
  for (cGUIManagedGraphicsResource* resource = first(); resource; resource = resource->next()) {
    resource->Upload(context);
  }
}
