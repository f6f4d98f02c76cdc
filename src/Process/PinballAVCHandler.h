#pragma once
// cPinballAVCHandler (gAVCHandler): audio/video chat. There is none on
// this platform; the handler keeps whether chat is enabled and how many
// callers want the chat display hidden. Main thread only.

class cPinballAVCHandler {
 public:
  // Enabled takes the player's chat setting (bit 0 of the profile's flag
  // word).
  void Init();
  void Enable() { m_Enabled = true; }
  void Disable() { m_Enabled = false; }
  void DisableDisplay() { ++m_DisplayCount; }
  void EnableDisplay() {
    if (m_DisplayCount > 0) --m_DisplayCount;
  }
  int GetDisplayCount() const { return m_DisplayCount; }
  bool IsEnabled() const { return m_Enabled; }

 private:
  int m_DisplayCount = 0;
  bool m_Enabled = true;
};

extern cPinballAVCHandler gAVCHandler;
