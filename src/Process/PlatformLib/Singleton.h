#pragma once
// Singleton<T>: one lazily created T per type, made on the heap by the first
// Get and never deleted. Main thread only (no locking).
//
//   FriendsHandler* handler = PlatformLib::Singleton<FriendsHandler>::Get();
namespace PlatformLib {

template <class T>
class Singleton {
 public:
  static T* Get() {
    if (!m_Instance) m_Instance = new T();
    return m_Instance;
  }

 protected:
  static inline T* m_Instance = nullptr;
};

}  // namespace PlatformLib
