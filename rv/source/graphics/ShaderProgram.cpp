/*
 * Compiles shaders, links them into programs and keeps the parameter values of each program.
 * Setters look a name up as a uniform location and store the value in a table under it; begin()
 * makes the program current and sends everything stored, and from then on a setter also uploads at
 * once. Linking moves shader handles into the program so that each has one owner, except for a
 * shared vertex shader, which stays with its creator. Destroying a program forgets its parameters,
 * so they have to be set again after a new create().
 */
#include "rv/graphics/ShaderProgram.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Log.h"
#include "rv/graphics/Texture.h"

namespace Rv {

static Log log_shader(log_rv, "shader", logNotice);

namespace {

// Compiles into `shader`; false with the info log on failure.
bool compileShader(const GlFunctions& gl, u32 shader, const void* source, int length, const char* name,
                   String& infoLog) {
  const GLchar* text = static_cast<const GLchar*>(source);
  const GLint size = length;
  // The explicit length means the source needs no terminating zero.
  gl.shaderSource(shader, 1, &text, &size);
  gl.compileShader(shader);
  GLint ok = GL_FALSE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) {
    infoLog = String();
    return true;
  }
  GLint logLength = 0;
  gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  String log;
  // GL counts the terminating zero in this length, so 1 or less means there is no message.
  if (logLength > 1) {
    log.allocate(logLength);
    GLsizei written = 0;
    gl.getShaderInfoLog(shader, logLength, &written, log.writableData());
    if (written < 0) written = 0;
    if (written > logLength) written = logLength;
    // The written count leaves out the terminating zero, so this copy cuts the buffer to the text
    // itself.
    log = String(log.data(), written);
  }
  infoLog = log;
  log_shader.write(logError, "Shader %n does not compile:\n%n", name ? name : "", infoLog);
  return false;
}

template <class Program>
bool createShader(Program& program, GraphicsContext& context, GLenum kind, const void* source, int length,
                  const char* name) {
  // The old shader goes first, so a failed compile leaves the object empty rather than holding its
  // previous shader. The log of the failure remains in m_infoLog.
  program.destroy();
  const GlFunctions& gl = context.gl();
  const u32 shader = gl.createShader(kind);
  if (!shader) return false;
  if (!compileShader(gl, shader, source, length, name, program.m_infoLog)) {
    gl.deleteShader(shader);
    return false;
  }
  // These are set only after a successful compile, so a nonzero m_shader always names a compiled
  // shader.
  program.m_context = &context;
  program.m_shader = shader;
  return true;
}

template <class Program>
void destroyShader(Program& program) {
  // GL keeps a deleted shader alive while it is attached to a program, so linked programs go on
  // working.
  if (program.m_shader && program.m_context) program.m_context->gl().deleteShader(program.m_shader);
  program.m_shader = 0;
  program.m_context = nullptr;
}

}  // namespace

// --- Shader objects.

bool VertexShaderProgram::create(GraphicsContext& context, const void* source, int length, const char* name) {
  return createShader(*this, context, GL_VERTEX_SHADER, source, length, name);
}

void VertexShaderProgram::destroy() { destroyShader(*this); }

bool FragmentShaderProgram::create(GraphicsContext& context, const void* source, int length, const char* name) {
  return createShader(*this, context, GL_FRAGMENT_SHADER, source, length, name);
}

void FragmentShaderProgram::destroy() { destroyShader(*this); }

// --- Program.

bool ShaderProgram::create(VertexShaderProgram& vertex, FragmentShaderProgram& fragment) {
  // The previous program is dropped before the inputs are checked, so a false result leaves no
  // program at all.
  destroy();
  if (!vertex.m_context || !vertex.m_shader || !fragment.m_shader) return false;
  if (!link(*vertex.m_context, vertex.m_shader, fragment)) return false;
  m_vertex = vertex;
  // The handle now lives in m_vertex; clearing the source keeps the same shader from being deleted
  // twice.
  vertex.m_context = nullptr;
  vertex.m_shader = 0;
  return true;
}

bool ShaderProgram::createWithSharedVertex(const VertexShaderProgram& vertex, FragmentShaderProgram& fragment) {
  destroy();
  if (!vertex.m_context || !vertex.m_shader || !fragment.m_shader) return false;
  // m_vertex stays empty, so destroy() leaves the shared shader alone.
  return link(*vertex.m_context, vertex.m_shader, fragment);
}

