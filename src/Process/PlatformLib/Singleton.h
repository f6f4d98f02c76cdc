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
  // The instance if made (null: none), without making one.
  static T* Peek() { return m_Instance; }
  // Forgets the instance and hands it to the caller, who ends it (the
  // program's end and tests); the next Get makes a new one.
  static T* Take() {
    T* instance = m_Instance;
    m_Instance = nullptr;
    return instance;
  }

 protected:
  static inline T* m_Instance = nullptr;
};

}  // namespace PlatformLib
