// Model files and models: the container, the order of the application
// state blocks, lookups by name, the load tables, refused files, copies,
// animation binding and uploads.
#include "rv/scene/Model.h"

#include "lib/RvaWriter.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/graphics/AnimationLog.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/TransformableConstraint.h"
#include "rv/UploadRepository.h"
#include "support/AnimationDoubles.h"
#include "support/AppLoaderDouble.h"
#include "support/LoadErrors.h"
#include "support/LogCapture.h"
#include "support/MaterialDoubles.h"
#include "support/MathCompare.h"
#include "support/ModelBytes.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;
using rvtest::ModelFields;
using rvtest::NodeFields;
using rvtest::TreeNode;

namespace {

using Tables = tModelMeta<Tc>;

// A node kind standing in for the nodes that use materials (type id
// 0x10F0, free in the node family): a transformable followed by a u32
// index into the model's materials; it enters its material into the
// tables and clones it by position.
class MaterialNode_creator : public Transformable_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class MaterialNode : public TypeInfoableDerived<0x10F0, Transformable, MaterialNode, MaterialNode_creator> {
  using Base = TypeInfoableDerived<0x10F0, Transformable, MaterialNode, MaterialNode_creator>;

 public:
  static constexpr char kTypeName[] = "TestMaterialNode";

  MaterialNode() = default;
  // The base constructor reads the transformable part first, which leaves the stream at the index.
  // The materials must already be in the tables by then, since the index is resolved at once and
  // not kept for later.
  MaterialNode(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
    const u32 index = stream.fread_le_u32();
    // Compared as unsigned, so an index above the s32 range is refused and does not turn negative
    // in the cast below. With no materials in the tables, even index 0 is refused.
    if (index >= u32(meta.materials.count())) {
      stream.setLastError(SysError(SysError::CorruptData, 0));
      stream.failRead("material index");
    }
    material = meta.materials[s32(index)];
  }
  // Looks up the position of its material in the source tables and takes whatever the target
  // tables hold at that position. Whoever fills the target thus decides between sharing and
  // cloning, and both tables must list the materials in the same order.
  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override {
    auto* copy = new MaterialNode();
    copyTo_(*copy, flags);
    copy->material = target.materials[source.index(*material)];
    return copy;
  }
  using Transformable::addTo;
  // Entering the material here is what lets a model collect the materials its nodes use. The
  // material must be set by then: a default-constructed node has none until clone assigns one.
  void addTo(ModelMeta& meta) override {
    Transformable::addTo(meta);
    material->addTo(meta);
  }

  SharedPointer<Material> material;
};

Space* MaterialNode_creator::create(InputStream& stream, ModelMeta& meta) { return new MaterialNode(stream, meta); }

// Must run before a file with these kinds is read, because records are turned into objects through
// the type id they start with.
void registerKinds() {
  MaterialNode::staticTypeInfo();
  rvtest::registerTestMaterial();
}

// The index goes directly behind the transformable part, where the constructor of MaterialNode
// expects it.
std::string materialNodeRecord(const NodeFields& fields, u32 materialIndex) {
  Bytes b = rvtest::transformableRecord(fields);
  b.u32_(materialIndex);
  return b.str();
}

// A null name leaves the field at its default, which the lookup test uses for unnamed nodes. The
// record bytes are left alone here; a test that needs another kind sets the type id and record
// itself.
TreeNode node(const char* name, std::string state = "", std::vector<TreeNode> children = {}) {
  TreeNode n;
  if (name) n.fields.name = name;
  n.state = std::move(state);
  n.children = std::move(children);
  return n;
}

// Loads the bytes through the header entry; the error that stopped the
// read, or none.
SysError load(Fp::Model& model, const std::string& bytes, ModelAppLoader* loader = nullptr,
              const char* name = "tables/one/table.rvm") {
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // Turns a failed read into a LoadError, which is caught below and handed back as a plain code.
  // Any other exception passes through and fails the test.
  stream.setErrorHandler(&throwingErrorHandler);
  try {
    model.loadWithHeader(name, stream, loader, nullptr);
  } catch (const LoadError& error) {
    return error.error();
  }
  return SysError();
}

// Unnamed nodes are listed as "(none)", which keeps them apart from nodes with an empty name.
std::vector<std::string> namesOf(const DynamicArray<Space*>& nodes) {
  std::vector<std::string> names;
  for (Space* n : nodes) names.push_back(n->name().isNull() ? "(none)" : std::string(n->name().view().data(), size_t(n->name().length())));
  return names;
}

Matrix_float translation(float x, float y, float z) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

}  // namespace

