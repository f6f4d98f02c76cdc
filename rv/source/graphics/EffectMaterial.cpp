// Effect materials: the record, resolution against the model, texture
// binding, copies, hashes and equality, animation setters, the section
// filter and the shader-code pool. Upload and drawing are in
// EffectMaterialDraw.cpp.
#include "rv/graphics/EffectMaterial.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/ByteOrder.h"
#include "rv/graphics/EffectMaterialCompiler.h"
#include "rv/ErrorHandler.h"
#include "rv/Hash.h"
#include "rv/InputStream.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"
#include "rv/graphics/MaterialManager.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/Mutex.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/Unreachable.h"
#include "rv/Vector3.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Rv {

namespace ForceLink {
// This initialiser names the type info and both collections, so whatever links this variable also
// links the objects that define them. Taken from a static library, they could be left out if
// nothing else referred to them.
bool effectMaterials = (EffectMaterial::staticTypeInfo(), (void)&shaderProgramCollection, (void)&rawCollection, true);
}  // namespace ForceLink

Log log_effectMaterial(log_rv, "effectMaterial", logNotice);

namespace {

// The error code is set first, because failRead leaves this function and nothing after it would
// run. The checks in load_ rely on that: they have no return of their own.
[[noreturn]] void corrupt(InputStream& stream, const char* what) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

// A model's tables name what they do not hold: the load fails.
[[noreturn]] void corruptModel(const char* what) { throw LoadError(SysError(SysError::CorruptData, 0), what); }

// Mixes both halves of an address into one hash word: 0x0000000100000010 gives 0x00000010 ^
// 0x00000001 = 0x00000011. The widening to u64 matters where pointers have 32 bits, since shifting
// a 32-bit value by 32 is undefined; there the upper half is 0 and the address comes out
// unchanged.
u32 fold(const void* pointer) {
  const auto bits = reinterpret_cast<std::uintptr_t>(pointer);
  return u32(bits) ^ u32(u64(bits) >> 32);
}

// The test for no bytes comes before memcmp because an empty array may hold a null pointer. The
// pointer test spares the comparison for code that shares one pool entry.
bool sameBytes(StaticArray<const u8> a, StaticArray<const u8> b) {
  if (a.count() != b.count()) return false;
  if (a.count() == 0 || a.items() == b.items()) return true;
  return std::memcmp(a.items(), b.items(), std::size_t(a.count())) == 0;
}

bool sameParameters(const DynamicArray<ShaderParameter>& a, const DynamicArray<ShaderParameter>& b) {
  if (a.count() != b.count()) return false;
  for (s32 i = 0; i < a.count(); ++i) {
    if (!a[i].equals(b[i])) return false;
  }
  return true;
}

StaticArray<const u8> bytesOf(const IString& text) {
  return StaticArray<const u8>(reinterpret_cast<const u8*>(text.data()), text.length());
}

void addText(JenkinsHasher& hasher, const IString& text) { hasher.add(text.data(), text.length()); }

// The file form of a pass's state block: (id, value) pairs, little-endian.
DynamicArray<u8> stateBlockBytes(const DynamicArray<EffectState>& states) {
  // Writes the lowest byte first whatever the machine's own order, the reverse of the loop in
  // resolveReferences that reads a block with le32. The state {1, 0x203} becomes 01 00 00 00 03 02
  // 00 00.
  DynamicArray<u8> bytes;
  bytes.reserve(states.count() * 8);
  for (const EffectState& state : states) {
    for (u32 word : {state.id, state.value}) {
      for (int b = 0; b < 4; ++b) bytes.add(u8(word >> (8 * b)));
    }
  }
  return bytes;
}

struct Pool {
  Mutex mutex;
  DynamicArray<EffectMaterial::PoolNode> nodes;
};

// Made on first use and never destroyed: materials may give their code
// back while the program exits.
Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same characters, so it lives no longer than the text passed in. A
// text of blanks gives an empty view: start runs up to end and the second loop has nothing left to
// do.
PureString trimmed(PureString text) {
  s32 start = 0;
  s32 end = text.length();
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  return PureString(text.data() + start, end - start);
}

}  // namespace

// --- Pool.

