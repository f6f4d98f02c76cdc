// Scene-graph nodes: the node record, dirty bits and the visibility cache,
// world matrices, what rendering reads of nodes, animation setters, copies,
// look-at constraints and the state-stream hooks.
#include "rv/scene/Light.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/ModelMeta.h"
#include "rv/Quaternion.h"
#include "rv/Scale3.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/TransformableConstraint.h"
#include "support/LoadErrors.h"
#include "support/MathCompare.h"
#include "support/ModelBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;
using rvtest::NodeFields;
using rvtest::tupleNear;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using Tables = tModelMeta<Tc>;

// A pure translation keeps the identity rotation and puts x, y and z in elements 12, 13 and 14,
// the fourth row, because points here are row vectors.
Matrix_float translation(float x, float y, float z) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

// A transformable whose dirty word a test can set, counting setDirty_.
class ProbeNode : public Transformable {
 public:
  // Writes the word directly, with no walk to the children, so a test can build states that the
  // normal setters would not leave behind, such as a dirty node above a clean child.
  void setDirtyWord(u32 bits) { m_dirty = bits; }
  // The count rises before the base class does its work, so it records each time the marking
  // reaches this node, even when the bits were already set.
  void setDirty_(u32 bits) override {
    ++marks;
    Transformable::setDirty_(bits);
  }
  int marks = 0;
};

// Puts the type word in front of the record, since Space::create reads it to choose the kind of
// node. The handler turns a read error into an exception. The static cast needs the record to be
// that of a transformable. The caller owns the node, while the tables list its address.
std::unique_ptr<Transformable> readNode(const Bytes& record, Tables& tables) {
  Bytes bytes;
  bytes.u32_(0x1001).raw(record);
  MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  return std::unique_ptr<Transformable>(static_cast<Transformable*>(Space::create(stream, tables)));
}

// The first three elements of matrix row r, which is the node's local axis r in world space when m
// is a world matrix; row 2 starts at element 8.
Vector3_float row(const Matrix_float& m, int r) { return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]}; }

}  // namespace

TEST(SceneNodes, RecordFieldsAndTheVisibilityOfAHiddenParent) {
  TypeInfo::update();
  Tables tables;
  NodeFields hidden;
  hidden.name = "lid";
  hidden.hidden = true;
  hidden.passMask = 5;
  hidden.userFlags = 0x30;
  hidden.userText = "text";
  // The explicit length of 3 keeps the zero byte in the middle; built from the plain literal, the
  // string would end after its first byte.
  hidden.userData = std::string("\x01\x00\x02", 3);
  hidden.local = translation(1, 2, 3);
  auto parent = readNode(rvtest::transformableRecord(hidden), tables);
  auto child = readNode(rvtest::transformableRecord(NodeFields{}), tables);

  EXPECT_FALSE(parent->isVisible());
  EXPECT_EQ(parent->name(), "lid");
  EXPECT_EQ(parent->passMask(), 5u);
  EXPECT_EQ(parent->userFlags(), 0x30u);
  EXPECT_EQ(parent->userText(), PureString("text"));
  ASSERT_EQ(parent->userData().count(), 3);
  EXPECT_EQ(parent->userData()[2], 2);
  EXPECT_EQ(parent->matrix(), translation(1, 2, 3));
  // A node fresh from a record carries every dirty bit, so nothing cached is taken as valid before
  // the first query.
  EXPECT_EQ(parent->dirty(), Space::kAllDirty);
  EXPECT_TRUE(child->name().isNull());
  EXPECT_TRUE(child->userText().isNull());
  // Nodes enter the load's tables in reading order.
  ASSERT_EQ(tables.spaces.count(), 2);
  EXPECT_EQ(tables.spaces[0], parent.get());
  EXPECT_EQ(tables.transformables[1], child.get());

  parent->appendChild(*child);
  // isVisible answers from the node's own flag, while isVisibleInTree also takes the ancestors
  // into account, so the two differ for a shown child of a hidden parent.
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(child->isVisibleInTree());
  EXPECT_FALSE(parent->isVisibleInTree());
  // Asking for the tree visibility refreshed the child's cache and cleared the stale bit. The next
  // step depends on that, as it checks that the bit comes back.
  EXPECT_EQ(child->dirty() & Space::kVisibilityStale, 0u);

  // Showing the parent marks the child's cache stale; it then reads true.
  parent->setVisible(true);
  EXPECT_NE(child->dirty() & Space::kVisibilityStale, 0u);
  EXPECT_TRUE(child->isVisibleInTree());
  // The float setter: above 0.5 is visible, index 16 of a transformable
  // is the visibility and not a matrix element.
  child->animatableSet(16, 0.25f);
  EXPECT_FALSE(child->isVisible());
  EXPECT_EQ(child->matrix(), Matrix_float());
  // Each overload numbers its parameters separately: the visibility is index 0 for a bool but
  // index 16 for a float.
  child->animatableSet(0, true);
  EXPECT_TRUE(child->isVisible());
}

