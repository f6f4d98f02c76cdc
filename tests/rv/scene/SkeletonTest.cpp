// Skeletons and joint nodes: the skeleton collection and joint records,
// joint and skinning matrices against glm (transposed: glm uses column
// vectors), the animation setters against scipy's rotations, dirty
// bookkeeping, a root joint under a moving node, model copies, and the
// records the reader refuses.
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/Quaternion.h"
#include "rv/scene/Joint.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Skeleton.h"
#include "rv/scene/Transformable.h"
#include "support/Command.h"
#include "support/ModelBytes.h"
#include "support/TestMatrices.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;
using rvtest::ModelFields;
using rvtest::TreeNode;
using rvtest::rotationZ;
using rvtest::translation;

namespace {

// Writes the 16 elements in storage order as big-endian bit patterns; bit_cast keeps the float's
// exact bits where a plain conversion to u32 would round the value. Returning the same builder
// lets skeletonRecord append the parent index in one expression.
Bytes& beMatrix(Bytes& b, const Matrix_float& m) {
  for (float f : m.m) b.be32(std::bit_cast<u32>(f));
  return b;
}

// The default parent 0 suits a first joint, which names itself, as well as any later joint hanging
// directly under it.
struct JointSpec {
  Matrix_float local;
  Matrix_float inverseBind;
  u32 parent = 0;
};

// Lays out the count, then the inverse binds of all joints in one block, then a local matrix and
// parent index per joint. The two loops cannot be merged without changing the format. Three joints
// give 4 + 3 x 64 + 3 x 68 = 400 bytes.
Bytes skeletonRecord(const std::vector<JointSpec>& joints) {
  Bytes b;
  b.u32_(u32(joints.size()));
  for (const JointSpec& j : joints) beMatrix(b, j.inverseBind);
  for (const JointSpec& j : joints) beMatrix(b, j.local).u32_(j.parent);
  return b;
}

// The records are joined without lengths or separators, so a reader finds the second skeleton only
// by consuming exactly the bytes of the first.
Bytes collection(const std::vector<Bytes>& skeletons) {
  Bytes b;
  b.u32_(0xB100).u32_(u32(skeletons.size()));
  for (const Bytes& s : skeletons) b.raw(s);
  return b;
}

// The last two words bind the node: skeleton is a position in the collection, joint a position
// within that skeleton. Neither is checked here, which lets the refusal test build nodes that
// point at nothing.
TreeNode jointNode(const char* name, u32 skeleton, u32 joint, std::vector<TreeNode> children = {}) {
  TreeNode n;
  n.typeId = 0x1030;
  Bytes b;
  b.u32_(0).u32_(0).name(std::string(name)).u32_(0).u32_(0).text4(std::nullopt).u32_(0);
  b.u32_(skeleton).u32_(joint);
  n.record = b.str();
  n.children = std::move(children);
  return n;
}

// Keeps the default type id and fills in fields, where jointNode supplies a ready-made record.
TreeNode transformable(const char* name, const Matrix_float& local, std::vector<TreeNode> children = {}) {
  TreeNode n;
  n.fields.name = name;
  n.fields.local = local;
  n.children = std::move(children);
  return n;
}

// The throwing handler turns a refused read into a LoadError, which is caught here and handed back
// as its SysError, so tests can compare codes. A load that does not throw yields a default
// SysError, which the tests expect to equal None.
SysError load(Fp::Model& model, const std::string& bytes) {
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  try {
    model.loadWithHeader("m.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    return error.error();
  }
  return SysError();
}

glm::mat4 toGlm(const Matrix_float& m) {
  // The file's row-major rows, read as glm's columns: the transpose, as
  // glm multiplies column vectors.
  return glm::make_mat4(m.m);
}

// Compares flat storage, without transposing: row-major matrices for row vectors and column-major
// ones for column vectors place the same element at the same index, with the translation at 12 to
// 14 in both.
void expectNear(const Matrix_float& m, const glm::mat4& rowMajorTransposed, const char* what) {
  const float* g = glm::value_ptr(rowMajorTransposed);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], g[i], 1e-5f) << what << " element " << i;
}

Joint& joint(Fp::Model& model, const char* name) {
  Space* node = model.findSpaceByName(name);
  EXPECT_TRUE(node && node->isKindOf<Joint>());
  return static_cast<Joint&>(*node);
}

