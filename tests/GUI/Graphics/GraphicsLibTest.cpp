// The GUI graphics library over fixtures the tools made: the start-up
// configuration's lists, model registration and pools, text materials by
// position, the text-object pool, listed textures uploaded once, a whole
// package read into memory, and the bad entries that are reported and
// skipped while the rest loads.
#include "GUI/Graphics/GuiGraphicsRig.h"

#include "GUI/GUIRVTexture.h"
#include "GUI/RenderableTextObject.h"

#include "rv/InputStream.h"
#include "rv/graphics/Material.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using rvtest::GuiGraphicsRig;

// Feeds configuration text to a cGraphicsLib that is new for each test, and compares node counts,
// pools, log messages and recorded GL calls with what the text asked for. PreInit registers the
// entries, load() then reads the files and uploads the models, and a separate PostInitialize
// uploads the listed textures, so tests can look at the state between these steps. Expected
// numbers such as two clips or three pooled copies come from the rig's fixtures and from Num. The
// bad-entry table sends its faulty configurations down the same path, and the package test puts a
// counting wrapper around the file system.
const char* kButton = "{ File = button.rvm CopyFlags = 1 CopyMaterial = 1 NoReload = 0 }";

class GraphicsLib : public GuiGraphicsRig {
 protected:
  // Initialize, the registry's textures, Upload: the GUI root's order.
  void load(bool fromMemoryPackage = false) {
    // The listed textures are still not uploaded after these three calls. PostInitialize is left
    // to the tests that need it.
    m_lib->Initialize(fromMemoryPackage);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    m_lib->Upload();
  }
};

TEST_F(GraphicsLib, PreInitReadsEveryListAndTheMaterialIndexIsThePosition) {
  preInit(std::string("Models = [ { File = button.rvm CopyFlags = 3 CopyMaterial = 1 NoReload = 1 Num = 2 } ]\n") +
          "MaterialLib = [ { File = button.rvm TextMaterial = plane } { File = other.rvm TextMaterial = TextMat }"
          " { File = button.rvm TextMaterial = TextMat } { File = button.rvm TextMaterial = Nothing } ]\n"
          "Animations = [ { File = anim.rva } ]\n"
          "Fonts = [ { Type = RV File = f.fnt } { Type = Embedded Name = title Default = f.fnt } ]\n"
          "Textures = [ icon.rvt other.rvt ]\n");
  // other.rvm does not exist: its entry is skipped but keeps its place.
  EXPECT_EQ(logged("MaterialLib entry 1").size(), 1u) << allLogged();
  // The MaterialLib entries name button.rvm three more times but add no node, because they use the
  // one the Models entry registered.
  ASSERT_EQ(m_lib->GetModelNodeCount(), 1);
  const cGraphicsLib::sModelNode& node = m_lib->GetModelNode(0);
  EXPECT_EQ(node.m_CopyFlags, 3u);
  EXPECT_TRUE(node.m_CopyMaterial);
  EXPECT_TRUE(node.m_NoReload);
  // Num is just noted here; the pool itself is filled by the load, where its count becomes 2.
  EXPECT_EQ(node.m_WantedCopies, 2);
  EXPECT_EQ(m_lib->GetAnimationNodeCount(), 1);
  EXPECT_EQ(m_lib->GetFontStorage().GetFontCount(), 2);
  EXPECT_GE(m_lib->GetFontStorage().ClaimFontIndex(view("title")), 0);
  EXPECT_EQ(m_lib->GetTextures().count(), 2);
  // Four entries give four slots, although one names a missing file. Were that one dropped, index
  // 2 would stand for the material "Nothing" and text using index 2 would lose its material.
  ASSERT_EQ(m_lib->GetTextMaterialCount(), 4);

  load();
  // The log covers PreInit and the load together, so the missing file may be reported once in all
  // and not again by the load.
  EXPECT_EQ(logged("does not exist").size(), 1u) << allLogged();
  EXPECT_EQ(m_lib->GetModelNode(0).m_Pool.count(), 2);
  const Rv::Fp::Model& prototype = m_lib->GetModelNode(0).m_Prototype->GetModel();
  // Pointers are compared, so the text material has to be the prototype's own object and not an
  // equal copy of it.
  EXPECT_EQ(m_lib->GetTextMaterial(0), prototype.findMaterialByName(view("plane")));
  EXPECT_EQ(m_lib->GetTextMaterial(1), nullptr);
  ASSERT_NE(m_lib->GetTextMaterial(2), nullptr);
  EXPECT_EQ(m_lib->GetTextMaterial(2)->name, view("TextMat"));
  // A model without a material of that name leaves it unresolved.
  EXPECT_EQ(m_lib->GetTextMaterial(3), nullptr);
  ASSERT_NE(m_lib->GetAnimation(0), nullptr);
  // The fixture lists the clip "in" before "out", so "out" has index 1.
  EXPECT_EQ(m_lib->GetAnimation(0)->findClipIndexByName(view("out")), 1);
}

