/*
 * Turns a message key into localised text and a font, and builds runtime messages from them on
 * demand. Reset does the lookup and leaves its results in preparedText, hasPlaceholder, chosenFont
 * and localisationSnapshot; GetMessageText fills the data into that text, and the GetMsg methods
 * hand text and font to a new object. Initialize or PostLoad must have run Reset before a message
 * is asked for. GetMessageText runs Reset again by itself when the localisation switch has moved,
 * so asking for a message can change the template's state.
 */
#include "DotMatrix/MessageBase.h"

#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"

#include "Ball/TableServicesInterface.h"
#include "Runtime/DotMatrixTableServices.h"

#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

#include "rv/String.h"

#include <cstdio>

VT_REGISTER(DotmatrixMessageClip, "DotmatrixMessageClip") {
  VT_PROP(Offset, kVTSaved);
  VT_PROP(Width, kVTSaved);
}

VT_REGISTER(MessageBase, "MessageBase") {
  VT_PROP(font, kVTNotSaved);
  VT_PROP(font_lang_ENG, kVTNotSaved);
  VT_PROP(font_lang_FR, kVTNotSaved);
  VT_PROP(font_lang_IT, kVTNotSaved);
  VT_PROP(font_lang_GER, kVTNotSaved);
  VT_PROP(font_lang_SPA, kVTNotSaved);
  VT_PROP(font_lang_JAP, kVTNotSaved);
  VT_PROP(msg, kVTNotSaved);
}

VT_REGISTER(Message, "Message") {
  VT_PROP_AS(horizontal, VTHPosPVP, kVTNotSaved);
  VT_PROP_AS(vertical, VTVPosPVP, kVTNotSaved);
  VT_PROP(time, kVTNotSaved);
  VT_PROP(ReplaceOnly, kVTNotSaved);
}

VT_REGISTER(ScrolledMessage, "ScrolledMessage") {
  VT_PROP(y_offset, kVTNotSaved);
  VT_PROP(speed, kVTSaved);
  VT_PROP_AS(clip_X, VTObjectPVPIntNumber, kVTNotSaved);
  VT_PROP_AS(clip_Y, VTObjectPVPIntNumber, kVTNotSaved);
  VT_PROP_AS(clip_Width, VTObjectPVPIntNumber, kVTNotSaved);
  VT_PROP_AS(clip_Height, VTObjectPVPIntNumber, kVTNotSaved);
  r.Slot("setSpeed", &Self::OnsetSpeed);
}

// --- Placement labels.

namespace {

// The labels of a list: the named places, then P<first> upward, built once.
template <u32 N, u32 Named>
class PositionLabels {
 public:
  PositionLabels(const char* const (&named)[Named], s32 first) {
    for (u32 i = 0; i < Named; ++i) m_labels[i] = VTStr::Ref(named[i]);
    for (u32 i = Named; i < N; ++i) {
      // The offset is made signed before the negative start is added. For the columns, index 4
      // gives -32, index 36 gives 0 and index 163 gives 127.
      const s32 number = first + static_cast<s32>(i - Named);
      // A signed number at least two characters wide, zero-padded: P-32,
      // P-5, P00, P05, P127.
      std::snprintf(m_text[i], sizeof m_text[i], "P%02d", number);
      m_labels[i] = VTStr::Ref(m_text[i]);
    }
  }
  VTStr operator[](unsigned int i) const { return i < N ? m_labels[i] : VTStr(); }

 private:
  char m_text[N][8] = {};
  VTStr m_labels[N];
};

}  // namespace

VTStr HPosList::GetLabel(unsigned int i) {
  static const char* const named[kNamed] = {"Left", "Right", "WideRight", "Center"};
  // Built on the first call and shared by later ones; the named places come first, so index 0 is
  // the default "Left".
  static const PositionLabels<N, kNamed> labels(named, kFirstPosition);
  return labels[i];
}

VTStr VPosList::GetLabel(unsigned int i) {
  static const char* const named[kNamed] = {"Up", "Down", "Center"};
  static const PositionLabels<N, kNamed> labels(named, kFirstPosition);
  return labels[i];
}

// --- Preparing the text.

bool MessageBase::LocalisationSwitch() const {
  // Without an engine the switch counts as off, which leads to the English text.
  const VTEngine* engine = GetEngine();
  return engine && engine->GetLocalize();
}