// A base node at (10, 0, 0) holding a three-joint chain: root, arm (under
// the root) and hand (under the arm).
std::vector<JointSpec> chain() {
  // The inverse binds are not the inverses of the resulting poses, so the vertex matrices do not
  // collapse to the identity, and they differ per joint, so using the wrong joint's would show.
  std::vector<JointSpec> joints(3);
  joints[0].local = rotationZ(0.5f);
  joints[0].inverseBind = translation(-1, 0, 0);
  joints[1].local = translation(2, 0, 0);
  joints[1].inverseBind = translation(0, -2, 0);
  joints[1].parent = 0;
  joints[2].local = translation(0, 3, 0);
  joints[2].parent = 1;
  joints[2].inverseBind = rotationZ(-0.25f);
  return joints;
}

// The nesting of the nodes repeats the parent indices given by chain(), and all three nodes refer
// to skeleton 0.
std::string chainModel(const std::vector<JointSpec>& joints) {
  ModelFields fields;
  fields.components.push_back(collection({skeletonRecord(joints)}));
  fields.root = transformable("base", translation(10, 0, 0),
                              {jointNode("root", 0, 0, {jointNode("arm", 0, 1, {jointNode("hand", 0, 2)})})});
  return rvtest::modelFile(fields).str();
}

class Skeletons : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to load a model
    // without the skeleton code linked in.
    ASSERT_TRUE(ForceLink::skeletons);
    TypeInfo::update();
  }
};

