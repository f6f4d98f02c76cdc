/*
 * Replaces the current flow object by the next one without stopping the caller's frames. change()
 * starts a loader thread, and repeated process() calls follow it through m_state: 1 loading, 2
 * failed, 3 stopped, 4 loaded and waiting for the go, 5 initializing, 6 initialized, 7 uploading,
 * 0 idle. The manager owns both objects and destroys the old one only in the switching frame, or
 * the next one if the switch is abandoned.
 */
#include "rv/FlowManager.h"

#include "rv/ErrorHandler.h"
#include "rv/FlowObject.h"
#include "rv/GraphicsResource.h"
#include "rv/GraphicsServices.h"
#include "rv/Log.h"
#include "rv/Unreachable.h"

#include <utility>

namespace Rv {

namespace {

Log log_flow(log_rv, "flow", logNotice);

}  // namespace

FlowManager::FlowManager() = default;

FlowManager::~FlowManager() {
  if (!m_thread.isStarted()) return;
  // A loader thread may be waiting for its go in state 4, so it is signalled as well; without that
  // the join would never return.
  stopChange();
  {
    MutexLock lock(m_goMutex);
    m_go = true;
    m_goCondition.signal();
  }
  m_thread.join();
}

void FlowManager::removeCurrent() {
  if (isChanging()) unreachable("FlowManager: removeCurrent during a switch");
  // As in the switching frame: the current object's uploads leave the
  // contexts before it goes, and none of its resources stays listed.
  for (GraphicsContext* context : graphicsContexts()) graphicsServices->unbind(*context);
  m_currentUploads.removeFrom(SmallTime::unlimited());
  m_currentUploads.removeAllResources();
  FlowObject* current = m_current;
  m_current = nullptr;
  if (!current) return;
  current->removeFrom();
  current->destroy();
  delete current;
}

void FlowManager::addGraphicsContext(GraphicsContext& context) {
  if (m_nContexts >= kMaxContexts) unreachable("FlowManager: more than 4 graphics contexts");
  m_contexts[m_nContexts++] = &context;
  // Both upload lists need the same contexts, because the switching frame swaps them.
  m_pending.addGraphicsContext(context);
  m_currentUploads.addGraphicsContext(context);
}

void FlowManager::removeAllGraphicsContexts() {
  m_nContexts = 0;
  m_pending.removeAllGraphicsContexts();
  m_currentUploads.removeAllGraphicsContexts();
}

void FlowManager::setState(s32 state) {
  MutexLock lock(m_stateMutex);
  m_state = state;
}

void FlowManager::change(FlowObject& next) {
  // One switch at a time: taking the next object while a loader thread
  // still runs would lose the object under way and leave its thread
  // waiting for a go that never comes. The late one is refused and goes.
  if (m_next || m_state.load() != 0 || m_thread.isStarted()) {
    log_flow.write(logError, "a switch was asked while another one is under way; it is refused");
    next.destroy();
    delete &next;
    return;
  }
  m_next = &next;
  m_uploader.initialize();
  // Emptied before the swap, so the uploader gets an empty list; the indices it held are kept for
  // the switching frame, which removes those textures from the contexts.
  m_streamedTextures.removeAll();
  std::swap(m_streamedTextures, m_uploader.uploaded());
  m_loadFailure.clear();
  m_failureResult = kEnterFailed;
  if (!m_thread.create(&flowChangeThreadWrapper, this)) {
    // No thread runs here, so the failure is recorded directly and the next process() reports it
    // from state 2.
    m_loadFailure.failed = true;
    m_loadFailure.reason = "cannot start the loader thread";
    m_failureResult = kLoadFailed;
    m_state = 2;
  }
}

void FlowManager::flowChangeThreadWrapper(void* manager) { static_cast<FlowManager*>(manager)->flowChangeThread(); }

// The reason and the state change under one lock, so process() cannot see state 2 before the
// failure is filled in.
void FlowManager::failLoad(const PureString& name, const PureString& reason) {
  MutexLock lock(m_stateMutex);
  m_loadFailure.failed = true;
  m_loadFailure.name = String(name.isNull() ? PureString("") : name);
  m_loadFailure.reason = String(reason);
  m_failureResult = kLoadFailed;
  m_state = 2;
}

void FlowManager::flowChangeThread() {
  setState(1);
  FlowObject& next = *m_next;
  s32 entered;
  try {
    entered = next.addTo(m_loadRepository);
  } catch (const LoadError& error) {
    failLoad(PureString(""), error.what());
    return;
  }
  // A nonzero result refuses the entry. It is returned as kEnterFailed, for which abandonNext()
  // logs nothing.
  if (entered != 0) {
    MutexLock lock(m_stateMutex);
    m_failureResult = kEnterFailed;
    m_state = 2;
    return;
  }
  if (m_uploader.isStopped()) {
    setState(3);
    return;
  }

  const bool loaded = m_loadRepository.load_(&m_uploader, false);
  const bool texturesLoaded = loaded && graphicsServices->loadTextures_(&m_uploader, false);
  // The stop is tested before the results, so a load that ends early because of it counts as
  // stopped and not as failed.
  if (m_uploader.isStopped()) {
    setState(3);
    return;
  }
  if (!loaded) {
    const LoadFailure& failure = m_loadRepository.lastFailure();
    failLoad(failure.name, failure.reason);
    return;
  }
  if (!texturesLoaded) {
    // The registry reports no name of its own.
    failLoad(PureString(""), "a texture could not be loaded");
    return;
  }

  // The thread pauses here until process() has updated the managers for the loaded data. m_go is
  // cleared under the lock, so the next switch has to wait for its own go.
  setState(4);
  {
    MutexLock lock(m_goMutex);
    while (!m_go) m_goCondition.wait(m_goMutex);
    m_go = false;
  }
  try {
    // m_pending belongs to this thread during state 5; process() does not touch it until state 6
    // and the join.
    next.initialize(m_pending);
  } catch (const LoadError& error) {
    failLoad(PureString(""), error.what());
    return;
  }
  setState(6);
}

void FlowManager::updateManagers() {
  graphicsServices->updateBitmapManagers();
  graphicsServices->updateMaterialManagers();
}

s32 FlowManager::abandonNext(s32 result) {
  // The join comes first, since the thread uses the repository, m_pending and the next object
  // until it returns.
  m_thread.join();
  m_loadRepository.removeAll();
  m_pending.removeAllResources();
  FlowObject* next = m_next;
  m_next = nullptr;
  next->destroy();
  delete next;
  m_state = 0;
  if (result == kLoadFailed) {
    // The parts print in order: name a.bin and reason missing give "the switch failed: a.bin:
    // missing".
    log_flow.write(logError, "the switch failed: %n%n%n", m_loadFailure.name,
                   m_loadFailure.name.isEmpty() ? PureString("") : PureString(": "), m_loadFailure.reason);
  }
  return result;
}

s32 FlowManager::process() {
  s32 state;
  {
    MutexLock lock(m_stateMutex);
    state = m_state;
  }
  switch (state) {
    case 0:
      return kIdle;
    case 1:
      m_uploader.uploadTextures(graphicsContexts());
      return kChanging;
    case 2:
      return abandonNext(m_failureResult);
    case 3:
      return abandonNext(kStopped);
    case 4:
      updateManagers();
      // State 5 is set before the go. In the other order the thread could already have reached 6,
      // and this write would put it back to 5 for good.
      setState(5);
      {
        MutexLock lock(m_goMutex);
        m_go = true;
        m_goCondition.signal();
      }
      return kChanging;
    case 5:
      return kChanging;
    case 6:
      m_thread.join();
      m_state = 7;
      updateManagers();
      return kChanging;
    case 7:
      break;
    default:
      unreachable("FlowManager: unknown state");
  }

  // The budget spreads the uploads over several calls, and the old object stays current until they
  // are done.
  if (!m_pending.upload(m_uploadBudget, m_freeAfterUpload)) return kChanging;

  // The switching frame.
  for (GraphicsContext* context : graphicsContexts()) graphicsServices->unbind(*context);
  // The old uploads leave the contexts before the object that is deleted below.
  m_currentUploads.removeFrom(SmallTime::unlimited());
  if (m_current) {
    m_current->removeFrom();
    m_current->destroy();
    delete m_current;
  }
  m_current = m_next;
  m_next = nullptr;
  for (s32 index : m_streamedTextures) {
    if (GraphicsResource* texture = graphicsServices->texture(index)) {
      for (GraphicsContext* context : graphicsContexts()) texture->removeFrom(*context);
    }
  }
  graphicsServices->cleanupMaterials();
  graphicsServices->cleanupBitmaps();
  m_current->upload();
  m_current->postInitialize();
  updateManagers();
  // No time limit this time, so this pass does not stretch over later calls. The swap makes these
  // the current uploads, and the old object's list is then cleared.
  m_pending.upload(SmallTime::unlimited(), m_freeAfterUpload);
  m_pending.swap(m_currentUploads);
  m_pending.removeAllResources();
  m_state = 0;
  return kChanged;
}

}  // namespace Rv
