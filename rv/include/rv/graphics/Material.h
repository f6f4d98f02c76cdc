#pragma once
// Rv::Material: how a surface of a model is drawn (its passes, render
// states, shader programs and parameter values). Every material kind
// derives from it; materials are read from model files by type id (family
// root 0x5000), held through Rv::SharedPointer, registered in
// Rv::materialRepository, bound to their textures once the texture registry
// has loaded its files, uploaded per graphics context and drawn by the
// scene renderer through the pass protocol:
//
//   n = begin(context, mode);
//   for (k = 0; k < n; ++k) {
//     beginPass(context, mode + k);   // the pass record for the surfaces
//     ... setPass(graphics, record, matrices, flags) per surface ...
//     endPass(context, mode + k);
//   }
//   end(context, mode + n);
//
// Bits 0 to 3 of the render mode select the pass, bits 4 to 7 a technique.
// Surfaces are ordered by sceneRenderPriority() and, within a priority
// whose two lowest bits are clear, by sortHint().
//
// The record of a material in a model file: a u32 type id (0: none), the
// base record (name as a u32 length, 0xFFFFFFFF for none, and its bytes;
// renderPriority u32; materialFlag u8), then the kind's own record. A
// kind's creator builds it from the stream; a creator must release what it
// made when a read fails (the read unwinds through it).
#include "rv/GraphicsResource.h"
#include "rv/IString.h"
#include "rv/SharedPointer.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"

namespace Rv {

class Graphics;
class GraphicsContext;
class InputStream;
class Material;
class ModelMeta;
// The parameter block of one compiled pass (the effect materials' record).
struct PassParameters;
using PassParameters_ = PassParameters;

class Material_creator {
 public:
  virtual ~Material_creator();
  // The root kind is abstract: a record carrying its id is corrupt data
  // and goes to the stream's error handler.
  virtual Material* create(InputStream& stream, ModelMeta& meta);
};

class Material : public GraphicsResource,
                 public TypeInfoableRoot<0x5000, Material, Material_creator>,
                 public ReferenceCounted {
 public:
  static constexpr const char kTypeName[] = "Material";

  // An empty material: no name, priority and flag 0, not dirty.
  Material();
  // Reads the base record; the instance hash is marked dirty.
  Material(InputStream& stream, ModelMeta& meta);
  ~Material() override;

  // GraphicsResource: upload and removeFrom are the kind's; by default a
  // material holds nothing in main memory.
  s32 sizeInMainMemory() const override { return 0; }

  // A new, unregistered copy.
  virtual Material* clone() const = 0;
  virtual u32 sceneRenderPriority() const = 0;
  virtual u32 sortHint(GraphicsContext& context, unsigned renderMode) const;
  virtual s32 nPasses(GraphicsContext& context) const = 0;
  // Returns the number of passes to run.
  virtual s32 begin(GraphicsContext& context, s32 renderMode) const = 0;
  // Makes a pass current; its record, or null.
  virtual PassParameters_* beginPass(GraphicsContext& context, s32 renderMode) const = 0;
  // Per-surface settings inside a pass: matrices are the world, a second
  // and the world-view-projection 4x4 matrices; flags the render mode in
  // the low 16 bits and node flags above (bit 18: mirrored).
  virtual void setPass(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned flags) const = 0;
  virtual void endPass(GraphicsContext& context, s32 renderMode) const = 0;
  virtual void end(GraphicsContext& context, s32 renderMode) const = 0;
  // Enters the material (and what it depends on) into a model's tables;
  // the base enters the material itself.
  virtual void addTo(ModelMeta& meta);
  // Binds indices read from the file to objects of the loaded model.
  virtual void resolveReferences(ModelMeta& meta);
  // Turns texture-registry indices into texture references.
  virtual void resolveBitmapReferences();
  // Re-points references after a model was copied.
  virtual void changeReferences(const ModelMeta& from, const ModelMeta& to);
  // Recomputes instanceHash; the base answers 0 and changes nothing.
  virtual u32 calculateInstanceHash();
  virtual bool equals_(const Material& other) const = 0;
  // For a material of the same prototype with an equal instance hash:
  // whether every value that reaches the shaders is equal too, so that
  // surfaces of both can be drawn under one set-up. The base answers false
  // (kinds without prototypes share a set-up only with themselves).
  virtual bool instanceEquals_hashSame(const Material& other) const;

  // Equal renderPriority and materialFlag.
  bool equals__(const Material& other) const;
  // Copies prototypeIndex, name, renderPriority and materialFlag and marks
  // the target dirty; the target stays unregistered.
  void copyTo_(Material& target) const;

  // The slot in Rv::materialRepository (and in every Rv::MaterialManager),
  // -1 until registered.
  s32 repositoryIndex = -1;
  // The prototype group (effect materials), -1 until assigned.
  s32 prototypeIndex = -1;
  IString name;
  u32 renderPriority = 0;
  u32 instanceHash = 0;
  u8 materialFlag = 0;
  bool instanceHashDirty = false;
};

}  // namespace Rv
