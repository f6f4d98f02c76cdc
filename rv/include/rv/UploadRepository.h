#pragma once
// Rv::UploadRepository: graphics resources to be put on (or taken off) up
// to 8 graphics contexts, with one mask per resource recording on which
// contexts it is (bit j: context j). Because the masks record progress,
// upload and removeFrom can be cut into pieces by a time budget: each call
// continues where the previous one stopped.
//
// The budget is compared only after an upload or removal, so every call
// makes progress; a negative budget means no limit. The repository owns
// neither the resources nor the contexts. Main thread only.
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Time.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;
class GraphicsResource;

class UploadRepository {
 public:
  static constexpr s32 kMaxContexts = 8;

  UploadRepository() = default;
  UploadRepository(const UploadRepository&) = delete;
  UploadRepository& operator=(const UploadRepository&) = delete;

  // A ninth context stops the program.
  void addGraphicsContext(GraphicsContext& context);
  void removeAllGraphicsContexts() { m_nContexts = 0; }
  s32 nGraphicsContexts() const { return m_nContexts; }
  StaticArray<GraphicsContext* const> graphicsContexts() const {
    return StaticArray<GraphicsContext* const>(m_contexts, m_nContexts);
  }

  // Appends the resource, on no context yet (no check for duplicates).
  void add(GraphicsResource& resource);
  // Forgets every resource (the contexts stay).
  void removeAllResources();
  s32 nResources() const { return m_resources.count(); }
  GraphicsResource* resource(s32 i) const { return m_resources[i]; }
  u8 mask(s32 i) const { return m_masks[i]; }

  // Puts every resource on every context; true when all are on all.
  bool upload(SmallTime budget, bool freeAfterUpload);
  // Takes every resource off every context; true when none is on any.
  bool removeFrom(SmallTime budget);

  // Exchanges contexts, resources and masks.
  void swap(UploadRepository& other);

 private:
  GraphicsContext* m_contexts[kMaxContexts] = {};
  s32 m_nContexts = 0;
  DynamicArray<GraphicsResource*> m_resources;
  DynamicArray<u8> m_masks;
};

}  // namespace Rv