// Checks the rule that lets marking stop early: a node that carries a set of bits stands for a
// subtree that carries them too. A change that cleared a parent's bits without regard to its
// children, or the reverse, would leave stale caches below.
TEST(SceneNodes, DirtyBitsStopAtSubtreesAlreadyDirty) {
  // a -> x -> y, a -> z
  ProbeNode a, x, y, z;
  a.appendChild(x);
  x.appendChild(y);
  a.appendChild(z);
  // Linking the nodes may itself have marked them, so the words and counts are cleared only after
  // the tree is complete.
  for (ProbeNode* n : {&a, &x, &y, &z}) {
    n->setDirtyWord(0);
    n->marks = 0;
  }

  // The current visibility marks nothing.
  x.setVisible(true);
  for (ProbeNode* n : {&a, &x, &y, &z}) EXPECT_EQ(n->dirty(), 0u);
  // A change marks the subtree's visibility cache only.
  x.setVisible(false);
  // Comparing the whole word, not just one bit, also shows that hiding a node leaves its transform
  // bits alone.
  EXPECT_EQ(x.dirty(), Space::kVisibilityStale);
  EXPECT_EQ(y.dirty(), Space::kVisibilityStale);
  EXPECT_EQ(a.dirty() | z.dirty(), 0u);
  // A second change while the cache is stale marks nothing again.
  y.marks = 0;
  // The visibility does change here, but x still has its stale bit because nobody has asked for
  // the tree visibility since, so the walk ends at x and y is not visited.
  x.setVisible(true);
  EXPECT_EQ(y.marks, 0);

  // A translation marks the whole subtree with bits 0-15, but not below a
  // child that carries all of them already.
  for (ProbeNode* n : {&a, &x, &y, &z}) {
    n->setDirtyWord(0);
    n->marks = 0;
  }
  // Sets up a state that breaks the rule on purpose: x claims to be marked while y below it is
  // clean. If y then stays clean, the walk from a must have stopped at x.
  x.setDirtyWord(Space::kTransformChanged);
  a.animatableSet(0, Point3_float(0, 0, 1));
  EXPECT_EQ(a.dirty(), Space::kTransformChanged);
  EXPECT_EQ(z.dirty(), Space::kTransformChanged);
  EXPECT_EQ(x.marks, 0);
  EXPECT_EQ(y.dirty(), 0u);
  // A node that carries all the bits is not marked again by its setters.
  a.marks = 0;
  // The z value goes from 1 to 2, so the matrix really changes; the missing mark comes from the
  // bits a already has and not from an equal value, unlike the visibility case above.
  a.animatableSet(0, Point3_float(0, 0, 2));
  EXPECT_EQ(a.marks, 0);
}