VTFont* MessageBase::LanguageFont(const Rv::PureString& code) const {
  struct LanguageProperty {
    const char* code;
    VTFont* const MessageBase::*font;
  };
  static const LanguageProperty properties[] = {
      {"lang_ENG", &MessageBase::m_font_lang_ENG}, {"lang_FR", &MessageBase::m_font_lang_FR},
      {"lang_IT", &MessageBase::m_font_lang_IT},   {"lang_GER", &MessageBase::m_font_lang_GER},
      {"lang_SPA", &MessageBase::m_font_lang_SPA}, {"lang_JAP", &MessageBase::m_font_lang_JAP},
  };
  for (const LanguageProperty& p : properties) {
    // A known language whose font is not set returns null just like an unknown code, and Reset
    // then falls back to the plain font in both cases.
    if (code == Rv::PureString(p.code)) return this->*p.font;
  }
  return nullptr;
}

VTStr MessageBase::NameWith(const char* suffix) const {
  Rv::String text;
  // Here "%n" is the placeholder of Rv::String's format and takes a string: a template named
  // "Bonus" gives "Bonus_msg".
  text.format("%n%n", GetName(), Rv::PureString(suffix));
  VTStr name;
  name.Set(text);
  return name;
}

const VTStr& MessageBase::MessageName() {
  // Kept after the first call, so renaming the template later does not change the name given to
  // its messages.
  if (m_messageName.isEmpty()) m_messageName = NameWith("_msg");
  return m_messageName;
}

const VTStr& MessageBase::TimerName() {
  if (m_timerName.isEmpty()) m_timerName = NameWith("_timer");
  return m_timerName;
}

void MessageBase::Reset() {
  VTEngine* engine = GetEngine();
  VTFont* languageFont = nullptr;
  if (engine) languageFont = LanguageFont(DotMatrixTableServices::GetDMLanguage(*engine));

  // The flag asks for the English text.
  VTInterface* host = VTInterface::m_Instance;
  const bool english = !(LocalisationSwitch() && host && host->IsLocalizationEnabled());
  VTUcs2 text;
  if (host) {
    text = host->GetString(m_msg, english);
  } else {
    // With no host there is no string table, and the key itself becomes the text.
    text.Set(m_msg.data(), static_cast<u32>(m_msg.length()));
  }

  // Each "$" becomes the placeholder "%n". With a placeholder the text is
  // formatted, so a "%" of the text that does not already form "%%" is
  // written as "%%" to stand for itself. The copy stops where the next
  // unit (or pair) no longer fits the working buffer.
  hasPlaceholder = false;
  const u16* units = text.GetText();
  const u32 length = text.GetLength();
  // This has to be known before copying, because a "%" may come before the first "$". "50% $"
  // becomes "50%% %n", while "50%" alone stays as it is and is never formatted.
  for (u32 i = 0; i < length; ++i) {
    if (units[i] == '$') {
      hasPlaceholder = true;
      break;
    }
  }
  u16 buffer[kPreparedCapacity];
  const u32 room = kPreparedCapacity - 1;
  u32 n = 0;
  for (u32 i = 0; i < length; ++i) {
    const u16 c = units[i];
    if (c == 0) break;
    if (hasPlaceholder && (c == '$' || c == '%')) {
      // The pair goes in whole or not at all, so a cut text cannot end in half a placeholder.
      if (n + 2 > room) break;
      buffer[n++] = '%';
      buffer[n++] = c == '$' ? u16('n') : u16('%');
      // A "%%" already in the text is taken as one pair; without this skip it would come out as
      // four signs and show as two.
      if (c == '%' && i + 1 < length && units[i + 1] == '%') ++i;
      continue;
    }
    if (n + 1 > room) break;
    buffer[n++] = c;
  }
  preparedText.Set(buffer, n);
  chosenFont = languageFont ? languageFont : m_font;
  localisationSnapshot = LocalisationSwitch();
}

void MessageBase::Initialize() {
  MessageName();
  TimerName();
  // The key is registered before Reset looks it up.
  if (VTInterface* host = VTInterface::m_Instance) host->RegisterString(m_msg);
  Reset();
}

bool MessageBase::PostLoad() {
  // Reset is virtual, so for a ScrolledMessage this also puts the initial speed in place of a
  // loaded one.
  Reset();
  return false;
}

