#pragma once
// Rv::GlslManager: the per-context cache of GLSL objects. Each distinct
// shader text is compiled once and each distinct pair of shaders linked
// once; users hold counted references by object name. Releasing only
// lowers a count: the objects whose count is 0 are deleted together by
// cleanup(), which the game flow calls after each completed change of flow
// object. A create of the same text or pair before that revives the object
// without compiling again.
//
// Main thread only, with the context current; no locking.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {

struct GlFunctions;

class GlslManager {
 public:
  struct ShaderNode {
    String source;  // an owned copy of the text, no terminating zero
    u32 hash = 0;   // of the text, to skip most byte comparisons
    u32 shader = 0;
    int refCount = 0;
  };
  struct ProgramNode {
    u32 vertexShader = 0;
    u32 fragmentShader = 0;
    u32 program = 0;
    int refCount = 0;
  };

  explicit GlslManager(const GlFunctions& gl) : m_gl(&gl) {}
  // Frees the nodes and texts; deletes no OpenGL object (they go with the
  // context).
  ~GlslManager() = default;
  GlslManager(const GlslManager&) = delete;
  GlslManager& operator=(const GlslManager&) = delete;

  // A shader compiled from the text (all `length` bytes of it, which need
  // not end in a zero), shared with earlier callers of the same bytes.
  // 0 when it does not compile: the compiler's message is then logged and,
  // when `infoLog` is given, stored there; nothing is cached.
  u32 createVertexShader(ConstString source, String* infoLog = nullptr);
  u32 createFragmentShader(ConstString source, String* infoLog = nullptr);
  // A program linked from the two shaders (in this order of attachment),
  // shared with earlier callers of the same pair. 0 when it does not link,
  // with the linker's message as above. Attribute and uniform locations
  // are the caller's to query.
  u32 createProgram(u32 vertexShader, u32 fragmentShader, String* infoLog = nullptr);

  // One reference fewer on the node holding the name; an unknown name
  // changes nothing. No OpenGL call.
  void deleteVertexShader(u32 shader);
  void deleteFragmentShader(u32 shader);
  void deleteProgram(u32 program);

  // Deletes every object whose count is 0 and forgets its node: vertex
  // shaders, then fragment shaders, then programs.
  void cleanup();

  const DynamicArray<ShaderNode>& vertexShaders() const { return m_vertexShaders; }
  const DynamicArray<ShaderNode>& fragmentShaders() const { return m_fragmentShaders; }
  const DynamicArray<ProgramNode>& programs() const { return m_programs; }

 private:
  u32 createShader(DynamicArray<ShaderNode>& nodes, u32 type, ConstString source, String* infoLog);

  const GlFunctions* m_gl;
  DynamicArray<ShaderNode> m_vertexShaders;
  DynamicArray<ShaderNode> m_fragmentShaders;
  DynamicArray<ProgramNode> m_programs;
};

}  // namespace Rv
