#pragma once
// Rv::ShaderProgram: a small GLSL program with named uniform parameters
// (floats of one to four components, 4x4 matrices, textures), used by the
// render-target filters and the glow post effect. Parameters are kept in
// the program object and uploaded by begin(); a change while the program is
// begun is uploaded at once. Texture parameter i is bound on texture unit i.
//
// The program binds attribute 0 to "pos", 1 to "color" and 2 to "tex".
// Every OpenGL call goes through the context's function table; the context
// must be current.
//
// A shader that does not compile or a program that does not link is
// logged with the compiler's or linker's message (kept in infoLog()) and
// reported by create() returning false; nothing is then made.
#include "rv/Matrix.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;
class Texture;

class VertexShaderProgram {
 public:
  // glCreateShader(GL_VERTEX_SHADER) and compile `length` bytes of source;
  // `name` names the text in messages.
  bool create(GraphicsContext& context, const void* source, int length, const char* name);
  void destroy();

  GraphicsContext* m_context = nullptr;
  u32 m_shader = 0;
  String m_infoLog;
};

class FragmentShaderProgram {
 public:
  bool create(GraphicsContext& context, const void* source, int length, const char* name);
  void destroy();

  GraphicsContext* m_context = nullptr;
  u32 m_shader = 0;
  String m_infoLog;
};

class ShaderProgram {
 public:
  static constexpr s32 kMaxFloatParameters = 12;
  static constexpr s32 kMaxMatrixParameters = 8;
  static constexpr s32 kMaxTextureParameters = 8;

  struct FloatParameter {
    s32 location = -1;
    float values[4] = {};
    s32 count = 1;  // components, 1 to 4
  };
  struct MatrixParameter {
    s32 location = -1;
    Matrix_float value;
  };
  struct TextureParameter {
    s32 location = -1;
    u32 target = 0;
    u32 texture = 0;
    u32 filter = 0x2600;  // GL_NEAREST
    u32 wrap = 0x2901;    // GL_REPEAT
  };

  ShaderProgram() = default;
  ~ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Links the two compiled shaders (the context is the vertex program's).
  // The program takes them over: destroy() deletes them.
  bool create(VertexShaderProgram& vertex, FragmentShaderProgram& fragment);
  // Links a vertex shader that several programs share with a fragment
  // shader the program takes over. The vertex shader stays its owner's,
  // who keeps it until every program made with it is destroyed.
  bool createWithSharedVertex(const VertexShaderProgram& vertex, FragmentShaderProgram& fragment);
  // Deletes the program and both shaders and forgets every parameter.
  void destroy();

  // Makes the program current through the context's cache and uploads
  // every parameter.
  void begin();
  void end() { m_begun = false; }

  // By uniform name: false, and nothing changed, when the program has no
  // such uniform or the parameter table is full.
  bool setParameterw(const char* name, float x);
  bool setParameterw(const char* name, float x, float y, float z);
  bool setParameterw(const char* name, float x, float y, float z, float w);
  bool setParameterw(const char* name, const Matrix_float& value);
  // The texture's target and its OpenGL name on the program's context.
  bool setParameterw(const char* name, const Texture& texture);
  bool setTextureParameterw(const char* name, u32 target, u32 texture);
  // Wrap GL_CLAMP_TO_EDGE, filters GL_LINEAR for the named texture.
  bool setClampWrapw(const char* name);
  bool setLinearFilterw(const char* name);
  // Updates the entry of that location or appends one (false when full).
  bool setFloatParameter(int location, float a, float b, float c, float d, int count);

  GraphicsContext* context() const { return m_context; }
  u32 program() const { return m_program; }
  bool isBegun() const { return m_begun; }
  const String& infoLog() const { return m_infoLog; }
  s32 floatParameterCount() const { return m_floatCount; }
  s32 matrixParameterCount() const { return m_matrixCount; }
  s32 textureParameterCount() const { return m_textureCount; }
  const FloatParameter& floatParameter(s32 i) const { return m_floats[i]; }
  const TextureParameter& textureParameter(s32 i) const { return m_textures[i]; }

 private:
  bool link(GraphicsContext& context, u32 vertexShader, FragmentShaderProgram& fragment);
  s32 uniformLocation(const char* name) const;
  // The texture entry of the uniform, appended when new; -1 when the
  // uniform is absent or the table is full.
  s32 textureEntry(const char* name);
  void uploadFloat(const FloatParameter& p) const;
  void uploadMatrix(const MatrixParameter& p) const;
  void bindTexture(s32 unit, bool withUniform) const;

  GraphicsContext* m_context = nullptr;
  VertexShaderProgram m_vertex;
  FragmentShaderProgram m_fragment;
  FloatParameter m_floats[kMaxFloatParameters];
  s32 m_floatCount = 0;
  MatrixParameter m_matrices[kMaxMatrixParameters];
  s32 m_matrixCount = 0;
  TextureParameter m_textures[kMaxTextureParameters];
  s32 m_textureCount = 0;
  u32 m_program = 0;
  bool m_begun = false;
  String m_infoLog;
};

}  // namespace Rv
