// Lights: their records in model files, animation of colours and value,
// copies, and what they set up for drawing.
#include "rv/scene/Light.h"

#include "rv/MemoryInputStream.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Scene.h"
#include "rv/SysError.h"
#include "rv/TypeIds.h"
#include "support/LoadErrors.h"
#include "support/ModelBytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;

namespace {

Matrix_float translation(float x, float y, float z) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

// Returns the node to the caller, who owns it. The position check demands that the reader consumed
// exactly the bytes written, so a field read too many or too few fails here even when the values
// happen to look right.
std::unique_ptr<Space> read(const Bytes& bytes, tModelMeta<Tc>& tables) {
  MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
  std::unique_ptr<Space> node(Space::create(stream, tables));
  EXPECT_EQ(stream.position(), s64(bytes.size()));
  return node;
}

// After the transformable part come four words and nine floats. The floats fill the first colour
// (0.1 to 0.4), the second colour (0.5 to 0.8) and then the value 2.0. The tests depend on this
// order.
Bytes directionalRecord() {
  rvtest::NodeFields fields;
  fields.name = "sun";
  fields.local = translation(1, 2, 3);
  Bytes b;
  b.u32_(0x1101).raw(rvtest::transformableRecord(fields));
  b.u32_(11).u32_(12).u32_(13).u32_(14);
  for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 2.0f}) b.f32_(f);
  return b;
}

}  // namespace

TEST(Light, RegisteredKindsAgreeWithTheTypeTable) {
  (void)ForceLink::lights;
  TypeInfo::update();
  for (const TypeIdRecord& record : kTypeIds) {
    // The range takes in the abstract base 0x1100 and the two concrete kinds, 0x1101 and 0x1102.
    if (record.id < 0x1100 || record.id > 0x1102) continue;
    const TypeInfo* type = Space::staticTypeInfo().find(record.id);
    // Fatal on failure, because the following checks dereference the type.
    ASSERT_NE(type, nullptr) << std::hex << record.id;
    EXPECT_STREQ(type->name(), record.name);
    EXPECT_EQ(type->parent()->typeId(), record.parentId);
  }
}

TEST(Light, RecordsFromModelFiles) {
  TypeInfo::update();
  tModelMeta<Tc> tables;
  std::unique_ptr<Space> node = read(directionalRecord(), tables);
  auto* sun = dynamic_cast<DirectionalLight*>(node.get());
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->name(), "sun");
  // The record built above sets no such field, so this is the state a freshly read light starts
  // in.
  EXPECT_EQ(sun->enabled, 1u);
  EXPECT_EQ(sun->words[0], 11u);
  EXPECT_EQ(sun->words[3], 14u);
  EXPECT_EQ(sun->colour1, (ColorRgba4f{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(sun->colour2, (ColorRgba4f{0.5f, 0.6f, 0.7f, 0.8f}));
  EXPECT_EQ(sun->value, 2.0f);
  EXPECT_EQ(sun->getWorldMatrix().getTranslation(), Point3_float(1, 2, 3));
  float rgb[3];
  sun->getColorTimesIntensity(rgb);
  // The first colour is the one scaled: 0.1 * 2 = 0.2 and 0.3 * 2 = 0.6. The second colour would
  // have given 1.0 here.
  EXPECT_FLOAT_EQ(rgb[0], 0.2f);
  EXPECT_FLOAT_EQ(rgb[2], 0.6f);

  Bytes ambient;
  ambient.u32_(0x1102).raw(rvtest::transformableRecord({})).u32_(0xABCD);
  std::unique_ptr<Space> sky = read(ambient, tables);
  ASSERT_NE(dynamic_cast<AmbientLight*>(sky.get()), nullptr);
  EXPECT_EQ(static_cast<AmbientLight*>(sky.get())->word, 0xABCDu);
  // Both reads used the same tables, and each node entered itself there.
  EXPECT_EQ(tables.spaces.count(), 2);

  // The base kind is never stored; a record naming it, or one cut short,
  // is refused.
  Bytes base;
  base.u32_(0x1100).raw(rvtest::transformableRecord({}));
  MemoryInputStream baseStream(base.str().data(), s32(base.size()));
  // The lambda deletes whatever comes back, so a record accepted by mistake fails the check
  // without leaking a node.
  EXPECT_EQ(rvtest::loadErrorOf(baseStream, [&] { delete Space::create(baseStream, tables); }).code(),
            SysError::CorruptData);
  // Two bytes short, the cut falls inside the last float, after every other field has been read.
  const std::string cut = directionalRecord().str().substr(0, directionalRecord().size() - 2);
  MemoryInputStream cutStream(cut.data(), s32(cut.size()));
  EXPECT_TRUE(rvtest::loadErrorOf(cutStream, [&] { delete Space::create(cutStream, tables); }).isError());
}

TEST(Light, AnimationCopiesAndDrawingSetUp) {
  TypeInfo::update();
  tModelMeta<Tc> tables;
  std::unique_ptr<Space> node = read(directionalRecord(), tables);
  auto& sun = static_cast<DirectionalLight&>(*node);

  // 1024: both colours at once (alpha kept); 1040: the value; others: the
  // transformable's.
  sun.animatableSet(DirectionalLight::kColourParameter, Point3_float(1, 0.5f, 0.25f));
  EXPECT_EQ(sun.colour1, (ColorRgba4f{1, 0.5f, 0.25f, 0.4f}));
  EXPECT_EQ(sun.colour2, (ColorRgba4f{1, 0.5f, 0.25f, 0.8f}));
  sun.animatableSet(DirectionalLight::kValueParameter, 7.0f);
  EXPECT_EQ(sun.value, 7.0f);
  // Element 12 still holds the x of the record's translation, so parameter 1040 did not reach the
  // matrix as well.
  EXPECT_EQ(sun.matrix().m[12], 1.0f);
  sun.animatableSet(0, Point3_float(4, 5, 6));
  EXPECT_EQ(sun.getWorldMatrix().getTranslation(), Point3_float(4, 5, 6));
  // Parameter 12 writes a single matrix element, the x translation, which goes from 4 to 9.
  // Parameter 0 above replaced the whole translation.
  sun.animatableSet(12, 9.0f);
  EXPECT_EQ(sun.matrix().m[12], 9.0f);
  EXPECT_EQ(sun.value, 7.0f);

  // Switched off before cloning to show that the copy does not take over this state: it comes out
  // enabled, while colours, value, words, name and matrix are carried across.
  sun.enabled = 0;
  std::unique_ptr<Space> copy(sun.clone(1, tables, tables));
  auto* copied = dynamic_cast<DirectionalLight*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->enabled, 1u);
  EXPECT_EQ(copied->colour2, sun.colour2);
  EXPECT_EQ(copied->value, 7.0f);
  EXPECT_EQ(copied->words[2], 13u);
  EXPECT_EQ(copied->name(), sun.name());
  EXPECT_EQ(copied->matrix(), sun.matrix());

  // An ambient light copies as a plain transformable, which is no light.
  AmbientLight sky;
  std::unique_ptr<Space> skyCopy(sky.clone(0, tables, tables));
  EXPECT_EQ(dynamic_cast<Light*>(skyCopy.get()), nullptr);
  Scene scene;
  skyCopy->addTo(scene);
  EXPECT_EQ(scene.lights().count(), 0);
}