TEST_F(GraphicsLib, NodesShareARegisteredModelAndAnExplicitEntryRegistersAgain) {
  // The first lookup of an unknown name registers a node, and the second returns the same index
  // without adding one.
  const s32 first = m_lib->FindModelNode(view("button.rvm"));
  EXPECT_EQ(m_lib->FindModelNode(view("button.rvm")), first);
  m_lib->CreateModelNode(view("button.rvm"), 0, true, true);
  EXPECT_EQ(m_lib->GetModelNodeCount(), 1);
  // The call above passed 0, yet the node reads 1: creating a model that is already registered
  // does not overwrite its settings.
  EXPECT_EQ(m_lib->GetModelNode(first).m_CopyFlags, 1u);
  EXPECT_EQ(m_lib->FindAnimNode(view("anim.rva")), m_lib->FindAnimNode(view("anim.rva")));
  // A name beyond the inline field is refused, not cut into another name.
  const std::string longName(65, 'a');
  // 65 characters is one more than the 64 that fit, the smallest length that must be refused.
  EXPECT_EQ(m_lib->FindModelNode(view(longName)), -1);
  EXPECT_EQ(m_lib->FindAnimNode(view(longName)), -1);
  EXPECT_EQ(m_lib->GetModelNodeCount(), 1);
  // The -1 of a refused name can be handed straight to the getters, which answer with null instead
  // of indexing their lists.
  EXPECT_EQ(m_lib->GetModel(-1).m_Resource, nullptr);
  EXPECT_EQ(m_lib->GetAnimation(-1), nullptr);

  // Unlike a lookup, an entry in the Models list adds a node of its own even when the file is
  // registered already, so the count goes from 1 to 2.
  preInit(std::string("Models = [ ") + kButton + " ]");
  ASSERT_EQ(m_lib->GetModelNodeCount(), 2);
  // With two nodes of the same name the lookup still finds the earlier one, so indices handed out
  // before stay valid.
  EXPECT_EQ(m_lib->FindModelNode(view("button.rvm")), first);
  // Loaded once each; nodes registered later load with the next call.
  load();
  EXPECT_NE(m_lib->GetModelNode(1).m_Prototype->GetModel().root(), nullptr);
  preInit(std::string("Models = [ ") + kButton + " ]");
  ASSERT_EQ(m_lib->GetModelNodeCount(), 3);
  EXPECT_FALSE(m_lib->GetModelNode(2).m_Loaded);
  // Initialize alone is enough to read the new node's file; the checks below need neither the
  // textures nor the GL upload.
  m_lib->Initialize(false);
  EXPECT_TRUE(m_lib->GetModelNode(2).m_Loaded);
  EXPECT_NE(m_lib->GetModelNode(2).m_Prototype->GetModel().root(), nullptr);
}