StaticArray<const u8> EffectMaterial::addToPool(StaticArray<const u8> bytes) {
  // Equal code is held once and counted. Each call that adds a holder must be matched by one
  // removeFromPool. Empty code does not enter the pool, and both functions return early for it, so
  // the counts stay balanced.
  if (bytes.count() <= 0) return {};
  Pool& p = pool();
  MutexLock lock(p.mutex);
  // The first emptied node is remembered, but the search goes on to the end, since the same bytes
  // may stand in a later node. Taking the free slot at once could store them twice and split their
  // count.
  s32 free = -1;
  for (s32 i = 0; i < p.nodes.count(); ++i) {
    PoolNode& node = p.nodes[i];
    if (node.count == 0) {
      if (free < 0) free = i;
      continue;
    }
    if (sameBytes(node.bytes, bytes)) {
      ++node.count;
      return node.bytes;
    }
  }
  PoolNode& node = free >= 0 ? p.nodes[free] : p.nodes.add();
  node.count = 1;
  // The pool keeps its own copy and returns a view of that, so the caller's bytes may go away
  // afterwards.
  node.bytes = DynamicArray<u8>(bytes);
  return node.bytes;
}

void EffectMaterial::removeFromPool(StaticArray<const u8> bytes) {
  if (bytes.count() <= 0) return;
  Pool& p = pool();
  MutexLock lock(p.mutex);
  // The entry is found by content, so a view of equal bytes from elsewhere will do. The argument
  // may view the very bytes freed here when the count reaches 0, which is why the function returns
  // without looking at it again. The emptied node keeps its place for addToPool to reuse.
  for (PoolNode& node : p.nodes) {
    if (node.count > 0 && sameBytes(node.bytes, bytes)) {
      if (--node.count == 0) node.bytes = DynamicArray<u8>();
      return;
    }
  }
}

// Emptied nodes are counted too, so a walk over the pool has to pass over those whose count is 0.
// These accessors take no lock: hold poolMutex() across the whole walk, because addToPool may grow
// the list meanwhile.
s32 EffectMaterial::poolCount() { return pool().nodes.count(); }
const EffectMaterial::PoolNode& EffectMaterial::poolNode(s32 index) { return pool().nodes[index]; }
Mutex& EffectMaterial::poolMutex() { return pool().mutex; }

EffectMaterial::PooledCode& EffectMaterial::PooledCode::operator=(const PooledCode& other) {
  // The new bytes gain their holder before the old ones lose theirs. If both sides hold the same
  // entry, its count goes for example from 2 to 3 and back to 2, and the bytes stay where they
  // are.
  if (this != &other) {
    StaticArray<const u8> bytes = addToPool(other.m_bytes);
    removeFromPool(m_bytes);
    m_bytes = bytes;
  }
  return *this;
}

EffectMaterial::PooledCode& EffectMaterial::PooledCode::operator=(PooledCode&& other) noexcept {
  if (this != &other) {
    // Takes over the other side's holder, so the count of the moved bytes does not change. The
    // source must be emptied, or its next assignment would give back a holder it no longer has.
    removeFromPool(m_bytes);
    m_bytes = other.m_bytes;
    other.m_bytes = {};
  }
  return *this;
}

bool EffectMaterial::PooledCode::sameBytes(const PooledCode& other) const {
  return Rv::sameBytes(m_bytes, other.m_bytes);
}

// --- Parameters.

s32 EffectMaterial::Parameter::valueWordCount() const {
  // The number of words that take part in the instance hash and its comparison. Textures, nodes,
  // flags and unknown types fall to the default of 1; for textures and nodes, word() replaces that
  // one word by the reference.
  switch (type) {
    case kFloat4:
      return 4;
    case kMatrix3x4:
    case kMatrix3x4b:
      return 12;
    case kMatrix4x4:
    case kMatrix4x4b:
      return 16;
    case kFloat2:
      return 2;
    case kFloat3:
      return 3;
    default:
      return 1;
  }
}

u32 EffectMaterial::Parameter::word(s32 i) const {
  // Word 0 of a texture or node parameter stands for what it refers to, not for value[0]: the
  // folded pointer once it is there, the loaded index before. Different pointers can fold to the
  // same word, so equal hashes alone prove nothing; sameWord compares the pointers in full.
  if (i == 0) {
    if (type == kTexture) return resolved ? fold(texture.get()) : u32(textureIndex);
    if (type >= kNodeZAxis && type <= kLightColorScaled) return node ? fold(node) : u32(nodeIndex);
  }
  return std::bit_cast<u32>(value[i]);
}