TEST(Model, ATreeStartingWithIdZeroHasNoRoot) {
  TypeInfo::update();
  ModelFields fields;
  // The file carries state bytes for a root that does not exist; the loader must not be offered
  // them.
  fields.rootState = "xyz";
  Fp::Model model;
  rvtest::AppLoaderDouble loader;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str(), &loader).code(), SysError::None);
  EXPECT_EQ(model.root(), nullptr);
  EXPECT_TRUE(model.spaces().isEmpty());
  EXPECT_TRUE(loader.blocks.empty());
  // Sphere and box precede the tree in the file, so they are read even when no node follows.
  EXPECT_EQ(model.boundingSphere().radius, 4.0f);
  EXPECT_EQ(model.aabb().halfExtents.x, 1.0f);
}

TEST(Model, StateBlocksComeChildByChildWithTheRootsLast) {
  TypeInfo::update();
  ModelFields fields;
  fields.root = node("root", "R", {node("a", "A", {node("a1", "A1"), node("a2", "")}), node("b", "BB")});
  fields.root->children[0].fields.local = translation(1, 0, 0);
  fields.root->children[0].children[0].fields.local = translation(0, 2, 0);
  fields.root->fields.local = translation(0, 0, 3);
  const std::string bytes = rvtest::modelFile(fields).str();

  Fp::Model model;
  rvtest::AppLoaderDouble loader;
  ASSERT_EQ(load(model, bytes, &loader).code(), SysError::None);
  // A node's block is stored behind its children, so "a" comes after "a1" and "a2". The node table
  // further down is in the opposite order, parent first.
  EXPECT_EQ(loader.order(), (std::vector<std::string>{"a1", "a2", "a", "b", "root"}));
  ASSERT_EQ(loader.blocks.size(), 5u);
  EXPECT_EQ(loader.blocks[0].bytes, "A1");
  // An empty block is still reported to the loader, with size 0.
  EXPECT_EQ(loader.blocks[1].size, 0);
  EXPECT_EQ(loader.blocks[3].bytes, "BB");
  EXPECT_EQ(loader.blocks[4].node, model.root());

  EXPECT_EQ(namesOf(model.spaces()), (std::vector<std::string>{"root", "a", "a1", "a2", "b"}));
  EXPECT_EQ(model.transformables().count(), 5);
  EXPECT_EQ(model.animatables().count(), 5);
  Space* a1 = model.spaces()[2];
  EXPECT_EQ(a1->parent(), model.spaces()[1]);
  // The sibling of "a" is "b" at index 4, since the children of "a" take indices 2 and 3.
  EXPECT_EQ(model.spaces()[1]->nextSibling(), model.spaces()[4]);
  // The translations add up along the parents: (0,2,0) + (1,0,0) + (0,0,3) = (1,2,3).
  EXPECT_TRUE(rvtest::tupleNear(a1->getWorldMatrix().getTranslation(), {1, 2, 3}));

  // Without a loader the same file loads, the blocks skipped.
  Fp::Model plain;
  ASSERT_EQ(load(plain, bytes).code(), SysError::None);
  EXPECT_EQ(plain.spaces().count(), 5);
}

