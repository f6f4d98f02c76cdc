#pragma once
// The message-box request: what a message-box process asks the player,
// shared (counted) by the process, the handler's queue and the layer that
// shows it.
//
//   result  -1 no answer yet      0, 1 the index of the chosen button
//            6 closed unanswered   7 pre-empted (back in the queue, shown
//                                    again later with -1)
//   open    set while the handler holds the request; the process waits
//           while it is set
//
// cGUIDefaultMsgBoxInstance adds the buttons: at most two entries of a
// text key (up to 64 bytes) and the GUI button code that answers with it
// (also the on-screen button's id). A third button is dropped with a log
// line. cGUIMsgBoxListInstance lays its text out as a bulleted list.
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/EmbeddedArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Ucs2.h"

class cClassRTIBase;
class cGUIMsgBoxButton;
class cGUIMsgBoxLayer;
class cGUIRVMovieNodeOwner;

enum eGUIMsgBoxResult : s8 {
  kMsgBoxNoAnswer = -1,
  kMsgBoxClosed = 6,
  kMsgBoxPreempted = 7,
};

class cGUIMsgBoxInstance : public PlatformLib::ReferenceCountedObject {
 public:
  static constexpr u8 kFlagNoPreemption = 1;

  cGUIMsgBoxInstance();
  ~cGUIMsgBoxInstance() override = default;

  // The layer's text node, and whether this is the first set-up.
  virtual void SetupMsgBoxText(cGUIMsgBoxLayer* layer, cGUIRVMovieNodeOwner& text, bool first) = 0;
  virtual void SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, Rv::EmbeddedArray<cGUIMsgBoxButton, 2>& buttons,
                                  bool first) = 0;

  // The key (or the literal text's start) named in log lines about the
  // request.
  void SetLogName(const Rv::PureString& name) { m_LogName.set(name); }
  Rv::PureString GetLogName() const { return m_LogName.view(); }

  Rv::Ucs2 m_Text;
  bool m_Open = false;
  bool m_WasShown = false;
  bool m_Shown = false;
  u8 m_Flags = 0;
  s8 m_Result = kMsgBoxNoAnswer;
  s8 m_Priority = 0;
  s32 m_Revision = 0;
  u32 m_Kind = 0;
  // The interface a GUI layer must offer to show the request
  // (cGUIDefaultMsgBoxHandlerInterface).
  cClassRTIBase* m_HandlerInterface = nullptr;

 private:
  Rv::EmbeddedString<64> m_LogName;
};

class cGUIDefaultMsgBoxInstance : public cGUIMsgBoxInstance {
 public:
  static constexpr s32 kMaxButtons = 2;
  struct sButton {
    Rv::EmbeddedString<64> m_TextKey;
    s32 m_KeyCode = 0;
  };

  // False (logged) for a third button or a key longer than 64 bytes.
  bool AddButton(s32 keyCode, const Rv::PureString& textKey);
  void ClearButtons() { m_ButtonCount = 0; }
  s32 GetButtonCount() const { return m_ButtonCount; }
  const sButton& GetButton(s32 i) const { return m_Buttons[i]; }

  // The layer's SetupMsgBoxText / SetupMsgBoxButtons with this request.
  void SetupMsgBoxText(cGUIMsgBoxLayer* layer, cGUIRVMovieNodeOwner& text, bool first) override;
  void SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, Rv::EmbeddedArray<cGUIMsgBoxButton, 2>& buttons,
                          bool first) override;

 private:
  sButton m_Buttons[kMaxButtons];
  s32 m_ButtonCount = 0;
};

class cGUIMsgBoxListInstance : public cGUIDefaultMsgBoxInstance {
 public:
  // The text as a list with the bullet "- " (minimum size 12), alpha 1.
  void SetupMsgBoxText(cGUIMsgBoxLayer* layer, cGUIRVMovieNodeOwner& text, bool first) override;
};
