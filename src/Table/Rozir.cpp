/*
 * Plays textures as flip books on nodes of the playfield model and carries their progress through
 * resets and saved states. Geometries and frames are described first, because a frame is
 * registered by index before the textures load; initialize_ then finds the nodes, hands out the
 * materials and turns the indexes into textures. After that setVisibleGeometry picks the geometry
 * that process steps, and applyTextures writes its current frames to the materials. Node i of
 * every geometry uses the same material, so hidden geometries must not write textures. m_bound
 * blocks showing anything until the binding has succeeded.
 */
#include "Table/Rozir.h"

#include "Table/ElementStateIo.h"

#include "rv/ErrorHandler.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

namespace Table {

Rozir::~Rozir() {
  // The table holds a plain pointer to this toy, so it has to drop it here. When the table dies
  // first, it has called forgetOwner and there is nothing to unregister from.
  if (m_owner) m_owner->remove(*this);
}

s32 Rozir::addGeometry(const Rv::PureString& name, s32 nodeCount, float backgroundRate, float foregroundRate,
                       bool looped) {
  GeometryNode& g = m_geometries.add(GeometryNode());
  g.name.set(name);
  for (s32 i = 0; i < nodeCount; ++i) g.nodes.add(Node());
  // Rates are frames per second and are stored as seconds per frame: 12.5 becomes 0.08. A rate of
  // 0 becomes a frame time of 0, which process takes as standing still.
  g.backgroundFrameTime = backgroundRate != 0.0f ? 1.0f / backgroundRate : 0.0f;
  g.foregroundFrameTime = foregroundRate != 0.0f ? 1.0f / foregroundRate : 0.0f;
  g.looped = looped ? 1 : 0;
  // The returned index is the one setVisibleGeometry and reset(geometry) take. addBackground and
  // addForeground go to the geometry added last, so its frames must be added before the next
  // addGeometry.
  return m_geometries.count() - 1;
}

void Rozir::addFrame(Rv::DynamicArray<Frame>& frames, const Rv::PureString& file) {
  Rv::String full;
  if (m_owner) {
    full.format("%n%n", m_owner->path(), file);
  } else {
    full.set(file);
  }
  Frame f;
  // Only the registry index is known now; f.texture stays empty until initialize_ looks it up.
  f.index = Rv::bitmapRepository.addTexture(full, false);
  frames.add(f);
}

void Rozir::addBackground(const Rv::PureString& file) {
  if (m_geometries.count() > 0) addFrame(m_geometries[m_geometries.count() - 1].background, file);
}

void Rozir::addForeground(const Rv::PureString& file) {
  if (m_geometries.count() > 0) addFrame(m_geometries[m_geometries.count() - 1].foreground, file);
}

bool Rozir::initialize_(Rv::UploadRepository& upload) {
  m_bound = false;
  m_failure.set(Rv::PureString(""));
  // Without an owner there is no playfield to search; this failure leaves m_failure empty.
  if (!m_owner) return false;
  s32 most = 0;
  // Nodes first: every one must be there before anything changes.
  for (GeometryNode& g : m_geometries) {
    if (g.nodes.count() > most) most = g.nodes.count();
    for (s32 i = 0; i < g.nodes.count(); ++i) {
      Rv::String name;
      // The node number has two digits, so node 3 of a geometry named "toy" is "toy_03".
      name.format("%n_%n", g.name, Rv::fs32(2, Rv::alignZeros, i));
      Rv::Fp::Space* node = m_owner->playfield().getSpaceByName(name);
      Rv::Fp::Renderable* renderable = node ? node->renderable() : nullptr;
      if (!renderable || renderable->nSurfaces() < 1) {
        m_failure = name;
        return false;
      }
      g.nodes[i].node = node;
      g.nodes[i].surface = renderable->surface(0);
    }
  }
  // Nothing to show: nothing to bind.
  if (most == 0) return true;
  // All materials derive from node 0 of the first geometry, so that geometry must have a node as
  // soon as another one has.
  if (m_geometries[0].nodes.count() == 0) {
    m_failure.format("%n_00", m_geometries[0].name);
    return false;
  }
  auto* first = dynamic_cast<Rv::EffectMaterial*>(m_geometries[0].nodes[0].surface->material());
  if (!first) {
    m_failure.format("%n_00", m_geometries[0].name);
    return false;
  }

  m_materials.removeAll();
  m_materials.add(Rv::SharedPointer<Rv::EffectMaterial>(first));
  const char* samplers[2] = {"textureSampler", "texture2Sampler"};
  for (s32 k = 0; k < 2; ++k) {
    m_sampler[k] = -1;
    for (s32 p = 0; p < first->parameters.count(); ++p) {
      if (first->parameters[p].name == Rv::PureString(samplers[k])) {
        m_sampler[k] = p;
        break;
      }
    }
    // Kept so that reset can put the model's own texture back; a sampler the material lacks keeps
    // index -1 and a null texture.
    m_initialTexture[k] = m_sampler[k] >= 0 ? first->parameters[m_sampler[k]].texture : nullptr;
  }
  // One material per node index is enough because one geometry shows at a time: geometries of 2
  // and 3 nodes need 3 materials, the original and 2 clones.
  for (s32 i = 1; i < most; ++i) {
    auto* clone = static_cast<Rv::EffectMaterial*>(first->clone());
    m_materials.add(Rv::SharedPointer<Rv::EffectMaterial>(clone));
    Rv::materialRepository.add(*clone, false);
  }
  for (GeometryNode& g : m_geometries) {
    for (s32 i = 0; i < g.nodes.count(); ++i) {
      Node& n = g.nodes[i];
      n.surface->setMaterial(*m_materials[i]);
      n.node->setVisible(false);
      n.frame = 0;
      n.time = 0.0f;
      n.playing = 0;
    }
    for (Rv::DynamicArray<Frame>* frames : {&g.background, &g.foreground}) {
      for (Frame& f : *frames) {
        f.texture = Rv::bitmapRepository.texture(f.index);
        if (f.texture) upload.add(*f.texture);
      }
    }
    g.backgroundFrame = 0;
    g.backgroundTime = 0.0f;
  }
  // All nodes were just hidden, so the record of what is visible has to say none; otherwise the
  // next setVisibleGeometry could take its early return.
  m_visible = -1;
  m_bound = true;
  return true;
}

void Rozir::reset() {
  m_loaded = false;
  for (s32 g = 0; g < m_geometries.count(); ++g) {
    m_geometries[g].backgroundFrame = 0;
    m_geometries[g].backgroundTime = 0.0f;
    reset(g);
  }
  // Hiding comes before the textures are put back, so that no node is left visible with its flip
  // book reset.
  setVisibleGeometry(-1);
  for (auto& m : m_materials) {
    for (s32 k = 0; k < 2; ++k) {
      if (m_sampler[k] >= 0) m->setParameterValue(m_sampler[k], m_initialTexture[k].get());
    }
  }
}

void Rozir::reset(s32 geometry) {
  if (geometry < 0 || geometry >= m_geometries.count()) return;
  for (Node& n : m_geometries[geometry].nodes) {
    n.frame = 0;
    n.time = 0.0f;
    n.playing = 0;
  }
}

namespace {

// A sampler is written (and its material marked changed) only when it is
// to show another texture.
void setSampler(Rv::EffectMaterial& m, s32 index, Rv::Texture* texture) {
  if (m.parameters[index].texture.get() != texture || !m.parameters[index].resolved) m.setParameterValue(index, texture);
}

}  // namespace

void Rozir::applyTextures(const GeometryNode& g, s32 i) {
  if (i >= m_materials.count()) return;
  Rv::EffectMaterial& m = *m_materials[i];
  const Node& n = g.nodes[i];
  // A frame index outside the list, or an empty foreground, gives a null texture, which is then
  // written to the sampler.
  Rv::Texture* front = n.frame >= 0 && n.frame < g.foreground.count() ? g.foreground[n.frame].texture.get() : nullptr;
  if (g.background.count() > 0) {
    if (m_sampler[1] >= 0) {
      const s32 b = g.backgroundFrame;
      if (m_sampler[0] >= 0 && b >= 0 && b < g.background.count()) {
        setSampler(m, m_sampler[0], g.background[b].texture.get());
      }
      setSampler(m, m_sampler[1], front);
    } else if (m_sampler[0] >= 0) {
      setSampler(m, m_sampler[0], front);
    }
  } else {
    for (s32 k = 0; k < 2; ++k) {
      if (m_sampler[k] >= 0) setSampler(m, m_sampler[k], front);
    }
  }
}

void Rozir::setVisibleGeometry(s32 geometry) {
  // Asking for the geometry already shown does nothing, not even a texture update; -1 is valid and
  // hides the current one.
  if (!m_bound || geometry == m_visible || geometry < -1 || geometry >= m_geometries.count()) return;
  if (m_visible >= 0) {
    for (Node& n : m_geometries[m_visible].nodes) n.node->setVisible(false);
  }
  m_visible = geometry;
  if (geometry < 0) return;
  GeometryNode& g = m_geometries[geometry];
  for (Node& n : g.nodes) n.node->setVisible(true);
  for (s32 i = 0; i < g.nodes.count(); ++i) applyTextures(g, i);
}

void Rozir::play(s32 node) {
  if (m_visible < 0) return;
  GeometryNode& g = m_geometries[m_visible];
  // This sets the flag and leaves frame and time alone. On a finished flip book the next due step
  // runs past the last frame again and clears the flag.
  if (node >= 0 && node < g.nodes.count()) g.nodes[node].playing = 1;
}

void Rozir::process(float dt) {
  if (m_visible < 0) return;
  GeometryNode& g = m_geometries[m_visible];
  const s32 nb = g.background.count();
  if (nb > 0 && g.backgroundFrameTime > 0.0f) {
    g.backgroundTime += dt;
    // A long frame is cut to less than one full run first.
    const float run = g.backgroundFrameTime * float(nb);
    // With 4 frames of 0.1 s a run is 0.4 s: a time of 0.95 loses two runs and becomes 0.15, so
    // the loop below advances one frame and keeps 0.05.
    if (g.backgroundTime >= run) g.backgroundTime -= run * float(s32(g.backgroundTime / run));
    while (g.backgroundTime >= g.backgroundFrameTime) {
      g.backgroundTime -= g.backgroundFrameTime;
      ++g.backgroundFrame;
    }
    g.backgroundFrame %= nb;
  }
  const s32 last = g.foreground.count() - 1;
  for (s32 i = 0; i < g.nodes.count(); ++i) {
    Node& n = g.nodes[i];
    if (n.playing && g.foregroundFrameTime > 0.0f) {
      n.time += dt;
      while (n.playing && n.time >= g.foregroundFrameTime) {
        n.time -= g.foregroundFrameTime;
        ++n.frame;
        if (n.frame > last) {
          // With last = 3 a looped book shows 0, 1, 2, 3, 1, 2, 3. A single frame or an empty list
          // cannot cycle and takes the other branch, which stops the node.
          if (g.looped && last > 0) {
            n.frame = 1;
          } else {
            n.frame = last < 0 ? 0 : last;
            n.playing = 0;
          }
        }
      }
    }
    applyTextures(g, i);
  }
}

void Rozir::saveState(Rv::OutputStream& out) const {
  // No counts are written, so the record can be read back only by a toy with the same geometries
  // and node counts, in the same order as loadState reads.
  StateIo::writeBeS32(out, m_visible);
  for (const GeometryNode& g : m_geometries) {
    for (const Node& n : g.nodes) {
      StateIo::writeBeS32(out, n.frame);
      StateIo::writeBeFloat(out, n.time);
      StateIo::writeByte(out, n.playing);
    }
    StateIo::writeBeFloat(out, g.backgroundFrameTime);
    StateIo::writeBeFloat(out, g.foregroundFrameTime);
    StateIo::writeByte(out, g.looped);
    StateIo::writeBeS32(out, g.backgroundFrame);
    StateIo::writeBeFloat(out, g.backgroundTime);
  }
}

void Rozir::loadState(Rv::InputStream& in) {
  const s32 visible = in.fread_be_s32();
  // The index is checked before anything is stored, so a refused record leaves the toy as it was,
  // with the rest of its record unread.
  if (visible < -1 || visible >= m_geometries.count()) {
    in.errorHandler()->onError(Rv::SysError(Rv::SysError::CorruptData, 0),
                               Rv::PureString("toy state: no such geometry"));
    return;
  }
  for (GeometryNode& g : m_geometries) {
    for (Node& n : g.nodes) {
      n.frame = in.fread_be_s32();
      n.time = in.fread_be_float();
      n.playing = in.fread_u8();
    }
    g.backgroundFrameTime = in.fread_be_float();
    g.foregroundFrameTime = in.fread_be_float();
    g.looped = in.fread_u8();
    g.backgroundFrame = in.fread_be_s32();
    g.backgroundTime = in.fread_be_float();
  }
  // Shown again even when it is the one visible now, so that the loaded
  // frames reach the materials.
  setVisibleGeometry(-1);
  setVisibleGeometry(visible);
  m_loaded = true;
}

}  // namespace Table