bool EffectMaterial::Parameter::sameWord(const Parameter& other, s32 i) const {
  // Whatever is called equal here must also give the same word(). A resolved texture therefore
  // does not equal an unresolved one, and a node pointer on either side rules out a comparison by
  // index.
  if (i == 0) {
    if (type == kTexture) {
      if (resolved != other.resolved) return false;
      return resolved ? texture.get() == other.texture.get() : textureIndex == other.textureIndex;
    }
    if (type >= kNodeZAxis && type <= kLightColorScaled) {
      return node || other.node ? node == other.node : nodeIndex == other.nodeIndex;
    }
  }
  // Floats compare by their bits, as word() hashes them. By value, 0.0f and -0.0f would be equal
  // although their hashes differ, and a NaN would not even equal itself.
  return std::bit_cast<u32>(value[i]) == std::bit_cast<u32>(other.value[i]);
}

// --- Creation and the record.

Material* EffectMaterial_creator::create(InputStream& stream, ModelMeta& meta) {
  // Owned until complete: a failed read unwinds past here.
  auto material = std::make_unique<EffectMaterial>();
  // The base record.
  stream.fread_4ln(material->name);
  material->renderPriority = stream.fread_le_u32();
  material->materialFlag = stream.fread_u8();
  // No hash has been taken yet of the values that load_ is about to read.
  material->instanceHashDirty = true;
  material->load_(stream, meta);
  return material.release();
}

EffectMaterial::EffectMaterial() = default;

EffectMaterial::~EffectMaterial() {
  // A material destroyed while still uploaded gives its records back, so
  // that the next material of its slot starts afresh on every context.
  if (repositoryIndex < 0) return;
  for (MaterialManager* manager = materialRepository.m_firstManager; manager; manager = manager->m_next) {
    // A manager whose list does not reach this slot has nothing to give back. In the others
    // uploadCount returns to 0 even where there is no context data.
    if (repositoryIndex >= manager->nMaterials()) continue;
    MaterialManager::Node& node = manager->nodes[repositoryIndex];
    if (node.contextData) releaseContextData(manager->context(), node.contextData);
    node.uploadCount = 0;
  }
}

