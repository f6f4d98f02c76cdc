/*
 * Exercises run-time type records that form family trees and let stored ids be turned into
 * objects. Constructing a record only registers it; TypeInfo::update() then links and numbers the
 * registered records, and isKindOf and find give useful answers only after that. The registry is
 * shared by the whole program, so the tests take ids of their own and compare indices relative to
 * their family's root. The later tests use the real spline family, create objects from id bytes in
 * a stream, and check the static id table and the platform byte orders.
 */
#include "rv/MemoryInputStream.h"
#include "rv/RvPlatform.h"
#include "rv/Spline3.h"
#include "rv/TypeIds.h"
#include "rv/TypeInfo.h"

#include "support/LoadErrors.h"
#include "support/ModelMetaStub.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Rv::SysError;
using Rv::TypeInfo;

namespace {

// A record's index interval with both ends included, so a record without children has first equal
// to last.
struct Range {
  int first, last;
  bool operator==(const Range&) const = default;
};

// Subtracting the root's first index removes the effect of other families: with a root at 40, a
// child spanning 41 to 42 becomes {1, 2}.
Range rangeOf(const TypeInfo& t, int offset) { return {t.firstIndex() - offset, t.lastIndex() - offset}; }

}  // namespace

TEST(TypeInfo, UpdateNumbersTheTreeInPreorder) {
  TypeInfo a(0x70000, "A");
  TypeInfo b(0x70001, "B", a);
  TypeInfo c(0x70002, "C", a);
  TypeInfo d(0x70003, "D", b);
  // Construction alone does not link a record, even though its parent was given.
  EXPECT_FALSE(d.isResolved());
  EXPECT_FALSE(d.isKindOf(b));  // not numbered yet
  TypeInfo::update();
  EXPECT_TRUE(d.isResolved());

  // Other families come first; within this one the numbers are as if it
  // were alone.
  const int o = a.firstIndex();
  EXPECT_EQ(rangeOf(a, o), (Range{0, 3}));
  // B ends at 2 because its child D is numbered before B's sibling C. A range runs from a record's
  // own number to that of its last descendant.
  EXPECT_EQ(rangeOf(b, o), (Range{1, 2}));
  EXPECT_EQ(rangeOf(d, o), (Range{2, 2}));
  EXPECT_EQ(rangeOf(c, o), (Range{3, 3}));
  EXPECT_TRUE(d.isKindOf(b));
  EXPECT_TRUE(d.isKindOf(a));
  EXPECT_TRUE(d.isKindOf(d));
  EXPECT_FALSE(c.isKindOf(b));
  // The relation only runs upwards: D is a B, but B is not a D.
  EXPECT_FALSE(b.isKindOf(d));
  EXPECT_EQ(a.firstChild(), &b);
  EXPECT_EQ(b.nextSibling(), &c);
  EXPECT_EQ(c.nextSibling(), nullptr);

  // A record registered after the update stays outside until the next one.
  TypeInfo e(0x70004, "E", c);
  EXPECT_FALSE(e.isResolved());
  EXPECT_EQ(a.find(0x70004), nullptr);
  TypeInfo::update();
  EXPECT_TRUE(e.isKindOf(c));
  // E takes number 4, so C's range grows from {3, 3} to {3, 4}.
  EXPECT_EQ(rangeOf(c, a.firstIndex()), (Range{3, 4}));

  // Unlinking and linking again gives the same tree.
  TypeInfo::unlink();
  // Unlinking drops the links and numbers but keeps the registrations, which is why the next
  // update can rebuild the tree.
  EXPECT_FALSE(b.isResolved());
  TypeInfo::update();
  // The root's index is read again, since renumbering may have moved the whole family.
  const int o2 = a.firstIndex();
  EXPECT_EQ(rangeOf(b, o2), (Range{1, 2}));
  EXPECT_EQ(rangeOf(d, o2), (Range{2, 2}));
  EXPECT_EQ(rangeOf(e, o2), (Range{4, 4}));
}

TEST(TypeInfo, FindSearchesDepthFirstInRegistrationOrder) {
  TypeInfo a(0x71000, "A");
  TypeInfo b(0x71001, "B", a);
  TypeInfo c(0x71005, "C", a);
  TypeInfo d(0x71005, "D", b);  // same id as C, registered later but earlier depth first
  TypeInfo::update();
  EXPECT_EQ(a.find(0x71000), &a);
  // The walk visits A, B, D, C, so D answers for the shared id although C was constructed before
  // it.
  EXPECT_EQ(a.find(0x71005), &d);
  EXPECT_EQ(c.find(0x71005), &c);
  EXPECT_EQ(b.find(0x71000), nullptr);  // only the subtree
  EXPECT_EQ(a.find(0x71009), nullptr);
}

TEST(TypeInfo, RecordsCanGoInAnyOrder) {
  TypeInfo a(0x72000, "A");
  // B is on the heap so that it can be destroyed while both its parent and its child still exist.
  auto* b = new TypeInfo(0x72001, "B", a);
  TypeInfo c(0x72002, "C", *b);
  TypeInfo::update();
  delete b;  // C goes back to the unresolved list, without a parent
  EXPECT_FALSE(c.isResolved());
  EXPECT_EQ(a.find(0x72002), nullptr);
  EXPECT_EQ(a.firstChild(), nullptr);
  // Another update does not turn the orphan into a root: C has lost its parent and stays
  // unresolved.
  TypeInfo::update();
  EXPECT_FALSE(c.isResolved());
  EXPECT_EQ(c.parent(), nullptr);
}

