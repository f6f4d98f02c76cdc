// Effect materials on graphics contexts: the per-context pass records
// (GLSL objects through the context's cache, attribute and uniform
// locations, render states) and the pass protocol.
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GlslManager.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialManager.h"
#include "rv/graphics/RenderNode.h"
#include "rv/graphics/ShaderParameter.h"
#include "rv/Unreachable.h"

#include <cstring>

namespace Rv {

// One array of pass records per technique (empty for unnamed techniques).
struct EffectMaterial::ContextData {
  // The outer index matches the material's technique index and the inner one the pass index.
  // passRecord relies on this, so even a technique without records keeps its entry.
  DynamicArray<DynamicArray<PassParameters>> techniques;
};

namespace {

// A name's position is its slot in PassParameters::attributes, so the order here must follow the
// slot constants such as kColor.
constexpr const char* kAttributeNames[PassParameters::kAttributeCount] = {
    "pos",  "normal", "color", "tex0", "tex1",        "tex2",        "tex3",
    "tex4", "tex5",   "tex6",  "tex7", "jointWeights", "jointIndices"};
// Same rule as above for PassParameters::uniforms. setPass picks its slots by constants such as
// kWorld, so reordering the names would send a matrix to the wrong uniform.
constexpr const char* kUniformNames[PassParameters::kUniformCount] = {
    "world",          "worldInverseTranspose", "worldView",         "worldViewInverse", "worldViewProjection",
    "worldCameraPosition", "viewInverse",      "viewProjection",    "worldViewThirdRow", "jointMatrices"};

// A name as OpenGL wants it: zero-terminated (names are at most 255 bytes).
struct ZName {
  explicit ZName(const PureString& name) {
    // Capping at 255 leaves room for the terminator in text[255]; a longer name would be cut. An
    // empty name copies nothing and becomes an empty string.
    const s32 n = name.length() < 255 ? name.length() : 255;
    if (n > 0) std::memcpy(text, name.data(), std::size_t(n));
    text[n] = 0;
  }
  char text[256];
};

// OpenGL reports a missing name as -1. A value that does not fit becomes -1 too: 40000 would
// otherwise wrap to -25536. Users then need just one test for a negative location.
s16 location(GLint value) { return value >= -1 && value <= 0x7FFF ? s16(value) : s16(-1); }

// Swaps rows and columns, so m[3] lands in out[12]. The two arrays must not overlap, because m is
// still being read while out is written.
void transposed(const float* m, float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = m[r * 4 + c];
  }
}

}  // namespace

// Zero is a valid location in OpenGL, so slots start at -1 to mean "not present".
PassParameters::PassParameters() {
  for (s16& a : attributes) a = -1;
  for (s16& u : uniforms) u = -1;
  for (s16& p : parameterLocations) p = -1;
}

// Culling is set for every pass. The other states have a "leave alone" value, and with it the
// context keeps whatever an earlier pass or draw set.
void setPassState(GraphicsContext& context, const PassParameters& pass) {
  context.setCullFaceEnabled(pass.cullEnable);
  if (pass.blend == 1) {
    context.setBlendEnabled(true);
  } else if (pass.blend == 0) {
    context.setBlendEnabled(false);
  }
  if (pass.depthTest >= 0) context.setDepthTestEnabled(pass.depthTest != 0);
  if (pass.depthWrite >= 0) context.setDepthWriteEnabled(pass.depthWrite != 0);
  // The two blend factors share one word, first argument in the high half: 0x03020303 is passed on
  // as 0x0302 and 0x0303. All bits set means the pass gave no blend function.
  if (pass.blendFunc != 0xFFFFFFFFu) context.setBlendFunc(pass.blendFunc >> 16, pass.blendFunc & 0xFFFF);
}

// --- Upload and removal.

