/*
 * Supplies the base class of vertex programs: its creator rejects the abstract type as corrupt
 * stream data, and running a program is treated as unreachable.
 */
#include "rv/graphics/VertexProgram.h"

#include "rv/Unreachable.h"

namespace Rv {

namespace ForceLink {
bool vertexPrograms = (VertexProgram_ClipSpacePush::staticTypeInfo(), VertexProgram_ModelSpacePush::staticTypeInfo(),
                       VertexProgram_CartoonPush::staticTypeInfo(), true);
}  // namespace ForceLink

VertexProgram_creator::~VertexProgram_creator() = default;

VertexProgram* VertexProgram_creator::create(InputStream& stream, ModelMeta&) {
  // Set before failRead, which does not return; hence no return statement.
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("abstract vertex program type in stream");
}

VertexProgram::~VertexProgram() = default;

void VertexProgram::run(Graphics&, VerteXX&) { unreachable("vertex programs do not run on this platform"); }

}  // namespace Rv
