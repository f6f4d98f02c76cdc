#pragma once
// Rv::FlowManager: switches the program from the current flow object to
// the next without stopping the frame loop.
//
// change(next) starts the loader thread, which runs next's addTo, loads
// what it added (the load repository, then the texture registry), waits
// for the main thread's go-ahead and runs next's initialize. process(),
// called once a frame on the main thread, drives the switch; once the
// loader thread is done it uploads next's graphics resources within the
// upload budget per frame, and in one frame takes the current object off
// the contexts, destroys it and makes next current.
//
// process() returns:
//   kIdle        0  nothing in progress
//   kChanging    1  a switch is in progress
//   kChanged     2  the switch completed in this call (next is current)
//   kEnterFailed 3  next's addTo refused; next was destroyed
//   kStopped     4  stopChange ended the switch; next was destroyed
//   kLoadFailed  5  next's data could not be loaded (a file missing or
//                   corrupt, a loadable or texture that failed, or the
//                   loader thread could not start); next was destroyed and
//                   loadFailure() tells why
// After 3, 4 and 5 the current object stays current and the load
// repository holds none of next's loadables.
//
// States (state()), shared by the two threads under the state mutex:
//   0 idle; 1 loading (loader); 2 entering or loading failed (loader);
//   3 stopped while loading (loader); 4 loaded, the loader waits for the
//   go-ahead (loader); 5 go-ahead given, initialize runs (main);
//   6 initialized (loader); 7 uploading, one budget a frame (main).
// A stop requested after state 4 no longer ends the switch.
//
// Graphics work happens on the main thread only, through
// Rv::graphicsServices (rv/GraphicsServices.h) and the graphics resources.
#include "rv/DynamicArray.h"
#include "rv/LoadEvents_Uploader.h"
#include "rv/LoadRepository.h"
#include "rv/Mutex.h"
#include "rv/StaticArray.h"
#include "rv/Thread.h"
#include "rv/Time.h"
#include "rv/Types.h"
#include "rv/UploadRepository.h"

#include <atomic>

namespace Rv {

class FlowObject;
class GraphicsContext;

class FlowManager {
 public:
  static constexpr s32 kMaxContexts = 4;

  static constexpr s32 kIdle = 0;
  static constexpr s32 kChanging = 1;
  static constexpr s32 kChanged = 2;
  static constexpr s32 kEnterFailed = 3;
  static constexpr s32 kStopped = 4;
  static constexpr s32 kLoadFailed = 5;

  // No contexts, nothing current, budget one second, free after upload.
  FlowManager();
  // Ends a switch still in progress (stop, go-ahead, join); deletes no
  // flow object.
  ~FlowManager();
  FlowManager(const FlowManager&) = delete;
  FlowManager& operator=(const FlowManager&) = delete;

  // Registers the context here and with both upload repositories; a fifth
  // context stops the program.
  void addGraphicsContext(GraphicsContext& context);
  void removeAllGraphicsContexts();
  StaticArray<GraphicsContext* const> graphicsContexts() const {
    return StaticArray<GraphicsContext* const>(m_contexts, m_nContexts);
  }

  // Starts a switch to next, which the manager owns from now on. Only
  // while isChanging() is false: asked during a switch, next is refused
  // (logged, destroyed and deleted) and the switch under way goes on.
  void change(FlowObject& next);
  // Once a frame, on the main thread; see above.
  s32 process();
  // True from change until the switch has ended.
  bool isChanging() const { return m_next != nullptr || m_state.load() != 0; }
  // Asks the loader thread to skip the rest of the loading.
  void stopChange() { m_uploader.setStop(true); }

  FlowObject* current() const { return m_current; }
  // Takes the current object off the contexts (the resources it uploaded
  // with its switch, then its removeFrom), destroys and deletes it (at
  // shut-down, or before a switch from nothing); only while no switch is in
  // progress.
  void removeCurrent();
  FlowObject* next() const { return m_next; }
  s32 state() const { return m_state.load(); }

  LoadRepository& loadRepository() { return m_loadRepository; }
  LoadEvents_Uploader& uploader() { return m_uploader; }
  UploadRepository& pendingUploadRepository() { return m_pending; }
  UploadRepository& currentUploadRepository() { return m_currentUploads; }

  void setUploadBudget(SmallTime budget) { m_uploadBudget = budget; }
  SmallTime uploadBudget() const { return m_uploadBudget; }
  void setFreeAfterUpload(bool free) { m_freeAfterUpload = free; }
  bool freeAfterUpload() const { return m_freeAfterUpload; }

  // Why the last switch ended with kLoadFailed.
  const LoadFailure& loadFailure() const { return m_loadFailure; }

  // The loader thread's entry (the manager as argument) and body.
  static void flowChangeThreadWrapper(void* manager);
  void flowChangeThread();

 private:
  void setState(s32 state);
  // Loader thread: ends the thread's part with a load failure.
  void failLoad(const PureString& name, const PureString& reason);
  // Main thread: after the loader thread ended without a switch.
  s32 abandonNext(s32 result);
  void updateManagers();

  GraphicsContext* m_contexts[kMaxContexts] = {};
  s32 m_nContexts = 0;
  std::atomic<s32> m_state{0};
  Mutex m_stateMutex;
  Mutex m_goMutex;
  ConditionVariable m_goCondition;
  std::atomic<bool> m_go{false};
  LoadEvents_Uploader m_uploader;
  Thread m_thread;
  LoadRepository m_loadRepository;
  UploadRepository m_pending;
  UploadRepository m_currentUploads;
  SmallTime m_uploadBudget{s32(1) << 24};
  bool m_freeAfterUpload = true;
  DynamicArray<s32> m_streamedTextures;
  FlowObject* m_current = nullptr;
  FlowObject* m_next = nullptr;
  // Set by the loader thread before it enters state 2.
  s32 m_failureResult = kEnterFailed;
  LoadFailure m_loadFailure;
};

}  // namespace Rv