bool ShaderProgram::link(GraphicsContext& context, u32 vertexShader, FragmentShaderProgram& fragment) {
  const GlFunctions& gl = context.gl();
  const u32 program = gl.createProgram();
  if (!program) return false;
  gl.attachShader(program, vertexShader);
  gl.attachShader(program, fragment.m_shader);
  // Attribute locations take effect only at link time, so they are bound before linkProgram().
  // Fixed numbers let drawing code set up vertex arrays without asking the program, and a name the
  // vertex text lacks is harmless.
  gl.bindAttribLocation(program, 0, "pos");
  gl.bindAttribLocation(program, 1, "color");
  gl.bindAttribLocation(program, 2, "tex");
  gl.linkProgram(program);
  GLint ok = GL_FALSE;
  gl.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint logLength = 0;
    gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    String log;
    if (logLength > 1) {
      log.allocate(logLength);
      GLsizei written = 0;
      gl.getProgramInfoLog(program, logLength, &written, log.writableData());
      if (written < 0) written = 0;
      if (written > logLength) written = logLength;
      log = String(log.data(), written);
    }
    m_infoLog = log;
    log_shader.write(logError, "Shader program does not link:\n%n", m_infoLog);
    // The members have not been touched apart from the log, and both shaders still belong to the
    // caller, who has to release them.
    gl.deleteProgram(program);
    return false;
  }
  m_context = &context;
  m_program = program;
  // The fragment shader changes owner here, for both ways of creating a program, and only once the
  // link has succeeded.
  m_fragment = fragment;
  fragment.m_context = nullptr;
  fragment.m_shader = 0;
  m_infoLog = String();
  return true;
}

void ShaderProgram::destroy() {
  if (m_program && m_context) {
    // GL puts off deleting a program that is current, so it is unbound first.
    if (m_context->currentProgram() == m_program) m_context->unbind();
    m_context->gl().deleteProgram(m_program);
  }
  m_vertex.destroy();
  m_fragment.destroy();
  m_program = 0;
  m_context = nullptr;
  // Stored locations mean nothing in another program, so the tables are emptied along with it.
  m_floatCount = m_matrixCount = m_textureCount = 0;
  m_begun = false;
}

s32 ShaderProgram::uniformLocation(const char* name) const {
  // -1 also comes back from GL for a name that is not an active uniform, for example one the
  // linker removed. The setters turn it into false.
  if (!m_program || !name) return -1;
  return m_context->gl().getUniformLocation(m_program, name);
}

void ShaderProgram::uploadFloat(const FloatParameter& p) const {
  const GlFunctions& gl = m_context->gl();
  switch (p.count) {
    case 2:
      gl.uniform2fv(p.location, 1, p.values);
      break;
    case 3:
      gl.uniform3fv(p.location, 1, p.values);
      break;
    case 4:
      gl.uniform4fv(p.location, 1, p.values);
      break;
    default:
      gl.uniform1fv(p.location, 1, p.values);
      break;
  }
}

void ShaderProgram::uploadMatrix(const MatrixParameter& p) const {
  // OpenGL ES 2.0 accepts only GL_FALSE for transpose, so the matrix has to be stored by columns.
  m_context->gl().uniformMatrix4fv(p.location, 1, GL_FALSE, p.value.m);
}

void ShaderProgram::bindTexture(s32 unit, bool withUniform) const {
  const GlFunctions& gl = m_context->gl();
  const TextureParameter& t = m_textures[unit];
  // The table index doubles as the texture unit: the first texture parameter uses unit 0, the
  // second unit 1.
  gl.activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  gl.bindTexture(t.target, t.texture);
  // Filter and wrap belong to the texture object, not to the unit. They persist after this program
  // is done, and if two parameters name the same texture, the one bound last decides.
  gl.texParameteri(t.target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(t.filter));
  gl.texParameteri(t.target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(t.filter));
  gl.texParameteri(t.target, GL_TEXTURE_WRAP_S, static_cast<GLint>(t.wrap));
  gl.texParameteri(t.target, GL_TEXTURE_WRAP_T, static_cast<GLint>(t.wrap));
  if (withUniform) gl.uniform1i(t.location, unit);
}

void ShaderProgram::begin() {
  if (!m_program) return;
  // Uniform calls act on the current program, so this has to precede the uploads.
  m_context->useProgram(m_program);
  for (s32 i = 0; i < m_floatCount; ++i) uploadFloat(m_floats[i]);
  for (s32 i = 0; i < m_matrixCount; ++i) uploadMatrix(m_matrices[i]);
  for (s32 i = 0; i < m_textureCount; ++i) bindTexture(i, true);
  // From here on setters upload directly; before this they only store.
  m_begun = true;
}