void EffectMaterial::load_(InputStream& stream, ModelMeta& meta) {
  // These 20 bytes, four single ones and four words, are read only to move the stream past them.
  u8 unused[4];
  stream.fread(unused, 4);
  for (int i = 0; i < 4; ++i) stream.fread_le_u32();

  // Every list grows as its elements arrive: a corrupt count runs into the
  // end of the data before it can claim memory.
  DynamicArray<Sampler> readSamplers;
  // The byte order changes within the record. Sampler and technique words are big-endian, the
  // default technique and the parameters are little-endian, and the closing source index is
  // big-endian again. In the wrong order a count of 1 would read as 0x01000000.
  const u32 samplerCount = stream.fread_be_u32();
  for (u32 i = 0; i < samplerCount; ++i) {
    Sampler& sampler = readSamplers.add();
    stream.fread_1l(sampler.name);
    const u32 stateCount = stream.fread_be_u32();
    for (u32 k = 0; k < stateCount; ++k) {
      State& state = sampler.states.add();
      state.id = stream.fread_be_u32();
      state.value = stream.fread_be_u32();
    }
  }

  DynamicArray<Technique> readTechniques;
  const u32 techniqueCount = stream.fread_be_u32();
  if (techniqueCount > u32(kMaxTechniques)) corrupt(stream, "effect material: too many techniques");
  for (u32 t = 0; t < techniqueCount; ++t) {
    Technique& technique = readTechniques.add();
    stream.fread_1ln(technique.name);
    // Fills the table with the technique's own index. Entry 0 is not in the data and keeps it: for
    // the third technique t is 2, table[0] stays 2, and the 15 bytes read next fill entries 1 to
    // 15.
    std::memset(technique.table, int(t), sizeof technique.table);
    // The record of a technique without a name ends here. Reading on would take the next
    // technique's bytes for its table, flags and passes.
    if (technique.name.isNull()) continue;
    stream.fread(technique.table + 1, 15);
    stream.fread_u8();
    technique.flags = stream.fread_be_u32();
    const u32 passCount = stream.fread_be_u32();
    for (u32 p = 0; p < passCount; ++p) {
      Pass& pass = technique.passes.add();
      stream.fread_1l(pass.name);
      pass.vertexProgram = stream.fread_be_u32();
      pass.fragmentProgram = stream.fread_be_u32();
      pass.stateBlock = stream.fread_be_u32();
    }
  }

  const u32 readDefault = stream.fread_le_u32();
  // A record without techniques fails here as well, since no index is below 0. A loaded material
  // thus has at least one technique and a default that exists.
  if (readDefault >= techniqueCount) corrupt(stream, "effect material: default technique out of range");
  for (const Technique& technique : readTechniques) {
    for (u8 entry : technique.table) {
      if (entry >= techniqueCount) corrupt(stream, "effect material: technique table entry out of range");
    }
  }

  DynamicArray<Parameter> readParameters;
  DynamicArray<String> textureNames;  // by parameter; registered once all is read
  const u32 parameterCount = stream.fread_le_u32();
  if (parameterCount > u32(kMaxParameters)) corrupt(stream, "effect material: more than 128 parameters");
  s32 textureParameters = 0;
  for (u32 i = 0; i < parameterCount; ++i) {
    Parameter& parameter = readParameters.add();
    // Added together with the parameter, so that textureNames[i] belongs to parameters[i] even
    // when the name stays empty.
    String& textureName = textureNames.add();
    stream.fread_1l(parameter.name);
    const u32 word = stream.fread_le_u32();
    // The top bit tells whether a value follows and the rest is the type: 0x80000004 is type 4
    // with a value, 0x00000004 the same type without one, which leaves the parameter's defaults in
    // place.
    parameter.type = word & 0x7FFFFFFFu;
    const bool present = (word & 0x80000000u) != 0;
    const auto readFloats = [&](s32 n) {
      for (s32 k = 0; k < n; ++k) parameter.value[k] = stream.fread_le_float();
    };
    switch (parameter.type) {
      case kFloat:
      case kFloat1:
        if (present) readFloats(1);
        break;
      case kFloat4:
        if (present) readFloats(4);
        break;
      case kMatrix3x4:
      case kMatrix3x4b:
        if (present) readFloats(12);
        break;
      case kMatrix4x4:
      case kMatrix4x4b:
        if (present) readFloats(16);
        break;
      case kFlag:
        // A flag has no data after its word; the top bit itself is the value.
        parameter.value[0] = present ? 1.0f : 0.0f;
        break;
      case kTexture:
        ++textureParameters;
        if (present) stream.fread_1l(textureName);
        break;
      case kNodeZAxis:
      case kLightColor:
      case kNodePosition:
        if (present) parameter.nodeIndex = stream.fread_le_s32();
        break;
      case kLightColorScaled:
        if (present) parameter.nodeIndex = stream.fread_le_s32();
        // This index is in the data whether or not a node index comes before it, so it is read
        // outside the test. Skipping it would shift all that follows.
        parameter.otherParameter = stream.fread_le_s32();
        break;
      case kFloat2:
        if (present) readFloats(2);
        break;
      case kFloat3:
        if (present) readFloats(3);
        break;
      default:
        break;
    }
    // The value -1 passes as a parameter without a node. The upper limit depends on the model, so
    // resolveReferences checks it.
    if (parameter.type >= kNodeZAxis && parameter.type <= kLightColorScaled && parameter.nodeIndex < -1)
      corrupt(stream, "effect material: node index out of range");
  }
  if (textureParameters > kMaxTextureUnits) corrupt(stream, "effect material: more texture parameters than units");
  for (const Parameter& parameter : readParameters) {
    if (parameter.type == kLightColorScaled &&
        (parameter.otherParameter < -1 || parameter.otherParameter >= s32(parameterCount)))
      corrupt(stream, "effect material: parameter index out of range");
  }
  // The last read of the record. Until it succeeds only local lists have been filled, so a broken
  // record leaves the material's own lists as they were and registers no texture.
  const u32 readSource = stream.fread_be_u32();

  // The whole record is read: take it over and register the texture names.
  fileSamplers = std::move(readSamplers);
  techniques = std::move(readTechniques);
  parameters = std::move(readParameters);
  defaultTechnique = s32(readDefault);
  sourceIndex = readSource;
  alphaParameter = -1;
  for (s32 i = 0; i < parameters.count(); ++i) {
    Parameter& parameter = parameters[i];
    // The first parameter of this name wins, and -1 stays when there is none.
    if (parameter.name == "alpha" && alphaParameter < 0) alphaParameter = i;
    if (parameter.type == kTexture && !textureNames[i].isEmpty()) {
      parameter.textureIndex = bitmapRepository.addTexture(meta.fullPath(textureNames[i]), textureNames[i], false);
    }
  }
}

// --- Resolution.

