#pragma once
// A renderable and a surface for scene tests. The surface records each
// draw as "render <label> <pass word in hex>" into the test's log (the one
// the test materials of MaterialDoubles.h write to, so that the pass
// protocol and the draws read as one sequence) and counts its uploads and
// removals. The renderable owns its surfaces, places a bounding sphere
// (local space, unit sphere at the origin unless set) with the node's
// matrices, and can be told to answer a fixed cull class instead.
#include "rv/BoundingSphere.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Frustum.h"
#include "rv/scene/Renderable.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Space.h"
#include "rv/Types.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class TestSurface : public Rv::Fp::RenderableSurface {
 public:
  TestSurface(std::string label, Rv::Material* material, std::vector<std::string>* log)
      : m_label(std::move(label)), m_material(material), m_log(log) {}

  void upload(Rv::GraphicsContext& context, bool freeMainMemory) override {
    ++uploads;
    RenderableSurfaceBase::upload(context, freeMainMemory);
  }
  void removeFrom(Rv::GraphicsContext& context) override {
    ++removals;
    RenderableSurfaceBase::removeFrom(context);
  }
  Rv::Material* material() const override { return m_material.get(); }
  void setMaterial(Rv::Material& material) override { m_material = &material; }

  void render(Rv::Graphics&, Rv::PassParameters_*, const float* matrices, unsigned passWord) const override {
    lastMatrices = matrices;
    if (!m_log) return;
    char word[16];
    std::snprintf(word, sizeof word, "%x", passWord);
    m_log->push_back("render " + m_label + " " + word);
  }

  const std::string& label() const { return m_label; }
  int uploads = 0;
  int removals = 0;
  mutable const float* lastMatrices = nullptr;

 private:
  std::string m_label;
  Rv::SharedPointer<Rv::Material> m_material;
  std::vector<std::string>* m_log;
};

class TestRenderable : public Rv::Fp::Renderable {
 public:
  TestSurface& addSurface(std::string label, Rv::Material* material, std::vector<std::string>* log) {
    m_surfaces.push_back(std::make_unique<TestSurface>(std::move(label), material, log));
    return *m_surfaces.back();
  }

  s32 nSurfaces() const override { return s32(m_surfaces.size()); }
  const Rv::Fp::RenderableSurface* surface(s32 i) const override { return m_surfaces[size_t(i)].get(); }
  Rv::Fp::RenderableSurface* surface(s32 i) override { return m_surfaces[size_t(i)].get(); }
  TestSurface& testSurface(s32 i) { return *m_surfaces[size_t(i)]; }
  void removeSurface(s32 i) override { m_surfaces.erase(m_surfaces.begin() + i); }

  void getBoundingSphere(const Rv::Fp::Space& node, Rv::BoundingSphere_float& out) const override {
    sphere.getTransformed(node.getWorldMatrix(), out);
  }
  int bound(const Rv::Fp::Space& node, const Rv::Fp::Camera& camera) override {
    return camera.bound(node.getWorldMatrix(), sphere);
  }
  int bound(const Rv::Fp::Frustum& frustum, const Rv::Matrix_float& modelView) const override {
    ++boundCalls;
    if (forcedCull >= 0) return forcedCull;
    Rv::BoundingSphere_float placed;
    sphere.getTransformed(modelView, placed);
    return frustum.boundSphere(placed.centre, placed.radius);
  }
  float intersectSegmentMin(const Rv::Fp::Space&, const Rv::Point3_float&, const Rv::Vector3_float&,
                            const Rv::Fp::RenderableSurface*&) const override {
    return 2.0f;
  }

  Rv::BoundingSphere_float sphere{{0, 0, 0}, 1};
  int forcedCull = -1;
  mutable int boundCalls = 0;

 private:
  std::vector<std::unique_ptr<TestSurface>> m_surfaces;
};

}  // namespace rvtest
