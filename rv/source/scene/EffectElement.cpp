/*
 * Provides scene nodes that show a particle emitter or a flat sprite as their renderable,
 * including loading, cloning and registration with a model. An emitter is loaded with force fields
 * given as indices; resolveReferences turns these into pointers once the model's node table is
 * filled. A clone may share the emitter with its source or get its own, and resolveCopy afterwards
 * redirects an emitter of its own to the force fields of the target model. Processing and
 * resetting pass the node's world matrix to the emitter.
 */
#include "rv/scene/EffectElement.h"

#include "SceneRead.h"
#include "rv/scene/ForceField.h"
#include "rv/scene/ModelMeta.h"

#include <cmath>

namespace Rv::Fp {

Space* EffectElement_creator::create(InputStream&, ModelMeta&) { return nullptr; }

// --- Particle emitter node

Space* EffectElement_ParticleEmitter_creator::create(InputStream& stream, ModelMeta& meta) {
  return new EffectElement_ParticleEmitter(stream, meta);
}

EffectElement_ParticleEmitter::EffectElement_ParticleEmitter() { setRenderable(new ParticleEmitter()); }

EffectElement_ParticleEmitter::EffectElement_ParticleEmitter(InputStream& stream, ModelMeta& meta)
    : Base(stream, meta) {
  // The emitter is attached before it is loaded, so the node already holds it if the read fails.
  auto* made = new ParticleEmitter();
  setRenderable(made);
  made->load(stream, meta);
  // The force fields are not known yet: the warm-up runs without them.
  made->warmUp(getWorldMatrix());
}

void EffectElement_ParticleEmitter::resolveReferences(ModelMeta& meta) {
  Transformable::resolveReferences(meta);
  ParticleEmitter* e = emitter();
  // An emitter without stored indices keeps its force field list as it is.
  if (!e || e->forceFieldIndices.isEmpty()) return;
  auto& tables = tModelMeta<Tc>::of(meta);
  // Cleared first, so that resolving again does not add the fields twice.
  e->forceFields.removeAll();
  for (u32 index : e->forceFieldIndices) {
    // An index outside the table and a node of another kind both end as null and are reported as
    // corrupt data. In a table of 5 nodes, index 5 is the first one rejected.
    ForceField* field = index < u32(tables.transformables.count())
                            ? dynamic_cast<ForceField*>(tables.transformables[s32(index)])
                            : nullptr;
    if (!field) tables.failCorrupt("particle emitter force field that names no force-field node");
    e->forceFields.add(field);
  }
}

void EffectElement_ParticleEmitter::addTo(ModelMeta& meta) {
  // Both bases register their own part, followed by what the emitter brings along.
  Transformable::addTo(meta);
  Processable::addTo(meta);
  if (ParticleEmitter* e = emitter()) e->addTo(meta);
}

Space* EffectElement_ParticleEmitter::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new EffectElement_ParticleEmitter();
  copyTo_(*copy, flags);
  ParticleEmitter* own = emitter();
  // The default constructor has given the copy an emitter, which must go when the source has none.
  if (!own) {
    copy->setRenderable(nullptr);
    return copy;
  }
  // Without the flag, source and copy run the same emitter, so processing either node advances the
  // same particles.
  if (!(flags & kCloneEmitter)) {
    copy->setRenderable(own);
  } else {
    ParticleEmitter* made = copy->emitter();
    own->cloneInto(flags == 0xFFFFFFFFu, *made);
    if (flags != 0xFFFFFFFFu && own->material()) {
      // Materials are matched by position: the source's material 3 becomes the target's material
      // 3. Without a counterpart, the emitter keeps what cloneInto left. A clone with the full
      // flag value skips this lookup.
      const s32 position = source.index(*own->material());
      if (position >= 0 && position < target.materials.count() && target.materials[position])
        made->setMaterial(*target.materials[position]);
    }
    if (flags == 0xFFFFFFFFu || (flags & 2u)) {
      for (SharedPointer<Mesh>& mesh : made->meshes) mesh = SharedPointer<Mesh>(mesh->clone(flags, source, target));
    }
  }
  return copy;
}