TEST_F(GraphicsLib, APoolLendsItsCopiesWithoutUploadThenMakesAndUploadsOne) {
  // Copies with materials of their own, so that uploading one shows in GL.
  preInit(std::string("Models = [ { File = button.rvm CopyFlags = 3 CopyMaterial = 1 NoReload = 0 Num = 3 } ]"));
  load();
  const cGraphicsLib::sModelNode& node = m_lib->GetModelNode(0);
  ASSERT_EQ(node.m_Pool.count(), 3);
  ASSERT_NE(node.m_Prototype->GetModel().root(), nullptr);

  // Drops the GL calls that load() made, so that what is recorded from here on comes from
  // GetModel.
  m_recorder.clear();
  // A set drops duplicates, so a size of 3 after three calls proves that no copy was lent twice.
  std::set<cGUIManagedModelResource*> lent;
  for (int i = 0; i < 3; ++i) {
    const cGraphicsLib::sModelRef ref = m_lib->GetModel(0);
    EXPECT_EQ(ref.m_Index, 0);
    ASSERT_NE(ref.m_Resource, nullptr);
    EXPECT_TRUE(ref.m_Resource->IsUploaded());
    lent.insert(ref.m_Resource);
  }
  EXPECT_EQ(lent.size(), 3u);
  // The copies were uploaded by load(), so lending them needs no GL call.
  EXPECT_TRUE(m_recorder.calls().empty());

  // Num = 3 and three copies are out, so the pool is empty and this call has to make another copy
  // and upload it before returning.
  const cGraphicsLib::sModelRef fourth = m_lib->GetModel(0);
  ASSERT_NE(fourth.m_Resource, nullptr);
  EXPECT_EQ(lent.count(fourth.m_Resource), 0u);
  // The prototype itself is not lent, even when the pool has run dry.
  EXPECT_FALSE(fourth.m_Resource->IsPrototype());
  EXPECT_TRUE(fourth.m_Resource->IsUploaded());
  // The recorder was empty before this call, so uniform lookups now show that the new copy's
  // materials were uploaded.
  EXPECT_GT(m_recorder.count("getUniformLocation"), 0u);
  EXPECT_NE(fourth.m_Resource->GetModel().findSpaceByName(view("plane")), nullptr);

  // What goes back is what comes out next.
  m_lib->ReleaseModel(fourth);
  m_recorder.clear();
  // The first three copies are still lent, so the released fourth is the one copy in the pool. It
  // comes back without GL calls because it stayed uploaded.
  EXPECT_EQ(m_lib->GetModel(0).m_Resource, fourth.m_Resource);
  EXPECT_TRUE(m_recorder.calls().empty());
  // One node is registered, so index 7 is past the end and gives an empty reference.
  EXPECT_EQ(m_lib->GetModel(7).m_Resource, nullptr);
}

TEST_F(GraphicsLib, TextObjectsArePooledByMaterialIndexAndSize) {
  // No MaterialLib was read in this test, so index 2 serves purely as a key and need not name a
  // material.
  cRenderableTextObject* a = m_lib->GetTextObject(2, false);
  cRenderableTextObject* b = m_lib->GetTextObject(2, false);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsInUse());
  EXPECT_TRUE(a->IsInstanceOf(2, false));
  a->Release();
  // The released object is free but was made for the other size, so this request must get a new
  // one and leave it alone.
  EXPECT_EQ(m_lib->GetTextObject(2, true)->IsInstanceOf(2, true), true);
  EXPECT_EQ(m_lib->GetTextObject(2, false), a);
  // The first two objects and the one of the other size make 3; the reuse just above added none.
  EXPECT_EQ(m_lib->GetTextObjectCount(), 3);
  // Text objects are linked into the library's list of managed resources.
  EXPECT_EQ(a->list(), &m_lib->GetManagedResources());
}

TEST_F(GraphicsLib, ListedTexturesUploadWithTheFirstPostInitializeOnly) {
  preInit("Textures = [ icon.rvt ]");
  load();
  ASSERT_EQ(m_lib->GetTextures().count(), 1);
  const cGUIRVTexture& texture = *m_lib->GetTextures()[0];
  // load() has already run Upload, so this shows that Upload leaves the listed textures alone.
  EXPECT_FALSE(texture.IsUploaded());
  m_recorder.clear();
  m_lib->PostInitialize();
  EXPECT_TRUE(m_lib->AreTexturesUploaded());
  EXPECT_TRUE(texture.IsUploaded());
  // One listed texture makes one texImage2D call.
  EXPECT_EQ(m_recorder.count("texImage2D"), 1u);
  m_lib->PostInitialize();
  // The recorder is not cleared in between, so a count that is still 1 means the second call
  // uploaded nothing.
  EXPECT_EQ(m_recorder.count("texImage2D"), 1u);
}