TEST(SceneNodes, WorldIsLocalTimesParentWorldInRowVectors) {
  Transformable parent, child, grandChild;
  Matrix_float p;
  loadRotateXyz(p, 0.3f, -0.7f, 1.1f);
  p.setTranslation({4, -2, 0.5f});
  Matrix_float l;
  loadRotateXyz(l, 1.2f, 0.4f, -0.2f);
  l.setTranslation({1, 0, 2});
  parent.setMatrix(p);
  child.setMatrix(l);
  grandChild.setMatrix(translation(0, 3, 0));
  parent.appendChild(child);
  child.appendChild(grandChild);

  // W[r][c] = sum over k of L[r][k] P[k][c], with element (r, c) at 4r + c.
  float expected[16] = {};
  // The product is worked out by hand rather than with the library's multiply, so an error in the
  // operand order cannot cancel itself out. Both matrices turn and move, which makes local times
  // parent differ from parent times local.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) expected[4 * r + c] += l.m[4 * r + k] * p.m[4 * k + c];
  const Matrix_float& world = child.getWorldMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(world.m[i], expected[i], 1e-5f) << i;
  // The last column of a product of such frames stays 0, 0, 0, 1.
  EXPECT_EQ(world.m[3], 0.0f);
  EXPECT_EQ(world.m[15], 1.0f);
  // A point of the grandchild: its local offset through both frames.
  const Point3_float viaChild = world.transformPoint({0, 3, 0});
  EXPECT_TRUE(tupleNear(grandChild.getWorldMatrix().getTranslation(), viaChild, 1e-5f));
  // Asking a descendant for its world matrix brings its ancestors up to date as well, so neither
  // keeps the stale bit although the parent was not asked directly.
  EXPECT_EQ(child.dirty() & Space::kWorldStale, 0u);
  EXPECT_EQ(parent.dirty() & Space::kWorldStale, 0u);
}