void EffectMaterial::resolveReferences(ModelMeta& meta) {
  // Replaces the record's indices by the data they name: programs, state blocks, effect text and
  // scene nodes. Either collection may be missing; its count is then 0, so the checks refuse any
  // index into it and the null pointer is not used.
  auto* programs = static_cast<ModelComponentCollection_ShaderProgram*>(
      meta.findModelComponentByTypeId(ModelComponentCollection_ShaderProgram::staticTypeInfo().typeId()));
  auto* raw = static_cast<ModelComponentRawCollection*>(
      meta.findModelComponentByTypeId(ModelComponentRawCollection::kTypeId));
  const s32 programCount = programs ? programs->entries().count() : 0;
  const s32 rawCount = raw ? raw->count() : 0;

  // Everything is checked before anything changes.
  for (const Technique& technique : techniques) {
    for (const Pass& pass : technique.passes) {
      if (pass.vertexProgram >= u32(programCount) || pass.fragmentProgram >= u32(programCount))
        corruptModel("effect material: shader program index out of range");
      if (pass.stateBlock >= u32(rawCount)) corruptModel("effect material: state block index out of range");
    }
  }
  if (sourceIndex != kNoSource && sourceIndex >= u32(rawCount))
    corruptModel("effect material: source index out of range");
  for (const Parameter& parameter : parameters) {
    if (parameter.type >= kNodeZAxis && parameter.type <= kLightColorScaled && parameter.nodeIndex >= 0 &&
        !meta.renderNode(parameter.nodeIndex))
      corruptModel("effect material: scene node index out of range");
  }

  for (Technique& technique : techniques) {
    for (Pass& pass : technique.passes) {
      const ModelComponent_ShaderProgram& vertex = programs->entries()[s32(pass.vertexProgram)];
      const ModelComponent_ShaderProgram& pixel = programs->entries()[s32(pass.fragmentProgram)];
      pass.vertexCode = PooledCode(vertex.code);
      pass.vertexParameters = vertex.parameters;
      pass.pixelCode = PooledCode(pixel.code);
      pass.pixelParameters = pixel.parameters;
      const StaticArray<const u8> block = raw->entry(s32(pass.stateBlock));
      // Cleared first, because a second call would otherwise append the same states again. Only
      // whole pairs are taken: a block of 20 bytes gives two states, and its last 4 bytes are
      // left.
      pass.fileStates.removeAll();
      for (s32 at = 0; at + 8 <= block.count(); at += 8) {
        pass.fileStates.add(State{le32(block.items() + at), le32(block.items() + at + 4)});
      }
    }
  }

  if (sourceIndex != kNoSource) {
    const StaticArray<const u8> text = raw->entry(s32(sourceIndex));
    sourceText.set(reinterpret_cast<const char*>(text.items()), text.count());
    if (!sourceText.isEmpty()) {
      ConstString code;
      StaticArray<const EffectSampler> compiledSamplers;
      StaticArray<const EffectTechnique> compiled;
      // A text that does not compile is reported but does not fail the load, as the passes already
      // have their programs and file states. What the parser collected before it stopped is still
      // taken over below.
      if (!effectMaterialCompiler.parse(ConstString(sourceText.data(), sourceText.length()), ConstString(name),
                                        ConstString(""), code, compiledSamplers, compiled)) {
        if (log_effectMaterial.isEnabled(logWarning))
          log_effectMaterial.write(logWarning, "effect material %n: the effect text does not compile", name.view());
      }
      samplers = DynamicArray<Sampler>(compiledSamplers);
      if (code.length() > 0) {
        shaderCode.set(code.data(), code.length());
      } else {
        shaderCode = IString();
      }
      // Compiled and loaded techniques are paired by position, not by name, and so are their
      // passes. The smaller count covers a text that gives fewer or more than the record; loaded
      // passes beyond it keep what they had.
      const s32 nTechniques = compiled.count() < techniques.count() ? compiled.count() : techniques.count();
      for (s32 t = 0; t < nTechniques; ++t) {
        Technique& technique = techniques[t];
        if (technique.name.isNull()) continue;
        const EffectTechnique& from = compiled[t];
        const s32 nPasses = from.passes.count() < technique.passes.count() ? from.passes.count() : technique.passes.count();
        for (s32 p = 0; p < nPasses; ++p) {
          Pass& pass = technique.passes[p];
          const EffectPass& source = from.passes[p];
          pass.vertexFunction = source.vertexFunction;
          pass.vertexProfile = source.vertexProfile;
          pass.pixelFunction = source.pixelFunction;
          pass.pixelProfile = source.pixelProfile;
          pass.states = source.states;
        }
      }
    }
  }

  for (Parameter& parameter : parameters) {
    if (parameter.type >= kNodeZAxis && parameter.type <= kLightColorScaled)
      parameter.node = meta.renderNode(parameter.nodeIndex);
  }

  // Must follow the steps above, since the hash covers the shader code, the programs and the file
  // states they set. A material already in the repository is then handed to it again, because its
  // prototype may have changed.
  calculatePrototypeHash();
  if (repositoryIndex >= 0) materialRepository.setPrototypeIndexOn(*this);
}

