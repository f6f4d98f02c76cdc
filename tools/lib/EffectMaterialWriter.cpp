/*
 * Serializes effect materials and the tables they refer to. Shader programs and raw blocks live in
 * an EffectComponents that can serve several materials: writing a material adds its programs,
 * state blocks and effect text there and stores only the indices. The components section therefore
 * has to be produced after the last material has been written. A description can be filled by hand
 * or from an effect text through the engine's compiler, and the tool-exported form is a separate
 * record that carries its text inline and needs no components.
 */
#include "lib/EffectMaterialWriter.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/EffectMaterialCompiler.h"

#include <bit>
#include <cstring>

namespace RvTools {

namespace {

constexpr u32 kEffectMaterialTypeId = 0x5048;
constexpr u32 kToolExportedTypeId = 0x5010;
constexpr u32 kShaderProgramTypeId = 0xB200;
constexpr u32 kRawTypeId = 0xB0FF;
// Stands for absence in two places: as the length of a null name, and as the raw block index of a
// material without source text.
constexpr u32 kNone = 0xFFFFFFFF;

// Appends to a vector it only refers to, so the vector must outlive it. Both byte orders are
// needed, because an effect material mixes them: le(0x5048) gives 48 50 00 00, be(0x5048) gives 00
// 00 50 48.
struct Bytes {
  std::vector<u8>& out;

  void u8_(u8 v) { out.push_back(v); }
  void le(u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
  }
  void be(u32 v) {
    for (int i = 3; i >= 0; --i) out.push_back(u8(v >> (8 * i)));
  }
  void raw(const void* data, std::size_t n) {
    const u8* p = static_cast<const u8*>(data);
    out.insert(out.end(), p, p + n);
  }
  // One length byte (cut to 255) and the bytes.
  void name1(const std::string& text) {
    const std::size_t n = text.size() < 255 ? text.size() : 255;
    u8_(u8(n));
    raw(text.data(), n);
  }
  // A null name and an empty one stay distinct: null writes the marker 0xFFFFFFFF alone, empty
  // writes a length of 0.
  void name4n(const std::string& text, bool null) {
    if (null) {
      le(kNone);
      return;
    }
    le(u32(text.size()));
    raw(text.data(), text.size());
  }
};

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Order counts: the same parameters in another sequence are a different list. A null name also
// differs from an empty one, because the two are stored differently.
bool sameParameters(const std::vector<ShaderParameterDesc>& a, const std::vector<ShaderParameterDesc>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].nullName != b[i].nullName ||
        std::memcmp(a[i].words, b[i].words, sizeof a[i].words) != 0)
      return false;
  }
  return true;
}

// Each state takes 8 bytes, id then value, low byte first. Sampler states inside the material
// record have the same fields but high byte first, so the two cannot share this code.
std::vector<u8> stateBlock(const std::vector<EffectStateDesc>& states) {
  std::vector<u8> bytes;
  Bytes w{bytes};
  for (const EffectStateDesc& state : states) {
    w.le(state.id);
    w.le(state.value);
  }
  return bytes;
}

// The value count a numeric kind stores, -1 for the other kinds.
int valueCount(u32 kind) {
  switch (kind) {
    case 0:
    case 1:
      return 1;
    case 2:
      return 4;
    case 3:
    case 4:
      return 12;
    case 5:
    case 6:
      return 16;
    case kEffectFloat2:
      return 2;
    case kEffectFloat3:
      return 3;
    default:
      return -1;
  }
}

std::vector<u8> bytesOf(std::string_view text) { return std::vector<u8>(text.begin(), text.end()); }

}  // namespace

// --- Components.

u32 EffectComponents::addShaderProgram(const std::vector<u8>& code, const std::vector<ShaderParameterDesc>& parameters) {
  for (std::size_t i = 0; i < shaderPrograms.size(); ++i) {
    if (shaderPrograms[i].code == code && sameParameters(shaderPrograms[i].parameters, parameters)) return u32(i);
  }
  shaderPrograms.push_back({code, parameters});
  return u32(shaderPrograms.size() - 1);
}