TEST(Model, BlocksAreSkippedByTheirSizeWhateverTheLoaderReads) {
  TypeInfo::update();
  ModelFields fields;
  fields.root = node("root", "r", {node("big", std::string(1000, 'x')), node("next", "nn")});
  const std::string bytes = rvtest::modelFile(fields).str();

  // Without a loader, a block longer than the buffered bytes is skipped by
  // seeking.
  {
    rvtest::ScriptedInputStream stream(bytes, 16);
    stream.setErrorHandler(&throwingErrorHandler);
    Fp::Model model;
    model.loadWithHeader("m.rvm", stream, nullptr, nullptr);
    EXPECT_EQ(model.spaces().count(), 3);
    EXPECT_FALSE(stream.seeks().empty());
    // Ending exactly at the last byte shows that the skipped blocks were neither overrun nor left
    // partly unread.
    EXPECT_EQ(stream.position(), s64(bytes.size()));
  }
  // A loader that reads less has the rest skipped; one that reads more
  // meets the end of the block, and the model stays empty.
  {
    rvtest::AppLoaderDouble loader(1);
    Fp::Model model;
    ASSERT_EQ(load(model, bytes, &loader).code(), SysError::None);
    EXPECT_EQ(loader.order(), (std::vector<std::string>{"big", "next", "root"}));
    // The block holds "nn" and the loader took one byte. The root's block still arrives in its
    // turn, so the other byte was passed over by the model.
    EXPECT_EQ(loader.blocks[1].bytes, "n");
  }
  {
    rvtest::AppLoaderDouble loader(2);
    Fp::Model model;
    // The stored size is valid here and the fault lies with the loader, so the code is EndOfData
    // and not CorruptData.
    EXPECT_EQ(load(model, bytes, &loader).code(), SysError::EndOfData);
    EXPECT_TRUE(model.spaces().isEmpty());
    EXPECT_EQ(model.root(), nullptr);
  }
}

TEST(Model, LookupsByName) {
  TypeInfo::update();
  ModelFields fields;
  // In the node table "b" is 0, the unnamed nodes are 1 and 6, the two named "a" are 2 and 3, "ab"
  // is 4 and the non-ASCII name is 5. The checks below rely on these positions.
  fields.root = node("b", "", {node(nullptr), node("a"), node("a"), node("ab"), node("\xC3x"), node(nullptr)});
  Fp::Model model;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::None);
  const auto& spaces = model.spaces();

  // Runs the same lookups first by scanning and then through the index; both must give the same
  // answers.
  for (bool indexed : {false, true}) {
    if (indexed) model.buildNameIndex();
    EXPECT_EQ(model.findSpaceByName("zz"), nullptr) << indexed;
    // Compares the name and not the node, because two nodes are called "a" and this check leaves
    // open which of them the index returns.
    EXPECT_EQ(model.findSpaceByName("a")->name(), "a");
    EXPECT_EQ(model.findSpaceByName("ab"), spaces[4]);
    EXPECT_EQ(model.findSpaceByName("\xC3x"), spaces[5]);
    EXPECT_EQ(model.findSpaceByName("b"), spaces[0]);
    EXPECT_EQ(model.getSpaceByName("missing"), nullptr);
  }
  // Without the index, the first match in file order, also for no name.
  Fp::Model scanned;
  ASSERT_EQ(load(scanned, rvtest::modelFile(fields).str()).code(), SysError::None);
  EXPECT_EQ(scanned.findSpaceByName("a"), scanned.spaces()[2]);
  EXPECT_EQ(scanned.findSpaceByName(PureString()), scanned.spaces()[1]);
  EXPECT_EQ(scanned.getSpaceByName(PureString()), scanned.spaces()[1]);

  // The index: signed bytes, a common prefix shorter first, no unnamed
  // nodes.
  std::vector<std::string> order;
  for (const auto& entry : model.nameIndex()) order.emplace_back(entry.bytes, size_t(entry.length));
  // As a signed byte 0xC3 is -61, which sorts before 'a' at 97. Seven nodes give five entries:
  // both nodes called "a" are kept and the two unnamed ones are left out.
  EXPECT_EQ(order, (std::vector<std::string>{"\xC3x", "a", "a", "ab", "b"}));
}