void EffectMaterial::resolveBitmapReferences() {
  for (Parameter& parameter : parameters) {
    // Parameters already resolved are passed over, so the call can be repeated and does not
    // replace a texture given by setParameterValue.
    if (parameter.type != kTexture || parameter.resolved) continue;
    if (parameter.textureIndex != -1) {
      // An entry without a texture (freed, or never loaded) draws as the
      // placeholder.
      Texture* texture = bitmapRepository.texture(parameter.textureIndex);
      parameter.texture = texture ? texture : static_cast<Texture*>(bitmapRepository.missingTexture());
    } else if (parameter.name == "rvSpecularTableSampler") {
      parameter.texture = bitmapRepository.specularTableTexture();
    } else {
      parameter.texture = nullptr;
    }
    // Set for a null texture too: the flag says that the choice is made, not that a texture
    // exists.
    parameter.resolved = true;
  }
}

void EffectMaterial::changeReferences(const ModelMeta& from, const ModelMeta& to) {
  for (Parameter& parameter : parameters) {
    // A node is carried over by its index: node 5 of the first model becomes node 5 of the second,
    // so both must hold their nodes in the same order. Parameters without a node are left alone.
    if (parameter.type < kNodeZAxis || parameter.type > kLightColorScaled || !parameter.node) continue;
    parameter.node = to.renderNode(from.indexOfRenderNode(*parameter.node));
  }
}

void EffectMaterial::addTo(ModelMeta& meta) {
  meta.addAnimatable(*this);
  Material::addTo(meta);
  auto& programs = static_cast<ModelComponentCollection_ShaderProgram&>(
      meta.addModelComponent(ModelComponentCollection_ShaderProgram::staticTypeInfo().typeId()));
  auto& raw = static_cast<ModelComponentRawCollection&>(meta.addModelComponent(ModelComponentRawCollection::kTypeId));
  for (const Technique& technique : techniques) {
    for (const Pass& pass : technique.passes) {
      // A pass without code and file states, as load_ leaves it, adds nothing. The others add
      // vertex program, pixel program and state block in this order, and the effect text follows
      // after the last block.
      if (pass.vertexCode.isEmpty() && pass.pixelCode.isEmpty() && pass.fileStates.isEmpty()) continue;
      programs.add(pass.vertexCode.bytes(), pass.vertexParameters);
      programs.add(pass.pixelCode.bytes(), pass.pixelParameters);
      const DynamicArray<u8> states = stateBlockBytes(pass.fileStates);
      raw.add(states);
    }
  }
  if (!sourceText.isNull()) raw.add(bytesOf(sourceText));
  for (const Parameter& parameter : parameters) {
    if (parameter.type != kTexture) continue;
    if (parameter.resolved) {
      // The model is told of textures by index, so a null texture or one with a negative m_index
      // is left out.
      if (parameter.texture && parameter.texture->m_index >= 0) meta.addTexture(parameter.texture->m_index);
    } else if (parameter.textureIndex != -1) {
      meta.addTexture(parameter.textureIndex);
    }
  }
}

// --- Copies.

Material* EffectMaterial::clone() const {
  auto* copy = new EffectMaterial;
  copyTo_(*copy);
  return copy;
}

void EffectMaterial::copyTo_(EffectMaterial& target) const {
  Material::copyTo_(target);
  target.fileSamplers = fileSamplers;
  target.techniques = techniques;
  target.parameters = parameters;
  target.defaultTechnique = defaultTechnique;
  target.alphaParameter = alphaParameter;
  target.sourceText = sourceText;
  target.shaderCode = shaderCode;
  // The index belongs to the raw entries of the model the record was read with. The copy carries
  // the text itself, so resolveReferences on it does not look the text up again.
  target.sourceIndex = kNoSource;
  target.samplers = samplers;
  // Copied, not computed again, as everything it covers was copied above.
  target.prototypeHash = prototypeHash;
}

// --- Hashes and equality.

