// The material framework: the registry's slots (one per material, reused
// after cleanup, managers that only grow), prototype chains, the base
// record and the model's material list read through the load repository
// (with the failures of unknown and abstract kinds and bad library
// indices), material libraries, clones and the model tables' file names.
//
// The registry is process-wide; each test starts it empty.
#include "rv/graphics/MaterialRepository.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/FileSystem.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/LoadRepository.h"
#include "rv/Loadable.h"
#include "rv/graphics/MaterialLib.h"
#include "rv/graphics/MaterialManager.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/MaterialDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::TestMaterial;
using MaterialPtr = Rv::SharedPointer<Rv::Material>;

Rv::MaterialRepository& repository() { return Rv::materialRepository; }

class MaterialRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::registerTestMaterial();
    repository().shutdown();
    m_live = TestMaterial::live;
  }
  void TearDown() override {
    repository().shutdown();
    EXPECT_EQ(TestMaterial::live, m_live);
  }
  // A new material registered without growing the managers; the test
  // holds a reference too.
  MaterialPtr addNew(bool updateManagers = false) {
    MaterialPtr material(new TestMaterial);
    repository().add(*material, updateManagers);
    return material;
  }

  int m_live = 0;
  Rv::Display m_display{Rv::DisplayConfig{16, 16}};
};

TEST_F(MaterialRepositoryTest, AddingTwiceGivesOneNode) {
  MaterialPtr a = addNew();
  repository().add(*a, false);
  repository().add(*a, true);
  EXPECT_EQ(repository().nNodes(), 1);
  EXPECT_EQ(a->repositoryIndex, 0);
  EXPECT_EQ(a->referenceCount(), 2);  // the test's and the registry's
  MaterialPtr b = addNew();
  EXPECT_EQ(b->repositoryIndex, 1);
  EXPECT_EQ(repository().material(1), b.get());
}

TEST_F(MaterialRepositoryTest, SlotsFreedByCleanupAreReusedAndManagersOnlyGrow) {
  std::vector<MaterialPtr> held;
  for (int i = 0; i < 10; ++i) held.push_back(addNew());
  // A manager registered after ten materials starts with ten zeroed nodes.
  Rv::GraphicsContext context(m_display);  // no window: no OpenGL calls
  Rv::MaterialManager& manager = context.materialManager();
  ASSERT_EQ(manager.nMaterials(), 10);
  for (s32 i = 0; i < 10; ++i) {
    EXPECT_EQ(manager.node(i).uploadCount, 0);
    EXPECT_EQ(manager.node(i).contextData, nullptr);
  }
  manager.node(3).uploadCount = 2;

  Rv::Material* survivor = held[3].get();
  held[2].reset();
  held[5].reset();
  const int live = TestMaterial::live;
  repository().cleanup();
  EXPECT_EQ(TestMaterial::live, live - 2);
  EXPECT_EQ(repository().nNodes(), 10);
  EXPECT_EQ(repository().material(2), nullptr);
  EXPECT_EQ(repository().material(5), nullptr);
  EXPECT_EQ(repository().material(3), survivor);
  EXPECT_EQ(survivor->repositoryIndex, 3);
  repository().cleanup();  // nothing more to drop
  EXPECT_EQ(TestMaterial::live, live - 2);

  // The last empty slot first; the managers already cover it.
  MaterialPtr c = addNew(true);
  EXPECT_EQ(c->repositoryIndex, 5);
  MaterialPtr d = addNew(true);
  EXPECT_EQ(d->repositoryIndex, 2);
  EXPECT_EQ(repository().nNodes(), 10);
  EXPECT_EQ(manager.nMaterials(), 10);

  // A new slot grows the managers when asked, or when the main thread
  // updates them.
  MaterialPtr e = addNew(false);
  EXPECT_EQ(e->repositoryIndex, 10);
  EXPECT_EQ(manager.nMaterials(), 10);
  Rv::graphicsServices_rendering.updateMaterialManagers();
  EXPECT_EQ(manager.nMaterials(), 11);
  MaterialPtr f = addNew(true);
  EXPECT_EQ(manager.nMaterials(), 12);
  EXPECT_EQ(manager.node(3).uploadCount, 2);
  manager.setNMaterials(1);  // never shrinks
  EXPECT_EQ(manager.nMaterials(), 12);

  // Materials held elsewhere outlive a shutdown, unregistered.
  repository().shutdown();
  EXPECT_EQ(repository().nNodes(), 0);
  EXPECT_EQ(c->repositoryIndex, -1);
  EXPECT_EQ(c->referenceCount(), 1);
}