TEST(TypeInfo, SplineFamilyIsRegistered) {
  EXPECT_TRUE(Rv::ForceLink::bezierSpline_float);
  TypeInfo::update();
  const TypeInfo& root = Rv::Spline3_float::staticTypeInfo();
  const TypeInfo& bezier = Rv::BezierSpline3_float::staticTypeInfo();
  EXPECT_EQ(root.typeId(), 0x10000u);
  EXPECT_STREQ(root.name(), "Spline3_float");
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(bezier.typeId(), 0x10001u);
  EXPECT_STREQ(bezier.name(), "BezierSpline3_float");
  EXPECT_EQ(bezier.parent(), &root);
  EXPECT_EQ(bezier.aliasId(), 0u);
  EXPECT_EQ(root.find(0x10001), &bezier);
  EXPECT_TRUE(bezier.isKindOf(root));

  Rv::BezierSpline3_float spline;
  // Compared by address: an object hands out the one static record of its class.
  EXPECT_EQ(&spline.getTypeInfo(), &bezier);
  EXPECT_TRUE(spline.isKindOf<Rv::Spline3_float>());
  EXPECT_TRUE(spline.isKindOf<Rv::BezierSpline3_float>());
}

TEST(TypeInfo, CreateByIdFromAStream) {
  TypeInfo::update();
  Rv::ModelMeta& meta = rvtest::unusedModelMeta();

  // Id 0: no object, exactly the four bytes of the id consumed.
  const unsigned char zero[8] = {0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  Rv::MemoryInputStream none(zero, 8);
  EXPECT_EQ(Rv::Spline3_float::tiCreate(none, meta), nullptr);
  EXPECT_EQ(none.position(), 4);

  // A Bezier spline with no segments.
  const unsigned char bezier[8] = {0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0};
  // The id is little-endian, so 01 00 01 00 reads as 0x10001. The four zero bytes after it are the
  // body, and all 8 bytes are consumed.
  Rv::MemoryInputStream good(bezier, 8);
  Rv::Spline3_float* spline = Rv::Spline3_float::tiCreate(good, meta);
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->getTypeInfo().typeId(), 0x10001u);
  EXPECT_EQ(good.position(), 8);
  // The object returned by tiCreate belongs to the caller.
  delete spline;

  struct Case {
    const char* name;
    unsigned char bytes[8];
    // The length limits what the stream sees; the unused rest of bytes is zero-filled and must not
    // be read as data.
    s32 length;
    int code;
  };
  // The first three ids read as 0x10002, 0x1000 and 0x10000 and are refused as corrupt. The last
  // two cases run out of bytes, one inside the id and one right after a valid id.
  const Case failures[] = {
      {"unknown id", {0x02, 0x00, 0x01, 0x00}, 4, SysError::CorruptData},
      {"another family's id", {0x00, 0x10, 0x00, 0x00}, 4, SysError::CorruptData},
      {"the abstract root", {0x00, 0x00, 0x01, 0x00}, 4, SysError::CorruptData},
      {"short id", {0x01, 0x00}, 2, SysError::EndOfData},
      {"missing body", {0x01, 0x00, 0x01, 0x00}, 4, SysError::EndOfData},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    Rv::MemoryInputStream stream(c.bytes, c.length);
    EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { Rv::Spline3_float::tiCreate(stream, meta); }).code(), c.code);
  }
  // A derived class creates only its own kinds.
  Rv::MemoryInputStream root(failures[2].bytes, 4);
  // The bytes hold 0x10000, the id of the parent, which is outside the subtree of
  // BezierSpline3_float.
  EXPECT_EQ(rvtest::loadErrorOf(root, [&] { Rv::BezierSpline3_float::tiCreate(root, meta); }).code(),
            SysError::CorruptData);
}

TEST(TypeIds, TableIsConsistent) {
  std::set<u32> ids;
  for (const Rv::TypeIdRecord& r : Rv::kTypeIds) {
    SCOPED_TRACE(r.name);
    // insert reports false in second when the id is already in the set.
    EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id";
    if (r.parentId == 0) {
      EXPECT_EQ(r.id % 0x1000, 0u) << "a root's id is a multiple of 0x1000";
    } else {
      const Rv::TypeIdRecord* parent = Rv::findTypeIdRecord(r.parentId);
      ASSERT_NE(parent, nullptr);
      EXPECT_GT(r.id, Rv::familyRootId(r.id));
    }
  }
  EXPECT_EQ(Rv::familyRootId(0x1202), 0x1000u);
  EXPECT_EQ(Rv::familyRootId(0x3043), 0x3000u);
  // The root is not found by just clearing the low digits: 0x1202 gives 0x1000, but 0x1234 gives
  // 0.
  EXPECT_EQ(Rv::familyRootId(0x1234), 0u);
  // The registered spline classes agree with the table.
  for (const TypeInfo* t : {static_cast<const TypeInfo*>(&Rv::Spline3_float::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&Rv::BezierSpline3_float::staticTypeInfo())}) {
    const Rv::TypeIdRecord* r = Rv::findTypeIdRecord(t->typeId());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, t->name());
    // Parent id 0 is the table's mark for a root, so a record without a parent is compared as 0.
    EXPECT_EQ(r->parentId, t->parent() ? t->parent()->typeId() : 0u);
  }
}

TEST(RvPlatform, ByteOrderOfPlatformCodes) {
  for (int code : {0, 3, 4, 8, 10, 42}) EXPECT_TRUE(Rv::isLittleEndian(code)) << code;
  for (int code : {1, 2, 9}) EXPECT_FALSE(Rv::isLittleEndian(code)) << code;
}
