// The marker node kinds and the material library node: records read by
// type id, clones, the rectangle's hit test, strips and splines.
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/SpecialNodes.h"
#include "support/Command.h"
#include "support/LoadErrors.h"
#include "support/MaterialDoubles.h"
#include "support/ModelBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;
using rvtest::NodeFields;

namespace {

using Tables = tModelMeta<Tc>;

class SpecialNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceLink::specialNodes);
    rvtest::registerTestMaterial();
    TypeInfo::update();
  }

  // Reads a node of the kind from the transformable record and the kind's
  // own bytes.
  std::unique_ptr<Space> read(u32 typeId, const Bytes& extra, const NodeFields& fields = {}) {
    Bytes bytes;
    bytes.u32_(typeId).raw(rvtest::transformableRecord(fields)).raw(extra);
    MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
    ThrowingReads throwing(stream);
    std::unique_ptr<Space> node;
    try {
      node.reset(Space::create(stream, tables));
    } catch (const LoadError& e) {
      ADD_FAILURE() << std::string(e.what().data(), size_t(e.what().length()));
    }
    EXPECT_EQ(stream.position(), s64(bytes.size()));
    return node;
  }

  SysError readError(u32 typeId, const Bytes& extra) {
    Bytes bytes;
    bytes.u32_(typeId).raw(rvtest::transformableRecord({})).raw(extra);
    MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
    return rvtest::loadErrorOf(stream, [&] { delete Space::create(stream, tables); });
  }

  Tables tables;
};

template <class T>
T& as(const std::unique_ptr<Space>& node) {
  EXPECT_TRUE(node->isKindOf<T>());
  return static_cast<T&>(*node);
}

TEST_F(SpecialNodes, MarkerRecordsAndClones) {
  NodeFields fields;
  fields.name = "marker";
  fields.local.loadTranslation({1, 2, 3});

  auto sphere = read(0x1004, Bytes().f32_(0.25f), fields);
  EXPECT_EQ(as<Transformable_Sphere>(sphere).radius, 0.25f);
  auto cube = read(0x1006, Bytes(), fields);
  EXPECT_TRUE(cube->isKindOf<Transformable_CorneredUnitCube>());
  auto box = read(0x1007, Bytes().u32_(7).f32_(1.5f).u32_(0xFFFFFFFF), fields);
  EXPECT_EQ(as<Transformable_MaxBox>(box).dimensions[0], 7u);
  EXPECT_EQ(as<Transformable_MaxBox>(box).dimension(1), 1.5f);
  EXPECT_EQ(as<Transformable_MaxBox>(box).dimensions[2], 0xFFFFFFFFu);
  auto capsule = read(0x1008, Bytes().f32_(2).f32_(3), fields);
  EXPECT_EQ(as<Transformable_MaxCapsule>(capsule).dimension(0), 2.0f);
  EXPECT_EQ(as<Transformable_MaxCapsule>(capsule).dimension(1), 3.0f);
  auto rectangle = read(0x1009, Bytes().f32_(4).f32_(5), fields);
  EXPECT_EQ(as<Transformable_MaxRectangle>(rectangle).length, 4.0f);
  EXPECT_EQ(as<Transformable_MaxRectangle>(rectangle).width, 5.0f);

  // Clones keep the kind, the transformable part (the name with flag 1)
  // and the values.
  Tables target;
  for (const auto* node : {sphere.get(), cube.get(), box.get(), capsule.get(), rectangle.get()}) {
    std::unique_ptr<Space> copy(node->clone(1, tables, target));
    EXPECT_EQ(&copy->getTypeInfo(), &node->getTypeInfo()) << node->getTypeInfo().name();
    EXPECT_EQ(copy->name(), node->name());
    EXPECT_EQ(static_cast<Transformable&>(*copy).matrix(), static_cast<const Transformable&>(*node).matrix());
  }
  std::unique_ptr<Space> copy(sphere->clone(0, tables, target));
  EXPECT_EQ(static_cast<Transformable_Sphere&>(*copy).radius, 0.25f);
  copy.reset(box->clone(0, tables, target));
  EXPECT_EQ(static_cast<Transformable_MaxBox&>(*copy).dimensions[2], 0xFFFFFFFFu);
  copy.reset(capsule->clone(0, tables, target));
  EXPECT_EQ(static_cast<Transformable_MaxCapsule&>(*copy).dimension(1), 3.0f);
  copy.reset(rectangle->clone(0, tables, target));
  EXPECT_EQ(static_cast<Transformable_MaxRectangle&>(*copy).length, 4.0f);
  EXPECT_EQ(static_cast<Transformable_MaxRectangle&>(*copy).width, 5.0f);
}