TEST_F(MaterialRepositoryTest, PrototypeChainsGroupEqualMaterials) {
  auto make = [&](u32 hash, int key) {
    MaterialPtr material = addNew();
    auto& m = static_cast<TestMaterial&>(*material);
    m.prototypeHash = hash;
    m.key = key;
    repository().setPrototypeIndexOn(m);
    return material;
  };
  auto prototypeOf = [](const MaterialPtr& m) { return m->prototypeIndex; };
  const s32 first = repository().prototypeCount;
  MaterialPtr a = make(7, 1);
  MaterialPtr b = make(7 + 512, 2);  // same chain, other hash
  MaterialPtr c = make(7 + 512, 2);  // equal to b
  MaterialPtr d = make(7, 3);        // same hash, not equal to a
  MaterialPtr e = make(7, 1);        // equal to a
  MaterialPtr f = make(8, 1);        // another chain
  EXPECT_EQ(prototypeOf(a), first);
  EXPECT_EQ(prototypeOf(b), first + 1);
  EXPECT_EQ(prototypeOf(c), first + 1);
  EXPECT_EQ(prototypeOf(d), first + 2);
  EXPECT_EQ(prototypeOf(e), first);
  EXPECT_EQ(prototypeOf(f), first + 3);
  EXPECT_EQ(repository().prototypeCount, first + 4);
  // The chain of bucket 7 is a, b, d; matched materials are not linked.
  EXPECT_EQ(repository().buckets[7], a->repositoryIndex);
  EXPECT_EQ(repository().nodes[a->repositoryIndex].nextInBucket, b->repositoryIndex);
  EXPECT_EQ(repository().nodes[b->repositoryIndex].nextInBucket, d->repositoryIndex);
  EXPECT_EQ(repository().nodes[d->repositoryIndex].nextInBucket, -1);
  EXPECT_EQ(repository().nodes[c->repositoryIndex].nextInBucket, -1);

  // Assigning again keeps the number and the chain.
  repository().setPrototypeIndexOn(static_cast<TestMaterial&>(*b));
  EXPECT_EQ(prototypeOf(b), first + 1);
  EXPECT_EQ(repository().nodes[d->repositoryIndex].nextInBucket, -1);

  // Cleanup takes the head out of its chain; the rest stay reachable.
  const s32 headSlot = a->repositoryIndex;
  a.reset();
  repository().cleanup();
  EXPECT_EQ(repository().buckets[7], b->repositoryIndex);
  EXPECT_EQ(repository().nodes[headSlot].nextInBucket, -1);
  MaterialPtr g = make(7, 3);
  EXPECT_EQ(prototypeOf(g), first + 2);
  MaterialPtr h = make(7, 1);  // e was never linked: a new prototype
  EXPECT_EQ(prototypeOf(h), first + 4);
}

