// Skinning: a skeleton's per-frame update (joint matrices from the local
// ones, skinning matrices from those and the inverse bind matrices) with
// the packing of the joint uniform block a draw sends, for 20 and 77
// joints; and CPU skinning (the picking path) of a 10,000-vertex surface
// on 20 joints, each vertex on four. Beside each, the same products written
// with glm (column vectors: the transposed matrices) in the same run. The
// last lines print each as a multiple of glm's time, and what 20 models of
// 77 joints cost per frame against a hundredth of a 60 Hz frame (167 us).
#include "lib/SkinnedMeshWriter.h"
#include "rv/DynamicArray.h"
#include "rv/ErrorHandler.h"
#include "rv/Matrix.h"
#include "rv/MemoryInputStream.h"
#include "rv/SharedPointer.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/MultiStreamSkeletalMesh.h"
#include "rv/scene/Skeleton.h"
#include "support/BenchmarkRates.h"
#include "support/MaterialDoubles.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVertices = 10000;
constexpr int kSkinJoints = 20;
constexpr int kModels = 20;

// Joint j of a skeleton: a turn about an axis of its own and an offset;
// parents form a binary tree (parent (j - 1) / 2).
Rv::Matrix_float localOf(int j, float phase) {
  Rv::Matrix_float m;
  const float a = 0.1f * float(j) + phase;
  const float c = std::cos(a), s = std::sin(a);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  m.m[12] = 0.1f * float(j % 3);
  m.m[13] = 1.0f;
  m.m[14] = 0.05f * float(j % 5);
  return m;
}

Rv::Matrix_float inverseBindOf(int j) {
  Rv::Matrix_float m;
  m.m[13] = -float(j);
  return m;
}

int parentOf(int j) { return j == 0 ? 0 : (j - 1) / 2; }

std::unique_ptr<Rv::Fp::Skeleton> skeleton(int n) {
  auto s = std::make_unique<Rv::Fp::Skeleton>();
  s->setNJoints(n);
  for (int j = 0; j < n; ++j) {
    s->localJoint(j).matrix = localOf(j, 0.0f);
    s->setParent(j, parentOf(j));
    s->setInverseBindMatrix(j, inverseBindOf(j));
  }
  return s;
}

struct GlmSkeleton {
  std::vector<glm::mat4> local, inverseBind, world, skin;
  std::vector<int> parent;
  explicit GlmSkeleton(int n) {
    for (int j = 0; j < n; ++j) {
      local.push_back(glm::make_mat4(localOf(j, 0.0f).m));
      inverseBind.push_back(glm::make_mat4(inverseBindOf(j).m));
      parent.push_back(parentOf(j));
    }
    world.resize(size_t(n));
    skin.resize(size_t(n));
  }
  void update(float* rows) {
    const size_t n = local.size();
    world[0] = local[0];
    for (size_t j = 1; j < n; ++j) world[j] = world[size_t(parent[j])] * local[j];
    for (size_t j = 0; j < n; ++j) skin[j] = world[j] * inverseBind[j];
    // The block's rows are the transposed matrices' first three rows.
    for (size_t j = 0; j < n; ++j)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows[12 * j + 4 * size_t(r) + size_t(c)] = skin[j][c][r];
  }
};

