/*
 * Loads an effect material exported by a modelling tool and keeps its data without drawing it: the
 * pass functions are stubs. The creator reads the common fields, then load_ reads effect text,
 * techniques and parameters, registers texture files and derives the passes from marked comment
 * lines in the text. Scene nodes and textures are at first held as indices; resolveReferences and
 * resolveBitmapReferences later turn these into pointers. Animation writes straight into the
 * parameter words, addressed by parameter position. Comparison takes account of which of these
 * stages a material has reached.
 */
#include "rv/graphics/ToolExportedEffectMaterial.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/Vector3.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Rv {

namespace ForceLink {
// The comma operator drops the type info and yields true, so initialising this variable makes the
// staticTypeInfo call at program start.
bool toolExportedEffectMaterials = (MaxDxEffectMaterial::staticTypeInfo(), true);
}  // namespace ForceLink

namespace {

bool isNodeKind(s32 type) {
  return type >= MaxDxEffectMaterial::kFirstNodeKind && type <= MaxDxEffectMaterial::kLastNodeKind;
}

bool sameText(const PureString& a, const PureString& b) {
  // Lengths are compared first, so memcmp stays within both texts; it is not called for empty
  // ones, whose data pointer might be null.
  return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), std::size_t(a.length())) == 0);
}

// What a pass comment line is read from: the text, a cursor and the end of
// the current line.
struct Cursor {
  const char* text;
  s32 at;
  s32 lineEnd;

  bool startsWith(const char* word) const {
    // The length test comes first so that a word cut off by the line's end does not match and
    // memcmp stays inside the line.
    const s32 n = s32(std::strlen(word));
    return lineEnd - at >= n && std::memcmp(text + at, word, std::size_t(n)) == 0;
  }
  // A name in double quotes at the cursor; false (the cursor at the line's
  // end) when it does not begin or end with a quote within the line.
  bool quoted(PureString& name) {
    // Without an opening quote the cursor moves on to the next space or carriage return, and
    // reading resumes with the word after it.
    if (at >= lineEnd || text[at] != '"') {
      while (at < lineEnd && text[at] != ' ' && text[at] != '\r') ++at;
      return false;
    }
    const s32 start = at + 1;
    s32 end = start;
    while (end < lineEnd && text[end] != '"') ++end;
    // An unclosed quote uses up the rest of the line.
    if (end >= lineEnd) {
      at = lineEnd;
      return false;
    }
    name = PureString(text + start, end - start);
    at = end + 1;
    return true;
  }
};

}  // namespace

// --- Creation and the record.

Material* MaxDxEffectMaterial_creator::create(InputStream& stream, ModelMeta& meta) {
  // The unique pointer frees the material if a read below throws; release hands it to the caller
  // once it is complete.
  auto material = std::make_unique<MaxDxEffectMaterial>();
  stream.fread_4ln(material->name);
  material->renderPriority = stream.fread_le_u32();
  material->materialFlag = stream.fread_u8();
  material->instanceHashDirty = true;
  material->load_(stream, meta);
  return material.release();
}