TEST(Model, DirectoryAndFullPath) {
  const std::pair<const char*, const char*> directories[] = {
      {"a/b|c", "a/b|"},   {"x\\y/z.rvm", "x\\y/"}, {"d\\m.rvm", "d\\"},
      {"plain.rvm", ""},   {"p|q/r.rvm", "p|q/"},   {"dir/", "dir/"},
  };
  // The cut comes after the last '/', '\' or '|', whichever stands furthest right, and the
  // separator is kept. So "p|q/r.rvm" gives "p|q/", and a name without a separator gives an empty
  // directory.
  for (auto [name, directory] : directories) EXPECT_EQ(Fp::Model::directoryOf(name), PureString(directory)) << name;

  const Tables tables(PureString("models/"));
  const std::pair<const char*, const char*> paths[] = {
      {"tex.rvt", "models/tex.rvt"}, {"/abs.rvt", "/abs.rvt"}, {"pack|tex.rvt", "pack|tex.rvt"}, {"", "models/"}};
  // The folder goes in front unless the name starts with '/' or contains '|'; those come back
  // unchanged. An empty name yields the folder alone.
  for (auto [name, full] : paths) EXPECT_EQ(tables.fullPath(name), PureString(full)) << name;
  const Tables noFolder(PureString(""));
  EXPECT_EQ(noFolder.fullPath("tex.rvt"), PureString("tex.rvt"));
}

TEST(Model, MaterialsAndComponentsOfTheLoad) {
  registerKinds();
  ModelFields fields;
  fields.materials = {rvtest::testMaterialRecord("wood", 1, 7), rvtest::testMaterialRecord("glass", 2, 8)};
  Bytes raw;
  // A raw component: its type id, a count of two blocks, then each block as a size and its bytes.
  // The second block is empty and must still be counted.
  raw.u32_(0xB0FF).u32_(2).u32_(3).raw("abc").u32_(0);
  fields.components = {raw};
  TreeNode root = node("root");
  root.typeId = 0x10F0;
  // Index 1 selects "glass". No node refers to "wood", which the lookups further down depend on.
  root.record = materialNodeRecord(root.fields, 1);
  fields.root = root;

  Fp::Model model;
  Tables tables(PureString("models/"));
  const std::string bytes = rvtest::modelFile(fields).str();
  MemoryInputStream input(bytes.data(), s32(bytes.size()));
  input.setErrorHandler(&throwingErrorHandler);
  // The two header words are consumed by hand because load starts at the body. Going through it
  // directly lets the test pass in its own tables and inspect them afterwards.
  input.fread_le_u32();
  input.fread_le_u32();
  model.load(input, tables, nullptr, nullptr);

  ASSERT_EQ(tables.materials.count(), 2);
  EXPECT_GE(tables.materials[0]->repositoryIndex, 0);
  ASSERT_EQ(tables.components.count(), 1);
  auto* collection = dynamic_cast<ModelComponentRawCollection*>(tables.components[0]);
  ASSERT_NE(collection, nullptr);
  ASSERT_EQ(collection->count(), 2);
  EXPECT_EQ(collection->entry(0).count(), 3);
  EXPECT_EQ(tables.findModelComponentByTypeId(0xB0FF), collection);
  EXPECT_EQ(tables.findModelComponentByTypeId(0xB001), nullptr);
  EXPECT_EQ(tables.getModelComponentByTypeId(0xB001), nullptr);
  // The model took the node lists; the tables list the nodes again, the
  // other tables went to the model.
  EXPECT_EQ(model.spaces().count(), 1);
  EXPECT_EQ(tables.spaces.count(), 1);
  EXPECT_TRUE(tables.transformables.isEmpty());
  EXPECT_EQ(model.transformables().count(), 1);

  // Lookups collect the model's tables: only the material a node uses.
  EXPECT_EQ(model.findMaterialByName("glass"), tables.materials[1].get());
  // "wood" was loaded and is still in the load tables, but the model finds materials only through
  // its nodes.
  EXPECT_EQ(model.findMaterialByName("wood"), nullptr);
  EXPECT_EQ(model.getMaterialByName("wood"), nullptr);
  Tables collected;
  model.getModelMeta(collected);
  EXPECT_EQ(collected.spaces.count(), 1);
  EXPECT_EQ(collected.materials.count(), 1);
  EXPECT_EQ(collected.animatables.count(), 1);
  EXPECT_EQ(collected.transformables.count(), 1);
  // Asking for a kind that is already listed returns the existing component. The freshly collected
  // tables have none of this kind, so the next line gets a new one.
  EXPECT_EQ(&tables.addModelComponent(0xB0FF), collection);
  EXPECT_NE(dynamic_cast<ModelComponentRawCollection*>(&collected.addModelComponent(0xB0FF)), nullptr);
}