void EffectMaterial::upload(GraphicsContext& context, bool) {
  if (repositoryIndex < 0) unreachable("EffectMaterial::upload: the material is not registered");
  MaterialManager::Node& node = context.materialManager().node(repositoryIndex);
  // Uploads are counted per context. The first one builds the records and later ones just raise
  // the count, so each upload needs its own removeFrom before the records are freed.
  if (node.uploadCount++ > 0) return;

  context.makeCurrent();
  const GlFunctions& gl = context.gl();
  GlslManager& glsl = context.glslManager();
  auto* data = new ContextData;
  const ConstString code(shaderCode.data(), shaderCode.length());
  String text;
  for (const Technique& technique : techniques) {
    // The entry is added before the name test, so skipping an unnamed technique does not shift the
    // indices of those after it.
    DynamicArray<PassParameters>& records = data->techniques.add();
    if (technique.name.isNull()) continue;
    records.reserve(technique.passes.count());
    for (s32 p = 0; p < technique.passes.count(); ++p) {
      const Pass& pass = technique.passes[p];
      // Added one by one: the array's bulk growth zero-fills plain records
      // instead of running their constructor.
      PassParameters& record = records.add(PassParameters());
      // With kRestorePass the last pass is not drawn. It carries the states that end() applies, so
      // no shaders are created for it.
      const bool restore = (technique.flags & kRestorePass) != 0 && p == technique.passes.count() - 1;
      if (!restore) {
        getFilteredShaderCode(code, ConstString(pass.vertexFunction), false, text);
        record.vertexShader = glsl.createVertexShader(text);
        getFilteredShaderCode(code, ConstString(pass.pixelFunction), false, text);
        record.fragmentShader = glsl.createFragmentShader(text);
        // Linking needs both shaders. If one is missing, the other stays in the record so that
        // releaseContextData can still delete it.
        if (record.vertexShader && record.fragmentShader)
          record.program = glsl.createProgram(record.vertexShader, record.fragmentShader);
      }
      if (record.program) {
        const GLuint program = record.program;
        for (s32 a = 0; a < PassParameters::kAttributeCount; ++a)
          record.attributes[a] = location(gl.getAttribLocation(program, kAttributeNames[a]));
        // Shaders may call the colour input "vcolor" instead; that name is tried when "color" is
        // not found.
        if (record.attributes[PassParameters::kColor] < 0)
          record.attributes[PassParameters::kColor] = location(gl.getAttribLocation(program, "vcolor"));
        for (s32 u = 0; u < PassParameters::kUniformCount; ++u)
          record.uniforms[u] = location(gl.getUniformLocation(program, kUniformNames[u]));
        // Locations are stored under the parameter's own index, and uploadParameters uses the same
        // limit. Parameters at kMaxParameters and beyond get no location and are not uploaded.
        for (s32 i = 0; i < parameters.count() && i < PassParameters::kMaxParameters; ++i) {
          if (parameters[i].name.isEmpty()) continue;
          record.parameterLocations[i] = location(gl.getUniformLocation(program, ZName(parameters[i].name).text));
        }
      }
      // States are applied in order, so a repeated id overwrites the earlier value. Ids without a
      // case are ignored.
      for (const State& state : pass.states) {
        switch (state.id) {
          case 1:
            record.cullEnable = state.value != 0;
            break;
          case 2:
            // The low byte is read as signed, so 0xFF becomes -1, which setPassState takes as
            // "leave the depth test as it is".
            record.depthTest = s8(u8(state.value));
            break;
          case 3:
            record.depthWrite = s8(u8(state.value));
            break;
          case 4:
            record.blend = u8(state.value);
            break;
          case 6:
            record.blendFunc = state.value;
            break;
          default:
            break;
        }
      }
    }
  }
  node.contextData = data;
}

void EffectMaterial::removeFrom(GraphicsContext& context) {
  if (repositoryIndex < 0) return;
  MaterialManager::Node& node = context.materialManager().node(repositoryIndex);
  // A surplus removal stops here, which keeps the count from going negative and unbalancing a
  // later upload.
  if (node.uploadCount <= 0) return;
  if (--node.uploadCount > 0) return;
  releaseContextData(context, node.contextData);
}

void EffectMaterial::releaseContextData(GraphicsContext& context, void*& contextData) {
  auto* data = static_cast<ContextData*>(contextData);
  // The pointer belongs to the caller's node and is cleared before the data is freed. The node
  // keeps no dangling pointer, and a second call does nothing.
  contextData = nullptr;
  if (!data) return;
  GlslManager& glsl = context.glslManager();
  for (const DynamicArray<PassParameters>& records : data->techniques) {
    for (const PassParameters& record : records) {
      if (record.program) glsl.deleteProgram(record.program);
      if (record.fragmentShader) glsl.deleteFragmentShader(record.fragmentShader);
      if (record.vertexShader) glsl.deleteVertexShader(record.vertexShader);
    }
  }
  delete data;
}