void BM_Update(benchmark::State& state) {
  const int n = int(state.range(0));
  auto s = skeleton(n);
  float rows[Rv::Fp::Skeleton::kMaxJoints * 12];
  for (auto _ : state) {
    s->markStale();  // as after the frame's animation writes
    s->update();
    benchmark::DoNotOptimize(Rv::packJointRows(s->vertexMatrices(), Rv::Fp::Skeleton::kMaxJoints, rows));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Update)->Arg(20)->Arg(77);

void BM_UpdateGlm(benchmark::State& state) {
  GlmSkeleton s(int(state.range(0)));
  float rows[Rv::Fp::Skeleton::kMaxJoints * 12];
  for (auto _ : state) {
    s.update(rows);
    benchmark::DoNotOptimize(rows);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateGlm)->Arg(20)->Arg(77);

// A surface of kVertices vertices and as many indices (rounded up to whole
// triangles), read from a record the writer made.
struct SkinFixture {
  Rv::tModelMeta<Rv::Fp::Tc> tables;
  // Counted: the surface holds a reference too.
  Rv::SharedPointer<Rv::Fp::Skeleton> bones{skeleton(kSkinJoints).release()};
  Rv::MultiStreamSkeletalMeshSurface surface;
  std::vector<RvTools::SkinnedVertex> vertices;
  std::vector<u32> indices;

  SkinFixture() {
    tables.materials.add(new rvtest::TestMaterial());
    RvTools::SkinnedSurface s;
    for (int v = 0; v < kVertices; ++v) {
      RvTools::SkinnedVertex x;
      x.position[0] = std::sin(0.01f * float(v));
      x.position[1] = 0.001f * float(v);
      x.position[2] = std::cos(0.01f * float(v));
      const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
      for (int k = 0; k < 4; ++k) {
        x.weights[k] = w[k];
        x.joints[k] = u8((v + 5 * k) % kSkinJoints);
      }
      s.vertices.push_back(x);
    }
    for (int i = 0; i < kVertices + 2; ++i) s.indices.push_back(u32(i % kVertices));
    vertices = s.vertices;
    indices = s.indices;
    std::vector<u8> record;
    std::string error;
    if (!RvTools::writeSkinnedMesh({s}, RvTools::SkinnedMeshOptions(), record, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    // The surface record follows the mesh header (12 + 4 + 16 + 4 bytes).
    Rv::MemoryInputStream stream(record.data() + 36, s32(record.size() - 36));
    stream.setErrorHandler(&Rv::throwingErrorHandler);
    surface.read(stream, tables);
    surface.setSkeleton(bones.get());
    bones->update();
  }
};

void BM_CpuSkinning(benchmark::State& state) {
  SkinFixture f;
  Rv::DynamicArray<Rv::Point3_float> out;
  for (auto _ : state) {
    out.removeAll();
    f.surface.getDeformedGeometry(out);
    benchmark::DoNotOptimize(out.items());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_CpuSkinning);

void BM_CpuSkinningGlm(benchmark::State& state) {
  SkinFixture f;
  std::vector<glm::mat4> skins;
  for (const Rv::Matrix_float& m : f.bones->vertexMatrices()) skins.push_back(glm::make_mat4(m.m));
  std::vector<glm::vec3> out;
  out.reserve(f.indices.size());
  for (auto _ : state) {
    out.clear();
    for (u32 i : f.indices) {
      const RvTools::SkinnedVertex& v = f.vertices[i];
      const glm::vec4 p(v.position[0], v.position[1], v.position[2], 1.0f);
      glm::vec4 sum(0.0f);
      for (int k = 0; k < 4; ++k) sum += v.weights[k] * (skins[v.joints[k]] * p);
      out.emplace_back(sum);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_CpuSkinningGlm);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("items_per_second");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  auto ratio = [&](const char* ours, const char* theirs) { return reporter.time(ours) / reporter.time(theirs); };
  std::printf("update and pack, 20 joints: %.2fx glm's time (target at most 1.5x)\n",
              ratio("BM_Update/20", "BM_UpdateGlm/20"));
  std::printf("update and pack, 77 joints: %.2fx glm's time (target at most 1.5x)\n",
              ratio("BM_Update/77", "BM_UpdateGlm/77"));
  std::printf("CPU skinning, %d vertices: %.2fx glm's time (target at most 1.5x)\n", kVertices,
              ratio("BM_CpuSkinning", "BM_CpuSkinningGlm"));
  // Real time per iteration is reported in nanoseconds.
  const double frame = kModels * reporter.time("BM_Update/77") / 1000.0;
  std::printf("%d models of 77 joints updated and packed: %.1f us a frame (target at most 167 us)\n", kModels, frame);
  return 0;
}
