#pragma once
// The audio and video chat display as the GUI hides it (a message box
// over it): a nesting count, the display showing only while it is 0. The
// online services install theirs; without one nothing is counted.
class cQOMChatDisplay {
 public:
  virtual ~cQOMChatDisplay() = default;
  virtual void DisableDisplay() = 0;
  virtual void EnableDisplay() = 0;

  // The one in use (null: none); not owned.
  static cQOMChatDisplay* Get() { return s_Instance; }
  static void Set(cQOMChatDisplay* display) { s_Instance = display; }

 private:
  static inline cQOMChatDisplay* s_Instance = nullptr;
};