TEST(Model, RefusesMalformedFiles) {
  registerKinds();
  // The smallest file that has every part the cases damage: one material, no components, a root
  // and a child with a look-at, and a state block on each node.
  auto base = [] {
    ModelFields fields;
    fields.materials = {rvtest::testMaterialRecord("m", 0, 1)};
    fields.root = node("root", "s", {node("child", "c")});
    // The pair is owner index and target index: node 1, the child itself, looks at node 0, the
    // root.
    fields.root->children[0].fields.lookAts = {{1, 0}};
    return fields;
  };
  // Changes the fields before the file is written, so the surrounding counts and sizes stay
  // consistent and only the intended fault remains.
  auto patched = [&](auto change) {
    ModelFields fields = base();
    change(fields);
    return rvtest::modelFile(fields).str();
  };
  // Offsets in the body: 8 header, 32 reserved, 16 sphere, 24 box.
  constexpr std::size_t kSections = 8 + 32 + 16 + 24;
  // Overwrites four bytes of a finished file in little-endian order: 0x1003 becomes 03 10 00 00.
  // The string is passed by value, so the good file is not altered for later cases.
  auto at = [](std::string bytes, std::size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char(value >> (8 * i));
    return bytes;
  };
  const std::string good = rvtest::modelFile(base()).str();
  // The component count follows the material count of four bytes and the single material record.
  const std::size_t componentCount = kSections + 4 + rvtest::testMaterialRecord("m", 0, 1).size();

  struct Case {
    const char* what;
    std::string bytes;
    SysError::Code code;
  };
  // One level more than allowed: each node the only child of the one
  // before.
  std::string deep = rvtest::modelFile(ModelFields{}).str();
  // Drops the empty tree at the end of the file so that the deep one can take its place.
  deep.resize(deep.size() - 8);
  {
    Bytes tree;
    const Bytes record = rvtest::transformableRecord(NodeFields{});
    // The <= makes one node more than kMaxTreeDepth.
    for (int i = 0; i <= Fp::Model::kMaxTreeDepth; ++i) tree.u32_(0x1001).raw(record);
    tree.u32_(0);
    // The zero before this loop ends the innermost node's child list. Each pass then writes a
    // node's empty state size and the zero that ends its parent's list. The root has no parent, so
    // its state size follows alone.
    for (int i = 0; i < Fp::Model::kMaxTreeDepth; ++i) tree.u32_(0).u32_(0);
    tree.u32_(0);
    deep += tree.str();
  }
  // The root's user data size: after its type id, flags, reserved word,
  // name "root", pass mask, user flags and user text.
  const std::size_t userData = componentCount + 4 + 4 + 4 + 4 + 5 + 4 + 4 + 4;
  // The base file has no components, so the root's type id comes straight after the component
  // count; the patches at componentCount + 4 replace that id.
  const Case cases[] = {
      {"material count beyond the file", at(good, kSections, 0x10000000), SysError::CorruptData},
      {"material of type 0", patched([](ModelFields& f) { f.materials = {Bytes().u32_(0)}; }), SysError::CorruptData},
      {"unknown material kind", at(good, kSections + 4, 0x5FFE), SysError::CorruptData},
      {"component count beyond the file", at(good, componentCount, 0x40000000), SysError::CorruptData},
      {"component of type 0", patched([](ModelFields& f) { f.components = {Bytes().u32_(0)}; }), SysError::CorruptData},
      {"unknown component kind", patched([](ModelFields& f) { f.components = {Bytes().u32_(0xB0FE)}; }),
       SysError::CorruptData},
      {"raw block beyond the file",
       patched([](ModelFields& f) { f.components = {Bytes().u32_(0xB0FF).u32_(1).u32_(0x7FFFFFF0)}; }),
       SysError::CorruptData},
      {"unknown node kind", at(good, componentCount + 4, 0x1003), SysError::CorruptData},
      {"abstract node kind", at(good, componentCount + 4, 0x1000), SysError::CorruptData},
      {"user data beyond the file", at(good, userData, 0x7FFFFFF0), SysError::CorruptData},
      {"user data size above 2 GiB", at(good, userData, 0xFFFFFFF0), SysError::CorruptData},
      {"look-at target outside the node table", patched([](ModelFields& f) {
         // The table has two nodes, so index 9 names none.
         f.root->children[0].fields.lookAts = {{1, 9}};
       }),
       SysError::CorruptData},
      {"look-at owned by another node", patched([](ModelFields& f) {
         // The record belongs to node 1 but gives node 0 as the owner.
         f.root->children[0].fields.lookAts = {{0, 0}};
       }),
       SysError::CorruptData},
      {"tree nested too deeply", deep, SysError::CorruptData},
  };
  for (const Case& c : cases) {
    Fp::Model model;
    EXPECT_EQ(load(model, c.bytes).code(), c.code) << c.what;
    if (c.code != SysError::None) {
      EXPECT_TRUE(model.spaces().isEmpty()) << c.what;
      // The files store a sphere in front of the tree; a refused load must not leave it behind, so
      // the radius is expected at -1.
      EXPECT_EQ(model.boundingSphere().radius, -1.0f) << c.what;
    }
  }

  // Sizes beyond the file: a child's state block, the user data.
  {
    ModelFields fields = base();
    std::string bytes = rvtest::modelFile(fields).str();
    // The last child's state size sits before "c", the root's block and
    // the two closing words: ... size "c" 0 size "s".
    const std::size_t childState = bytes.size() - (4 + 1 + 4 + 4 + 1);
    Fp::Model model;
    // The first size is still positive as an s32 but far beyond the file, while the second has the
    // sign bit set. A check made only after a signed conversion would miss the second one.
    EXPECT_EQ(load(model, at(bytes, childState, 0x7FFFFF00)).code(), SysError::CorruptData);
    EXPECT_EQ(load(model, at(bytes, childState, 0x80000000)).code(), SysError::CorruptData);
    EXPECT_EQ(load(model, bytes).code(), SysError::None);  // the model loads after a refusal
  }

  // Every cut of a valid file is refused and leaves the model empty.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    Fp::Model model;
    const SysError error = load(model, good.substr(0, cut));
    // Both codes are possible: a cut may leave too few bytes for a field, or leave a count or size
    // larger than what remains.
    EXPECT_TRUE(error.code() == SysError::EndOfData || error.code() == SysError::CorruptData) << cut;
    EXPECT_TRUE(model.spaces().isEmpty()) << cut;
  }
}