// Rendering reads the nodes through the positions of the load tables and
// the node interface: the world matrix (brought up to date) and, for
// lights, the colour times the intensity.
TEST(SceneNodes, RenderingReadsTheNodeTableAndTheNodes) {
  TypeInfo::update();
  Tables tables;
  auto parent = readNode(rvtest::transformableRecord(NodeFields{}), tables);
  auto child = readNode(rvtest::transformableRecord(NodeFields{}), tables);
  Transformable unlisted;
  const ModelMeta& meta = tables;
  EXPECT_EQ(meta.renderNode(0), parent.get());
  EXPECT_EQ(meta.renderNode(1), child.get());
  // With two nodes read, the valid positions are 0 and 1; one below and one above the range both
  // give null instead of an out-of-range read.
  for (const s32 outside : {-1, 2}) EXPECT_EQ(meta.renderNode(outside), nullptr) << outside;
  EXPECT_EQ(meta.indexOfRenderNode(*child), 1);
  EXPECT_EQ(meta.indexOfRenderNode(unlisted), -1);
  // Material-only tables have no nodes.
  const ModelMeta plain;
  EXPECT_EQ(plain.renderNode(0), nullptr);
  EXPECT_EQ(plain.indexOfRenderNode(*parent), -1);

  parent->setMatrix(translation(1, 2, 3));
  child->setMatrix(translation(0, 0, 4));
  parent->appendChild(*child);
  const RenderNode& node = *child;
  // Both frames only translate, so the offsets add up: (0, 0, 4) + (1, 2, 3) = (1, 2, 7). No world
  // matrix was requested beforehand, so the interface call has to do the update itself.
  EXPECT_EQ(node.renderWorldMatrix().getTranslation(), Point3_float(1, 2, 7));
  EXPECT_EQ(child->dirty() & Space::kWorldStale, 0u);

  DirectionalLight sun;
  // With the intensity of 2 below, the expected colour is (0.5, 0.25, 1) x 2 = (1, 0.5, 2); the
  // last component exceeds 1, so the product is not clamped.
  sun.colour1 = ColorRgba4f{0.5f, 0.25f, 1.0f, 0.0f};
  sun.value = 2.0f;
  AmbientLight sky;
  const struct {
    const char* what;
    const RenderNode& node;
    Vector3_float colour;
  } cases[] = {
      {"plain node", unlisted, {0, 0, 0}},
      {"directional light", sun, {1, 0.5f, 2}},
      {"light without a colour", sky, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    // Starts from a value no case expects, so a node that wrote nothing would fail. A plain node
    // has to write black and a light without a colour white.
    float rgb[3] = {-1, -1, -1};
    c.node.renderLightColor(rgb);
    EXPECT_EQ(Vector3_float(rgb[0], rgb[1], rgb[2]), c.colour) << c.what;
  }
}

TEST(SceneNodes, AnimationSettersOfTransformables) {
  Matrix_float turned;  // a quarter turn about z
  // In row-vector form the x axis row becomes (0, 1, 0) and the y axis row (-1, 0, 0).
  turned.m[0] = 0, turned.m[1] = 1, turned.m[4] = -1, turned.m[5] = 0;
  float twelve[12];
  // The values 1 to 12 fill three columns of each row and skip the fourth, so the fourth value
  // lands in element 4 and the last three, 10 to 12, become the translation.
  for (int i = 0; i < 12; ++i) twelve[i] = float(i + 1);

  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the float array is
    // passed to every case but used by the 3x4 one alone.
    void (*set)(Transformable&, const float*);
    Matrix_float expected;
  };
  // Expected matrices are given as changes to the identity, which is also the matrix a new
  // transformable starts with.
  auto elements = [](std::initializer_list<std::pair<int, float>> changes) {
    Matrix_float m;
    for (auto [i, v] : changes) m.m[i] = v;
    return m;
  };
  // The quaternion is converted without being normalised: (0, 0, 0, 2) has a squared length of 4,
  // which appears as a scale of 4 on the diagonal.
  const Case cases[] = {
      {"float element 13", [](Transformable& t, const float*) { t.animatableSet(13, 7.0f); }, elements({{13, 7}})},
      {"float index 17 ignored", [](Transformable& t, const float*) { t.animatableSet(17, 7.0f); }, Matrix_float()},
      {"point", [](Transformable& t, const float*) { t.animatableSet(0, Point3_float(1, 2, 3)); },
       elements({{12, 1}, {13, 2}, {14, 3}})},
      {"quaternion",
       [](Transformable& t, const float*) {
         // A quarter turn has sine and cosine of 45 degrees, both about 0.7071, as its z and w,
         // with w passed last.
         const float h = std::sqrt(0.5f);
         t.animatableSet(0, Quaternion_float(0, 0, h, h));
       },
       turned},
      {"unnormalised quaternion scales",
       [](Transformable& t, const float*) { t.animatableSet(0, Quaternion_float(0, 0, 0, 2)); },
       elements({{0, 4}, {5, 4}, {10, 4}})},
      {"rotation then scale",
       [](Transformable& t, const float*) {
         const float h = std::sqrt(0.5f);
         t.animatableSet(0, Quaternion_float(0, 0, h, h));
         // The scale multiplies the rows the quaternion left: (0, 1, 0) x 2 puts 2 in element 1,
         // (-1, 0, 0) x 3 puts -3 in element 4, and the z row grows to 4.
         t.animatableSet(0, Scale3_float(2, 3, 4));
       },
       elements({{0, 0}, {1, 2}, {4, -3}, {5, 0}, {10, 4}})},
      {"3x4", [](Transformable& t, const float* v) { t.animatableSet_3x4(0, v); },
       elements({{0, 1}, {1, 2}, {2, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 7}, {9, 8}, {10, 9}, {12, 10}, {13, 11}, {14, 12}})},
      {"3x3 keeps the translation",
       [](Transformable& t, const float*) {
         // The 9s in the last column and the 5s in the translation row are markers: the setter
         // takes just the upper 3x3 part, so none of them may reach the node.
         Matrix_float m = Matrix_float({2, 0, 0, 9, 0, 2, 0, 9, 0, 0, 2, 9, 5, 5, 5, 1});
         t.animatableSet_3x3(0, m);
       },
       elements({{0, 2}, {5, 2}, {10, 2}})},
  };
  for (const Case& c : cases) {
    Transformable t;
    // Brings the world matrix up to date first and so clears its stale bit; otherwise the check
    // below could not tell whether the setter had marked the node.
    t.getWorldMatrix();
    c.set(t, twelve);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.matrix().m[i], c.expected.m[i], 1e-6f) << c.what << " element " << i;
    // The case is recognised by its label, so renaming it in the table means changing this string
    // too. An ignored index must leave the node unmarked as well as unchanged.
    const bool changes = std::string(c.what) != "float index 17 ignored";
    EXPECT_EQ((t.dirty() & Space::kWorldStale) != 0, changes) << c.what;
  }
}

