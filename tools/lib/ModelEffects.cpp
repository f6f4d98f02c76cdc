/*
 * Reads a material statement into an effect material and has it written as a record. The effect
 * text is read and compiled into a description first, then the statement's own settings are laid
 * over it in token order, and the writer gets the result last. The first problem ends the work
 * with a message.
 */
#include "ModelEffects.h"

#include <charconv>
#include <cmath>

namespace RvTools {

namespace {

bool parseFloats(const std::string& text, std::vector<float>& out) {
  out.clear();
  size_t start = 0;
  // The bound includes the end of the text, so an empty text or a trailing comma gives an empty
  // piece, which is refused: "1,2," fails at its third piece.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    float v = 0;
    const char* b = text.data() + start;
    const char* e = text.data() + end;
    auto [p, ec] = std::from_chars(b, e, v);
    // The number must fill its piece, and the finite check turns away "inf" and "nan", which
    // from_chars accepts.
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v)) return false;
    out.push_back(v);
    start = end + 1;
  }
  return true;
}

bool parseU32(const std::string& text, u32& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && p == end;
}

}  // namespace

bool effectMaterialStatement(const std::vector<std::string>& tokens,
                             const std::function<bool(const std::string&, std::string&)>& readFile,
                             EffectComponents& components, std::vector<u8>& record, std::string& error) {
  if (tokens.size() < 4 || tokens[2] != "effect") {
    error = "an effect material is \"material NAME effect FILE ...\"";
    return false;
  }
  std::string text;
  if (!readFile(tokens[3], text)) {
    error = "cannot read " + tokens[3];
    return false;
  }
  EffectMaterialDesc material;
  std::string message;
  if (!effectMaterialFromText(text, material, message)) {
    error = tokens[3] + ": " + message;
    return false;
  }
  // Set after the text has filled the description, so the statement's name is the one that holds.
  material.name = tokens[1];
  for (size_t i = 4; i < tokens.size();) {
    const std::string& key = tokens[i];
    const size_t values = key == "texture" || key == "float" ? 2 : 1;
    // The key's last value sits at i + values, so that index must exist; for texture and float the
    // parameter name is at i + 1.
    if (i + values >= tokens.size()) {
      error = "\"" + key + "\" takes " + (values == 2 ? "a parameter name and a value" : "a value");
      return false;
    }
    const std::string& value = tokens[i + values];
    u32 n = 0;
    if (key == "priority" || key == "flag" || key == "technique") {
      if (!parseU32(value, n) || (key == "flag" && n > 255)) {
        error = key + ": " + value;
        return false;
      }
      // A repeated priority, flag or technique replaces the earlier one, while texture and float
      // settings add up in order.
      if (key == "priority") material.renderPriority = n;
      if (key == "flag") material.materialFlag = u8(n);
      if (key == "technique") material.defaultTechnique = n;
    } else if (key == "texture") {
      material.parameters.push_back(EffectParameterDesc::texture(tokens[i + 1], value));
    } else if (key == "float") {
      std::vector<float> floats;
      if (!parseFloats(value, floats)) {
        error = "float " + tokens[i + 1] + ": " + value;
        return false;
      }
      material.parameters.push_back(EffectParameterDesc::floats(tokens[i + 1], floats));
    } else {
      error = "unknown effect material setting \"" + key + "\"";
      return false;
    }
    i += values + 1;
  }
  // The record is emptied only here, so earlier failures leave it as it was.
  record.clear();
  if (!writeEffectMaterial(material, components, record, message)) {
    error = tokens[1] + ": " + message;
    return false;
  }
  return true;
}

}  // namespace RvTools