TEST_F(SpecialNodes, RectangleHitAreaFollowsTheWorldAxes) {
  // Width 2 along local x, length 4 along local y; the node is turned a
  // quarter about z (local x becomes world y), scaled by 2 along its local
  // x and moved to (10, 0, 0): the area spans world x 8..12, y -2..2.
  NodeFields fields;
  fields.local.m[0] = 0;
  fields.local.m[1] = 2;
  fields.local.m[4] = -1;
  fields.local.m[5] = 0;
  fields.local.m[12] = 10;
  auto node = read(0x1009, Bytes().f32_(4).f32_(2), fields);
  const auto& rectangle = as<Transformable_MaxRectangle>(node);
  struct Case {
    Point3_float start;
    Vector3_float delta;
    float t;
  } const cases[] = {
      {{10, 0, 1}, {0, 0, -2}, 0.5f},     // straight through the centre
      {{11.9f, 1.9f, 4}, {0, 0, -8}, 0.5f},  // near a corner
      {{12.1f, 0, 1}, {0, 0, -2}, 2.0f},  // beyond x
      {{10, 2.1f, 1}, {0, 0, -2}, 2.0f},  // beyond the scaled y
      {{10, 1.9f, 1}, {0, 0, -2}, 0.5f},  // inside the scaled y
      {{10, 0, 1}, {1, 0, 0}, 2.0f},      // parallel
  };
  for (const Case& c : cases) EXPECT_NEAR(rectangle.intersectSegmentMin(c.start, c.delta), c.t, 1e-5f);
  // A segment that stops short: the hit lies beyond its end.
  const float shortOne = rectangle.intersectSegmentMin({10, 0, 4}, {0, 0, -1});
  EXPECT_GT(shortOne, 1.0f);
}

TEST_F(SpecialNodes, LineStripsAndSplines) {
  Bytes strips;
  strips.u32_(2);
  strips.u32_(3).f32_(0).f32_(0).f32_(0).f32_(1).f32_(0).f32_(0).f32_(1).f32_(1).f32_(0).u8_(1);
  strips.u32_(0).u8_(0);
  auto node = read(0x1020, strips);
  const auto& lines = as<Transformable_LineStrips3>(node);
  ASSERT_EQ(lines.strips.count(), 2);
  EXPECT_TRUE(lines.strips[0].closed);
  EXPECT_EQ(lines.strips[0].points.count(), 3);
  EXPECT_EQ(lines.strips[0].points[2], Point3_float(1, 1, 0));
  EXPECT_FALSE(lines.strips[1].closed);
  EXPECT_TRUE(lines.strips[1].points.isEmpty());

  Bytes splines;
  splines.u32_(2).u32_(0x10001).u32_(1);
  for (int i = 0; i < 12; ++i) splines.f32_(float(i));
  splines.u32_(0);
  auto splineNode = read(0x1021, splines);
  const auto& s = as<Transformable_Spline3>(splineNode);
  ASSERT_EQ(s.nSplines(), 2);
  ASSERT_NE(s.spline(0), nullptr);
  EXPECT_EQ(s.spline(0)->getByT_float(0), Point3_float(0, 4, 8));
  EXPECT_EQ(s.spline(1), nullptr);

  // Neither kind clones its own values: a clone is a plain transformable.
  Tables target;
  for (const auto* n : {node.get(), splineNode.get()}) {
    std::unique_ptr<Space> copy(n->clone(0, tables, target));
    EXPECT_EQ(&copy->getTypeInfo(), &Transformable::staticTypeInfo());
  }

  // Counts the data cannot hold, and a spline that ends early (the one
  // read before it is freed with the node).
  EXPECT_EQ(readError(0x1020, Bytes().u32_(1000)).code(), SysError::CorruptData);
  EXPECT_EQ(readError(0x1020, Bytes().u32_(1).u32_(1000).f32_(0)).code(), SysError::CorruptData);
  EXPECT_EQ(readError(0x1021, Bytes().u32_(1000)).code(), SysError::CorruptData);
  Bytes partial;
  partial.u32_(2).u32_(0x10001).u32_(0).u32_(0x10001).u32_(1).f32_(0);
  EXPECT_EQ(readError(0x1021, partial).code(), SysError::EndOfData);
}

