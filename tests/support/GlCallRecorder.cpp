/*
 * Builds an OpenGL function table whose entries log a call and then forward it, unless a test has
 * overridden the answer. Wrappers are generated from the function lists; hand-written hooks
 * replace some of them where an answer can be changed or where plain numbers would lose something,
 * such as buffer contents. The table holds bare function pointers with no object attached, so each
 * entry finds its recorder through one global pointer, set on construction and put back on
 * destruction. Nothing here locks, so recorders and recorded calls belong on one thread.
 */
#include "support/GlCallRecorder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace rvtest {

namespace {

// Recorders nest like a stack through m_previous, so they must be destroyed in the reverse order
// of their creation.
GlCallRecorder* g_active = nullptr;

template <class T>
double asNumber(T value) {
  // The branch is chosen at compile time because a pointer has no conversion to double; the cast
  // would not compile for it.
  if constexpr (std::is_pointer_v<T>) {
    return 0;
  } else {
    return static_cast<double>(value);
  }
}

// The ids and kNames expand the same two lists in the same order, which is what makes kNames[id_x]
// the name of field x. Change both together or calls are logged under wrong names.
enum FunctionId {
#define RV_ID(field, ...) id_##field,
  RV_GL_CORE_FUNCTIONS(RV_ID) RV_GL_EXTENSION_FUNCTIONS(RV_ID)
#undef RV_ID
};

const char* const kNames[] = {
#define RV_NAME(field, ...) #field,
    RV_GL_CORE_FUNCTIONS(RV_NAME) RV_GL_EXTENSION_FUNCTIONS(RV_NAME)
#undef RV_NAME
};

// A wrapper per table field: records the call, then passes it to the real
// table of the active recorder (or the system's functions when none is).
template <auto Field, int Id>
struct Wrap;

// Takes the return and parameter types from the member pointer, so each field gets its own static
// function of matching signature, which can be stored in the table as a plain pointer.
template <class R, class... A, R (*Rv::GlFunctions::*Field)(A...), int Id>
struct Wrap<Field, Id> {
  static R call(A... args) {
    GlCallRecorder* recorder = GlCallRecorder::active();
    if (!recorder) return (Rv::glFunctions().*Field)(args...);
    // Logged before forwarding, so the log keeps the order in which calls were made. A function
    // without arguments gives an empty list.
    recorder->record(kNames[Id], std::vector<double>{asNumber(args)...});
    return (recorder->real().*Field)(args...);
  }
};

const GLubyte* GL_APIENTRY getStringHook(GLenum name) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().getString(name);
  recorder->record("getString", {double(name)});
  // Tests the flag rather than the text, because the override may itself be a null string, which
  // is then the answer.
  if (name == GL_EXTENSIONS && recorder->hasExtensionOverride())
    return reinterpret_cast<const GLubyte*>(recorder->extensionOverride());
  // The returned pointer belongs to the recorder and lasts only until the renderer text changes or
  // the recorder is gone.
  if (name == GL_RENDERER && !recorder->rendererOverride().empty())
    return reinterpret_cast<const GLubyte*>(recorder->rendererOverride().c_str());
  return recorder->real().getString(name);
}

void GL_APIENTRY getIntegervHook(GLenum name, GLint* value) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().getIntegerv(name, value);
  recorder->record("getIntegerv", {double(name)});
  // An override writes a single value and skips the real query; zero or less leaves the real
  // answer in place.
  if (name == GL_MAX_TEXTURE_SIZE && recorder->maxTextureSize() > 0) {
    *value = recorder->maxTextureSize();
    return;
  }
  if (name == GL_MAX_VERTEX_UNIFORM_VECTORS && recorder->maxVertexUniformVectors() > 0) {
    *value = recorder->maxVertexUniformVectors();
    return;
  }
  recorder->real().getIntegerv(name, value);
}

void GL_APIENTRY bufferDataHook(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().bufferData(target, size, data, usage);
  recorder->record("bufferData", {double(target), double(size), 0, double(usage)});
  // The bytes are copied during the call, since OpenGL lets the caller reuse its memory as soon as
  // bufferData returns.
  recorder->addBufferData(data, long(size));
  recorder->real().bufferData(target, size, data, usage);
}

void GL_APIENTRY bufferSubDataHook(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().bufferSubData(target, offset, size, data);
  recorder->record("bufferSubData", {double(target), double(offset), double(size), 0});
  recorder->addBufferSubData(data, long(size));
  recorder->real().bufferSubData(target, offset, size, data);
}

