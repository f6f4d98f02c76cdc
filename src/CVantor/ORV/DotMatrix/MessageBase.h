#pragma once
// Message templates: skeleton objects that say what a display message
// shows and how. They never draw; an interface showing an event (or an
// animation's subtitle) asks the template for a new runtime message
// (GetMsg), made by class name at that moment.
//
// DotmatrixMessageClip ("DotmatrixMessageClip"): the horizontal band the
// messages of an event are confined to: "Offset" (s64, 0) and "Width" (s64,
// 128), both saved.
//
// MessageBase ("MessageBase"): the text's key in the table's string table
// ("msg") and its fonts: "font", and one per language, "font_lang_ENG",
// "font_lang_FR", "font_lang_IT", "font_lang_GER", "font_lang_SPA",
// "font_lang_JAP" (none saved). The text is prepared once at Initialize,
// every Reset, after a load and when the table's display localisation
// switch has changed since: looked up (English unless the switch is on and
// the host enables localisation), each "$" turned into the placeholder that
// the data text fills, and the font of the display language chosen ("font_"
// and the language code, else "font"). The base template makes no message.
//
// Message ("Message"): a Msg placed by "horizontal" (HPosList, "Left") and
// "vertical" (VPosList, "Up"), ended by a timer chosen from "time" (f32,
// -1): below 0 (or not a number) with an animation a VideoTimer on it, 0 an
// EndlessTimer, otherwise a SimpleTimer of "time" seconds (1 s when not
// above 0) from now. "ReplaceOnly" (false) is copied to the message. The
// timer is named "<template>_timer", the message "<template>_msg", keyed
// with the template's name, so a new message replaces the template's last
// one in an interface's queue.
//
// ScrolledMessage ("ScrolledMessage"): a ScrolledMsg (no timer) crossing at
// "speed" (f32, 2, saved; slot "setSpeed" (s64) changes it until the next
// reset, load or preparation), "y_offset" (s64) rows below the centre, in
// the clip rectangle "clip_X", "clip_Y", "clip_Width", "clip_Height"
// (IntNumber references; none: 0, 0, 128, 32). The prepared text, before
// the data fills it, is the reference text whose width sets the crossing
// time, so every message of one template crosses in the same time.
//
// Texts: the prepared text holds at most kPreparedCapacity - 1 code units,
// the formatted one kFormattedCapacity - 1; longer texts are cut. A "%" of
// the localised text stands for itself, and the data fills every "$".
#include "BallManager/ScoreTextTemplate.h"
#include "DotMatrix/MsgBase.h"
#include "DotMatrix/VTFont.h"

#include "Values/Number.h"
#include "Values/NumberReference.h"

#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class DotmatrixAnimation;

class DotmatrixMessageClip : public VTTarget {
  VT_TARGET(DotmatrixMessageClip, VTTarget)
  VT_FIELD(s64, Offset, 0)
  VT_FIELD(s64, Width, 128)
};

VT_OBJECT_PVP(VTObjectPVPDotmatrixMessageClip, DotmatrixMessageClip, "DotmatrixMessageClip");

// The placement labels of a Message: named places, then "P" and a column
// (HPosList, P-32 to P127) or a row (VPosList, P-32 to P31), the number at
// least two characters wide, zero-padded ("P-5" is "P-5", 5 is "P05").
class HPosList {
 public:
  using ValueType = VTStr;
  static constexpr u32 N = 164;
  static constexpr s32 kFirstPosition = -32;
  static constexpr u32 kNamed = 4;  // Left, Right, WideRight, Center
  // Label i; the empty text beyond the list.
  static VTStr GetLabel(unsigned int i);
  static VTStr GetValue(unsigned int i) { return GetLabel(i); }
  static VTStr GetDefault() { return GetLabel(0); }
};

class VPosList {
 public:
  using ValueType = VTStr;
  static constexpr u32 N = 67;
  static constexpr s32 kFirstPosition = -32;
  static constexpr u32 kNamed = 3;  // Up, Down, Center
  static VTStr GetLabel(unsigned int i);
  static VTStr GetValue(unsigned int i) { return GetLabel(i); }
  static VTStr GetDefault() { return GetLabel(0); }
};

