/*
 * Compiles shaders and links programs, sharing the results through reference counts. A request for
 * known source, or for a known pair of shaders, returns the existing GL object and raises its
 * count. Deleting only lowers the count; cleanup() frees objects that have reached zero, and until
 * then a new request can revive them. Failures are logged, return 0 and are not stored, so the
 * same bad source is compiled again when asked for.
 */
#include "rv/graphics/GlslManager.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/Hash.h"
#include "rv/Log.h"

#include <cstring>

namespace Rv {

namespace {

Log log_glsl(log_rv, "glsl", 1);

u32 hashOf(ConstString text) {
  JenkinsHasher hasher;
  hasher.add(text.data(), text.length());
  return hasher.getValue();
}

bool sameText(const String& a, ConstString b) {
  if (a.length() != b.length()) return false;
  // Empty strings may have null data, which memcmp must not be given even for a length of zero.
  if (a.length() == 0) return true;
  return std::memcmp(a.data(), b.data(), std::size_t(a.length())) == 0;
}

// Reads an info log of the given length with the reader (shader or
// program form) into `out`.
template <class Read>
void readInfoLog(GLint length, String& out, Read read) {
  if (length <= 0) {
    out.set("", 0);
    return;
  }
  out.allocate(length);
  GLsizei written = 0;
  read(length, &written, out.writableData());
  if (written < 0) written = 0;
  // GL's log length includes the terminating zero but the written count does not: a log of "abc"
  // has length 4 and 3 written. The clamps keep the copy below inside the buffer.
  if (written > length) written = length;
  // Drop the terminating zero (and anything past what was written).
  String trimmed(out.data(), written);
  out = trimmed;
}

// Lowers the count of the node whose field holds this name and leaves the GL object alive for
// cleanup(). An unknown name, including the 0 of a failed creation, matches no node and changes
// nothing.
template <class Node>
void release(DynamicArray<Node>& nodes, u32 Node::*field, u32 name) {
  for (Node& node : nodes) {
    if (node.*field == name) {
      --node.refCount;
      return;
    }
  }
}

}  // namespace

// The type is not compared during the search because vertex and fragment shaders are kept in
// separate arrays.
u32 GlslManager::createShader(DynamicArray<ShaderNode>& nodes, u32 type, ConstString source, String* infoLog) {
  const u32 hash = hashOf(source);
  for (ShaderNode& node : nodes) {
    // The hash only speeds up the search; comparing the text keeps two sources with equal hashes
    // apart.
    if (node.hash == hash && sameText(node.source, source)) {
      ++node.refCount;
      return node.shader;
    }
  }
  const GlFunctions& gl = *m_gl;
  const GLuint shader = gl.createShader(type);
  // GL needs a valid string pointer even for empty source. The length is passed explicitly, so the
  // text needs no terminating zero.
  const GLchar* text = source.data() ? source.data() : "";
  const GLint length = source.length();
  gl.shaderSource(shader, 1, &text, &length);
  gl.compileShader(shader);
  GLint compiled = GL_FALSE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE && shader != 0) {
    ShaderNode& node = nodes.add();
    node.source.set(source.data(), source.length());
    node.hash = hash;
    node.shader = shader;
    node.refCount = 1;
    return shader;
  }
  GLint logLength = 0;
  gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  String message;
  readInfoLog(logLength, message,
              [&](GLint n, GLsizei* written, char* buffer) { gl.getShaderInfoLog(shader, n, written, buffer); });
  log_glsl.write(logError, "%n shader does not compile: %n", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                 message);
  // Comes after the log has been read, since deleting the shader discards it.
  if (shader) gl.deleteShader(shader);
  if (infoLog) *infoLog = message;
  return 0;
}

u32 GlslManager::createVertexShader(ConstString source, String* infoLog) {
  return createShader(m_vertexShaders, GL_VERTEX_SHADER, source, infoLog);
}

u32 GlslManager::createFragmentShader(ConstString source, String* infoLog) {
  return createShader(m_fragmentShaders, GL_FRAGMENT_SHADER, source, infoLog);
}

u32 GlslManager::createProgram(u32 vertexShader, u32 fragmentShader, String* infoLog) {
  for (ProgramNode& node : m_programs) {
    // Programs are matched by shader names, which works because equal source already yields the
    // same shader name.
    if (node.vertexShader == vertexShader && node.fragmentShader == fragmentShader) {
      ++node.refCount;
      return node.program;
    }
  }
  const GlFunctions& gl = *m_gl;
  const GLuint program = gl.createProgram();
  gl.attachShader(program, vertexShader);
  gl.attachShader(program, fragmentShader);
  gl.linkProgram(program);
  GLint linked = GL_FALSE;
  gl.getProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE && program != 0) {
    m_programs.add(ProgramNode{vertexShader, fragmentShader, program, 1});
    return program;
  }
  GLint logLength = 0;
  gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
  String message;
  readInfoLog(logLength, message,
              [&](GLint n, GLsizei* written, char* buffer) { gl.getProgramInfoLog(program, n, written, buffer); });
  log_glsl.write(logError, "program does not link: %n", message);
  if (program) gl.deleteProgram(program);
  if (infoLog) *infoLog = message;
  return 0;
}

void GlslManager::deleteVertexShader(u32 shader) { release(m_vertexShaders, &ShaderNode::shader, shader); }
void GlslManager::deleteFragmentShader(u32 shader) { release(m_fragmentShaders, &ShaderNode::shader, shader); }
void GlslManager::deleteProgram(u32 program) { release(m_programs, &ProgramNode::program, program); }

// Needs the context to be current, as it deletes GL objects.
void GlslManager::cleanup() {
  const GlFunctions& gl = *m_gl;
  for (DynamicArray<ShaderNode>* nodes : {&m_vertexShaders, &m_fragmentShaders}) {
    for (s32 i = 0; i < nodes->count();) {
      if ((*nodes)[i].refCount == 0) {
        // GL keeps a deleted shader alive while it is attached to a program, so freeing shaders
        // ahead of programs does not disturb linked ones.
        gl.deleteShader((*nodes)[i].shader);
        // The index stays put, because after the removal another node occupies position i.
        nodes->xremove(i);
      } else {
        ++i;
      }
    }
  }
  for (s32 i = 0; i < m_programs.count();) {
    if (m_programs[i].refCount == 0) {
      gl.deleteProgram(m_programs[i].program);
      m_programs.xremove(i);
    } else {
      ++i;
    }
  }
}

}  // namespace Rv