TEST_F(MaterialRepositoryTest, ClonesAreUnregisteredDirtyCopies) {
  MaterialPtr original = addNew();
  auto& o = static_cast<TestMaterial&>(*original);
  o.name.set("chrome", 6);
  o.renderPriority = 9;
  o.materialFlag = 3;
  o.prototypeIndex = 4;
  o.value = 77;
  MaterialPtr copy(original->clone());
  EXPECT_EQ(copy->repositoryIndex, -1);
  EXPECT_TRUE(copy->instanceHashDirty);
  EXPECT_EQ(copy->name, o.name);
  EXPECT_EQ(copy->prototypeIndex, 4);
  EXPECT_EQ(static_cast<TestMaterial&>(*copy).value, 77u);
  EXPECT_TRUE(copy->equals_(*original));
  copy->materialFlag = 4;
  EXPECT_FALSE(copy->equals_(*original));
  EXPECT_EQ(copy->calculateInstanceHash(), 0u);
  Rv::GraphicsContext context(m_display);
  EXPECT_EQ(copy->sortHint(context, 0), 0u);
}

// Model files for the load repository.
std::string u32le(u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A test material's record: type id, base record, value.
std::string testRecord(const std::string& name, u32 priority, u8 flag, u32 value, bool noName = false) {
  std::string r = u32le(TestMaterial::kTypeId);
  r += noName ? u32le(0xFFFFFFFF) : u32le(u32(name.size())) + name;
  return r + u32le(priority) + char(flag) + u32le(value);
}

// Reads a model's material list and one material library.
class ModelLoadable : public Rv::Loadable {
 public:
  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents*) override {
    const s32 slash = path.lastIndexOf('/');
    Rv::ModelMeta meta(path.sub(0, slash + 1));
    meta.load_(stream);
    lib.load(stream, meta);
    materials = meta.materials;
    directory = std::string(meta.directory.data(), std::size_t(meta.directory.length()));
    return true;
  }
  void loadableDestroy() override {}
  Rv::MaterialLib lib;
  Rv::DynamicArray<MaterialPtr> materials;
  std::string directory;
};

class ModelLoadTest : public MaterialRepositoryTest {
 protected:
  void SetUp() override {
    MaterialRepositoryTest::SetUp();
    m_saved = Rv::fileSystem;
    Rv::fileSystem = &m_files;
  }
  void TearDown() override {
    Rv::fileSystem = m_saved;
    MaterialRepositoryTest::TearDown();
  }
  bool load(const std::string& bytes, ModelLoadable& model) {
    m_files.addFile("models/table.mdl", bytes.data(), s32(bytes.size()));
    Rv::LoadRepository loads;
    loads.add("models/table.mdl", model);
    const bool ok = loads.load_(nullptr, false);
    m_failure = std::string(loads.lastFailure().reason.data(), std::size_t(loads.lastFailure().reason.length()));
    m_failedName = std::string(loads.lastFailure().name.data(), std::size_t(loads.lastFailure().name.length()));
    m_files.removeFile("models/table.mdl");
    return ok;
  }
  Rv::FileSystem* m_saved = nullptr;
  Rv::SimpleMemoryFileSystem m_files;
  std::string m_failure;
  std::string m_failedName;
};