TEST_F(SpecialNodes, MaterialLibraryEntersItsMaterialsAndMapsThemInCopies) {
  for (int i = 0; i < 3; ++i) tables.materials.add(new rvtest::TestMaterial());
  auto node = read(0x1005, Bytes().u32_(2).u32_(2).u32_(0));
  auto& lib = as<Transformable_MaterialLib>(node);
  ASSERT_EQ(lib.library.materials.count(), 2);
  EXPECT_EQ(lib.library.materials[0], tables.materials[2]);

  // Collected into fresh tables: the node, then its materials.
  Tables collected;
  lib.addTo(collected);
  EXPECT_EQ(collected.spaces.count(), 1);
  EXPECT_EQ(collected.transformables.count(), 1);
  ASSERT_EQ(collected.materials.count(), 2);
  EXPECT_EQ(collected.materials[0], tables.materials[2]);
  EXPECT_EQ(collected.materials[1], tables.materials[0]);

  // A copy's library holds the target tables' materials at the source
  // positions.
  Tables target;
  for (int i = 0; i < 3; ++i) target.materials.add(new rvtest::TestMaterial());
  std::unique_ptr<Space> copy(lib.clone(0, tables, target));
  auto& copied = static_cast<Transformable_MaterialLib&>(*copy);
  ASSERT_EQ(copied.library.materials.count(), 2);
  EXPECT_EQ(copied.library.materials[0], target.materials[2]);
  EXPECT_EQ(copied.library.materials[1], target.materials[0]);

  // An index beyond the model's materials is refused.
  EXPECT_EQ(readError(0x1005, Bytes().u32_(1).u32_(3)).code(), SysError::CorruptData);
}

}  // namespace

namespace {

// The model reader knows every kind: the fuzz seed of the kinds (a
// material library with one child of each marker kind) loads whole.
TEST_F(SpecialNodes, ModelFilesHoldEveryKind) {
  const std::string bytes = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/model/special.rvm");
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  ThrowingReads throwing(stream);
  Fp::Model model;
  model.loadWithHeader("special.rvm", stream, nullptr, nullptr);
  const u32 expected[] = {0x1005, 0x1004, 0x1006, 0x1007, 0x1008, 0x1009, 0x1020, 0x1021};
  ASSERT_EQ(model.spaces().count(), 8);
  for (s32 i = 0; i < 8; ++i) EXPECT_EQ(model.spaces()[i]->getTypeInfo().typeId(), expected[i]) << i;
  EXPECT_EQ(static_cast<Transformable_MaterialLib*>(model.spaces()[0])->library.materials.count(), 1);
  EXPECT_EQ(model.findMaterialByName("m"), static_cast<Transformable_MaterialLib*>(model.spaces()[0])->library.materials[0].get());
}

}  // namespace
