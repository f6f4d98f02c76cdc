/*
 * Uploads a list of resources to several graphics contexts, and removes them again, in slices
 * bounded by a time budget. Each resource has a mask at the same index, whose bit j is set once it
 * was handed to context j, so a call that stopped early can be repeated to continue. Both
 * operations return true when they reach the end of the list. Resources and contexts are held as
 * plain pointers and must outlive their use here.
 */
#include "rv/UploadRepository.h"

#include "rv/GraphicsResource.h"
#include "rv/Unreachable.h"

#include <utility>

namespace Rv {

namespace {

bool budgetSpent(SmallTime budget, BigTime start) {
  return !budget.isUnlimited() && BigTime::uptime() - start > budget.toBigTime();
}

}  // namespace

void UploadRepository::addGraphicsContext(GraphicsContext& context) {
  // The masks are stored as u8, so a ninth context would have no bit.
  if (m_nContexts >= kMaxContexts) unreachable("UploadRepository: more than 8 graphics contexts");
  m_contexts[m_nContexts++] = &context;
}

void UploadRepository::add(GraphicsResource& resource) {
  m_resources.add(&resource);
  m_masks.add(0);
}

void UploadRepository::removeAllResources() {
  m_resources.removeAll();
  m_masks.removeAll();
}

bool UploadRepository::upload(SmallTime budget, bool freeAfterUpload) {
  const BigTime start = BigTime::uptime();
  // With 3 contexts this is binary 111; with none it is 0, so each resource counts as done.
  const u32 all = (1u << m_nContexts) - 1;
  for (s32 i = 0; i < m_resources.count(); ++i) {
    if ((m_masks[i] & all) == all) continue;
    for (s32 j = 0; j < m_nContexts; ++j) {
      const u8 bit = u8(1u << j);
      if (m_masks[i] & bit) continue;
      m_masks[i] = u8(m_masks[i] | bit);
      m_resources[i]->upload(*m_contexts[j], freeAfterUpload);
      // Checked after the upload, so a call makes progress however small the budget is.
      if (budgetSpent(budget, start)) return false;
    }
  }
  return true;
}

bool UploadRepository::removeFrom(SmallTime budget) {
  const BigTime start = BigTime::uptime();
  for (s32 i = 0; i < m_resources.count(); ++i) {
    if (m_masks[i] == 0) continue;
    for (s32 j = 0; j < m_nContexts; ++j) {
      const u8 bit = u8(1u << j);
      if (!(m_masks[i] & bit)) continue;
      m_masks[i] = u8(m_masks[i] & ~bit);
      m_resources[i]->removeFrom(*m_contexts[j]);
      if (budgetSpent(budget, start)) return false;
    }
  }
  return true;
}

void UploadRepository::swap(UploadRepository& other) {
  for (s32 j = 0; j < kMaxContexts; ++j) std::swap(m_contexts[j], other.m_contexts[j]);
  std::swap(m_nContexts, other.m_nContexts);
  std::swap(m_resources, other.m_resources);
  std::swap(m_masks, other.m_masks);
}

}  // namespace Rv