VTUcs2 MessageBase::GetMessageText(const VTUcs2& data) {
  // A template prepared under the other switch setting holds the wrong language. The virtual Reset
  // runs here too, so a ScrolledMessage loses a speed set by its slot.
  if (localisationSnapshot != LocalisationSwitch()) {
    localisationSnapshot = LocalisationSwitch();
    Reset();
  }
  // The data is ignored when the text has no place for it.
  if (!hasPlaceholder) return preparedText;

  // "%n" takes the data, "%%" gives "%"; the result is cut to the buffer.
  u16 buffer[kFormattedCapacity];
  const u32 room = kFormattedCapacity - 1;
  u32 n = 0;
  const u16* units = preparedText.GetText();
  const u32 length = preparedText.GetLength();
  for (u32 i = 0; i < length && n < room; ++i) {
    const u16 c = units[i];
    // "%n at 50%%" with the data "200" gives "200 at 50%". The data is copied unit by unit and not
    // scanned, so a "%" inside it stays plain. A "%" that is the last unit is copied as it stands.
    if (c == '%' && i + 1 < length) {
      const u16 next = units[++i];
      if (next == 'n') {
        for (u32 k = 0; k < data.GetLength() && n < room; ++k) buffer[n++] = data.GetText()[k];
        continue;
      }
      buffer[n++] = next;
      continue;
    }
    buffer[n++] = c;
  }
  VTUcs2 out;
  out.Set(buffer, n);
  return out;
}

// --- Making messages.

namespace {

// A dynamic object of the class, named, initialised at once; reference
// count 0.
template <class T>
T* MakeDynamic(VTEngine* engine, const char* className, const VTStr& name) {
  VTTarget* object = VTTarget::Create(engine, Rv::PureString(className), name, true);
  T* made = dynamic_cast<T*>(object);
  // An object of another class has no owner yet; holding it in a pointer that ends at once
  // releases it.
  if (object && !made) VTPtr<VTTarget> drop(object);
  return made;
}

}  // namespace

MsgBase* Message::GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip, const VTUcs2& data) {
  VTEngine* engine = GetEngine();
  if (!engine) return nullptr;
  const VTStr& timerName = TimerName();
  TimerBase* timer = nullptr;
  // Written as a negated test so that a time that is not a number also counts as below zero. With
  // no animation such a time falls through to the SimpleTimer and its 1 second.
  if (animation && !(m_time >= 0.0f)) {
    auto* video = MakeDynamic<VideoTimer>(engine, "VideoTimer", timerName);
    if (video) video->SetAnim(animation);
    timer = video;
  } else if (m_time == 0.0f) {
    timer = MakeDynamic<EndlessTimer>(engine, "EndlessTimer", timerName);
  } else {
    auto* simple = MakeDynamic<SimpleTimer>(engine, "SimpleTimer", timerName);
    if (simple) {
      simple->SetLength(m_time > 0.0f ? m_time : 1.0f);
      // The time runs from the making of the message, not from when it is first drawn.
      simple->SetStart(engine->GetTime());
    }
    timer = simple;
  }
  if (!timer) return nullptr;
  Msg* message = MakeDynamic<Msg>(engine, "Msg", MessageName());
  if (!message) {
    // The timer has not been handed to a message, so it has to be released here.
    VTPtr<TimerBase> drop(timer);
    return nullptr;
  }
  // The font chosen before the text is prepared again (a switch change
  // reaches this template's next message).
  VTFont* messageFont = chosenFont;
  const VTUcs2 text = GetMessageText(data);
  message->Create(messageFont, text, timer, m_horizontal, m_vertical, clip);
  // The key is the template's own name, without the "_msg" suffix of the object's name.
  message->SetKey(GetName());
  message->SetReplaceOnly(m_ReplaceOnly);
  return message;
}

void ScrolledMessage::Initialize() {
  // Must come before the base Initialize, which calls the virtual Reset. The other way round, a
  // configured speed of 5 would be overwritten with the default 2 of initialSpeed.
  initialSpeed = m_speed;
  MessageBase::Initialize();
}

void ScrolledMessage::Reset() {
  MessageBase::Reset();
  m_speed = initialSpeed;
}

MsgBase* ScrolledMessage::GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VTUcs2& data) {
  VTEngine* engine = GetEngine();
  if (!engine) return nullptr;
  // Fetched before chosenFont, m_speed and preparedText are read below, since it may run Reset and
  // change all three. Unlike in Message, a switch change therefore reaches the font of this very
  // message.
  const VTUcs2 text = GetMessageText(data);
  ScrolledMsg* message = MakeDynamic<ScrolledMsg>(engine, "ScrolledMsg", MessageName());
  if (!message) return nullptr;
  message->Create(chosenFont, text, m_speed, preparedText, static_cast<s32>(m_y_offset), m_clip_X, m_clip_Y,
                  m_clip_Width, m_clip_Height);
  message->SetKey(GetName());
  // This template has no such property, so the flag is fixed.
  message->SetReplaceOnly(false);
  return message;
}