// The general file system, counting the opens of one package and its
// members.
class CountingFileSystem : public Rv::FileSystem {
 public:
  // The wrapped file system is held by reference and not owned, so it has to outlive this object.
  CountingFileSystem(Rv::FileSystem& inner, std::string archive) : m_inner(inner), m_archive(std::move(archive)) {}
  void setNMaxOpenedFiles(s32 count) override { m_inner.setNMaxOpenedFiles(count); }
  s32 getFileList(const Rv::PureString& path, Rv::DynamicArray<Rv::String>& list, s32 depth) override {
    return m_inner.getFileList(path, list, depth);
  }
  s64 size(const Rv::PureString& name) override { return m_inner.size(name); }
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& information) override {
    m_inner.getInformation(name, information);
  }
  bool exists(const Rv::PureString& name) override { return m_inner.exists(name); }
  s32 eexists(const Rv::PureString& name) override { return m_inner.eexists(name); }
  Rv::InputStream* open(const Rv::PureString& name) override {
    // Counted before the call is passed on, so an attempt that fails counts too.
    count(name);
    return m_inner.open(name);
  }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    count(name);
    return m_inner.eopen(name);
  }
  bool readFileContent(const Rv::PureString& name, FileContent& content) override {
    // A whole-file read counts as one open. If the inner file system opens streams of its own for
    // it, they do not pass through this wrapper and are not counted.
    count(name);
    return m_inner.readFileContent(name, content);
  }
  void close(Rv::InputStream* stream) override { m_inner.close(stream); }
  // Not passed on, because the inner file system belongs to others and stays in use after this
  // wrapper is gone.
  void destroy() override {}
  void closeCached() override { m_inner.closeCached(); }

  int opens = 0;

 private:
  void count(const Rv::PureString& name) {
    // Matches names that begin with the archive path: both ".../gfx.rvp" and
    // ".../gfx.rvp|icon.rvt" count, while files in the plain folder ".../gfx/" do not.
    if (std::string(name.data(), std::size_t(name.length())).rfind(m_archive, 0) == 0) ++opens;
  }
  Rv::FileSystem& m_inner;
  std::string m_archive;
};

TEST_F(GraphicsLib, AWholePackageIsReadOnceIntoMemory) {
  const std::string archive = dir() + "/gfx.rvp";
  const std::string list = "Models = [ { File = button.rvm CopyFlags = 1 CopyMaterial = 1 NoReload = 0 Num = 2 } ]\n"
                           "Animations = [ { File = anim.rva } ]\n";
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    // This replaces the library made by SetUp, so the environment's pointer must be set anew on
    // the next line or it would point to a destroyed object.
    m_lib = std::make_unique<cGraphicsLib>(m_holder, *m_creator);
    GUI::gGraphicsEnvironment.m_GraphicsLib = m_lib.get();
    CountingFileSystem counting(Rv::fileSystem_default, archive);
    Rv::fileSystem = &counting;
    // The graphics path ends in "|", so an entry's file name appended to it names a member of the
    // package.
    preInit(list, archive + "|");
    ASSERT_EQ(m_lib->GetModelNodeCount(), 1) << allLogged();
    // Whatever PreInit opened while it checked the entries is left out, so the count covers
    // Initialize alone.
    counting.opens = 0;
    m_lib->Initialize(memory);
    // Initialize may not leave another file system installed once it returns.
    EXPECT_EQ(Rv::fileSystem, &counting);
    // The wrapper dies at the end of this pass, so the global pointer must leave it before then.
    Rv::fileSystem = &Rv::fileSystem_default;
    if (memory) {
      EXPECT_EQ(counting.opens, 1);
    } else {
      // Without the memory copy, the model and the animation each need at least one open.
      EXPECT_GE(counting.opens, 2);
    }
    // The members were read, the model's texture too.
    const Rv::Fp::Model& model = m_lib->GetModelNode(0).m_Prototype->GetModel();
    EXPECT_NE(model.findSpaceByName(view("plane")), nullptr);
    EXPECT_EQ(m_lib->GetModelNode(0).m_Pool.count(), 2);
    EXPECT_EQ(m_lib->GetAnimation(0)->clips().count(), 2);
    if (memory) {
      // Textures of a package are registered under the archive path, "|" and the member name.
      // Nothing in this test calls loadTextures_, so a texture present here was read by
      // Initialize.
      const s32 icon = Rv::bitmapRepository.findTexture(view(archive + "|icon.rvt"));
      EXPECT_TRUE(Rv::bitmapRepository.hasTexture(icon)) << icon;
    }
    EXPECT_TRUE(logged("could not be loaded").empty()) << allLogged();
    m_lib.reset();
    GUI::gGraphicsEnvironment.m_GraphicsLib = nullptr;
    // Closes cached streams, so the second pass does not start with the first one's files open.
    Rv::fileSystem_default.closeCached();
  }
}