// Buffer offsets are passed as pointers; these record them as numbers.
void GL_APIENTRY drawElementsHook(GLenum mode, GLsizei count, GLenum type, const void* offset) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().drawElements(mode, count, type, offset);
  // A draw starting at byte 12 of the index buffer is logged with 12 as its last argument, where
  // the generic wrapper would log 0.
  recorder->record("drawElements",
                   {double(mode), double(count), double(type), double(reinterpret_cast<std::uintptr_t>(offset))});
  recorder->real().drawElements(mode, count, type, offset);
}

void GL_APIENTRY vertexAttribPointerHook(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                         const void* offset) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().vertexAttribPointer(index, size, type, normalized, stride, offset);
  recorder->record("vertexAttribPointer", {double(index), double(size), double(type), double(normalized),
                                           double(stride), double(reinterpret_cast<std::uintptr_t>(offset))});
  recorder->real().vertexAttribPointer(index, size, type, normalized, stride, offset);
}

void GL_APIENTRY shaderSourceHook(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().shaderSource(shader, count, strings, lengths);
  recorder->record("shaderSource", {double(shader), double(count), 0, 0});
  std::string source;
  // Joins the pieces as OpenGL does, so a failing text that spans two strings is still found. A
  // missing or negative length means the piece ends at its null character.
  for (GLsizei i = 0; strings && i < count; ++i) {
    if (!strings[i]) continue;
    if (lengths && lengths[i] >= 0) {
      source.append(strings[i], std::size_t(lengths[i]));
    } else {
      source.append(strings[i]);
    }
  }
  recorder->noteShaderSource(shader, source);
  recorder->real().shaderSource(shader, count, strings, lengths);
}

void GL_APIENTRY getShaderivHook(GLuint shader, GLenum name, GLint* value) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().getShaderiv(shader, name, value);
  recorder->record("getShaderiv", {double(shader), double(name), 0});
  // Only these two queries are answered here; other names still reach the real shader. The log
  // length counts the terminating null, so the 25 characters of kRefusedLog are reported as 26.
  if (recorder->failsCompile(shader) && (name == GL_COMPILE_STATUS || name == GL_INFO_LOG_LENGTH)) {
    *value = name == GL_COMPILE_STATUS ? GL_FALSE : GLint(std::strlen(GlCallRecorder::kRefusedLog) + 1);
    return;
  }
  recorder->real().getShaderiv(shader, name, value);
}

void GL_APIENTRY getShaderInfoLogHook(GLuint shader, GLsizei size, GLsizei* written, GLchar* log) {
  GlCallRecorder* recorder = GlCallRecorder::active();
  if (!recorder) return Rv::glFunctions().getShaderInfoLog(shader, size, written, log);
  recorder->record("getShaderInfoLog", {double(shader), double(size), 0, 0});
  if (!recorder->failsCompile(shader)) return recorder->real().getShaderInfoLog(shader, size, written, log);
  GLsizei n = 0;
  if (log && size > 0) {
    // Leaves room for the null: a size of 10 copies 9 characters and reports 9 written. With a
    // size of 0 the log is untouched and 0 is reported.
    n = GLsizei(std::min(std::strlen(GlCallRecorder::kRefusedLog), std::size_t(size - 1)));
    std::memcpy(log, GlCallRecorder::kRefusedLog, std::size_t(n));
    log[n] = 0;
  }
  if (written) *written = n;
}

}  // namespace

// Fills the table in two passes: generic wrappers first, then the hooks, which must come later to
// replace them. An extension function that the real table lacks stays null, so code that checks
// for it takes the same path as without a recorder.
GlCallRecorder::GlCallRecorder(const Rv::GlFunctions& real) : m_real(real), m_table(), m_previous(g_active) {
#define RV_WRAP(field, ...) m_table.field = &Wrap<&Rv::GlFunctions::field, id_##field>::call;
  RV_GL_CORE_FUNCTIONS(RV_WRAP)
#undef RV_WRAP
#define RV_WRAP_EXT(field, ...) \
  m_table.field = m_real.field ? &Wrap<&Rv::GlFunctions::field, id_##field>::call : nullptr;
  RV_GL_EXTENSION_FUNCTIONS(RV_WRAP_EXT)
#undef RV_WRAP_EXT
  m_table.getString = &getStringHook;
  m_table.getIntegerv = &getIntegervHook;
  m_table.bufferData = &bufferDataHook;
  m_table.bufferSubData = &bufferSubDataHook;
  m_table.drawElements = &drawElementsHook;
  m_table.vertexAttribPointer = &vertexAttribPointerHook;
  m_table.shaderSource = &shaderSourceHook;
  m_table.getShaderiv = &getShaderivHook;
  m_table.getShaderInfoLog = &getShaderInfoLogHook;
  g_active = this;
}

