#pragma once
// AppleKorvelEvent: one usage-analytics event as the game builds it: a name
// of at most 64 bytes and up to six parameters, each a name of 64 bytes and
// a printed value of 128 bytes. Send hands it to the platform's analytics
// client (platform/Analytics.h).
//
//   AppleKorvelEvent event(Rv::PureString("Game end"));
//   event.AddParam(Rv::PureString("Score"), score);   // printed with "%n"
//   event.Send();
//
// Texts are cut at a UTF-8 sequence boundary. Main thread only.
#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Types.h"

// The longest whole UTF-8 prefix of text within capacity bytes.
Rv::PureString CutUtf8(const Rv::PureString& text, s32 capacity);

class AppleKorvelEvent {
 public:
  static constexpr s32 kMaxParams = 6;
  struct sParam {
    Rv::EmbeddedString<64> m_Name;
    Rv::EmbeddedString<128> m_Value;
  };

  // The flag is not used.
  explicit AppleKorvelEvent(const Rv::PureString& name, bool timed = false);

  // Appends a parameter; beyond the sixth nothing is kept.
  void AddParam(const Rv::PureString& name, const Rv::FormatParameter& value);
  void Send() const;

  Rv::PureString GetName() const { return m_Name.view(); }
  s32 GetParamCount() const { return m_Count; }
  const sParam& GetParam(s32 i) const { return m_Params[i]; }

 private:
  Rv::EmbeddedString<64> m_Name;
  sParam m_Params[kMaxParams];
  s32 m_Count = 0;
};