TEST(Model, CopiesWithFlagsShareOrCloneWhatTheyAreTold) {
  registerKinds();
  ModelFields fields;
  fields.materials = {rvtest::testMaterialRecord("m", 0, 1)};
  // Node indices in file order: root 0, child 1, grandChild 2, other 3.
  TreeNode root = node("root", "", {node("child", "", {node("grandChild")}), node("other")});
  root.children[1].typeId = 0x10F0;
  root.children[1].fields.local = translation(0, 5, 0);
  // Built after the translation is set, because the record is a snapshot of the fields; a later
  // change to them would not reach it.
  root.children[1].record = materialNodeRecord(root.children[1].fields, 0);
  // The child looks at "other", placed at (0,5,0), so that its matrix depends on a constraint
  // before the model is copied.
  root.children[0].fields.lookAts = {{1, 3}};
  fields.root = root;
  Fp::Model model;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::None);
  auto* original = static_cast<MaterialNode*>(model.spaces()[3]);

  // Covers all four combinations: flag 1 decides whether names are carried over, and
  // cloneMaterials decides whether the copy gets materials of its own.
  for (unsigned flags : {0u, 1u}) {
    for (bool cloneMaterials : {false, true}) {
      Fp::Model copy;
      model.copyTo(copy, flags, cloneMaterials);
      ASSERT_EQ(copy.spaces().count(), 4);
      EXPECT_EQ(copy.root(), copy.spaces()[0]);
      EXPECT_EQ(copy.spaces()[2]->parent(), copy.spaces()[1]);
      EXPECT_EQ(copy.spaces()[3]->parent(), copy.root());
      EXPECT_EQ(copy.transformables().count(), 4);
      EXPECT_EQ(copy.animatables().count(), 4);
      for (s32 i = 0; i < 4; ++i) {
        if (flags == 0) {
          EXPECT_TRUE(copy.spaces()[i]->name().isNull());
        } else {
          // Equal pointers, not just equal text: the copy shares the name's storage with the
          // original.
          EXPECT_EQ(copy.spaces()[i]->name().data(), model.spaces()[i]->name().data());
        }
      }
      // The look-at is not copied; the matrix it had produced is.
      auto* child = static_cast<Transformable*>(copy.spaces()[1]);
      EXPECT_FALSE(child->hasConstraints());
      EXPECT_EQ(child->matrix(), model.transformables()[1]->matrix());
      auto* node = dynamic_cast<MaterialNode*>(copy.spaces()[3]);
      ASSERT_NE(node, nullptr);
      // The same material object is expected exactly when cloning was not asked for.
      EXPECT_EQ(node->material.get() == original->material.get(), !cloneMaterials);
      if (cloneMaterials) {
        EXPECT_GE(node->material->repositoryIndex, 0);
      }
    }
  }
}

