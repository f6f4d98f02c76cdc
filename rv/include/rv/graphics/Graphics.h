#pragma once
// Rv::Graphics: the drawing helper every draw call goes through. It binds
// its graphics context to the thread (lock), keeps the viewport in
// top-left coordinates and flips it for OpenGL, holds the camera's view and
// projection matrices and the model matrix with their product, chooses the
// culled face so that mirrored model matrices still cull the right side,
// clears buffers and binds textures. Materials and shaders read its
// matrices and colour when they set up a pass.
//
// Rv::SimpleGraphicsStreamer, held inside it, is the immediate-mode vertex
// interface; its per-vertex calls do nothing on this platform, so
// immediate-mode drawing produces nothing.
//
// Matrices follow Rv::Matrix_float: m_modelView = m_view * m_model (the
// model matrix applies first).
//
// Main thread only (the thread of the context).
#include "rv/ColorRgba.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Matrix.h"
#include "rv/Types.h"

namespace Rv {

class Texture;

namespace Fp {
class Frustum;
class RenderCamera;
}  // namespace Fp

enum class FillMode : s32 { Solid = 0, Wireframe = 1 };

class SimpleGraphicsStreamer {
 public:
  // Vertex-format mask bits, in the order of the components in a vertex.
  static constexpr u32 kPosition = 0x180;  // either bit: 3 floats
  static constexpr u32 kNormal = 0x060;    // either bit: 3 floats
  static constexpr u32 kColor = 0x010;     // Rv::ColorRgba4u8
  static constexpr u32 kTexCoord0 = 0x003; // either bit: 2 floats
  static constexpr s32 kStagingSize = 256;

  SimpleGraphicsStreamer() = default;
  SimpleGraphicsStreamer(const SimpleGraphicsStreamer&) = delete;
  SimpleGraphicsStreamer& operator=(const SimpleGraphicsStreamer&) = delete;

  // Lays out a vertex of the format: each present component at the next
  // offset of the staging area; the vertex count (and the index count)
  // restart at 0.
  void begin(bool flag, u32 format);

  u32 m_format = 0;
  alignas(4) u8 m_staging[kStagingSize] = {};
  s32 m_stride = 0;
  s32 m_count = 0;
  // Into the staging area, null for an absent component.
  float* m_position = nullptr;
  float* m_normal = nullptr;
  float* m_texCoord0 = nullptr;
  ColorRgba4u8* m_color = nullptr;
  DynamicArray<u16> m_indices;
  bool m_flag = false;
};

class Graphics {
 public:
  explicit Graphics(GraphicsContext& context);
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Makes this helper the active one (the context current; the first time
  // also the default states, bypassing the context's cache) and sets the
  // viewport.
  void lock();
  void unlock() {}

  // The rectangle has its origin at the top-left of the target; OpenGL
  // gets it flipped to the bottom-left by the height of the context's
  // current frame buffer, or of the display when none is current.
  void setViewport(int x, int y, int width, int height);
  // View matrix = the camera's inverse world matrix, projection from its
  // frustum. Culling is not evaluated again.
  void setCamera(const Fp::RenderCamera& camera);
  // Sets the model matrix and applies the culling with the mirroring rule.
  void setModelMatrix(const Matrix_float& model);
  // Nothing when the value is the one stored; otherwise stores it and
  // applies it with the mirroring rule: when the model-view matrix turns
  // the orientation (negative determinant of its 3x3 part), back and front
  // are exchanged.
  void setFaceCulling(FaceCulling culling);
  void setVertexAttribArrayEnable(u32 mask) { m_context->setVertexAttribArrayEnable(mask); }
  // Binds the texture's name on this context to GL_TEXTURE_2D of the active
  // unit, unless it is the one bound last through here; null only forgets.
  void setTexture(const Texture* texture);
  // Bit 0 colour, bit 1 depth (with depth writes on for the clear and the
  // real state restored), bit 2 stencil.
  void clear(u32 mask);
  void setClearColor(ColorRgba4u8 color);
  void setColor(const ColorRgba4u8& color) { m_color = color; }

  // Immediate mode: nothing on this platform.
  void setFillMode(FillMode) {}
  void texCoord0_float(float, float) {}
  void normal_float(float, float, float) {}
  void position_float(float, float, float) {}
  void end() {}

  // The helper that locked last, or null.
  static Graphics* m_activeGraphics;

  GraphicsContext* m_context;
  int m_viewportX = 0;
  int m_viewportY = 0;
  int m_viewportWidth = 0;
  int m_viewportHeight = 0;
  const Texture* m_texture = nullptr;
  // The drawing mode (0 to 3) of the simple shaders; 1 after the first lock.
  u32 m_shaderMode = 0;
  ColorRgba4u8 m_color;
  Matrix_float m_modelView;
  // As asked for, before mirroring.
  FaceCulling m_faceCulling = FaceCulling::None;
  Matrix_float m_model;
  Matrix_float m_cameraWorld;
  Matrix_float m_view;
  Matrix_float m_projection;
  const Fp::Frustum* m_frustum = nullptr;
  // Change flags for material passes; bit 0: m_modelView recomputed.
  u32 m_changed = 0xFFFFFFFF;
  bool m_defaultsSet = false;
  SimpleGraphicsStreamer m_streamer;

 private:
  void applyViewport();
  void applyFaceCulling();
};

// The culling to set for a model-view matrix: back and front exchanged when
// its 3x3 part has a negative determinant.
FaceCulling mirroredFaceCulling(FaceCulling culling, const Matrix_float& modelView);

}  // namespace Rv
