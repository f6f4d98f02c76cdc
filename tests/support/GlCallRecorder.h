#pragma once
// Counts and records the OpenGL calls that the rendering layer makes through
// a Rv::GlFunctions table, passing each on to the real function. A test
// hands recorder.functions() to the code under test (e.g. to a graphics
// context) and reads back what was called. The recorder can also change
// what three queries answer: the extension string, the maximum texture
// size and the vertex uniform vectors, to exercise paths of devices other
// than the one the test runs on, and fail the compile of chosen shader
// texts, to exercise the paths of a compiler that refuses them.
//
// One recorder is active at a time (the newest); a table of a recorder that
// is gone passes calls straight on.
#include "rv/graphics/GlFunctions.h"
#include "rv/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvtest {

struct GlCall {
  std::string name;           // the table's field name, e.g. "enable"
  // Numeric arguments in order; pointers as 0, except the buffer offsets
  // of drawElements and vertexAttribPointer (their last argument), which
  // are recorded as numbers.
  std::vector<double> args;
};

class GlCallRecorder {
 public:
  explicit GlCallRecorder(const Rv::GlFunctions& real = Rv::glFunctions());
  ~GlCallRecorder();
  GlCallRecorder(const GlCallRecorder&) = delete;
  GlCallRecorder& operator=(const GlCallRecorder&) = delete;

  // The recording table.
  const Rv::GlFunctions& functions() const { return m_table; }
  const Rv::GlFunctions& real() const { return m_real; }

  const std::vector<GlCall>& calls() const { return m_calls; }
  void clear() { m_calls.clear(); }
  // The calls with that name; with args, only those whose arguments begin
  // with them.
  std::size_t count(std::string_view name) const;
  std::size_t count(std::string_view name, const std::vector<double>& args) const;
  std::vector<GlCall> callsNamed(std::string_view name) const;
  // "name(a, b)" lines, for messages and exact sequence checks.
  std::vector<std::string> lines() const;

  // getString(GL_EXTENSIONS) answers this text (null: no string) instead of
  // the real one.
  void setExtensions(std::optional<std::string> extensions);
  // getString(GL_RENDERER) answers this text instead of the real one (a
  // hardware device's name on Mesa's CPU rasteriser); empty restores it.
  void setRenderer(std::string renderer) { m_renderer = std::move(renderer); }
  // getIntegerv(GL_MAX_TEXTURE_SIZE) answers this instead (0 restores the
  // real answer).
  void setMaxTextureSize(int size) { m_maxTextureSize = size; }
  // The same for GL_MAX_VERTEX_UNIFORM_VECTORS (a small device's limits).
  void setMaxVertexUniformVectors(int vectors) { m_maxVertexUniformVectors = vectors; }

  // From now on every shader whose source text contains `text` fails to
  // compile: getShaderiv answers GL_COMPILE_STATUS false and the info log
  // is kRefusedLog (the real compile still runs). An empty text stops it;
  // shaders given their source before keep their answer.
  void failCompilesContaining(std::string text) { m_failingText = std::move(text); }
  static constexpr const char* kRefusedLog = "compile failed on request";

  // The bytes of every bufferData call, in order.
  const std::vector<std::vector<u8>>& bufferData() const { return m_bufferData; }
  // The bytes of every bufferSubData call, in order.
  const std::vector<std::vector<u8>>& bufferSubData() const { return m_bufferSubData; }

  // Used by the wrappers.
  static GlCallRecorder* active();
  void record(const char* name, std::vector<double> args) { m_calls.push_back(GlCall{name, std::move(args)}); }
  bool hasExtensionOverride() const { return m_hasExtensionOverride; }
  const char* extensionOverride() const { return m_extensionsNull ? nullptr : m_extensions.c_str(); }
  const std::string& rendererOverride() const { return m_renderer; }
  int maxTextureSize() const { return m_maxTextureSize; }
  int maxVertexUniformVectors() const { return m_maxVertexUniformVectors; }
  void addBufferData(const void* data, long size);
  void addBufferSubData(const void* data, long size);
  // Notes whether the shader's new source is to fail; whether it does.
  void noteShaderSource(u32 shader, const std::string& source);
  bool failsCompile(u32 shader) const;

 private:
  Rv::GlFunctions m_real;
  Rv::GlFunctions m_table;
  GlCallRecorder* m_previous;
  std::vector<GlCall> m_calls;
  bool m_hasExtensionOverride = false;
  bool m_extensionsNull = false;
  std::string m_extensions;
  std::string m_renderer;
  int m_maxTextureSize = 0;
  int m_maxVertexUniformVectors = 0;
  std::vector<std::vector<u8>> m_bufferData;
  std::vector<std::vector<u8>> m_bufferSubData;
  std::string m_failingText;
  std::vector<u32> m_failingShaders;
};

// Whether a space-separated extension list names the extension.
bool hasGlExtension(const char* list, std::string_view name);

// The real extension string of the current context with one extension
// token taken out (and the others kept in order).
std::string extensionsWithout(std::string_view name);

}  // namespace rvtest