GlCallRecorder::~GlCallRecorder() {
  // A recorder that is no longer the newest leaves the active pointer alone.
  if (g_active == this) g_active = m_previous;
}

GlCallRecorder* GlCallRecorder::active() { return g_active; }

std::size_t GlCallRecorder::count(std::string_view name) const {
  std::size_t n = 0;
  for (const GlCall& call : m_calls) n += call.name == name;
  return n;
}

std::size_t GlCallRecorder::count(std::string_view name, const std::vector<double>& args) const {
  std::size_t n = 0;
  for (const GlCall& call : m_calls) {
    // Compares a prefix: {1} matches a call with (1, 2) but not (2, 1), and an empty list matches
    // every call of that name. A call with fewer arguments than asked for is skipped.
    if (call.name != name || call.args.size() < args.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < args.size(); ++i) same = same && call.args[i] == args[i];
    n += same;
  }
  return n;
}

std::vector<GlCall> GlCallRecorder::callsNamed(std::string_view name) const {
  std::vector<GlCall> out;
  for (const GlCall& call : m_calls)
    if (call.name == name) out.push_back(call);
  return out;
}

std::vector<std::string> GlCallRecorder::lines() const {
  std::vector<std::string> out;
  for (const GlCall& call : m_calls) {
    std::ostringstream line;
    line << call.name << "(";
    // Numbers print with the stream's default six significant digits, so 1234567 reads
    // 1.23457e+06.
    for (std::size_t i = 0; i < call.args.size(); ++i) line << (i ? ", " : "") << call.args[i];
    line << ")";
    out.push_back(line.str());
  }
  return out;
}

void GlCallRecorder::setExtensions(std::optional<std::string> extensions) {
  // Set even when no text is given, so that a null answer differs from no override.
  m_hasExtensionOverride = true;
  m_extensionsNull = !extensions.has_value();
  m_extensions = extensions.value_or("");
}

void GlCallRecorder::addBufferData(const void* data, long size) {
  const u8* bytes = static_cast<const u8*>(data);
  // Null data or a size of zero still adds an empty entry, which keeps entry n in step with the
  // nth bufferData call.
  m_bufferData.emplace_back(bytes && size > 0 ? std::vector<u8>(bytes, bytes + size) : std::vector<u8>());
}

void GlCallRecorder::addBufferSubData(const void* data, long size) {
  const u8* bytes = static_cast<const u8*>(data);
  m_bufferSubData.emplace_back(bytes && size > 0 ? std::vector<u8>(bytes, bytes + size) : std::vector<u8>());
}

void GlCallRecorder::noteShaderSource(u32 shader, const std::string& source) {
  // Drops the earlier verdict first, so new source is judged afresh and an id is held at most
  // once.
  m_failingShaders.erase(std::remove(m_failingShaders.begin(), m_failingShaders.end(), shader), m_failingShaders.end());
  // The empty check is needed because find of an empty text succeeds in every source.
  if (!m_failingText.empty() && source.find(m_failingText) != std::string::npos) m_failingShaders.push_back(shader);
}

bool GlCallRecorder::failsCompile(u32 shader) const {
  return std::find(m_failingShaders.begin(), m_failingShaders.end(), shader) != m_failingShaders.end();
}

bool hasGlExtension(const char* list, std::string_view name) {
  if (!list) return false;
  std::istringstream tokens{std::string(list)};
  std::string token;
  // Compares whole tokens, so a name that is only the beginning of a longer extension name does
  // not match.
  while (tokens >> token)
    if (token == name) return true;
  return false;
}

std::string extensionsWithout(std::string_view name) {
  // Asks the system's functions directly, so a recorder's extension override has no effect here.
  // It needs a current context; a null answer is treated as an empty list.
  const char* list = reinterpret_cast<const char*>(Rv::glFunctions().getString(GL_EXTENSIONS));
  std::istringstream tokens{std::string(list ? list : "")};
  std::string token, out;
  while (tokens >> token) {
    if (token == name) continue;
    // Adds the space only between kept tokens, so removing the first or last leaves no stray
    // space.
    if (!out.empty()) out += ' ';
    out += token;
  }
  return out;
}

}  // namespace rvtest
