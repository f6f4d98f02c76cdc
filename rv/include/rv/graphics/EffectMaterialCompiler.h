#pragma once
// Rv::EffectMaterialCompiler: reads the effect language. An effect text is
// GLSL code for vertex and fragment shaders (split into sections between
// "// RVBEGIN name" and "// RVEND" lines, which effect materials cut out),
// followed by declarations of samplers, techniques and passes with their
// render states:
//
//   uniform sampler2D diffuseMap;
//   sampler envMap = sampler_state { MinFilter = Linear; AddressU = Clamp; };
//   technique t0 <string note = "any annotation";> {
//     pass p0 {
//       VertexShader = compile glsl vs_main();
//       PixelShader = compile glsl fs_main();
//       RvBlend = add;
//       DepthFunc = LEqual;
//       BlendFunc = int2(SrcAlpha,One);
//     }
//   }
//
// Compiling a text resolves its conditional blocks for this platform (with
// the preprocessor tree, line numbers kept), parses the declarations and
// keeps the GLSL code in front of the first technique the parser met. Every
// result is cached by the exact source bytes for the program's run.
//
// Effect texts come with table packages (outside data): the parser reads
// only within the text, reports the first error as a message with its file
// and line and stops there. Messages are logged; a text that fails to
// compile is reported as failed and cached as such.
//
// No lock: used from the thread that resolves materials.
#include "rv/DynamicArray.h"
#include "rv/graphics/EffectRecords.h"
#include "rv/PureString.h"
#include "rv/StaticArray.h"
#include "rv/String.h"
#include "rv/TextFileMessages.h"
#include "rv/Types.h"

namespace Rv {

class EffectMaterialCompiler {
 public:
  // 0: the general render-state set; 1: the OpenGL set (this platform).
  enum ParseMode : s32 { ParseMode_General = 0, ParseMode_OpenGl = 1 };
  // Indices of techniques must fit the bytes of a technique table.
  static constexpr s32 kMaxTechniques = 256;

  struct ParserNode {
    String source;  // the source bytes
    u32 hash = 0;   // of the source, to skip most comparisons
    String code;    // the resolved GLSL code in front of the first technique
    DynamicArray<EffectSampler> samplers;
    DynamicArray<EffectTechnique> techniques;
    bool succeeded = false;
    String messages;  // what the compile reported, "" when nothing
  };

  static bool useDiskCache;

  // The program's compiler (effectMaterialCompiler) is registered with the
  // base library's start list (an empty routine) and exit list (destroy),
  // both at priority 200.
  EffectMaterialCompiler();
  ~EffectMaterialCompiler();
  EffectMaterialCompiler(const EffectMaterialCompiler&) = delete;
  EffectMaterialCompiler& operator=(const EffectMaterialCompiler&) = delete;

  // Compiles the source, or finds it in the cache, and returns views of the
  // cached results, valid until destroy(). True when the text compiled: its
  // conditional blocks were well formed, the declaration parse reached the
  // end and found a technique. A failed compile logs its messages (the
  // cached result then keeps what was parsed before the error). `name` is
  // not used; `fileName` names the text in messages.
  bool parse(ConstString source, ConstString name, ConstString fileName, ConstString& code,
             StaticArray<const EffectSampler>& samplers, StaticArray<const EffectTechnique>& techniques);

  // The declaration parser over resolved text: appends the samplers and
  // techniques it reads. True when it reached the end of the text and at
  // least one technique exists; otherwise one message for the first error.
  // When given, firstTechnique receives the offset in `code` of the first
  // "technique" keyword the parser met, -1 when none.
  static bool parse(ParseMode mode, ConstString code, DynamicArray<EffectSampler>& samplers,
                    DynamicArray<EffectTechnique>& techniques, TextFileMessages& messages,
                    s32* firstTechnique = nullptr);

  // Frees every cached result.
  void destroy();

  s32 nodeCount() const { return m_nodes.count(); }
  const ParserNode& node(s32 i) const { return *m_nodes[i]; }

 private:
  ParserNode& compile(ConstString source, ConstString fileName, u32 hash);

  DynamicArray<ParserNode*> m_nodes;
};

extern EffectMaterialCompiler effectMaterialCompiler;

class Log;
// The channel of the compiler's messages ("effect", under "rv").
extern Log log_effect;

}  // namespace Rv
