#pragma once
// Rv::Animatable: the interface through which animation channels change
// scene nodes, skeletons, emitters, morph modifiers, materials and shaders.
//
// A channel never knows what it drives: it calls one typed setter with a
// parameter index, and the target decides what the index means. Targets are
// found either by their position in a model's animatable list (which every
// animatable joins while its model loads, through addTo) or by a category
// and the target's interned name.
//
// The class has no data of its own; a target class adds it beside its other
// bases and overrides the setters for the value kinds it accepts. A setter
// that a target does not override is a fault in the animation data: the
// base logs it (once per value kind for the whole program) and ignores the
// call.
#include "rv/IString.h"
#include "rv/Types.h"

#include <concepts>

namespace Rv {

class InputStream;
class ModelMeta;
class MorphemeInstance;
struct Matrix_float;
struct Point3_float;
struct Quaternion_float;
struct Scale3_float;

// Categories that animation nodes name. Targets below kFirstAnimatableCategory
// are indices into a model's animatable list.
inline constexpr u32 kFirstAnimatableCategory = 0x100000;
inline constexpr u32 kAnimatableCategorySpace = 0x200000;           // scene nodes of every kind
inline constexpr u32 kAnimatableCategoryEffectMaterial = 0x201000;  // effect materials
inline constexpr u32 kAnimatableCategoryParticleEmitter = 0x202000;
inline constexpr u32 kAnimatableCategorySkeleton = 0xFFFFFFFF;  // reached through its joints only
// Targets that can be reached by index only (shaders, morph modifiers).
inline constexpr u32 kAnimatableCategoryNone = 0;

// The value kinds of the typed setters, as the unsupported-setter log names
// them.
enum class AnimatableValueKind : u8 { Bool, Float, Point, Quaternion, Scale, Matrix, Matrix3x3, Matrix3x4, Count };

class Animatable {
 public:
  Animatable() = default;
  // The constructor of a target read from a model file; reads nothing.
  Animatable(InputStream& stream, ModelMeta& meta);
  virtual ~Animatable();

  virtual u32 animatableCategory() const = 0;
  // The name matched by category bindings; a null string for targets that
  // have none (see noName).
  virtual const IString& animatableName() const = 0;
  // The object that takes this target's channels, and the parameter it
  // takes them under. The base answers the object itself and leaves the
  // parameter as it is.
  virtual Animatable* animatableForward(int& parameter);

  virtual void animatableSet(int parameter, bool value);
  virtual void animatableSet(int parameter, float value);
  virtual void animatableSet(int parameter, const Point3_float& value);
  virtual void animatableSet(int parameter, const Quaternion_float& value);
  virtual void animatableSet(int parameter, const Scale3_float& value);
  virtual void animatableSet(int parameter, const Matrix_float& value);
  // From the upper 3x3 part of the matrix.
  virtual void animatableSet_3x3(int parameter, const Matrix_float& value);
  // From 12 floats: four rows of three.
  virtual void animatableSet_3x4(int parameter, const float* value);
  // Nothing calls it; kept for targets that drive another animation system.
  virtual void addTo(MorphemeInstance& instance);

  // The animatable part of a model record is empty: reads nothing.
  void load(InputStream& stream, ModelMeta& meta);
  // Registers the object in the model being loaded and returns its index in
  // the model's animatable list (the index animation files refer to).
  template <class Meta = ModelMeta>
    requires requires(Meta& meta, Animatable* animatable) {
      { meta.addAnimatable(animatable) } -> std::convertible_to<int>;
    }
  int addTo(Meta& meta) {
    return meta.addAnimatable(this);
  }

  // The null name, for targets without one.
  static const IString& noName();

 protected:
  Animatable(const Animatable&) = default;
  Animatable& operator=(const Animatable&) = default;

 private:
  void unsupported(AnimatableValueKind kind, int parameter) const;
};

namespace detail {
// Lets the next unsupported setter of every value kind be logged again.
void resetAnimatableLog();
}  // namespace detail

}  // namespace Rv
