/*
 * Stores blocks of shader code with their parameter lists and addresses each pair by index. A
 * collection starts empty or is filled by load_(), which replaces all entries; add() returns the
 * index of an equal pair or appends a new one. Nothing removes single entries, so indices hold
 * until the next load_().
 */
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"

#include "rv/String.h"

#include <cstring>
#include <memory>

namespace Rv {

namespace {

// The counts are compared first, which keeps memcmp within both arrays. Empty arrays skip it, as
// their pointers may be null.
bool sameCode(const DynamicArray<u8>& a, const StaticArray<const u8>& b) {
  return a.count() == b.count() &&
         (a.count() == 0 || std::memcmp(a.items(), b.items(), static_cast<std::size_t>(a.count())) == 0);
}

// Order counts: the same parameters in another order make a different entry.
bool sameParameters(const DynamicArray<ShaderParameter>& a, const StaticArray<const ShaderParameter>& b) {
  if (a.count() != b.count()) return false;
  for (s32 i = 0; i < a.count(); ++i)
    if (!a[i].equals(b[i])) return false;
  return true;
}

}  // namespace

Fp::ModelComponent* ModelComponentCollection_ShaderProgram_creator::create() {
  return new ModelComponentCollection_ShaderProgram();
}

Fp::ModelComponent* ModelComponentCollection_ShaderProgram_creator::create(InputStream& stream, ModelMeta& meta) {
  // Owned until loaded: a failed load unwinds past here.
  auto collection = std::make_unique<ModelComponentCollection_ShaderProgram>();
  collection->load_(stream, meta);
  return collection.release();
}

void ModelComponentCollection_ShaderProgram::load_(InputStream& stream, ModelMeta&) {
  const u32 count = stream.fread_le_u32();
  // Filled aside and moved in at the end, so a failed read leaves the present entries intact.
  DynamicArray<ModelComponent_ShaderProgram> entries;
  for (u32 e = 0; e < count; ++e) {
    ModelComponent_ShaderProgram& entry = entries.add();
    String code;
    stream.fread_4l(code);
    if (code.length() > 0) {
      // The array needs its full size before the copy, which goes by length and does not stop at a
      // zero byte.
      entry.code.expand_tight(code.length());
      std::memcpy(entry.code.items(), code.data(), static_cast<std::size_t>(code.length()));
    }
    const u32 parameters = stream.fread_le_u32();
    for (u32 p = 0; p < parameters; ++p) {
      ShaderParameter& parameter = entry.parameters.add();
      stream.fread_1ln(parameter.name);
      for (u32& word : parameter.words) word = stream.fread_le_u32();
      // These two words per parameter, and one more after each entry, are not kept, but must be
      // read to reach the next record.
      stream.fread_le_u32();
      stream.fread_le_u32();
    }
    stream.fread_le_u32();
  }
  m_entries = std::move(entries);
}

s32 ModelComponentCollection_ShaderProgram::add(StaticArray<const u8> code,
                                                StaticArray<const ShaderParameter> parameters) {
  // The first equal entry wins, so duplicates that came from a stream stay where they are.
  for (s32 i = 0; i < m_entries.count(); ++i)
    if (sameCode(m_entries[i].code, code) && sameParameters(m_entries[i].parameters, parameters)) return i;
  ModelComponent_ShaderProgram& entry = m_entries.add();
  entry.code = DynamicArray<u8>(code);
  entry.parameters = DynamicArray<ShaderParameter>(parameters);
  return m_entries.count() - 1;
}

void ModelComponentCollection_ShaderProgram::addTo(ModelMeta&) {}

}  // namespace Rv

namespace Rv::ForceLink {
bool shaderProgramCollection = (ModelComponentCollection_ShaderProgram::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
