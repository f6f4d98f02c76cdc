#pragma once
// Effect-element nodes: transformables that show a particle emitter or a
// 3D sprite as their renderable.
//
// Rv::Fp::EffectElement (0x4000, abstract).
// Rv::Fp::EffectElement_ParticleEmitter (0x4001): owns a ParticleEmitter
// (shared with the copies made without clone flag bit 2), steps it with
// its world matrix as a processable of its model and warms it up after the
// load and on reset. Its force-field indices name transformables of the
// model that must be force fields.
// Rv::Fp::EffectElement_Sprite3D (0x4002): a Sprite3D quad (material index,
// width, height).
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class EffectElement_creator : public Transformable_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class EffectElement : public TypeInfoableDerived<0x4000, Transformable, EffectElement, EffectElement_creator> {
  using Base = TypeInfoableDerived<0x4000, Transformable, EffectElement, EffectElement_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::EffectElement";
  EffectElement() = default;
  EffectElement(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {}
};

class EffectElement_ParticleEmitter_creator : public EffectElement_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class EffectElement_ParticleEmitter
    : public TypeInfoableDerived<0x4001, EffectElement, EffectElement_ParticleEmitter,
                                 EffectElement_ParticleEmitter_creator>,
      public Processable {
  using Base = TypeInfoableDerived<0x4001, EffectElement, EffectElement_ParticleEmitter,
                                   EffectElement_ParticleEmitter_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::EffectElement_ParticleEmitter";
  // Clone flag: the copy gets an emitter of its own.
  static constexpr unsigned kCloneEmitter = 0x4;

  // A node with a new empty emitter.
  EffectElement_ParticleEmitter();
  EffectElement_ParticleEmitter(InputStream& stream, ModelMeta& meta);

  ParticleEmitter* emitter() const { return static_cast<ParticleEmitter*>(renderable()); }

  // Transformable's, then the force-field indices become the nodes (an
  // index outside the model or naming no force field is corrupt data).
  void resolveReferences(ModelMeta& meta) override;
  using Transformable::addTo;
  void addTo(ModelMeta& meta) override;
  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  // An emitter of its own follows the copied model's force fields (the
  // source model may go first); a field the source does not list stays.
  void resolveCopy(const ModelMeta& source, const ModelMeta& target) override;

  // The emitter's reset, then the warm-up.
  void reset() override;
  // One step of the emitter under the node's world matrix.
  void process(float dt) override;
};

class Sprite3D : public RenderableSurface, public Renderable {
 public:
  Material* material() const override { return m_material.get(); }
  void setMaterial(Material& material) override { m_material = SharedPointer<Material>(&material); }
  // The immediate-mode quad; draws nothing yet.
  void render(Graphics&, PassParameters_*, const float*, unsigned) const override {}
  s32 nSurfaces() const override { return 1; }
  const RenderableSurface* surface(s32) const override { return this; }
  RenderableSurface* surface(s32) override { return this; }
  void removeSurface(s32) override {}
  // The sphere around the quad under the node.
  void getBoundingSphere(const Space& node, BoundingSphere_float& out) const override;
  int bound(const Space&, const Camera&) override { return 3; }
  int bound(const Frustum&, const Matrix_float&) const override { return 3; }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }

  float width = 0.0f;
  float height = 0.0f;

 private:
  SharedPointer<Material> m_material;
};

class EffectElement_Sprite3D_creator : public EffectElement_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class EffectElement_Sprite3D
    : public TypeInfoableDerived<0x4002, EffectElement, EffectElement_Sprite3D, EffectElement_Sprite3D_creator> {
  using Base = TypeInfoableDerived<0x4002, EffectElement, EffectElement_Sprite3D, EffectElement_Sprite3D_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::EffectElement_Sprite3D";
  EffectElement_Sprite3D();
  EffectElement_Sprite3D(InputStream& stream, ModelMeta& meta);
  ~EffectElement_Sprite3D() override;

  Sprite3D& sprite() { return *m_sprite; }
  using Transformable::addTo;
  void addTo(ModelMeta& meta) override;
  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

 private:
  // Held by the node; its reference makes it the node's renderable too.
  SharedPointer<Sprite3D> m_sprite;
};

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// Set once the shape, effect-element and force-field kinds are registered.
extern bool effects;
}  // namespace Rv::ForceLink
