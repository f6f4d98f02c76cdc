/*
 * Converts 4x4 matrices to and from text and saved bytes, and orders them. Text, saved form and
 * comparison all walk the sixteen elements in storage order. Parsing keeps its tokens in a member,
 * so two parses must not run on one provider at once.
 */
#include "Engine/VTMatrixPVP.h"

#include "Engine/DataBufferIOHandler.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Format.h"

#include <bit>

namespace {

Rv::Matrix_float InvalidMatrix() {
  Rv::Matrix_float m;
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = std::bit_cast<f32>(0x7FC00000u);
  return m;
}

}  // namespace

VTMatrixPVP::VTMatrixPVP() : VTPropertyValueProvider<Rv::Matrix_float>(Rv::Matrix_float::identity, InvalidMatrix()) {}

VTStr VTMatrixPVP::ToString(VTEngine*, const Rv::Matrix_float& value) {
  Rv::DynamicArray<char> text;
  text.reserve(256);
  const auto append = [&text](const Rv::PureString& s) {
    for (s32 i = 0; i < s.length(); ++i) text.add(s[i]);
  };
  append("{");
  for (int g = 0; g < 4; ++g) {
    append(g > 0 ? ", {" : "{");
    for (int e = 0; e < 4; ++e) {
      Rv::EmbeddedString<64> number;
      number.format("%n", value[4 * g + e]);
      if (e > 0) append(", ");
      append(number.view());
    }
    append("}");
  }
  append("}");
  VTStr result;
  result.Set(text.items(), static_cast<u32>(text.count()));
  return result;
}

Rv::Matrix_float VTMatrixPVP::ParseValue(VTEngine*, const Rv::PureString& text) {
  // Starting from the identity lets a short text set only the leading elements: "{5, 6}" changes
  // elements 0 and 1 and leaves the other fourteen.
  Rv::Matrix_float result = Rv::Matrix_float::identity;
  int element = 0;
  // "{" and "}" separate tokens wherever they stand (the tokenizer keeps
  // them inside a token), so the text is tokenized piece by piece between
  // them.
  s32 start = 0;
  // The end runs one past the last character, so that text after the last brace, or text without
  // braces, still forms a final piece.
  for (s32 end = 0; end <= text.length() && element < 16; ++end) {
    if (end < text.length() && text[end] != '{' && text[end] != '}') continue;
    // Neighbouring braces enclose nothing: in "{{1, 2}" the first piece to be tokenized is "1, 2".
    if (end > start) {
      m_tokenizer.Parse(Rv::PureString(text.data() + start, end - start));
      for (s32 i = 0; i < m_tokenizer.GetCount() && element < 16; ++i) {
        const Rv::PureString token = m_tokenizer[i];
        if (token == Rv::PureString(",")) continue;
        result[element++] = token.asFloat();
      }
    }
    start = end + 1;
  }
  return result;
}

void VTMatrixPVP::SaveValue(DataBufferIOHandler& out, const Rv::Matrix_float& value, u32) {
  for (int i = 0; i < 16; ++i) out.Write_float(value[i]);
}

void VTMatrixPVP::LoadValue(VTEngine*, DataBufferIOHandler& in, Rv::Matrix_float& value, u32) {
  for (int i = 0; i < 16; ++i) value[i] = in.Read_float();
}

s32 VTMatrixPVP::Compare(const Rv::Matrix_float& a, const Rv::Matrix_float& b) {
  for (int i = 0; i < 16; ++i) {
    // Both tests are false when either element is a NaN, so the following elements decide.
    if (a[i] > b[i]) return 1;
    if (a[i] < b[i]) return -1;
  }
  return 0;
}
