/*
 * A template makes a fresh message labelled with its own name, and the display queues that message
 * and logs its arrival. Tests then find the queued message by label and read its text.
 */
#include "support/ScoreTextDoubles.h"

#include "support/TableDoubles.h"

namespace rvtest {

VT_REGISTER(RuntimeTextDouble, "RuntimeTextDouble") {}
VT_REGISTER(TextTemplateDouble, "TextTemplateDouble") {}
VT_REGISTER(TextDisplayDouble, "TextDisplayDouble") {}
VT_REGISTER(ScoreBoardDouble, "ScoreBoardDouble") { VT_PROP(Points, kVTSavedState); }

std::string RuntimeTextDouble::text() const {
  std::string out;
  // A code unit from 0x80 up becomes '?', so a surrogate pair gives two of them.
  for (char16_t c : m_text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

VTTarget* TextTemplateDouble::MakeMessage() {
  RuntimeTextDouble* message = new RuntimeTextDouble();
  message->label = toString(GetName());
  ++made;
  return message;
}

void TextDisplayDouble::AddMsg(VTTarget& message) {
  queue.emplace_back(&message);
  // A message of another class is still queued, but logged as "AddMsg(?)".
  RuntimeTextDouble* text = dynamic_cast<RuntimeTextDouble*>(&message);
  Log().push_back("AddMsg(" + (text ? text->label : std::string("?")) + ")");
}

void TextDisplayDouble::Clear() {
  queue.clear();
  Log().push_back("Clear");
}

RuntimeTextDouble* TextDisplayDouble::Queued(const std::string& label) {
  // With several messages from one template queued, the oldest is returned.
  for (VTPtr<VTTarget>& held : queue) {
    RuntimeTextDouble* text = dynamic_cast<RuntimeTextDouble*>(held.Get());
    if (text && text->label == label) return text;
  }
  return nullptr;
}

std::string TextDisplayDouble::Text(const std::string& label) {
  RuntimeTextDouble* text = Queued(label);
  return text ? text->text() : std::string("<none>");
}

}  // namespace rvtest