void EffectElement_ParticleEmitter::resolveCopy(const ModelMeta& source, const ModelMeta& target) {
  ParticleEmitter* e = emitter();
  if (!e || e->forceFields.isEmpty()) return;
  const auto& from = tModelMeta<Tc>::of(source);
  const auto& to = tModelMeta<Tc>::of(target);
  // A shared emitter is the source's own: its fields stay.
  for (Transformable* node : from.transformables)
    if (auto* element = dynamic_cast<EffectElement_ParticleEmitter*>(node))
      if (element != this && element->emitter() == e) return;
  // The loop variable is a reference to the pointer, so the assignment below changes the emitter's
  // list. A field with no force field at the same position in the target keeps its old pointer.
  for (ForceField*& field : e->forceFields) {
    const s32 position = from.indexOfTransformable(*field);
    if (position >= 0 && position < to.transformables.count())
      if (auto* mapped = dynamic_cast<ForceField*>(to.transformables[position])) field = mapped;
  }
}

void EffectElement_ParticleEmitter::reset() {
  if (ParticleEmitter* e = emitter()) {
    e->reset();
    // Unlike the warm-up during loading, this one can run with the force fields resolved.
    e->warmUp(getWorldMatrix());
  }
}

void EffectElement_ParticleEmitter::process(float dt) {
  if (ParticleEmitter* e = emitter()) e->process(dt, getWorldMatrix());
}

// --- Sprite

void Sprite3D::getBoundingSphere(const Space& node, BoundingSphere_float& out) const {
  const Matrix_float& m = node.getWorldMatrix();
  out.centre = m.getTranslation();
  // Half the diagonal, scaled by the length of the first matrix column: 3 by 4 at scale 2 gives
  // 0.5 * 5 * 2 = 5. This takes the scale to be the same along the axes.
  out.radius = 0.5f * std::sqrt(width * width + height * height) * m.getColumn(0).length();
}

Space* EffectElement_Sprite3D_creator::create(InputStream& stream, ModelMeta& meta) {
  return new EffectElement_Sprite3D(stream, meta);
}

EffectElement_Sprite3D::EffectElement_Sprite3D() : m_sprite(new Sprite3D()) { setRenderable(m_sprite.get()); }

EffectElement_Sprite3D::EffectElement_Sprite3D(InputStream& stream, ModelMeta& meta)
    : Base(stream, meta), m_sprite(new Sprite3D()) {
  setRenderable(m_sprite.get());
  const u32 index = stream.fread_le_u32();
  // The index is checked before use, and an empty slot in the material table counts as corrupt as
  // well.
  if (index >= u32(meta.materials.count()) || !meta.materials[s32(index)])
    detail::corrupt(stream, "sprite material outside the model");
  m_sprite->setMaterial(*meta.materials[s32(index)]);
  m_sprite->width = stream.fread_le_float();
  m_sprite->height = stream.fread_le_float();
}

EffectElement_Sprite3D::~EffectElement_Sprite3D() = default;

void EffectElement_Sprite3D::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  if (Material* m = m_sprite->material()) meta.add(*m);
}

Space* EffectElement_Sprite3D::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new EffectElement_Sprite3D();
  copyTo_(*copy, flags);
  // The copy has its own sprite but is given the source's material, with no lookup by position in
  // the target model.
  if (Material* m = m_sprite->material()) copy->m_sprite->setMaterial(*m);
  copy->m_sprite->width = m_sprite->width;
  copy->m_sprite->height = m_sprite->height;
  return copy;
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {

// The lambda runs when this variable is initialized, and its calls make sure the type records are
// created.
bool effects = [] {
  Fp::ParticleEmitterShape_OmniZ::staticTypeInfo();
  Fp::ParticleEmitterShape_PlaneZ::staticTypeInfo();
  Fp::ParticleEmitterShape_DiskJetZ::staticTypeInfo();
  Fp::ParticleEmitterShape_CylinderSurface::staticTypeInfo();
  Fp::ParticleEmitterShape_Sphere::staticTypeInfo();
  Fp::EffectElement_ParticleEmitter::staticTypeInfo();
  Fp::EffectElement_Sprite3D::staticTypeInfo();
  Fp::ForceField_Constant::staticTypeInfo();
  Fp::ForceField_PointQuadraticDecay::staticTypeInfo();
  Fp::ForceField_PointExponentialDecay::staticTypeInfo();
  return true;
}();

}  // namespace Rv::ForceLink