// Pass states and effect texts share this table and are matched by content alone. All passes
// without states therefore refer to one empty block.
u32 EffectComponents::addRawBlock(const std::vector<u8>& bytes) {
  for (std::size_t i = 0; i < rawBlocks.size(); ++i) {
    if (rawBlocks[i] == bytes) return u32(i);
  }
  rawBlocks.push_back(bytes);
  return u32(rawBlocks.size() - 1);
}

std::vector<u8> EffectComponents::shaderProgramRecord() const {
  std::vector<u8> out;
  Bytes w{out};
  w.le(u32(shaderPrograms.size()));
  for (const ShaderProgramEntry& entry : shaderPrograms) {
    w.le(u32(entry.code.size()));
    w.raw(entry.code.data(), entry.code.size());
    w.le(u32(entry.parameters.size()));
    for (const ShaderParameterDesc& parameter : entry.parameters) {
      // A length byte of 255 with no bytes after it marks a null name; an empty name would write
      // 0.
      if (parameter.nullName) {
        w.u8_(255);
      } else {
        w.name1(parameter.name);
      }
      for (u32 word : parameter.words) w.le(word);
      w.le(0);
      w.le(0);
    }
    w.le(0);
  }
  return out;
}

std::vector<u8> EffectComponents::rawRecord() const {
  std::vector<u8> out;
  Bytes w{out};
  w.le(u32(rawBlocks.size()));
  for (const std::vector<u8>& block : rawBlocks) {
    w.le(u32(block.size()));
    w.raw(block.data(), block.size());
  }
  return out;
}

// Holds two records, each behind its type id, and both are written even when their tables are
// empty. It is a snapshot: entries added by a later writeEffectMaterial call are not in it.
std::vector<u8> EffectComponents::componentsSection() const {
  std::vector<u8> out;
  Bytes w{out};
  w.le(2);
  w.le(kShaderProgramTypeId);
  const std::vector<u8> programs = shaderProgramRecord();
  w.raw(programs.data(), programs.size());
  w.le(kRawTypeId);
  const std::vector<u8> raw = rawRecord();
  w.raw(raw.data(), raw.size());
  return out;
}

// --- Parameters.

bool effectParameterKind(std::string_view name, u32& kind) {
  static const std::pair<std::string_view, u32> kKinds[] = {
      {"float", kEffectFloat},         {"float2", kEffectFloat2},
      {"float3", kEffectFloat3},       {"float4", kEffectFloat4},
      {"matrix3x4", kEffectMatrix3x4}, {"matrix4x4", kEffectMatrix4x4},
      {"flag", kEffectFlag},           {"texture", kEffectTexture},
      {"nodeZAxis", kEffectNodeZAxis}, {"lightColor", kEffectLightColor},
      {"nodePosition", kEffectNodePosition}, {"lightColorScaled", kEffectLightColorScaled}};
  for (const auto& [text, value] : kKinds) {
    if (text == name) {
      kind = value;
      return true;
    }
  }
  return false;
}

// Derives the kind from the number of values: 3 gives kEffectFloat3, 12 a 3x4 matrix. Any count
// not listed, such as 5, becomes kEffectFloat rather than an error here; the count is compared
// with the kind when the material is written.
EffectParameterDesc EffectParameterDesc::floats(std::string name, std::vector<float> values) {
  EffectParameterDesc p;
  p.name = std::move(name);
  switch (values.size()) {
    case 2:
      p.type = kEffectFloat2;
      break;
    case 3:
      p.type = kEffectFloat3;
      break;
    case 4:
      p.type = kEffectFloat4;
      break;
    case 12:
      p.type = kEffectMatrix3x4;
      break;
    case 16:
      p.type = kEffectMatrix4x4;
      break;
    default:
      p.type = kEffectFloat;
      break;
  }
  p.values = std::move(values);
  return p;
}

EffectParameterDesc EffectParameterDesc::texture(std::string name, std::string file) {
  EffectParameterDesc p;
  p.name = std::move(name);
  p.type = kEffectTexture;
  // Has to come before the move below, which may leave file empty. A texture without a file name
  // is thus stored as a parameter that is not present.
  p.present = !file.empty();
  p.textureFile = std::move(file);
  return p;
}