TEST_F(Skeletons, ZeroJointsLoadAndComputeNothing) {
  const Bytes record = skeletonRecord({});
  MemoryInputStream stream(record.str().data(), s32(record.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  tModelMeta<Tc> tables;
  Skeleton skeleton;
  skeleton.load(stream, tables);
  // Only the four bytes of the count are consumed, as no matrices follow it.
  EXPECT_EQ(stream.position(), 4);
  EXPECT_EQ(skeleton.nJoints(), 0);
  skeleton.calculateVertexMatrices_();
  // The two low bits must come out clear even with nothing to compute, or an empty skeleton would
  // still count as stale.
  EXPECT_EQ(skeleton.dirtyFlags() & 3u, 0u);
  EXPECT_TRUE(skeleton.vertexMatrices().isEmpty());
}

TEST_F(Skeletons, JointAndVertexMatricesMatchGlm) {
  const auto joints = chain();
  Fp::Model model;
  ASSERT_EQ(load(model, chainModel(joints)).code(), SysError::None);
  Joint& hand = joint(model, "hand");
  Skeleton& skeleton = *hand.skeleton();
  EXPECT_EQ(skeleton.nJoints(), 3);
  EXPECT_EQ(joint(model, "root").skeleton(), &skeleton);
  EXPECT_EQ(skeleton.jointNode(1), &joint(model, "arm"));
  // The skeleton is an animatable of the model.
  bool listed = false;
  for (Animatable* a : model.animatables()) listed |= a == &skeleton;
  EXPECT_TRUE(listed);

  // Column-vector references: world = parent x local, skin = joint x
  // inverse bind.
  const glm::mat4 base = toGlm(translation(10, 0, 0));
  // The root joint takes in the base node's matrix, so joint matrices include the nodes above the
  // skeleton. Joint 1, for example, ends up at x = 10 + 2 cos 0.5, about 11.755.
  const glm::mat4 j0 = base * toGlm(joints[0].local);
  const glm::mat4 j1 = j0 * toGlm(joints[1].local);
  const glm::mat4 j2 = j1 * toGlm(joints[2].local);
  const glm::mat4 reference[3] = {j0, j1, j2};
  for (int i = 0; i < 3; ++i) {
    // Nothing calls update() before this, so the accessors have to deliver current matrices
    // straight after a load.
    expectNear(skeleton.jointMatrices()[i], reference[i], "joint");
    expectNear(skeleton.vertexMatrices()[i], reference[i] * toGlm(joints[size_t(i)].inverseBind), "vertex");
  }
  expectNear(hand.getWorldMatrix(), j2, "hand node");
}

TEST_F(Skeletons, SettersKeepTheOtherPartAndMarkEverythingStale) {
  Fp::Model model;
  ASSERT_EQ(load(model, chainModel(chain())).code(), SysError::None);
  Joint& arm = joint(model, "arm");
  Skeleton& skeleton = *arm.skeleton();
  // Clears the stale bits first, so that finding them set further down proves the setter did it.
  skeleton.update();
  ASSERT_EQ(skeleton.dirtyFlags() & 3u, 0u);

  // Joint forwarding: parameter 0 becomes 4 x joint index on the skeleton.
  int parameter = 0;
  EXPECT_EQ(arm.animatableForward(parameter), &skeleton);
  EXPECT_EQ(parameter, 4);
  int other = 7;
  EXPECT_EQ(arm.animatableForward(other), &arm);

  // A quaternion keeps the translation row, against scipy's matrix
  // (transposed: scipy rotates column vectors).
  const float q[4] = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
  // Parameter 4 is 4 x 1 + 0 and so addresses joint 1, the arm.
  skeleton.animatableSet(4, Quaternion_float{q[0], q[1], q[2], q[3]});
  EXPECT_EQ(skeleton.dirtyFlags() & 3u, 3u);
  EXPECT_EQ(arm.dirty(), Space::kAllDirty);
  // A reference into the skeleton's own storage: the checks after later setter calls see the new
  // values through it.
  const Matrix_float& local = skeleton.localJoints()[1].matrix;
  EXPECT_EQ(local.m[12], 2.0f);
  EXPECT_EQ(local.m[13], 0.0f);
  std::ostringstream program;
  program << "from scipy.spatial.transform import Rotation\n"
          << "m = Rotation.from_quat([" << q[0] << "," << q[1] << "," << q[2] << "," << q[3] << "]).as_matrix().T\n"
          << "print(' '.join('%.7f' % v for v in m.flatten()))\n";
  std::istringstream reference(rvtest::runSystemPython(program.str()));
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) {
      double v = 0;
      reference >> v;
      EXPECT_NEAR(local.m[4 * row + c], v, 1e-5) << row << "," << c;
    }
  }
  // This has to be a copy, because local goes on following the skeleton while the translation
  // setters run.
  const Matrix_float rotated = local;

  skeleton.update();
  ASSERT_EQ(skeleton.dirtyFlags() & 3u, 0u);
  // Translation x of joint 1 keeps the rotation.
  skeleton.animatableSet(4, 5.0f);
  EXPECT_EQ(skeleton.dirtyFlags() & 3u, 3u);
  EXPECT_EQ(local.m[12], 5.0f);
  // These indices are the 3x3 rotation part; the fourth column and the translation row are left
  // out.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(local.m[i], rotated.m[i]);
  // 6 is 4 x 1 + 2: joint 1, translation z, stored in element 14.
  skeleton.animatableSet(6, -1.0f);
  EXPECT_EQ(local.m[14], -1.0f);

  // One updateOn brings both arrays up to date; the hand follows.
  skeleton.update();
  EXPECT_EQ(skeleton.dirtyFlags() & 3u, 0u);
  const Matrix_float handBefore = skeleton.jointMatricesAsComputed()[2];
  EXPECT_EQ(joint(model, "hand").getWorldMatrix().m[12], handBefore.m[12]);

  // Matrix and 3x4 forms; parameters outside the skeleton are ignored.
  skeleton.animatableSet(8, translation(1, 2, 3));
  EXPECT_EQ(skeleton.localJoints()[2].matrix.m[13], 2.0f);
  // Four rows of three: the axes, then the translation. The last value, 6, lands in element 14,
  // and the setter fills in the missing fourth column, hence the 1 expected in element 15.
  const float rows[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6};
  skeleton.animatableSet_3x4(8, rows);
  EXPECT_EQ(skeleton.localJoints()[2].matrix.m[1], 1.0f);
  EXPECT_EQ(skeleton.localJoints()[2].matrix.m[14], 6.0f);
  EXPECT_EQ(skeleton.localJoints()[2].matrix.m[15], 1.0f);
  // 12 would be joint 3 of a skeleton whose last joint is 2. The test only requires that both
  // calls return.
  skeleton.animatableSet(12, 1.0f);
  skeleton.animatableSet(-1, 1.0f);
}