TEST_F(ModelLoadTest, TheMaterialListIsReadAndRegistered) {
  const std::string bytes = u32le(3) + testRecord("glass", 5, 1, 42) + u32le(0) + testRecord("", 6, 0, 7, true) +
                            u32le(3) + u32le(2) + u32le(0) + u32le(2);
  ModelLoadable model;
  ASSERT_TRUE(load(bytes, model)) << m_failure;
  EXPECT_EQ(model.directory, "models/");
  ASSERT_EQ(model.materials.count(), 3);
  EXPECT_EQ(model.materials[1].get(), nullptr);  // type id 0: an empty slot
  auto& glass = static_cast<TestMaterial&>(*model.materials[0]);
  EXPECT_EQ(glass.name, "glass");
  EXPECT_EQ(glass.renderPriority, 5u);
  EXPECT_EQ(glass.materialFlag, 1);
  EXPECT_EQ(glass.value, 42u);
  EXPECT_TRUE(glass.instanceHashDirty);
  auto& unnamed = static_cast<TestMaterial&>(*model.materials[2]);
  EXPECT_TRUE(unnamed.name.isNull());
  EXPECT_EQ(unnamed.value, 7u);
  // Both are registered, the empty slot is not.
  EXPECT_EQ(repository().nNodes(), 2);
  EXPECT_EQ(repository().material(glass.repositoryIndex), &glass);
  EXPECT_EQ(repository().material(unnamed.repositoryIndex), &unnamed);
  // The library holds the materials it names, in file order.
  ASSERT_EQ(model.lib.materials.count(), 3);
  EXPECT_EQ(model.lib.materials[0].get(), &unnamed);
  EXPECT_EQ(model.lib.materials[1].get(), &glass);
  EXPECT_EQ(model.lib.materials[2].get(), &unnamed);
  Rv::ModelMeta tables;
  model.lib.addTo(tables);
  ASSERT_EQ(tables.materials.count(), 2);
  EXPECT_EQ(tables.index(unnamed), 0);
  EXPECT_EQ(tables.index(glass), 1);
  EXPECT_EQ(tables.add(glass), 1);

  // Texture loading has the materials resolve their texture references.
  EXPECT_TRUE(Rv::bitmapRepository.loadTextures_(nullptr, false));
  EXPECT_EQ(glass.bitmapResolutions, 1);
  EXPECT_EQ(unnamed.bitmapResolutions, 1);

  // Once the model lets go, cleanup releases them.
  model.materials.removeAll();
  model.lib.materials.removeAll();
  tables.materials.removeAll();
  const int live = TestMaterial::live;
  Rv::graphicsServices_rendering.cleanupMaterials();
  EXPECT_EQ(TestMaterial::live, live - 2);
}

TEST_F(ModelLoadTest, RecordsOfUnknownOrAbstractKindsFailTheModelLoad) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::string good = testRecord("kept", 1, 0, 1);
  const std::vector<Case> cases = {
      {"unknown type id", u32le(2) + good + u32le(0x5ABC) + u32le(0), "unknown type id"},
      {"a kind of another family", u32le(1) + u32le(0x6001) + u32le(0), "unknown type id"},
      {"the abstract root", u32le(2) + good + u32le(0x5000) + u32le(0), "abstract material"},
      {"a short record", u32le(2) + good + good.substr(0, 10), "corrupt or unreadable data"},
      {"a library index out of range", u32le(1) + good + u32le(1) + u32le(1), "material index out of range"},
      {"a corrupt count", u32le(0xFFFFFFFF) + good, "corrupt or unreadable data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelLoadable model;
    EXPECT_FALSE(load(c.bytes, model));
    EXPECT_EQ(m_failedName, "models/table.mdl");
    EXPECT_NE(m_failure.find(c.message), std::string::npos) << m_failure;
    // What was read before the failure is left to cleanup.
    repository().cleanup();
    EXPECT_EQ(TestMaterial::live, m_live);
  }
}

TEST(ModelMeta, FullPathsCompleteRelativeNames) {
  struct Case {
    const char* directory;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"models/", "t.rvt", "models/t.rvt"}, {"a/b|", "t.rvt", "a/b|t.rvt"}, {"a/", "/abs.rvt", "/abs.rvt"},
      {"a/", "pack|t.rvt", "pack|t.rvt"},   {"", "t.rvt", "t.rvt"},          {"a/", "", "a/"},
  };
  for (const Case& c : cases) {
    Rv::ModelMeta meta{Rv::PureString(c.directory)};
    EXPECT_EQ(meta.fullPath(c.name), Rv::PureString(c.expected)) << c.directory << " " << c.name;
  }
  Rv::ModelMeta meta;
  EXPECT_EQ(meta.addTexture(12), 0);
  EXPECT_EQ(meta.addTexture(3), 1);
  EXPECT_EQ(meta.addTexture(12), 0);
}

}  // namespace
