// The effect language over arbitrary text (no OpenGL): the declaration
// parser in both modes and the whole compile with its preprocessing. A
// successful parse has a technique, every technique's table names the
// technique itself, and the code is cut inside the resolved text.
#include "rv/graphics/EffectMaterialCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const auto mode = static_cast<Rv::EffectMaterialCompiler::ParseMode>(data[0] & 1);
  const Rv::ConstString text(reinterpret_cast<const char*>(data + 1), static_cast<s32>(size - 1));

  Rv::DynamicArray<Rv::EffectSampler> samplers;
  Rv::DynamicArray<Rv::EffectTechnique> techniques;
  Rv::TextFileMessages messages("fuzz.fx");
  s32 first = -1;
  const bool ok = Rv::EffectMaterialCompiler::parse(mode, text, samplers, techniques, messages, &first);
  if (ok && techniques.isEmpty()) std::abort();
  if (!ok && messages.isEmpty()) std::abort();
  if (first < -1 || first >= text.length()) std::abort();
  for (s32 i = 0; i < techniques.count(); ++i)
    for (u8 entry : techniques[i].table)
      if (entry != i) std::abort();

  Rv::EffectMaterialCompiler compiler;
  Rv::ConstString code;
  Rv::StaticArray<const Rv::EffectSampler> compiledSamplers;
  Rv::StaticArray<const Rv::EffectTechnique> compiledTechniques;
  const bool compiled = compiler.parse(text, "fuzz", "fuzz.fx", code, compiledSamplers, compiledTechniques);
  if (compiled && compiledTechniques.count() == 0) std::abort();
  if (code.length() > text.length()) std::abort();
  return 0;
}