// The flag's value is the present bit itself; the writer stores nothing further for this kind.
EffectParameterDesc EffectParameterDesc::flag(std::string name, bool present) {
  EffectParameterDesc p;
  p.name = std::move(name);
  p.type = kEffectFlag;
  p.present = present;
  return p;
}

// Only kEffectLightColorScaled has its otherParameter written; for the other node kinds it is
// ignored.
EffectParameterDesc EffectParameterDesc::nodeKind(std::string name, u32 kind, s32 node, s32 otherParameter) {
  EffectParameterDesc p;
  p.name = std::move(name);
  p.type = kind;
  p.node = node;
  p.otherParameter = otherParameter;
  return p;
}

// --- From an effect text.

bool effectMaterialFromText(std::string_view text, EffectMaterialDesc& out, std::string& error) {
  Rv::ConstString code;
  Rv::StaticArray<const Rv::EffectSampler> samplers;
  Rv::StaticArray<const Rv::EffectTechnique> techniques;
  const Rv::ConstString source(text.data(), s32(text.size()));
  if (!Rv::effectMaterialCompiler.parse(source, Rv::ConstString(""), Rv::ConstString("effect"), code, samplers,
                                        techniques)) {
    // The compiler keeps its message with the cached result.
    for (s32 i = 0; i < Rv::effectMaterialCompiler.nodeCount(); ++i) {
      const auto& node = Rv::effectMaterialCompiler.node(i);
      if (node.source.length() == source.length() &&
          std::memcmp(node.source.data(), source.data(), std::size_t(source.length())) == 0)
        return fail(error, std::string(node.messages.data() ? node.messages.data() : "", std::size_t(node.messages.length())));
    }
    return fail(error, "the effect text does not compile");
  }
  out.techniques.clear();
  Rv::String section;
  for (s32 t = 0; t < techniques.count(); ++t) {
    const Rv::EffectTechnique& from = techniques[t];
    EffectTechniqueDesc& technique = out.techniques.emplace_back();
    // An empty string may have a null data pointer, which assign must not be given even with a
    // length of 0; hence the literal.
    technique.name.assign(from.name.data() ? from.name.data() : "", std::size_t(from.name.length()));
    // Every table entry of a technique points at itself to begin with: the technique at index 2
    // gets 2 in each byte.
    std::memset(technique.table, t, sizeof technique.table);
    for (const Rv::EffectPass& fromPass : from.passes) {
      EffectPassDesc& pass = technique.passes.emplace_back();
      pass.name.assign(fromPass.name.data() ? fromPass.name.data() : "", std::size_t(fromPass.name.length()));
      // The same section string receives the vertex code and then the pixel code, so bytesOf must
      // copy the first before the second call overwrites it.
      Rv::EffectMaterial::getFilteredShaderCode(code, Rv::ConstString(fromPass.vertexFunction), false, section);
      pass.vertexCode = bytesOf(std::string_view(section.data(), std::size_t(section.length())));
      Rv::EffectMaterial::getFilteredShaderCode(code, Rv::ConstString(fromPass.pixelFunction), false, section);
      pass.pixelCode = bytesOf(std::string_view(section.data(), std::size_t(section.length())));
      for (const Rv::EffectState& state : fromPass.states) pass.fileStates.push_back({state.id, state.value});
    }
  }
  out.defaultTechnique = 0;
  out.effectText.assign(text);
  out.hasSource = true;
  return true;
}

// --- Records.