// Reads everything into locals and moves them into the members after the last read, so a failure
// on the way leaves the members as they were and registers no texture.
void MaxDxEffectMaterial::load_(InputStream& stream, ModelMeta& meta) {
  // Lists grow as their elements arrive: a corrupt count runs into the end
  // of the data before it can claim memory.
  String text;
  stream.fread_4l(text);

  DynamicArray<TechniqueNode> readTechniques;
  const u32 techniqueCount = stream.fread_le_u32();
  for (u32 t = 0; t < techniqueCount; ++t) {
    TechniqueNode& technique = readTechniques.add();
    stream.fread_1l(technique.name);
    technique.value = stream.fread_le_u32();
    stream.fread(technique.table, 16);
  }
  const u32 readDefault = stream.fread_le_u32();

  DynamicArray<Parameter> readParameters;
  DynamicArray<String> fileNames;  // by parameter; registered once all is read
  const u32 parameterCount = stream.fread_le_u32();
  for (u32 i = 0; i < parameterCount; ++i) {
    Parameter& parameter = readParameters.add();
    // Added for each parameter, textured or not, so that the two lists share one index.
    String& fileName = fileNames.add();
    stream.fread_1l(parameter.name);
    parameter.type = stream.fread_u8();
    // Values are kept as raw 32-bit words, whatever their type: the float 1.0 is stored as
    // 0x3F800000. animatableSet writes the same form.
    const auto readWords = [&](s32 n) {
      for (s32 k = 0; k < n; ++k) parameter.value[k] = stream.fread_le_u32();
    };
    switch (parameter.type) {
      case 0:
      case kFloat1:
        readWords(1);
        break;
      case kFloat4:
        readWords(4);
        break;
      case kFlag:
        // Normalised to 0 or 1, since equality compares the stored word and any nonzero byte means
        // the same.
        parameter.value[0] = stream.fread_u8() != 0 ? 1 : 0;
        break;
      case kTexture:
        stream.fread_1l(fileName);
        break;
      case 9:
      case 10:
      case 11:
        parameter.nodeIndex = stream.fread_le_s32();
        // -1 is let through as "no node". The upper bound is not known here and is tested in
        // resolveReferences against the model.
        if (parameter.nodeIndex < -1) {
          stream.setLastError(SysError(SysError::CorruptData, 0));
          stream.failRead("tool-exported material: node index out of range");
        }
        break;
      case kFloat2:
        readWords(2);
        break;
      case kFloat3:
        readWords(3);
        break;
      default:
        break;
    }
  }

  effectText = std::move(text);
  techniques = std::move(readTechniques);
  defaultTechnique = readDefault;
  parameters = std::move(readParameters);
  for (s32 i = 0; i < parameters.count(); ++i) {
    Parameter& parameter = parameters[i];
    // An empty file name registers nothing.
    if (parameter.type != kTexture || fileNames[i].isEmpty()) continue;
    const String path = meta.fullPath(fileNames[i]);
    // A file found beside the model is registered by its full path. Otherwise, or with no file
    // system set, the name as written goes to the search path.
    parameter.textureIndex = fileSystem && fileSystem->exists(path) ? bitmapRepository.addTexture(path, false)
                                                                    : bitmapRepository.addTexture_searchPath(fileNames[i], false);
  }
  // Must follow the move of the parameters, because pass lines refer to them by name and are
  // looked up in the member list.
  readPassComments();
}

// Returns the first match, so with duplicate names the later ones cannot be reached by name; -1
// means none.
s32 MaxDxEffectMaterial::parameterIndex(const PureString& parameterName) const {
  for (s32 i = 0; i < parameters.count(); ++i) {
    if (sameText(parameters[i].name, parameterName)) return i;
  }
  return -1;
}