TEST(SceneNodes, CopiesWithAndWithoutNames) {
  TypeInfo::update();
  Tables tables;
  NodeFields fields;
  fields.name = "flipper";
  fields.userText = "u";
  fields.userData = "abc";
  fields.local = translation(1, 1, 1);
  fields.hidden = true;
  // Gives the source a constraint, so that finding none on the copies shows that cloning leaves
  // constraints behind.
  fields.lookAts = {{0, 0}};
  auto node = readNode(rvtest::transformableRecord(fields), tables);
  node->setAppSlot(0, 77);
  node->setRenderEnabled(false);
  ASSERT_TRUE(node->hasConstraints());

  // Flag 0 drops the name and flag 1 keeps it; everything else checked below is the same for both.
  for (unsigned flags : {0u, 1u}) {
    std::unique_ptr<Space> copy(node->clone(flags, tables, tables));
    auto* t = dynamic_cast<Transformable*>(copy.get());
    ASSERT_NE(t, nullptr);
    if (flags == 0) {
      EXPECT_TRUE(t->name().isNull());
    } else {
      EXPECT_EQ(t->name().data(), node->name().data());  // the same interned string
    }
    EXPECT_EQ(t->userText(), PureString("u"));
    // The user data is copied into storage of its own, unlike the name, whose characters both
    // nodes share.
    EXPECT_NE(t->userData().items(), node->userData().items());
    EXPECT_EQ(t->userData().count(), 3);
    EXPECT_EQ(t->appSlot(0), 77u);
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(t->isRenderEnabled());
    EXPECT_EQ(t->matrix(), translation(1, 1, 1));
    EXPECT_FALSE(t->hasConstraints());
    EXPECT_EQ(t->parent(), nullptr);
  }
}

// Row 2 of the aimed matrix is the unit vector from target to owner, row 0 is the world's y axis
// crossed with it and normalised, and row 1 completes the frame. For the third case (0, 1, 0) x
// (-0.6, 0, -0.8) = (-0.8, 0, 0.6). Straight up or down that product vanishes, so x falls back to
// (1, 0, 0).
TEST(LookAt, AxesFromTheDirectionAwayFromTheTarget) {
  struct Case {
    Point3_float owner, target;
    Vector3_float x;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 5, 0}, {1, 0, 0}},          // straight up: x stays (1, 0, 0)
      {{0, 2, 0}, {0, -1, 0}, {1, 0, 0}},         // straight down
      {{0, 0, 0}, {3, 0, 4}, {-0.8f, 0, 0.6f}},   // D = (-0.6, 0, -0.8)
      {{1, 1, 1}, {1, 3, 3}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    Transformable owner, target;
    owner.setMatrix(translation(c.owner.x, c.owner.y, c.owner.z));
    target.setMatrix(translation(c.target.x, c.target.y, c.target.z));
    auto* lookAt = new TransformableConstraint_LookAt();
    owner.addConstraint(lookAt);
    lookAt->setTarget(&target);
    const Matrix_float& world = owner.getWorldMatrix();
    Vector3_float d(c.owner.x - c.target.x, c.owner.y - c.target.y, c.owner.z - c.target.z);
    d = d.getNormalized();
    EXPECT_TRUE(tupleNear(row(world, 0), c.x, 1e-6f));
    EXPECT_TRUE(tupleNear(row(world, 2), d, 1e-6f));
    EXPECT_TRUE(tupleNear(row(world, 1), cross(d, c.x), 1e-6f));
    EXPECT_TRUE(tupleNear(world.getTranslation(), c.owner));
  }
}

TEST(LookAt, FollowsItsTargetUnderARotatedParent) {
  Transformable parent, owner, target;
  Matrix_float p;
  // The turned parent makes local and world axes differ, so the check passes only if the aim,
  // found in world space, is converted back through the parent's frame.
  loadRotateXyz(p, 0.0f, kPi / 2, 0.3f);
  p.setTranslation({0, 1, 0});
  parent.setMatrix(p);
  parent.appendChild(owner);
  owner.setMatrix(translation(2, 0, 0));
  target.setMatrix(translation(5, 5, 5));
  auto* lookAt = new TransformableConstraint_LookAt();
  owner.addConstraint(lookAt);
  lookAt->setTarget(&target);

  // Works from the current world positions on each call, so the same check serves before and after
  // the target moves.
  auto awayFromTarget = [&] {
    const Point3_float o = owner.getWorldMatrix().getTranslation();
    const Point3_float t = target.getWorldMatrix().getTranslation();
    return Vector3_float(o.x - t.x, o.y - t.y, o.z - t.z).getNormalized();
  };
  EXPECT_TRUE(tupleNear(row(owner.getWorldMatrix(), 2), awayFromTarget(), 1e-5f));
  // Moving the target marks the owner, which aims again.
  target.setMatrix(translation(-4, 0, 1));
  // The target is not an ancestor of the owner, so this mark cannot come from the walk down the
  // tree; it has to travel through the constraint.
  EXPECT_NE(owner.dirty() & Space::kConstraintsStale, 0u);
  EXPECT_TRUE(tupleNear(row(owner.getWorldMatrix(), 2), awayFromTarget(), 1e-5f));
  // A target that goes away leaves the matrix as it is.
  const Matrix_float before = owner.getWorldMatrix();
  {
    Transformable doomed;
    // No world matrix is requested while this target is set, so the owner is not aimed at it
    // before it is destroyed.
    lookAt->setTarget(&doomed);
  }
  EXPECT_EQ(lookAt->target(), nullptr);
  // Setting the matrix to itself changes no value but forces a recalculation. The result can equal
  // the earlier one only because the local matrix already holds the aimed rotation, as there is no
  // target left to aim at.
  owner.setMatrix(owner.matrix());
  EXPECT_EQ(owner.getWorldMatrix(), before);
}