// --- Selection.

s32 EffectMaterial::techniqueOf(s32 renderMode) const {
  // The render mode packs two indices: bits 4 to 7 pick an entry in the default technique's table,
  // and the low four bits are the pass. Mode 0x23 means table entry 2, pass 3. Callers treat a
  // negative result as "no technique".
  if (defaultTechnique < 0 || defaultTechnique >= techniques.count()) return -1;
  const s32 selected = techniques[defaultTechnique].table[(renderMode >> 4) & 0xF];
  return selected < techniques.count() ? selected : -1;
}

// Returns null when the material is unregistered, not uploaded to this context, or an index is out
// of range. The pointer refers into the context data and dies with it in releaseContextData.
PassParameters* EffectMaterial::passRecord(GraphicsContext& context, s32 technique, s32 pass) const {
  if (repositoryIndex < 0 || technique < 0) return nullptr;
  MaterialManager::Node& node = context.materialManager().node(repositoryIndex);
  auto* data = static_cast<ContextData*>(node.contextData);
  if (!data || technique >= data->techniques.count()) return nullptr;
  DynamicArray<PassParameters>& records = data->techniques[technique];
  return pass >= 0 && pass < records.count() ? &records[pass] : nullptr;
}

// --- Drawing.

u32 EffectMaterial::sceneRenderPriority() const {
  const u32 transparent =
      defaultTechnique >= 0 && defaultTechnique < techniques.count() ? techniques[defaultTechnique].flags & kTransparent : 0;
  // The shift frees the two low bits for the flag: priority 3 becomes 12 before the flag is merged
  // in.
  return (renderPriority << 2) | transparent;
}

// The program id serves as the hint, so draws sharing a program get equal values. Without a record
// the hint is 0.
u32 EffectMaterial::sortHint(GraphicsContext& context, unsigned renderMode) const {
  const PassParameters* record = passRecord(context, techniqueOf(s32(renderMode)), s32(renderMode & 0xF));
  return record ? record->program : 0;
}

// Returns how many passes the caller should draw, each through beginPass with its index in the low
// four bits of the mode. Zero means nothing to draw, as for a material whose alpha is close to
// zero.
s32 EffectMaterial::begin(GraphicsContext&, s32 renderMode) const {
  if (alphaParameter >= 0 && alphaParameter < parameters.count()) {
    const float alpha = parameters[alphaParameter].value[0];
    if ((alpha < 0 ? -alpha : alpha) < kAlphaThreshold) return 0;
  }
  const s32 t = techniqueOf(renderMode);
  if (t < 0) return 0;
  const Technique& technique = techniques[t];
  // The restore pass is left out: three passes with the flag give 2, and end() handles the third.
  // An empty technique with the flag would give -1, hence the clamp below.
  const s32 n = technique.passes.count() - ((technique.flags & kRestorePass) ? 1 : 0);
  return n > 0 ? n : 0;
}

PassParameters_* EffectMaterial::beginPass(GraphicsContext& context, s32 renderMode) const {
  PassParameters* record = passRecord(context, techniqueOf(renderMode), renderMode & 0xF);
  if (!record) return nullptr;
  setPassState(context, *record);
  // The program must be current before uploadParameters runs, because glUniform calls write to the
  // current program.
  if (record->program != context.currentProgram()) context.useProgram(record->program);
  uploadParameters(context, *record);
  return record;
}