struct BadEntry {
  // Becomes the last part of the test's name, so it must be unique in the table and use just
  // letters, digits and underscores.
  const char* name;
  const char* text;     // the configuration
  // A part of the message is enough, but exactly one logged message must contain it.
  const char* message;  // what the log says
  s32 models, animations, fonts, textures;  // what still loads
};

// Many rows put a good entry next to the bad one, so the counts show that the rest still loads:
// ModelLacksAKey has two models, the first without CopyMaterial, and expects 1.
// ModelCopyCountOutOfRange differs, since its entry is corrected and kept: Num 300 becomes 1 and
// the model counts.
const BadEntry kBadEntries[] = {
    {"ModelLacksAKey", "Models = [ { File = button.rvm CopyFlags = 1 NoReload = 0 } { File = button.rvm CopyFlags = 1 "
                       "CopyMaterial = 0 NoReload = 0 } ]",
     "preinit.cfg: Models entry 0 has no \"CopyMaterial\"", 1, 0, 0, 0},
    {"ModelIsNoStruct", "Models = [ button.rvm ] Animations = [ { File = anim.rva } ]",
     "preinit.cfg: Models entry 0 is no sub-configuration", 0, 1, 0, 0},
    {"ModelFileMissing", "Models = [ { File = none.rvm CopyFlags = 1 CopyMaterial = 0 NoReload = 0 } ] "
                         "Textures = [ icon.rvt ]",
     "preinit.cfg: Models entry 0: the file", 0, 0, 0, 1},
    {"ModelOutsideTheFolder", "Models = [ { File = \"../gfx/button.rvm\" CopyFlags = 1 CopyMaterial = 0 NoReload = 0 } ]"
                              " Animations = [ { File = anim.rva } ]",
     "preinit.cfg: Models entry 0: '../gfx/button.rvm' is absolute or holds '..'", 0, 1, 0, 0},
    {"ModelAbsolute", "Models = [ { File = \"/etc/passwd\" CopyFlags = 1 CopyMaterial = 0 NoReload = 0 } ]",
     "'/etc/passwd' is absolute", 0, 0, 0, 0},
    {"ModelCopyCountOutOfRange",
     "Models = [ { File = button.rvm CopyFlags = 1 CopyMaterial = 0 NoReload = 0 Num = 300 } ]",
     "preinit.cfg: Models entry 0: \"Num\" 300 is outside 0 to 255; 1 is used", 1, 0, 0, 0},
    {"ModelNameTooLong",
     "Models = [ { File = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.rvm\" CopyFlags = 1 "
     "CopyMaterial = 0 NoReload = 0 } ]",
     "is longer than 64 characters; skipped", 0, 0, 0, 0},
    {"MaterialLacksAKey", "MaterialLib = [ { File = button.rvm } ] Animations = [ { File = anim.rva } ]",
     "preinit.cfg: MaterialLib entry 0 has no \"TextMaterial\"", 0, 1, 0, 0},
    {"TextMaterialNameTooLong",
     "MaterialLib = [ { File = button.rvm TextMaterial = "
     "\"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\" } ] Animations = [ { File = anim.rva } ]",
     "preinit.cfg: MaterialLib entry 0: the TextMaterial", 0, 1, 0, 0},
    {"AnimationLacksFile", "Animations = [ { Name = anim.rva } { File = anim.rva } ]",
     "preinit.cfg: Animations entry 0 has no \"File\"", 0, 1, 0, 0},
    {"AnimationFileMissing", "Animations = [ { File = none.rva } { File = anim.rva } ]",
     "preinit.cfg: Animations entry 0: the file", 0, 1, 0, 0},
    {"FontTypeUnknown", "Fonts = [ { Type = TTF File = f.fnt } { Type = RV File = f.fnt } ]",
     "preinit.cfg: Fonts entry 0 has the unknown Type 'TTF'", 0, 0, 1, 0},
    {"FontLacksType", "Fonts = [ { File = f.fnt } { Type = RV File = f.fnt } ]",
     "preinit.cfg: Fonts entry 0 has no \"Type\"", 0, 0, 1, 0},
    {"RVFontLacksFile", "Fonts = [ { Type = RV } { Type = RV File = f.fnt } ]",
     "preinit.cfg: Fonts entry 0 has no \"File\"", 0, 0, 1, 0},
    {"EmbeddedFontLacksDefault", "Fonts = [ { Type = Embedded Name = title } { Type = RV File = f.fnt } ]",
     "preinit.cfg: Fonts entry 0 has no \"Default\"", 0, 0, 1, 0},
    {"FontFileOutsideTheFolder", "Fonts = [ { Type = RV File = \"../fonts/f.fnt\" } ]",
     "preinit.cfg: Fonts entry 0: '../fonts/f.fnt' is absolute", 0, 0, 0, 0},
    {"TextureFileMissing", "Textures = [ none.rvt icon.rvt ]", "preinit.cfg: Textures entry 0: the file", 0, 0, 0, 1},
    {"TextureOutsideTheFolder", "Textures = [ \"a/../../icon.rvt\" icon.rvt ]",
     "preinit.cfg: Textures entry 0: 'a/../../icon.rvt' is absolute or holds '..'", 0, 0, 0, 1},
};