TEST(LookAt, OwnerAtTheTargetKeepsItsRows) {
  Transformable owner, target;
  Matrix_float turned;
  loadRotateXyz(turned, 0.5f, 0.25f, 0.0f);
  turned.setTranslation({1, 2, 3});
  owner.setMatrix(turned);
  // Owner and target coincide, so the direction has zero length and cannot be normalised. The
  // comparison is exact because the constraint must not touch the rows.
  target.setMatrix(translation(1, 2, 3));
  auto* lookAt = new TransformableConstraint_LookAt();
  owner.addConstraint(lookAt);
  lookAt->setTarget(&target);
  const Matrix_float& world = owner.getWorldMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(world.m[i], turned.m[i]) << i;

  // Aiming at itself or at its own child ends (no endless recursion) and
  // leaves finite values.
  Transformable child;
  owner.appendChild(child);
  child.setMatrix(translation(0, 0, 1));
  // The child's world matrix depends on the owner's, which now depends on the child's, so the
  // calculation forms a loop that has to be cut somewhere.
  lookAt->setTarget(&child);
  owner.setMatrix(turned);
  for (float v : owner.getWorldMatrix().m) EXPECT_TRUE(std::isfinite(v));
  lookAt->setTarget(&owner);
  owner.setMatrix(turned);
  EXPECT_EQ(owner.getWorldMatrix(), turned);
}

TEST(LookAt, RecordsResolveAgainstTheTables) {
  TypeInfo::update();
  struct Case {
    u32 owner, target;
    SysError::Code code;  // None: resolves
  };
  const Case cases[] = {
      {0, 1, SysError::None},
      {0, 2, SysError::CorruptData},  // no third node
      {1, 0, SysError::CorruptData},  // names the other transformable
      {5, 0, SysError::CorruptData},
      {0x80000000u, 0, SysError::CorruptData},
  };
  for (const Case& c : cases) {
    Tables tables;
    NodeFields aim;
    // The pair holds two positions in the load tables. The owner must be the node the record
    // belongs to, here 0, and the target one of the two nodes read, so 2 is already out of range.
    aim.lookAts = {{c.owner, c.target}};
    Bytes bytes;
    bytes.u32_(0x1001).raw(rvtest::transformableRecord(aim));
    NodeFields target;
    target.name = "target";
    target.local = translation(0, 9, 0);
    bytes.u32_(0x1001).raw(rvtest::transformableRecord(target));
    MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
    stream.setErrorHandler(&throwingErrorHandler);
    // resolveReferences receives the tables and no stream, so this is how it can reach the
    // throwing handler to report a bad index.
    tables.loadStream = &stream;
    std::unique_ptr<Space> owner, aimed;
    auto read = [&] {
      owner.reset(Space::create(stream, tables));
      aimed.reset(Space::create(stream, tables));
      // Resolving waits until both nodes are read, since the record at position 0 names a target
      // that comes after it in the stream.
      owner->resolveReferences(tables);
    };
    if (c.code != SysError::None) {
      EXPECT_EQ(rvtest::loadErrorOf(stream, read).code(), c.code) << c.owner << " " << c.target;
      continue;
    }
    read();
    auto* t = static_cast<Transformable*>(owner.get());
    auto* lookAt = static_cast<TransformableConstraint_LookAt*>(t->firstConstraint());
    EXPECT_EQ(lookAt->target(), aimed.get());
    EXPECT_EQ(lookAt->owner(), t);
    // The owner sits at the origin and the target at (0, 9, 0), so the direction away from the
    // target is (0, -1, 0).
    EXPECT_TRUE(tupleNear(row(t->getWorldMatrix(), 2), {0, -1, 0}));
    // Destroying the target clears the constraint's target.
    aimed.reset();
    EXPECT_EQ(lookAt->target(), nullptr);
  }

  // An unknown constraint kind is corrupt data.
  Bytes unknown;
  unknown.u32_(0x1001).raw(rvtest::transformableRecord(NodeFields{}));
  std::string s = unknown.str();
  // Replaces the last word of a record without constraints by a kind the reader does not know; the
  // explicit length of 4 keeps the zero bytes.
  s.resize(s.size() - 4);
  s += std::string("\x02\xD0\x00\x00", 4);
  MemoryInputStream stream(s.data(), s32(s.size()));
  Tables tables;
  EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { delete Space::create(stream, tables); }).code(), SysError::CorruptData);
}