bool writeEffectMaterial(const EffectMaterialDesc& material, EffectComponents& components, std::vector<u8>& out,
                         std::string& error, bool unchecked) {
  if (!unchecked) {
    if (material.techniques.empty()) return fail(error, "no technique");
    // Table entries are single bytes and can address the indices 0 to 255 only.
    if (material.techniques.size() > 256) return fail(error, "more than 256 techniques");
    if (material.defaultTechnique >= material.techniques.size()) return fail(error, "default technique out of range");
    for (const EffectTechniqueDesc& technique : material.techniques) {
      // One byte less than for other names, because a length byte of 255 marks an unnamed
      // technique in this list.
      if (technique.name.size() > 254) return fail(error, "technique name beyond 254 bytes: " + technique.name);
      // Starts at 1 because entry 0 is not stored. An unnamed technique stores no table at all, so
      // its entries are not checked.
      for (int k = 1; k < 16 && !technique.unnamed; ++k) {
        if (technique.table[k] >= material.techniques.size())
          return fail(error, "technique " + technique.name + ": table entry out of range");
      }
      for (const EffectPassDesc& pass : technique.passes) {
        if (pass.name.size() > 255) return fail(error, "pass name beyond 255 bytes: " + pass.name);
      }
    }
    if (material.parameters.size() > 128) return fail(error, "more than 128 parameters");
    int textures = 0;
    for (const EffectParameterDesc& p : material.parameters) {
      if (p.name.size() > 255) return fail(error, "parameter name beyond 255 bytes");
      if (p.type == kEffectTexture) {
        ++textures;
        if (p.textureFile.size() > 255) return fail(error, "texture file name beyond 255 bytes: " + p.textureFile);
      }
      const int n = valueCount(p.type);
      // Absent parameters store no values and may hold any number of them. Kinds without a numeric
      // payload give n = -1 and pass too.
      if (p.present && n >= 0 && int(p.values.size()) != n)
        return fail(error, "parameter " + p.name + ": " + std::to_string(p.values.size()) + " values, the kind stores " +
                               std::to_string(n));
      // The index refers to this material's own parameter list, and -1 is accepted as well.
      if (p.type == kEffectLightColorScaled &&
          (p.otherParameter < -1 || p.otherParameter >= s32(material.parameters.size())))
        return fail(error, "parameter " + p.name + ": no parameter " + std::to_string(p.otherParameter));
      // Relies on the four node kinds being numbered in one run from kEffectNodeZAxis to
      // kEffectLightColorScaled.
      if (p.type >= kEffectNodeZAxis && p.type <= kEffectLightColorScaled && p.node < -1)
        return fail(error, "parameter " + p.name + ": node index out of range");
    }
    if (textures > 8) return fail(error, "more than 8 texture parameters");
  }

  Bytes w{out};
  w.le(kEffectMaterialTypeId);
  w.name4n(material.name, material.nullName);
  w.le(material.renderPriority);
  w.u8_(material.materialFlag);

  // Twenty zero bytes in all: four single ones and four words.
  for (int i = 0; i < 4; ++i) w.u8_(0);
  for (int i = 0; i < 4; ++i) w.le(0);

  // From here to the end of the techniques, counts, ids and indices go out high byte first. The
  // default technique and the parameters return to low byte first, and the closing text index is
  // high byte first again.
  w.be(u32(material.samplers.size()));
  for (const EffectSamplerDesc& sampler : material.samplers) {
    w.name1(sampler.name);
    w.be(u32(sampler.states.size()));
    for (const EffectStateDesc& state : sampler.states) {
      w.be(state.id);
      w.be(state.value);
    }
  }

  w.be(u32(material.techniques.size()));
  for (const EffectTechniqueDesc& technique : material.techniques) {
    // The marker byte is the whole entry. It still counts towards the number of techniques, so the
    // indices of those after it stay the same.
    if (technique.unnamed) {
      w.u8_(255);
      continue;
    }
    w.name1(technique.name);
    // Entries 1 to 15 and then a zero byte, 16 bytes together. The tool-exported record stores all
    // 16 entries instead.
    w.raw(technique.table + 1, 15);
    w.u8_(0);
    w.be(technique.flags);
    w.be(u32(technique.passes.size()));
    for (const EffectPassDesc& pass : technique.passes) {
      w.name1(pass.name);
      // Vertex program, pixel program and states are added in this order, which fixes the
      // numbering of new entries. Content already known, even from an earlier material, yields its
      // old index and adds nothing.
      w.be(components.addShaderProgram(pass.vertexCode, pass.vertexParameters));
      w.be(components.addShaderProgram(pass.pixelCode, pass.pixelParameters));
      w.be(components.addRawBlock(stateBlock(pass.fileStates)));
    }
  }

  w.le(material.defaultTechnique);

  w.le(u32(material.parameters.size()));
  for (const EffectParameterDesc& p : material.parameters) {
    w.name1(p.name);
    // The top bit says whether a value is present, the other 31 hold the kind: kind 5 with a value
    // is written as 0x80000005.
    w.le((p.type & 0x7FFFFFFFu) | (p.present ? 0x80000000u : 0u));
    switch (p.type) {
      case kEffectFlag:
        break;
      case kEffectTexture:
        if (p.present) w.name1(p.textureFile);
        break;
      case kEffectNodeZAxis:
      case kEffectLightColor:
      case kEffectNodePosition:
        if (p.present) w.le(u32(p.node));
        break;
      case kEffectLightColorScaled:
        if (p.present) w.le(u32(p.node));
        // Written even when the parameter is not present, unlike the node index before it. A
        // reader must consume this word in both cases.
        w.le(u32(p.otherParameter));
        break;
      default:
        if (p.present && valueCount(p.type) >= 0) {
          // The bit pattern of the float is stored, low byte first: 1.0 is 0x3F800000 and becomes
          // 00 00 80 3F.
          for (float v : p.values) w.le(std::bit_cast<u32>(v));
        }
        break;
    }
  }

  w.be(material.hasSource ? components.addRawBlock(bytesOf(material.effectText)) : kNone);
  return true;
}