u32 EffectMaterial::calculateInstanceHash() {
  JenkinsHasher hasher;
  // Takes only the words the type uses, so leftovers in the rest of value do not tell two
  // materials apart. instanceEquals_hashSame must look at the same words.
  for (const Parameter& parameter : parameters) {
    const s32 n = parameter.valueWordCount();
    for (s32 i = 0; i < n; ++i) hasher.add_u32(parameter.word(i));
  }
  instanceHash = hasher.getValue();
  instanceHashDirty = false;
  return instanceHash;
}

void EffectMaterial::calculatePrototypeHash() {
  JenkinsHasher hasher;
  // Parameter values are left out, as they belong to the instance hash. What is hashed here is
  // also compared by prototypeEquals; a field added only here could give equal prototypes
  // different hashes.
  addText(hasher, shaderCode);
  hasher.add_u32(u32(techniques.count()));
  hasher.add_u32(u32(parameters.count()));
  for (const Parameter& parameter : parameters) addText(hasher, parameter.name);
  for (const Technique& technique : techniques) {
    addText(hasher, technique.name);
    hasher.add_u32(technique.flags);
    hasher.add(technique.table, 16);
    hasher.add_u32(u32(technique.passes.count()));
    for (const Pass& pass : technique.passes) {
      addText(hasher, pass.name);
      hasher.add(pass.vertexCode.bytes().items(), pass.vertexCode.bytes().count());
      for (const ShaderParameter& p : pass.vertexParameters) add(hasher, p);
      hasher.add(pass.pixelCode.bytes().items(), pass.pixelCode.bytes().count());
      for (const ShaderParameter& p : pass.pixelParameters) add(hasher, p);
      hasher.add_u32(u32(pass.fileStates.count()));
      for (const State& state : pass.fileStates) {
        hasher.add_u32(state.id);
        hasher.add_u32(state.value);
      }
    }
  }
  prototypeHash = hasher.getValue();
}

bool EffectMaterial::prototypeEquals(const EffectMaterial& other) const {
  if (!(shaderCode == other.shaderCode) || techniques.count() != other.techniques.count() ||
      parameters.count() != other.parameters.count())
    return false;
  // Types are compared although the prototype hash leaves them out. That does no harm, since
  // unequal prototypes may share a hash.
  for (s32 i = 0; i < parameters.count(); ++i) {
    if (!(parameters[i].name == other.parameters[i].name) || parameters[i].type != other.parameters[i].type)
      return false;
  }
  for (s32 t = 0; t < techniques.count(); ++t) {
    const Technique& a = techniques[t];
    const Technique& b = other.techniques[t];
    if (!(a.name == b.name) || a.flags != b.flags || std::memcmp(a.table, b.table, 16) != 0 ||
        a.passes.count() != b.passes.count())
      return false;
    for (s32 p = 0; p < a.passes.count(); ++p) {
      const Pass& x = a.passes[p];
      const Pass& y = b.passes[p];
      if (!(x.name == y.name) || !x.vertexCode.sameBytes(y.vertexCode) ||
          !sameParameters(x.vertexParameters, y.vertexParameters) || !x.pixelCode.sameBytes(y.pixelCode) ||
          !sameParameters(x.pixelParameters, y.pixelParameters) || !(x.fileStates == y.fileStates))
        return false;
    }
  }
  return true;
}

bool EffectMaterial::instanceEquals_hashSame(const Material& other) const {
  const auto* effect = dynamic_cast<const EffectMaterial*>(&other);
  return effect && instanceEquals_hashSame(*effect);
}

bool EffectMaterial::instanceEquals_hashSame(const EffectMaterial& other) const {
  if (parameters.count() != other.parameters.count()) return false;
  for (s32 i = 0; i < parameters.count(); ++i) {
    const Parameter& a = parameters[i];
    const Parameter& b = other.parameters[i];
    // Types come first, because the number of words to compare is taken from a alone.
    if (a.type != b.type) return false;
    const s32 n = a.valueWordCount();
    for (s32 k = 0; k < n; ++k) {
      if (!a.sameWord(b, k)) return false;
    }
  }
  return true;
}

s32 EffectMaterial::nPasses(GraphicsContext&) const {
  unreachable("EffectMaterial::nPasses: not for effect materials");
}

bool EffectMaterial::equals_(const Material&) const {
  unreachable("EffectMaterial::equals_: effect materials compare by prototype and instance hash");
}

// --- Animation.

u32 EffectMaterial::animatableCategory() const { return kAnimatableCategoryEffectMaterial; }

const IString& EffectMaterial::animatableName() const { return name; }