namespace {

// Implements the load and save interfaces for transformables and notes its arguments, so the test
// can see that the hook passes on the same node, value and stream.
class RecordingVisitor : public AcyclicVisitor, public Transformable_loadVisitor, public Transformable_saveVisitor {
 public:
  void load(Transformable& node, int value, InputStream& stream) override {
    loaded = &node;
    this->value = value;
    this->stream = &stream;
  }
  int saveSize(const Transformable&) override { return 42; }
  void save(const Transformable& node, BufferedOutputStream&) override { saved = &node; }

  Transformable* loaded = nullptr;
  const Transformable* saved = nullptr;
  int value = 0;
  InputStream* stream = nullptr;
};

// Offers the load interface of the base kind and nothing for transformables, to show that a node
// does not fall back to its base class's interface.
class SpaceOnlyVisitor : public AcyclicVisitor, public Space_loadVisitor {
 public:
  void load(Space&, int, InputStream&) override { ++calls; }
  int calls = 0;
};

}  // namespace

TEST(SceneNodes, StateHooksGoToTheKindsVisitorOnly) {
  Transformable node;
  MemoryInputStream stream("", 0);
  RecordingVisitor recording;
  EXPECT_TRUE(node.load(7, stream, recording));
  EXPECT_EQ(recording.loaded, &node);
  EXPECT_EQ(recording.value, 7);
  EXPECT_EQ(recording.stream, &stream);
  int size = -1;
  EXPECT_TRUE(node.saveSize(size, recording));
  EXPECT_EQ(size, 42);

  // A transformable answers only its own visitor interface.
  SpaceOnlyVisitor spaceOnly;
  EXPECT_FALSE(node.load(1, stream, spaceOnly));
  // Reset so that a refused call can be seen to leave the size untouched as well as return false.
  size = -1;
  EXPECT_FALSE(node.saveSize(size, spaceOnly));
  EXPECT_EQ(size, -1);
  EXPECT_EQ(spaceOnly.calls, 0);
}

TEST(SceneNodes, DestructionUnlinksWithoutDestroyingChildren) {
  Transformable a, b, d;
  // On the heap, unlike its siblings, so that it can be destroyed while the nodes on both sides of
  // it are still linked.
  auto c = std::make_unique<Transformable>();
  a.appendChild(b);
  a.appendChild(*c);
  a.appendChild(d);
  c->appendChild(*std::make_unique<Transformable>().release());  // freed below through c's child
  // Fetched while c still exists; after the reset this pointer is the one remaining way to reach
  // the node.
  Space* grandChild = c->firstChild();
  a.getWorldMatrix();
  d.getWorldMatrix();
  c.reset();
  EXPECT_EQ(b.nextSibling(), &d);
  EXPECT_EQ(d.previousSibling(), &b);
  EXPECT_EQ(a.lastChild(), &d);
  EXPECT_EQ(grandChild->parent(), nullptr);
  // Its world matrix and tree visibility depended on the parent that is gone, so every cached
  // value has to be worked out again.
  EXPECT_EQ(grandChild->dirty(), Space::kAllDirty);
  // Parents do not own their children, so whoever holds the detached node must delete it.
  delete grandChild;
}