using VTHPosPVP = VTEnumPVP<HPosList, VTStr>;
using VTVPosPVP = VTEnumPVP<VPosList, VTStr>;

// A template is also the ball manager's score-text template
// (ScoreTextTemplate: a message without animation, clip or text).
class MessageBase : public VTTarget, public ScoreTextTemplate {
  VT_TARGET(MessageBase, VTTarget)
  static constexpr u32 kPreparedCapacity = 1024;
  static constexpr u32 kFormattedCapacity = 2048;

  VT_FIELD(VTFont*, font, nullptr)
  VT_FIELD(VTFont*, font_lang_ENG, nullptr)
  VT_FIELD(VTFont*, font_lang_FR, nullptr)
  VT_FIELD(VTFont*, font_lang_IT, nullptr)
  VT_FIELD(VTFont*, font_lang_GER, nullptr)
  VT_FIELD(VTFont*, font_lang_SPA, nullptr)
  VT_FIELD(VTFont*, font_lang_JAP, nullptr)
  VT_FIELD(VTStr, msg)

  // A new runtime message for the animation, clip and data (each may be
  // none or empty), with a reference count of 0; none here.
  virtual MsgBase* GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VTUcs2&) { return nullptr; }
  VTTarget* MakeMessage() override { return GetMsg(nullptr, nullptr, VTUcs2()); }

  // The text a message of this template shows for the data (prepared
  // again first when the localisation switch has changed).
  VTUcs2 GetMessageText(const VTUcs2& data);

  // Registers the key with the host, then Reset.
  void Initialize() override;
  bool PostLoad() override;
  // Prepares the text and chooses the font.
  void Reset() override;

  VTFont* chosenFont = nullptr;
  // The localised text; with a placeholder, "%n" stands for the data and
  // "%%" for a percent sign.
  VTUcs2 preparedText;
  bool hasPlaceholder = false;
  // The table's display localisation switch at the last preparation.
  bool localisationSnapshot = false;

 protected:
  bool LocalisationSwitch() const;
  // The font property of the language code ("font_" and the code); none
  // when the template has no such property.
  VTFont* LanguageFont(const Rv::PureString& code) const;
  // A name of the template's own name and the suffix.
  VTStr NameWith(const char* suffix) const;
  // The names of its messages and timers ("<template>_msg",
  // "<template>_timer"), made once (at Initialize).
  const VTStr& MessageName();
  const VTStr& TimerName();

 private:
  VTStr m_messageName;
  VTStr m_timerName;
};

VT_OBJECT_PVP(VTObjectPVPMessageBase, MessageBase, "MessageBase");

class Message : public MessageBase {
  VT_TARGET(Message, MessageBase)
  VT_FIELD(VTStr, horizontal, HPosList::GetDefault())
  VT_FIELD(VTStr, vertical, VPosList::GetDefault())
  VT_FIELD(f32, time, -1.0f)
  VT_FIELD(bool, ReplaceOnly, false)

  MsgBase* GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip, const VTUcs2& data) override;
};

class ScrolledMessage : public MessageBase {
  VT_TARGET(ScrolledMessage, MessageBase)
  VT_FIELD(s64, y_offset, 0)
  VT_FIELD(f32, speed, 2.0f)
  VT_FIELD(IntNumber*, clip_X, nullptr)
  VT_FIELD(IntNumber*, clip_Y, nullptr)
  VT_FIELD(IntNumber*, clip_Width, nullptr)
  VT_FIELD(IntNumber*, clip_Height, nullptr)

  // Keeps the skeleton's speed, then MessageBase's.
  void Initialize() override;
  // MessageBase's, then the skeleton's speed again.
  void Reset() override;
  MsgBase* GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip, const VTUcs2& data) override;

  void OnsetSpeed(const s64& value) { m_speed = static_cast<f32>(value); }

  f32 initialSpeed = 2.0f;
};