// Scans effectText for marker lines and adds one pass for each, in text order. Earlier passes are
// dropped first, so calling it again does not duplicate them.
void MaxDxEffectMaterial::readPassComments() {
  static constexpr char kMarker[] = "//RVPASS: ";
  // Leaves out the terminating zero: the array has 11 characters, the marker 10.
  constexpr s32 kMarkerLength = s32(sizeof kMarker - 1);
  passes.removeAll();
  const char* text = effectText.data();
  const s32 n = effectText.length();
  s32 at = 0;
  // The bound keeps the comparison inside the text; for a text shorter than the marker it is
  // negative and the loop does not run.
  while (at <= n - kMarkerLength) {
    if (std::memcmp(text + at, kMarker, std::size_t(kMarkerLength)) != 0) {
      ++at;
      continue;
    }
    Cursor cursor{text, at + kMarkerLength, at + kMarkerLength};
    while (cursor.lineEnd < n && text[cursor.lineEnd] != '\n') ++cursor.lineEnd;
    PassDesc& pass = passes.add();
    while (cursor.at < cursor.lineEnd) {
      const char c = text[cursor.at];
      if (c == ' ' || c == '\r') {
        ++cursor.at;
        continue;
      }
      PureString quotedName;
      if (cursor.startsWith("colorAlpha ")) {
        // The step is the length of the matched word with its space, which leaves the cursor on
        // the opening quote.
        cursor.at += 11;
        const s32 index = cursor.quoted(quotedName) ? parameterIndex(quotedName) : -1;
        // Only a single-float parameter can supply alpha. An unknown name or another type leaves
        // -1, which means no parameter.
        pass.colorAlphaParameter = index >= 0 && parameters[index].type == kFloat1 ? index : -1;
      } else if (cursor.startsWith("color ")) {
        cursor.at += 6;
        pass.colorParameter = cursor.quoted(quotedName) ? parameterIndex(quotedName) : -1;
      } else if (cursor.startsWith("texture ")) {
        cursor.at += 8;
        pass.textureParameter = cursor.quoted(quotedName) ? parameterIndex(quotedName) : -1;
      } else if (cursor.startsWith("blendFunction_blend")) {
        cursor.at += 19;
        pass.blendFunction = 1;
      } else if (cursor.startsWith("blendFunction_add")) {
        cursor.at += 17;
        pass.blendFunction = 2;
      } else {
        // Text that is not understood turns the pass off instead of failing the load. The cursor
        // moves forward in either case, so the loop ends.
        pass.enabled = 0;
        cursor.at = cursor.lineEnd - cursor.at > 18 ? cursor.at + 18 : cursor.lineEnd;
      }
    }
    // Resumes behind the newline, so a second marker within the same line does not start another
    // pass.
    at = cursor.lineEnd + 1;
  }
}

// --- Model tables and textures.

void MaxDxEffectMaterial::resolveReferences(ModelMeta& meta) {
  // Tests the indices in a loop of its own before any pointer is set, so a throw does not leave
  // the material half linked.
  for (const Parameter& parameter : parameters) {
    if (isNodeKind(parameter.type) && parameter.nodeIndex >= 0 && !meta.renderNode(parameter.nodeIndex))
      throw LoadError(SysError(SysError::CorruptData, 0), "tool-exported material: scene node index out of range");
  }
  for (Parameter& parameter : parameters) {
    if (isNodeKind(parameter.type)) parameter.node = meta.renderNode(parameter.nodeIndex);
  }
}

void MaxDxEffectMaterial::resolveBitmapReferences() {
  for (Parameter& parameter : parameters) {
    // The resolved flag makes a second call harmless: textures already set are not looked up
    // again.
    if (parameter.type != kTexture || parameter.resolved) continue;
    if (parameter.textureIndex != -1) {
      // A name whose entry holds no texture draws as the placeholder.
      Texture* texture = bitmapRepository.texture(parameter.textureIndex);
      parameter.texture = texture ? texture : static_cast<Texture*>(bitmapRepository.missingTexture());
    }
    // Also set for a parameter without a registered texture, so that later code trusts the texture
    // pointer, which may be null, and not the index.
    parameter.resolved = true;
  }
}

void MaxDxEffectMaterial::addTo(ModelMeta& meta) {
  meta.addAnimatable(*this);
  Material::addTo(meta);
  for (const Parameter& parameter : parameters) {
    if (parameter.type != kTexture) continue;
    // After resolving, the texture's own index counts, which for a placeholder differs from the
    // one registered at load; a negative index is not added.
    if (parameter.resolved) {
      if (parameter.texture && parameter.texture->m_index >= 0) meta.addTexture(parameter.texture->m_index);
    } else if (parameter.textureIndex != -1) {
      meta.addTexture(parameter.textureIndex);
    }
  }
}

// --- Equality and copies.