TEST_F(Skeletons, RootJointFollowsTheNodeAboveIt) {
  Fp::Model model;
  ASSERT_EQ(load(model, chainModel(chain())).code(), SysError::None);
  Joint& hand = joint(model, "hand");
  Skeleton& skeleton = *hand.skeleton();
  const float before = hand.getWorldMatrix().m[12];
  auto& base = static_cast<Transformable&>(*model.findSpaceByName("base"));
  base.setMatrix(translation(20, 0, 0));
  // The base's dirty propagation reaches the joints, which mark the whole
  // skeleton stale.
  EXPECT_EQ(skeleton.dirtyFlags() & 3u, 3u);
  EXPECT_NEAR(hand.getWorldMatrix().m[12], before + 10.0f, 1e-5f);
  // The inverse bind moves the origin to x = -1, the root joint turns that to -cos 0.5 and the
  // base adds 20, giving about 19.122.
  EXPECT_NEAR(skeleton.vertexMatrices()[0].m[12], 20.0f - std::cos(0.5f), 1e-5f);
}

TEST_F(Skeletons, CopiesBindToTheCopysSkeletons) {
  ModelFields fields;
  fields.components.push_back(collection({skeletonRecord(chain()), skeletonRecord({JointSpec()})}));
  fields.root = transformable("base", Matrix_float(),
                              {jointNode("root", 0, 0, {jointNode("arm", 0, 1, {jointNode("hand", 0, 2)})}),
                               jointNode("other", 1, 0)});
  Fp::Model model;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::None);
  Fp::Model copy;
  model.copyTo(copy, 1, false);
  Skeleton* first = joint(copy, "root").skeleton();
  Skeleton* second = joint(copy, "other").skeleton();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, joint(model, "root").skeleton());
  EXPECT_NE(second, joint(model, "other").skeleton());
  // The two skeletons must stay separate in the copy, each joint node finding the counterpart of
  // its own.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->nJoints(), 3);
  EXPECT_EQ(second->nJoints(), 1);
  for (const char* name : {"arm", "hand"}) EXPECT_EQ(joint(copy, name).skeleton(), first) << name;
  EXPECT_EQ(first->jointNode(2), &joint(copy, "hand"));
  // Animating the copy leaves the source alone.
  first->animatableSet(4, 9.0f);
  EXPECT_EQ(joint(copy, "arm").localMatrix()->m[12], 9.0f);
  EXPECT_EQ(joint(model, "arm").localMatrix()->m[12], 2.0f);
  // The arm's x went from 2 to 9 in the copy alone. Those 7 units run along the root's rotated x
  // axis, so the hand shifts by 7 cos 0.5, about 6.143, in world x.
  EXPECT_NEAR(joint(copy, "hand").getWorldMatrix().m[12] - joint(model, "hand").getWorldMatrix().m[12],
              7.0f * std::cos(0.5f), 1e-5f);
}

TEST_F(Skeletons, RefusesInconsistentRecords) {
  auto parentAfter = chain();
  // Joint 1 now names itself. Joint 0 does so in chain() and loads, but a later joint needs a
  // parent with a lower index.
  parentAfter[1].parent = 1;
  // The default parents of 0 are valid, so the number of joints is what gets this record refused.
  std::vector<JointSpec> tooMany(78);
  struct Case {
    const char* what;
    std::vector<Bytes> skeletons;
    TreeNode root;
  };
  const std::vector<Case> cases = {
      {"skeleton index", {skeletonRecord(chain())}, jointNode("j", 1, 0)},
      {"no collection", {}, jointNode("j", 0, 0)},
      {"joint index", {skeletonRecord(chain())}, jointNode("j", 0, 3)},
      {"two nodes, one joint", {skeletonRecord(chain())}, jointNode("j", 0, 1, {jointNode("k", 0, 1)})},
      {"parent after joint", {skeletonRecord(parentAfter)}, jointNode("j", 0, 0)},
      {"78 joints", {skeletonRecord(tooMany)}, jointNode("j", 0, 0)},
  };
  for (const Case& c : cases) {
    ModelFields fields;
    // With no skeletons the component is left out altogether, which is what the "no collection"
    // case needs; an empty collection would be a different input.
    if (!c.skeletons.empty()) fields.components.push_back(collection(c.skeletons));
    fields.root = c.root;
    Fp::Model model;
    EXPECT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::CorruptData) << c.what;
    // A refused load must not leave a partly built node tree in the model.
    EXPECT_EQ(model.spaces().count(), 0) << c.what;
  }
  // A skeleton count the data cannot hold.
  ModelFields fields;
  Bytes lying;
  lying.u32_(0xB100).u32_(1000);
  fields.components.push_back(lying);
  Fp::Model model;
  EXPECT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::CorruptData);
}

}  // namespace