TEST(Model, BindsAnimationsByIndexAndByCategoryAndName) {
  TypeInfo::update();
  ModelFields fields;
  fields.root = node("root", "", {node("flipper"), node("lamp"), node("flipper")});
  Fp::Model model;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::None);

  RvTools::RvaAnimation description;
  description.length = 10;
  description.rate = 2;
  // Four entries: one by index, one whose name fits two nodes, one whose name fits none, and one
  // with an index outside the table. That makes 1 + 2 + 0 + 0 = 3 bound nodes.
  description.addNode(1, 16, RvTools::RvaChannel::linearFloat({{0, 0}}));
  description.addNamedNode(kAnimatableCategorySpace, "flipper", 12, RvTools::RvaChannel::linearFloat({{0, 1}}));
  description.addNamedNode(kAnimatableCategorySpace, "absent", 12, RvTools::RvaChannel::linearFloat({{0, 1}}));
  description.addNode(99, 0, RvTools::RvaChannel::linearFloat({{0, 0}}));
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::writeRva(description, bytes, error)) << error;
  Animation animation;
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  ASSERT_TRUE(animation.loadableLoad("a.rva", stream, nullptr));

  AnimationInstance instance;
  rvtest::LogCapture log(log_animation);
  model.createAnimationInstance(animation, instance);
  ASSERT_EQ(instance.nodes().count(), 3);
  EXPECT_EQ(instance.nodes()[0].target, model.spaces()[1]);
  EXPECT_EQ(instance.nodes()[0].parameter, 16);
  EXPECT_EQ(instance.nodes()[1].target, model.spaces()[1]);
  // One named entry drives every node of that name, so the second "flipper" at index 3 is bound
  // too.
  EXPECT_EQ(instance.nodes()[2].target, model.spaces()[3]);
  EXPECT_EQ(instance.rate(), 2.0f);
  // The name that fits no node is passed over without a message.
  EXPECT_EQ(log.messages.size(), 1u);  // the index outside the table

  // Adding appends to the three existing bindings and gives six, whereas creating starts afresh
  // and returns to three.
  model.addToAnimationInstance(animation, instance);
  EXPECT_EQ(instance.nodes().count(), 6);
  model.createAnimationInstance(animation, instance);
  EXPECT_EQ(instance.nodes().count(), 3);
}