void EffectMaterial::uploadParameters(GraphicsContext& context, const PassParameters& record) const {
  const GlFunctions& gl = context.gl();
  // Units are handed out just to textures that get bound, so they stay contiguous whatever the
  // parameter indices are.
  s32 unit = 0;
  for (s32 i = 0; i < parameters.count() && i < PassParameters::kMaxParameters; ++i) {
    const GLint at = record.parameterLocations[i];
    if (at < 0) continue;
    const Parameter& parameter = parameters[i];
    switch (parameter.type) {
      case kTexture: {
        const Texture* texture = parameter.texture.get();
        // This break leaves the switch, not the loop, so later parameters are still uploaded. The
        // sampler uniform keeps its previous value.
        if (!texture || unit >= kMaxTextureUnits) break;
        // A texture with a negative index has no bitmap node to look up, so name 0 is bound in its
        // place.
        const u32 name = texture->m_index >= 0 ? context.bitmapManager().node(texture->m_index).m_glTexture : 0;
        gl.activeTexture(GL_TEXTURE0 + GLenum(unit));
        gl.bindTexture(texture->m_target, name);
        gl.uniform1i(at, unit);
        ++unit;
        break;
      }
      case kNodeZAxis:
      case kNodePosition: {
        float v[3] = {0.0f, 0.0f, 0.0f};
        if (parameter.node) {
          const Matrix_float& world = parameter.node->renderWorldMatrix();
          // Matrices store the axes in rows: elements 8 to 10 are the Z axis and 12 to 14 the
          // position. Without a node the vector stays zero.
          const s32 row = parameter.type == kNodeZAxis ? 8 : 12;
          for (int k = 0; k < 3; ++k) v[k] = world.m[row + k];
        }
        gl.uniform3f(at, v[0], v[1], v[2]);
        break;
      }
      case kLightColor:
      case kLightColorScaled: {
        float c[3] = {0.0f, 0.0f, 0.0f};
        if (parameter.node) parameter.node->renderLightColor(c);
        // The scale works per component: colour (1, 0.5, 0.2) with scale (2, 2, 2) gives (2, 1,
        // 0.4). If the index is out of range, the colour is sent unscaled.
        if (parameter.type == kLightColorScaled && parameter.otherParameter >= 0 &&
            parameter.otherParameter < parameters.count()) {
          const float* scale = parameters[parameter.otherParameter].value;
          for (int k = 0; k < 3; ++k) c[k] *= scale[k];
        }
        gl.uniform3f(at, c[0], c[1], c[2]);
        break;
      }
      default:
        uploadEffectParameterValue(gl, at, parameter.type, parameter.value);
        break;
    }
  }
}

// Call after beginPass with the record it returned, while that pass's program is still current. A
// null record is accepted and ignored.
void EffectMaterial::setPass(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned flags) const {
  if (!pass) return;
  GraphicsContext& context = *graphics.m_context;
  const GlFunctions& gl = context.gl();
  // The flag bit swaps the culled side from back to front faces. Whether culling is on at all was
  // decided by setPassState.
  context.setCullFaceMode((flags & 0x40000u) ? GL_FRONT : GL_BACK);
  float t[16];
  if (pass->uniforms[PassParameters::kWorld] >= 0) {
    transposed(matrices, t);
    gl.uniformMatrix4fv(pass->uniforms[PassParameters::kWorld], 1, GL_FALSE, t);
  }
  if (pass->uniforms[PassParameters::kWorldViewProjection] >= 0) {
    // The array holds 16 floats per matrix, so offset 32 is the third one. The caller must supply
    // at least 48 floats when the shader uses this uniform.
    transposed(matrices + 32, t);
    gl.uniformMatrix4fv(pass->uniforms[PassParameters::kWorldViewProjection], 1, GL_FALSE, t);
  }
  if (pass->uniforms[PassParameters::kWorldCameraPosition] >= 0) {
    const float* camera = graphics.m_cameraWorld.m;
    gl.uniform3f(pass->uniforms[PassParameters::kWorldCameraPosition], camera[12], camera[13], camera[14]);
  }
}

// Nothing is undone between passes; states stay until the next beginPass or end() changes them.
void EffectMaterial::endPass(GraphicsContext&, s32) const {}

void EffectMaterial::end(GraphicsContext& context, s32 renderMode) const {
  const s32 t = techniqueOf(renderMode);
  if (t < 0 || !(techniques[t].flags & kRestorePass) || techniques[t].passes.isEmpty()) return;
  // The restore record sits last, at the index begin() left out of its count. Just its states are
  // applied, and the current program is not touched.
  const PassParameters* record = passRecord(context, t, techniques[t].passes.count() - 1);
  if (record) setPassState(context, *record);
}

}  // namespace Rv
