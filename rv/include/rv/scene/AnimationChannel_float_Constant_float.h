/*
 * Holds a single number that load_ or the constructor sets, that value hands back whatever time is
 * asked, and that addToValues and multiplyValues change in place for all later evaluations.
 */
#pragma once
// Rv::AnimationChannel_float_Constant_float (0x3006): one float at every
// time.
//
// Record after the type id: the f32 value. State: one
// f32; no cache; blends into a float node.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

class AnimationChannel_float_Constant_float;
using AnimationChannel_float_Constant_float_creator =
    AnimationChannelLoader<AnimationChannel_float_Constant_float, AnimationChannel_float_float_creator>;

class AnimationChannel_float_Constant_float
    : public TypeInfoableDerived<0x3006,
                                 AnimationChannel_ValuedBase<AnimationChannel_float_float, float,
                                                             AnimationOps::kState | AnimationOps::kReadState |
                                                                 AnimationOps::kBlend>,
                                 AnimationChannel_float_Constant_float, AnimationChannel_float_Constant_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Constant_float";

  // The default argument also makes this the default constructor, so a channel holds 0 until load_
  // overwrites it.
  explicit AnimationChannel_float_Constant_float(float value = 0.0f) : m_value(value) {}
  AnimationChannel_float_Constant_float(const AnimationChannel_float_Constant_float&) = default;

  // Reads the record.
  void load_(InputStream& stream) { m_value = stream.fread_le_float(); }

  int cacheSize() const override { return 0; }
  // The copy takes the value as edited so far; later edits to either object leave the other alone.
  AnimationChannel* clone() const override { return new AnimationChannel_float_Constant_float(*this); }

  float value(float) const override { return m_value; }
  // Edits accumulate in call order: from 2, adding 3 then multiplying by 2 gives 10, the reverse
  // 7.
  void addToValues(float d) override { m_value += d; }
  void multiplyValues(float m) override { m_value *= m; }

 private:
  f32 m_value;
};

}  // namespace Rv
