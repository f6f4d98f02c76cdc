#pragma once
// The declarations of an effect text as the effect compiler gives them:
// samplers with their sampler states, techniques with their passes, and the
// render states of each pass as (id, value) pairs. Effect materials copy
// what they keep of them.
#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/Types.h"

namespace Rv {

struct EffectState {
  u32 id = 0;
  u32 value = 0;

  friend bool operator==(const EffectState&, const EffectState&) = default;
};

struct EffectSampler {
  IString name;
  DynamicArray<EffectState> states;
};

struct EffectPass {
  IString name;
  // Empty when not given or given as NULL.
  IString vertexFunction;
  IString vertexProfile;
  IString pixelFunction;
  IString pixelProfile;
  // In statement order, after the rewrites of the parse mode.
  DynamicArray<EffectState> states;
};

struct EffectTechnique {
  IString name;
  u32 flags = 0;
  // Entry k: the technique to use when bits 4-7 of the render mode are k.
  u8 table[16] = {};
  DynamicArray<EffectPass> passes;
};

}  // namespace Rv