// Appends a record that stands alone: the effect text is inside it, and every multi-byte number is
// low byte first. Checks come before any output, so a refusal leaves out unchanged.
bool writeToolExportedMaterial(const ToolExportedMaterialDesc& material, std::vector<u8>& out, std::string& error,
                               bool unchecked) {
  if (!unchecked) {
    for (const ToolExportedParameterDesc& p : material.parameters) {
      if (p.name.size() > 255) return fail(error, "parameter name beyond 255 bytes");
      if (p.textureFile.size() > 255) return fail(error, "texture file name beyond 255 bytes");
      // Kinds not listed store no words, so n stays 0 and they must have an empty list. That
      // includes 7 and 8, whose payload is the flag byte or the file name.
      int n = 0;
      switch (p.type) {
        case 0:
        case 1:
        case 9:
        case 10:
        case 11:
          n = 1;
          break;
        case 2:
          n = 4;
          break;
        case 13:
          n = 2;
          break;
        case 14:
          n = 3;
          break;
        default:
          break;
      }
      if (int(p.words.size()) != n)
        return fail(error, "parameter " + p.name + ": " + std::to_string(p.words.size()) + " words, the kind stores " +
                               std::to_string(n));
    }
    for (const ToolExportedTechniqueDesc& technique : material.techniques) {
      // The full 255 bytes are allowed here, since this record gives the length byte 255 no
      // special meaning.
      if (technique.name.size() > 255) return fail(error, "technique name beyond 255 bytes");
    }
  }
  Bytes w{out};
  w.le(kToolExportedTypeId);
  w.name4n(material.name, material.nullName);
  w.le(material.renderPriority);
  w.u8_(material.materialFlag);
  w.le(u32(material.effectText.size()));
  w.raw(material.effectText.data(), material.effectText.size());
  w.le(u32(material.techniques.size()));
  for (const ToolExportedTechniqueDesc& technique : material.techniques) {
    w.name1(technique.name);
    w.le(technique.value);
    w.raw(technique.table, 16);
  }
  w.le(material.defaultTechnique);
  w.le(u32(material.parameters.size()));
  for (const ToolExportedParameterDesc& p : material.parameters) {
    w.name1(p.name);
    w.u8_(p.type);
    // No count is stored with the payload, so a reader must know its size from the type byte
    // alone. This is why the word counts are checked above.
    if (p.type == 7) {
      w.u8_(p.flag ? 1 : 0);
    } else if (p.type == 8) {
      w.name1(p.textureFile);
    } else {
      for (u32 word : p.words) w.le(word);
    }
  }
  return true;
}

}  // namespace RvTools