namespace {

// Does no graphics work: it counts the calls and remembers the last free flag, so a test can see
// what the model passed on.
class CountingSurface : public RenderableSurface {
 public:
  void upload(GraphicsContext&, bool freeAfterUpload) override {
    ++uploads;
    freed = freeAfterUpload;
  }
  void removeFrom(GraphicsContext&) override { ++removals; }
  s32 sizeInMainMemory() const override { return 0; }
  Material* material() const override { return nullptr; }
  void setMaterial(Material&) override {}
  void render(Graphics&, PassParameters_*, const float*, unsigned) const override {}
  int uploads = 0, removals = 0;
  bool freed = false;
};

// Holds its surfaces as members, so they live exactly as long as the renderable and the counters
// stay readable while a reference to it is held.
class TwoSurfaces : public Renderable {
 public:
  s32 nSurfaces() const override { return 2; }
  const RenderableSurface* surface(s32 i) const override { return &surfaces[i]; }
  RenderableSurface* surface(s32 i) override { return &surfaces[i]; }
  void removeSurface(s32) override {}
  void getBoundingSphere(const Space&, BoundingSphere_float&) const override {}
  int bound(const Space&, const Fp::Camera&) override { return 1; }
  int bound(const Fp::Frustum&, const Matrix_float&) const override { return 1; }
  float intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                            const RenderableSurface*&) const override {
    return 2.0f;
  }
  CountingSurface surfaces[2];
};

}  // namespace

TEST(Model, UploadsTheSurfacesOfItsRenderables) {
  TypeInfo::update();
  ModelFields fields;
  // The "empty" node gets no renderable, so the walk over the nodes also meets one with nothing to
  // upload.
  fields.root = node("root", "", {node("mesh"), node("empty")});
  Fp::Model model;
  ASSERT_EQ(load(model, rvtest::modelFile(fields).str()).code(), SysError::None);
  auto* renderable = new TwoSurfaces();
  // Keeps a reference of the test's own, so the renderable outlives model.destroy() and its count
  // can still be read. With the node's reference that makes two.
  SharedPointer<Renderable> keep(renderable);
  model.findSpaceByName("mesh")->setRenderable(renderable);
  EXPECT_EQ(renderable->referenceCount(), 2);

  // The surfaces here never touch the context.
  alignas(std::max_align_t) static unsigned char storage[1];
  GraphicsContext& context = *reinterpret_cast<GraphicsContext*>(storage);
  model.upload(context, true);
  EXPECT_EQ(renderable->surfaces[0].uploads, 1);
  EXPECT_EQ(renderable->surfaces[1].uploads, 1);
  EXPECT_TRUE(renderable->surfaces[1].freed);
  model.removeFrom(context);
  EXPECT_EQ(renderable->surfaces[0].removals, 1);
  UploadRepository repository;
  model.addTo(repository);
  // The repository counts the two surfaces, not the one renderable that holds them.
  EXPECT_EQ(repository.nResources(), 2);

  model.destroy();
  // Destroying the model releases the node's reference, leaving only the one held by the test.
  EXPECT_EQ(renderable->referenceCount(), 1);
}
