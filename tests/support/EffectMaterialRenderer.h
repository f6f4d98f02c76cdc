#pragma once
// A minimal scene renderer for material tests: it draws surfaces of one
// material through the pass protocol as the scene renderer does. n =
// begin(mode); per pass k: beginPass(mode + k), each surface's vertex
// streams bound to the pass record's "pos", "normal" and "tex0" locations,
// setPass with the surface's matrices (world, an unused second one,
// world-view-projection) and flags (mode | node flags << 16), the draw,
// endPass; finally end(mode + n).
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Matrix.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include <vector>

namespace rvtest {

struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
};

// Two triangles from (x0, y0) to (x1, y1) at height z facing +Z, texture
// coordinates 0 to 1 across.
inline std::vector<MeshVertex> quadMesh(float x0, float y0, float x1, float y1, float z = 0.0f) {
  const MeshVertex a{{x0, y0, z}, {0, 0, 1}, {0, 0}};
  const MeshVertex b{{x1, y0, z}, {0, 0, 1}, {1, 0}};
  const MeshVertex c{{x1, y1, z}, {0, 0, 1}, {1, 1}};
  const MeshVertex d{{x0, y1, z}, {0, 0, 1}, {0, 1}};
  return {a, b, c, a, c, d};
}

// a applied first, then b (row vectors).
inline Rv::Matrix_float product(const Rv::Matrix_float& a, const Rv::Matrix_float& b) {
  Rv::Matrix_float out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[r * 4 + k] * b.m[k * 4 + c];
      out.m[r * 4 + c] = sum;
    }
  }
  return out;
}

struct RenderSurface {
  const std::vector<MeshVertex>* mesh = nullptr;
  Rv::Matrix_float world = Rv::Matrix_float::identity;
  unsigned nodeFlags = 0;
};

class MinimalRenderer {
 public:
  explicit MinimalRenderer(Rv::Graphics& graphics) : m_graphics(graphics) {}

  // Returns the number of passes begin asked for.
  s32 draw(const Rv::Material& material, s32 renderMode, const std::vector<RenderSurface>& surfaces) {
    Rv::GraphicsContext& context = *m_graphics.m_context;
    const s32 n = material.begin(context, renderMode);
    for (s32 k = 0; k < n; ++k) {
      Rv::PassParameters* pass = material.beginPass(context, renderMode + k);
      if (pass) {
        for (const RenderSurface& surface : surfaces) drawSurface(material, *pass, surface, renderMode);
      }
      material.endPass(context, renderMode + k);
    }
    material.end(context, renderMode + n);
    return n;
  }

  // Applied after each surface's world matrix.
  Rv::Matrix_float viewProjection = Rv::Matrix_float::identity;

 private:
  void drawSurface(const Rv::Material& material, Rv::PassParameters& pass, const RenderSurface& surface,
                   s32 renderMode) {
    Rv::GraphicsContext& context = *m_graphics.m_context;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(surface.mesh->size() * sizeof(MeshVertex)), surface.mesh->data(),
                 GL_STATIC_DRAW);
    u32 mask = 0;
    const auto bind = [&](s32 attribute, GLint size, std::size_t offset) {
      const s16 at = pass.attributes[attribute];
      if (at < 0) return;
      glVertexAttribPointer(GLuint(at), size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<const void*>(offset));
      mask |= 1u << at;
    };
    bind(Rv::PassParameters::kPos, 3, offsetof(MeshVertex, pos));
    bind(Rv::PassParameters::kNormal, 3, offsetof(MeshVertex, normal));
    bind(Rv::PassParameters::kTex0, 2, offsetof(MeshVertex, uv));
    context.setVertexAttribArrayEnable(mask);
    float matrices[48];
    const Rv::Matrix_float wvp = product(surface.world, viewProjection);
    for (int i = 0; i < 16; ++i) {
      matrices[i] = surface.world.m[i];
      matrices[16 + i] = Rv::Matrix_float::identity.m[i];
      matrices[32 + i] = wvp.m[i];
    }
    material.setPass(m_graphics, &pass, matrices, unsigned(renderMode) | (surface.nodeFlags << 16));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(surface.mesh->size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
  }

  Rv::Graphics& m_graphics;
};

}  // namespace rvtest