bool ShaderProgram::setFloatParameter(int location, float a, float b, float c, float d, int count) {
  s32 i = 0;
  while (i < m_floatCount && m_floats[i].location != location) ++i;
  if (i == m_floatCount) {
    // A full table refuses new locations only; a value already stored can still be changed.
    if (m_floatCount == kMaxFloatParameters) return false;
    ++m_floatCount;
  }
  FloatParameter& p = m_floats[i];
  p.location = location;
  p.values[0] = a;
  p.values[1] = b;
  p.values[2] = c;
  p.values[3] = d;
  p.count = count;
  if (m_begun) uploadFloat(p);
  return true;
}

bool ShaderProgram::setParameterw(const char* name, float x) {
  const s32 location = uniformLocation(name);
  // The location test comes first, so -1 never takes up a table entry.
  return location >= 0 && setFloatParameter(location, x, 0, 0, 0, 1);
}

bool ShaderProgram::setParameterw(const char* name, float x, float y, float z) {
  const s32 location = uniformLocation(name);
  return location >= 0 && setFloatParameter(location, x, y, z, 0, 3);
}

bool ShaderProgram::setParameterw(const char* name, float x, float y, float z, float w) {
  const s32 location = uniformLocation(name);
  return location >= 0 && setFloatParameter(location, x, y, z, w, 4);
}

bool ShaderProgram::setParameterw(const char* name, const Matrix_float& value) {
  const s32 location = uniformLocation(name);
  if (location < 0) return false;
  s32 i = 0;
  while (i < m_matrixCount && m_matrices[i].location != location) ++i;
  if (i == m_matrixCount) {
    // As with the floats, the limit applies to new entries only.
    if (m_matrixCount == kMaxMatrixParameters) return false;
    ++m_matrixCount;
  }
  m_matrices[i].location = location;
  m_matrices[i].value = value;
  if (m_begun) uploadMatrix(m_matrices[i]);
  return true;
}

s32 ShaderProgram::textureEntry(const char* name) {
  const s32 location = uniformLocation(name);
  if (location < 0) return -1;
  for (s32 i = 0; i < m_textureCount; ++i)
    if (m_textures[i].location == location) return i;
  if (m_textureCount == kMaxTextureParameters) return -1;
  TextureParameter& t = m_textures[m_textureCount];
  // The entry may hold values from before a destroy(), so it is reset before use.
  t = TextureParameter();
  t.location = location;
  t.target = GL_TEXTURE_2D;
  // Returns the index of the new entry, then counts it: the first one gives 0 and leaves the count
  // at 1.
  return m_textureCount++;
}

bool ShaderProgram::setTextureParameterw(const char* name, u32 target, u32 texture) {
  const s32 i = textureEntry(name);
  if (i < 0) return false;
  // Only target and name change, so wrap and filter chosen earlier for this parameter are kept.
  m_textures[i].target = target;
  m_textures[i].texture = texture;
  if (m_begun) bindTexture(i, true);
  return true;
}

bool ShaderProgram::setParameterw(const char* name, const Texture& texture) {
  // The context is used below before any name lookup could fail, so a program that was never
  // linked has to be turned away here.
  if (!m_context) return false;
  // A texture without an index is passed on as GL name 0, which binds no texture object of its
  // own.
  const u32 glName = texture.m_index >= 0 ? m_context->bitmapManager().node(texture.m_index).m_glTexture : 0;
  return setTextureParameterw(name, texture.m_target, glName);
}

bool ShaderProgram::setClampWrapw(const char* name) {
  const s32 i = textureEntry(name);
  if (i < 0) return false;
  // This may be called before a texture is set: the entry is then created here and the texture
  // filled in later.
  m_textures[i].wrap = GL_CLAMP_TO_EDGE;
  if (m_begun) bindTexture(i, false);
  return true;
}

bool ShaderProgram::setLinearFilterw(const char* name) {
  const s32 i = textureEntry(name);
  if (i < 0) return false;
  // The one value serves both minifying and magnifying, so mipmap levels are not sampled.
  m_textures[i].filter = GL_LINEAR;
  if (m_begun) bindTexture(i, false);
  return true;
}

}  // namespace Rv