void EffectMaterial::animatableSet(int parameter, float value) {
  if (parameter < 0) {
    // Rounded to the nearest integer; what a priority cannot be (negative,
    // not a number, beyond the sort key's range) is clamped.
    const float limit = float(1u << 29);
    // NaN fails the test value >= 0 and so becomes 0 together with the negative values. lround
    // takes halves away from zero: 2.5 gives 3. The instance hash is not marked, since it covers
    // only parameters.
    const float clamped = value >= 0.0f ? (value < limit ? value : limit) : 0.0f;
    renderPriority = u32(std::lround(clamped));
    return;
  }
  if (parameter >= parameters.count()) return;
  float& word = parameters[parameter].value[0];
  // Compares bits, as the hash does. An animation that repeats a value leaves the hash valid, and
  // an unchanged NaN does not count as a change each time.
  if (std::bit_cast<u32>(word) != std::bit_cast<u32>(value)) {
    word = value;
    instanceHashDirty = true;
  }
}

void EffectMaterial::animatableSet(int parameter, bool value) {
  if (parameter < 0 || parameter >= parameters.count()) return;
  float& word = parameters[parameter].value[0];
  const float v = value ? 1.0f : 0.0f;
  if (std::bit_cast<u32>(word) != std::bit_cast<u32>(v)) {
    word = v;
    instanceHashDirty = true;
  }
}

void EffectMaterial::animatableSet(int parameter, const Point3_float& value) {
  if (parameter < 0 || parameter >= parameters.count()) return;
  float* words = parameters[parameter].value;
  // Writes three words and marks the hash without a comparison. The words from index 3 on, such as
  // the fourth of a kFloat4, keep what they had.
  words[0] = value.x;
  words[1] = value.y;
  words[2] = value.z;
  instanceHashDirty = true;
}

// --- Parameters by name and run-time changes.

s32 EffectMaterial::getParameterIndexByName(const PureString& parameterName) const {
  // The first match wins. A missing name gives -1, which setParameterValue ignores but the float
  // form of animatableSet takes as the render priority, so test the result before animating with
  // it.
  for (s32 i = 0; i < parameters.count(); ++i) {
    if (parameters[i].name.view() == parameterName) return i;
  }
  if (log_effectMaterial.isEnabled(logWarning))
    log_effectMaterial.write(logWarning, "effect material %n has no parameter %n", name.view(), parameterName);
  return -1;
}

void EffectMaterial::setParameterValue(s32 index, Texture* texture) {
  if (index < 0 || index >= parameters.count() || parameters[index].type != kTexture) return;
  Parameter& parameter = parameters[index];
  parameter.texture = texture;
  // Marked as resolved so that resolveBitmapReferences keeps this texture, a null one included.
  parameter.resolved = true;
  instanceHashDirty = true;
}

// --- Section filter.

void EffectMaterial::getFilteredShaderCode(ConstString code, ConstString section, bool exclusive, String& out) {
  static constexpr PureString kBegin("// RVBEGIN ");
  static constexpr PureString kEnd("// RVEND");
  DynamicArray<char> text;
  text.reserve(code.length() + 1);
  const auto append = [&](PureString bytes) {
    for (char c : bytes) text.add(c);
  };
  // Markers count only at the start of a line. Sections do not nest: a second RVBEGIN changes the
  // current name, and one RVEND closes it.
  bool inSection = false;
  PureString current;
  const s32 n = code.length();
  s32 position = 0;
  while (position < n) {
    s32 end = position;
    while (end < n && code[end] != '\n') ++end;
    s32 lineEnd = end;
    if (end < n && lineEnd > position && code[lineEnd - 1] == '\r') --lineEnd;
    const PureString line(code.data() + position, lineEnd - position);
    position = end < n ? end + 1 : n;

    // A #line line goes together with its line feed. Other lines that are left out still leave an
    // empty one behind.
    if (line.startsWith("#line")) continue;
    bool keep = false;
    if (line.startsWith(kBegin)) {
      current = trimmed(line.sub(kBegin.length()));
      inSection = true;
    } else if (line.startsWith(kEnd)) {
      inSection = false;
    } else if (inSection) {
      keep = current == section;
    } else {
      keep = !exclusive || section.isNull();
    }
    // For section X the five lines a, // RVBEGIN X, b, // RVEND, c come out as a, empty, b, empty,
    // c. With exclusive set only b keeps its text, and there are still five lines.
    if (keep) append(line);
    text.add('\n');
  }
  if (text.isEmpty()) {
    out.set("", 0);
  } else {
    out.set(text.items(), text.count());
  }
}

}  // namespace Rv