bool MaxDxEffectMaterial::Parameter::operator==(const Parameter& other) const {
  if (!sameText(name, other.name) || type != other.type) return false;
  if (type == kTexture) {
    // Before resolving only the repository index identifies a texture, afterwards only the pointer
    // does; materials at different stages are therefore unequal.
    if (resolved != other.resolved) return false;
    return resolved ? texture.get() == other.texture.get() : textureIndex == other.textureIndex;
  }
  // Pointers decide as soon as either side has one. With both null the indices are compared, so
  // unresolved references to nodes 3 and 4 differ.
  if (isNodeKind(type) && type != 12) return node || other.node ? node == other.node : nodeIndex == other.nodeIndex;
  // Only the words that the type uses are compared; for a kFloat3 that is the first three, 12
  // bytes.
  s32 words = 1;
  switch (type) {
    case kFloat4:
      words = 4;
      break;
    case 5:
      words = 16;
      break;
    case 12:
    case kFloat2:
      words = 2;
      break;
    case kFloat3:
      words = 3;
      break;
    default:
      break;
  }
  return std::memcmp(value, other.value, std::size_t(words) * sizeof(u32)) == 0;
}

bool MaxDxEffectMaterial::equals_(const Material& other) const {
  // The exact type is tested before the cast below, so a derived class does not compare equal to
  // this one.
  if (&other.getTypeInfo() != &getTypeInfo() || !equals__(other)) return false;
  const auto& o = static_cast<const MaxDxEffectMaterial&>(other);
  // Passes are not compared, since readPassComments derives them from the text and the parameters.
  if (!sameText(effectText, o.effectText) || defaultTechnique != o.defaultTechnique ||
      parameters.count() != o.parameters.count())
    return false;
  for (s32 i = 0; i < parameters.count(); ++i) {
    if (!(parameters[i] == o.parameters[i])) return false;
  }
  return true;
}

// The caller owns the copy.
Material* MaxDxEffectMaterial::clone() const {
  auto* copy = new MaxDxEffectMaterial;
  copyTo_(*copy);
  return copy;
}

// Passes are copied, not read again from the text. Parameters keep their resolved state.
void MaxDxEffectMaterial::copyTo_(MaxDxEffectMaterial& target) const {
  Material::copyTo_(target);
  target.effectText = effectText;
  target.techniques = techniques;
  target.defaultTechnique = defaultTechnique;
  target.parameters = parameters;
  target.passes = passes;
}

// --- No drawing.

void MaxDxEffectMaterial::upload(GraphicsContext&, bool) {}
void MaxDxEffectMaterial::removeFrom(GraphicsContext&) {}
// Leaves the two lowest bits zero: priority 5 becomes 20.
u32 MaxDxEffectMaterial::sceneRenderPriority() const { return renderPriority << 2; }
// With a count of 0, a caller that loops over the passes never gets to beginPass, which returns
// null.
s32 MaxDxEffectMaterial::nPasses(GraphicsContext&) const { return 0; }
s32 MaxDxEffectMaterial::begin(GraphicsContext&, s32) const { return 0; }
PassParameters_* MaxDxEffectMaterial::beginPass(GraphicsContext&, s32) const { return nullptr; }
void MaxDxEffectMaterial::setPass(Graphics&, PassParameters_*, const float*, unsigned) const {}
void MaxDxEffectMaterial::endPass(GraphicsContext&, s32) const {}
void MaxDxEffectMaterial::end(GraphicsContext&, s32) const {}

// --- Animation.

u32 MaxDxEffectMaterial::animatableCategory() const { return kAnimatableCategoryEffectMaterial; }

const IString& MaxDxEffectMaterial::animatableName() const { return name; }

void MaxDxEffectMaterial::animatableSet(int parameter, float value) {
  // An index outside the list is ignored.
  if (parameter < 0 || parameter >= parameters.count()) return;
  // Stores the bits of the float, not a converted integer, to match what load_ reads.
  parameters[parameter].value[0] = std::bit_cast<u32>(value);
}

void MaxDxEffectMaterial::animatableSet(int parameter, const Point3_float& value) {
  if (parameter < 0 || parameter >= parameters.count()) return;
  u32* words = parameters[parameter].value;
  words[0] = std::bit_cast<u32>(value.x);
  words[1] = std::bit_cast<u32>(value.y);
  words[2] = std::bit_cast<u32>(value.z);
}

}  // namespace Rv