// GraphicsLib already derives from testing::Test, so the parameter comes in through the interface
// class; TestWithParam would bring in a second Test base.
class GraphicsLibBadEntry : public GraphicsLib, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(GraphicsLibBadEntry, IsReportedWithTheFileAndTheEntryAndSkipped) {
  const BadEntry& row = GetParam();
  preInit(row.text);
  load();
  EXPECT_EQ(logged(row.message).size(), 1u) << allLogged();
  EXPECT_EQ(m_lib->GetModelNodeCount(), row.models);
  EXPECT_EQ(m_lib->GetAnimationNodeCount(), row.animations);
  EXPECT_EQ(m_lib->GetFontStorage().GetFontCount(), row.fonts);
  EXPECT_EQ(m_lib->GetTextures().count(), row.textures);
  // Entries that were kept must be usable, not merely counted. The loop runs to the library's own
  // count, so a wrong count fails above without an index out of range here.
  for (s32 i = 0; i < m_lib->GetModelNodeCount(); ++i) {
    EXPECT_NE(m_lib->GetModelNode(i).m_Prototype->GetModel().root(), nullptr);
  }
  // The animations that survive in the table are all anim.rva, which has the two clips "in" and
  // "out".
  for (s32 i = 0; i < m_lib->GetAnimationNodeCount(); ++i) EXPECT_EQ(m_lib->GetAnimation(i)->clips().count(), 2);
  // Must follow load(), and has to cope with lists from which entries were skipped or which are
  // empty.
  m_lib->PostInitialize();
  for (const cGUIRVTexture* texture : m_lib->GetTextures()) EXPECT_TRUE(texture->IsUploaded());
}

// The lambda names each test after its row, as in
// Rows/GraphicsLibBadEntry.IsReportedWithTheFileAndTheEntryAndSkipped/ModelLacksAKey, so a failure
// points to the row and not to a number.
INSTANTIATE_TEST_SUITE_P(Rows, GraphicsLibBadEntry, ::testing::ValuesIn(kBadEntries),
                         [](const ::testing::TestParamInfo<BadEntry>& info) { return std::string(info.param.name); });

}  // namespace
