#pragma once
// Vertex programs (type-id family 0xF000): per-vertex pushes of the
// immediate-mode path of other platforms. Each kind holds one word, and its
// record is that word (u32, little-endian). They are loaded, copied and
// compared here; running them is not provided on this platform (run() must
// not be called).
#include "rv/InputStream.h"
#include "rv/TypeInfo.h"

namespace Rv {

class Graphics;
class ModelMeta;
class VertexProgram;
struct VerteXX;

class VertexProgram_creator {
 public:
  virtual ~VertexProgram_creator();
  // The root is abstract: corrupt data, to the stream's error handler.
  virtual VertexProgram* create(InputStream& stream, ModelMeta& meta);
};

template <class Kind>
class VertexProgramKind_creator : public VertexProgram_creator {
 public:
  VertexProgram* create(InputStream& stream, ModelMeta&) override {
    auto* program = new Kind();
    program->m_word = stream.fread_le_u32();
    return program;
  }
};

class VertexProgram : public TypeInfoableRoot<0xF000, VertexProgram, VertexProgram_creator> {
 public:
  static constexpr char kTypeName[] = "VertexProgram";

  virtual ~VertexProgram();
  // Not provided on this platform.
  virtual void run(Graphics& graphics, VerteXX& vertex);

  u32 m_word = 0;

 protected:
  VertexProgram() = default;
};

class VertexProgram_ClipSpacePush;
class VertexProgram_ModelSpacePush;
class VertexProgram_CartoonPush;

class VertexProgram_ClipSpacePush
    : public TypeInfoableDerived<0xF001, VertexProgram, VertexProgram_ClipSpacePush,
                                 VertexProgramKind_creator<VertexProgram_ClipSpacePush>> {
 public:
  static constexpr char kTypeName[] = "VertexProgram_ClipSpacePush";
};

class VertexProgram_ModelSpacePush
    : public TypeInfoableDerived<0xF002, VertexProgram, VertexProgram_ModelSpacePush,
                                 VertexProgramKind_creator<VertexProgram_ModelSpacePush>> {
 public:
  static constexpr char kTypeName[] = "VertexProgram_ModelSpacePush";
};

class VertexProgram_CartoonPush
    : public TypeInfoableDerived<0xF003, VertexProgram, VertexProgram_CartoonPush,
                                 VertexProgramKind_creator<VertexProgram_CartoonPush>> {
 public:
  static constexpr char kTypeName[] = "VertexProgram_CartoonPush";
};

namespace ForceLink {
// Set by the vertex-program module's static initialiser, which registers
// the family.
extern bool vertexPrograms;
}  // namespace ForceLink

}  // namespace Rv
