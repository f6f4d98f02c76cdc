// Movies and their node trees in the GUI rig (one headless context for the
// suite): paths, the node classes' kinds and flags, initialisation,
// model placement, linked groups, areas and clip areas, clones, a shown
// movie against its golden image, and refused configurations.
//
// The fixture model is written in the test with the model writer
// (modelpack's library): two textured quads, the dummy "pos_a" at
// (1, 1, 0), the rectangles "rect_text" (2 x 1 at the origin) and
// "rect_hit" (1 x 1 at (0, -1, 0)) and a camera. Movie configurations
// live in the rig's memory file system under "gui/".
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUILog.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "lib/ModelWriter.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/TypeInfo.h"
#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// The length is passed along explicitly, so a name built at run time, such as the 130-byte one
// below, needs no terminator to be measured.
PureString view(const std::string& s) { return PureString(s.data(), s32(s.size())); }

std::string fixtureModel() {
  // Scales halve or quarter the mesh: a quad drawn 1 x 1 at scale 0.5 comes out 0.5 x 0.5 at scale
  // 0.25. The tests' expected points rest on these translations, so moving "pos_a" or "rect_hit"
  // changes numbers throughout the file.
  const std::string text =
      "material quad effect gui_textured.fx\nparam textureSampler texture icon.rvt\n"
      "node movie {\n"
      "  node camera {\n    camera ortho -3 3 -3 3 0.1 100\n    translate 0 0 10\n  }\n"
      "  node quad_a {\n    mesh quad.obj material quad\n    scale 0.5 0.5 1\n    translate -1 0 0\n  }\n"
      "  node quad_b {\n    mesh quad.obj material quad\n    scale 0.25 0.25 1\n    translate 1 -1 0\n  }\n"
      "  node pos_a {\n    translate 1 1 0\n  }\n"
      "  node rect_text {\n    rectangle 2 1\n  }\n"
      "  node rect_hit {\n    rectangle 1 1\n    translate 0 -1 0\n  }\n"
      "}\n";
  return rvtest::writeGuiModel(text);
}

// A 2 x 2 texture: red, green, blue, white.
std::string fixtureTexture() {
  const std::string bytes = rvtest::rgbwTexture();
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a string cannot do.
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// Counts the reads of files through it.
class CountingFileSystem : public Rv::FileSystem {
 public:
  // Forwards each query to the wrapped file system, which must outlive this object because just a
  // reference is held.
  explicit CountingFileSystem(Rv::FileSystem& inner) : m_inner(inner) {}
  bool readFileContent(const PureString& name, FileContent& content) override {
    // Noted before the call goes on, so an attempt that fails counts as a read too.
    note(name);
    return m_inner.readFileContent(name, content);
  }
  void setNMaxOpenedFiles(s32 count) override { m_inner.setNMaxOpenedFiles(count); }
  s32 getFileList(const PureString& path, Rv::DynamicArray<Rv::String>& list, s32 depth) override {
    return m_inner.getFileList(path, list, depth);
  }
  s64 size(const PureString& name) override { return m_inner.size(name); }
  void getInformation(const PureString& name, Rv::FileSystemEntryInformation& information) override {
    m_inner.getInformation(name, information);
  }
  // Existence, size and information queries are not noted: they open no content, and counting them
  // would blur the claim that a configuration is parsed once.
  bool exists(const PureString& name) override { return m_inner.exists(name); }
  s32 eexists(const PureString& name) override { return m_inner.eexists(name); }
  Rv::InputStream* open(const PureString& name) override {
    note(name);
    return m_inner.open(name);
  }
  Rv::InputStream* eopen(const PureString& name) override {
    note(name);
    return m_inner.eopen(name);
  }
  void close(Rv::InputStream* stream) override { m_inner.close(stream); }
  // Left empty and not forwarded: the wrapper lives on a test's stack, and the wrapped file system
  // stays in use after it.
  void destroy() override {}
  void closeCached() override { m_inner.closeCached(); }

  // One entry per call in call order, repeats kept, so counting equal names gives the number of
  // times a file was opened or read.
  std::vector<std::string> reads;

 private:
  void note(const PureString& name) { reads.emplace_back(name.data(), std::size_t(name.length())); }
  Rv::FileSystem& m_inner;
};

class GuiMovieTest : public rvtest::GuiMovieSuite {
 protected:
  // Runs once for the suite: the tests share one rig, library and set of loaded models. That is
  // why pool sizes and copy positions carry over from one test to the next and no test may assume
  // a fresh library.
  static void SetUpTestSuite() {
    // The display is the headless surface's size (64 x 64), so that the
    // viewport of a drawn frame lies on it.
    if (!OpenRig()) return;
    // These files are in the memory file system before the rig initialises; the movie
    // configurations are added later, by the tests that need them.
    s_rig->addFile("gui/preinit.cfg", "");
    s_rig->addFile("gui/gfx/movie.rvm", fixtureModel());
    s_rig->addFile("gui/gfx/icon.rvt", fixtureTexture());
    s_rig->initialize();
  }
  // A copy without a dummy stays where it was left: every copy back at
  // the origin.
  void SetUp() override {
    GuiMovieSuite::SetUp();
    // A fatal failure in the base's SetUp merely returns from that function, so it is checked here
    // before the library is touched.
    if (HasFatalFailure()) return;
    placeCopiesAtTheOrigin();
  }
  static void placeCopiesAtTheOrigin() {
    for (s32 i = 0; i < lib().GetModelNodeCount(); ++i) {
      cGraphicsLib::sModelNode& model = lib().GetModelNode(i);
      // Index -1 stands for the prototype, which is kept apart from the list of copies; starting
      // there lets one loop body reset both.
      for (s32 c = -1; c < model.m_Copies.count(); ++c) {
        cGUIManagedModelResource* copy = c < 0 ? model.m_Prototype : model.m_Copies[c];
        // The cast skips a root that is not transformable, as there is no matrix on it to reset.
        if (auto* root = dynamic_cast<Rv::Fp::Transformable*>(copy->GetModel().root())) {
          root->setWorldMatrix(Rv::Matrix_float());
        }
      }
    }
  }

  // A movie of that configuration text, initialised, its models loaded
  // and uploaded, post-initialised.
  std::unique_ptr<cGUIRVMovie> movie(const std::string& name, const std::string& text, bool expectRoot = true) {
    // The file is stored under "gui/" while the movie gets the bare name: the movie puts the
    // directory in front itself, as the paths in its messages show.
    s_rig->addFile("gui/" + name, text);
    auto made = std::make_unique<cGUIRVMovie>(view(name));
    // A non-fatal check, so a movie that is refused as expected still comes back and the test can
    // probe how it behaves without a root.
    EXPECT_EQ(made->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene), expectRoot) << text;
    loadAndUpload();
    made->PostInitialize();
    return made;
  }
  // Matches by substring and returns each hit. The tests compare the count with 1, so a message
  // that is missing and one that is logged twice both fail.
  std::vector<std::string> logged(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& m : m_log.messages) {
      if (m.find(text) != std::string::npos) found.push_back(m);
    }
    return found;
  }
  template <class T>
  static T* node(const cGUIRVMovie& m, const char* path) {
    // Null both when the path leads nowhere and when the node there is of another class, as a
    // dynamic_cast of null is null.
    return dynamic_cast<T*>(m.GetNode(PureString(path)));
  }
  // The matrices keep their translation in elements 12 to 14, with the images of the x and y axes
  // starting at 0 and 4.
  static Rv::Point3_float translation(const Rv::Matrix_float& m) { return {m[12], m[13], m[14]}; }
  static Rv::Matrix_float translated(float x, float y, float z) {
    // A default matrix is the identity, so setting the last three entries gives a pure
    // translation.
    Rv::Matrix_float m;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
  }
};

// The point is evaluated once, into p_, so a call with side effects or a costly lookup may be
// passed. The do/while makes the macro a single statement, usable after an unbraced if. A mismatch
// does not end the test.
#define EXPECT_POINT(p, X, Y, Z)   \
  do {                             \
    const auto p_ = (p);           \
    EXPECT_NEAR(p_.x, X, 1e-5f);   \
    EXPECT_NEAR(p_.y, Y, 1e-5f);   \
    EXPECT_NEAR(p_.z, Z, 1e-5f);   \
  } while (0)

TEST_F(GuiMovieTest, GetNodeFollowsDottedPaths) {
  auto m = movie("paths.cfg",
                 "Root = { Class = cGUIRVGroupNode\n"
                 "  Buttons = { Class = cGUIRVGroupNode Menu01 = { Class = cGUIRVGroupNode } }\n"
                 "  Data = { Class = cGUIRVDataNode }\n"
                 "}\n"
                 "Other = { Class = cGUIRVGroupNode }\n");
  cGUIRVMovieNode* root = m->GetRoot();
  ASSERT_NE(root, nullptr);
  // Two children, not three: "Other" stands beside "Root" in the file and is no part of the tree.
  ASSERT_EQ(root->GetNodeCount(), 2);
  cGUIRVMovieNode* buttons = root->GetNodeAt(0);
  // A namesake of "Buttons" after the first (one file cannot hold two
  // entries of one name: a second one merges into the first).
  root->AddNode(buttons->Clone(root));
  // "Buttons" and "Data" hold the indices 0 and 1, so the added clone lands at 2.
  cGUIRVMovieNode* twin = root->GetNodeAt(2);
  ASSERT_EQ(twin->GetName(), PureString("Buttons"));
  // The null cases fix the matching rules: a name must match whole ("RootX"), case counts
  // ("root"), a trailing dot finds nothing, a path may not skip a level ("Root.Menu01"), and it
  // starts at the movie's root ("Other").
  struct Case {
    const char* path;
    cGUIRVMovieNode* expected;
  } const cases[] = {
      {"Root", root},
      {"Root.Buttons", buttons},  // the first of two namesakes
      {"Root.Buttons.Menu01", buttons->GetNodeAt(0)},
      {"Root.Data", root->GetNodeAt(1)},
      {"Root.", nullptr},
      {"RootX", nullptr},
      {"RootX.Buttons", nullptr},
      {"Root.Buttons.", nullptr},
      {"Root.Menu01", nullptr},
      {"root", nullptr},
      {"Other", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(m->GetNode(PureString(c.path)), c.expected) << c.path;
  // Without the first, the second namesake is found; the removed node is
  // not deleted.
  root->RemoveNode(buttons);
  // The same path now resolves into the clone's own subtree, which shows that cloning copied
  // "Menu01" and that the order of the children decides between namesakes.
  EXPECT_EQ(m->GetNode(PureString("Root.Buttons.Menu01")), twin->GetNodeAt(0));
  // Removal closes the gap: "Data" moves from 1 to 0 and the twin from 2 to 1.
  EXPECT_EQ(root->GetNodeAt(1), twin);
  // The detached node belongs to nobody now, so the test deletes it, through an object pointer
  // that carries its class.
  cObjectPtr(buttons, buttons->GetClass()).Delete();
}

TEST_F(GuiMovieTest, EveryNodeClassIsRegisteredWithItsKindAndFlags) {
  // One row per class. For an abstract class the flags column is a filler: no object can be made,
  // so the flags are not compared.
  struct Row {
    const char* name;
    s16 kind;  // -1: abstract
    u16 flags;
    const char* base;  // a reflective base besides cGUIRVMovieNode, or null
    std::vector<const char*> properties;
  } const rows[] = {
      {"cGUIRVMovieNode", -1, 0, nullptr, {}},
      {"cGUIRVModelNode", 1, 5, nullptr, {"File", "PosDummy", "Abstract"}},
      {"cGUIModelInterfaceNode", 1, 5, nullptr, {}},
      {"cGUIRVLinkedGroupNode", 1, 5, "cGUIRVModelNode", {"File", "PosDummy", "Abstract", "ParentNode"}},
      {"cGUIRVAnimNode", 2, 5, nullptr, {"File", "Target", "TimeCorrection", "AutoLoop", "ClipIndex"}},
      {"cGUIRVSpaceOwnerNode", 3, 4, nullptr, {"SpaceName", "RenderPriority", "Hidden"}},
      {"cGUIRVMaterialNode", 4, 4, nullptr, {"Color", "RenderPriority", "Material"}},
      {"cGUIRVPlaneNode", 5, 5, nullptr, {"Plane", "DefaultTextureName", "RenderPriority", "Hidden"}},
      {"cGUIDummyLinkNode", 0, 4, nullptr, {"DummyName"}},
      {"cGUIRVTextNode", -1, 0, nullptr, {"FontSize", "Color", "Alpha", "MaterialIndex"}},
      {"cGUIRVDynamicTextNode", 6, 4, "cGUIRVTextNode", {"FontSize", "CorrectPixels", "Rectangle", "Font"}},
      {"cGUIRVStaticTextNode", 6, 4, "cGUIRVTextNode", {"HAlign", "Rectangle", "Text", "Font"}},
      {"cGUIRVTextGroupNode", 7, 4, nullptr, {"Rectangle", "Font", "MaterialIndex"}},
      {"cGUIRVSubTextNode", 6, 4, "cGUIRVTextNode", {"Large", "OffsetX", "OffsetY", "SizeX", "SizeY"}},
      {"cGUIRVGroupNode", 8, 5, nullptr, {}},
      {"cGUIRVRectangleAreaNode", 9, 4, nullptr, {"Rectangle"}},
      {"cGUIRVClipAreaNode", 10, 4, nullptr,
       {"Rectangle", "TopLeftFromX", "TopLeftFromY", "TopLeftToX", "TopLeftToY", "BottomRightFromX",
        "BottomRightFromY", "BottomRightToX", "BottomRightToY"}},
      {"cGUIRVDataNode", 11, 4, nullptr, {}},
  };
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassRTIBase* rti = registry.GetClass(PureString(row.name));
    // Fatal, because the checks that follow dereference the class; a class that is not registered
    // ends the whole test here.
    ASSERT_NE(rti, nullptr);
    EXPECT_TRUE(rti->IsInstanceOf(&cGUIRVMovieNode::s_ClassRTI));
    if (row.base) EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString(row.base))));
    // A lower bound: a row may name a selection of the properties, inherited ones included, such
    // as "FontSize" on the dynamic text node.
    EXPECT_EQ(rti->GetPropertyCount() >= s32(row.properties.size()), true);
    for (const char* property : row.properties) EXPECT_NE(rti->GetProperty(PureString(property)), nullptr) << property;
    // An empty list is the stricter case: it claims that the class has no properties at all, its
    // own or inherited.
    if (row.properties.empty()) EXPECT_EQ(rti->GetPropertyCount(), 0);
    if (row.kind < 0) {
      EXPECT_FALSE(rti->IsCreatable());
      continue;
    }
    // Kind and flags are read from an object made through the registry, so this also checks that
    // the class can be created by name.
    cObjectPtr object = rti->CreateObject();
    auto* n = CastObject<cGUIRVMovieNode>(object);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetKind(), row.kind);
    EXPECT_EQ(n->GetFlags(), row.flags);
    // The object pointer does not delete by itself at the end of the scope, so each created node
    // is deleted by hand.
    object.Delete();
  }
  // The model interface node takes none of the model node's properties.
  EXPECT_FALSE(cGUIModelInterfaceNode::s_ClassRTI.IsInstanceOf(&cGUIRVModelNode::s_ClassRTI));
}

TEST_F(GuiMovieTest, InitializeHandsChildrenTheirParents) {
  auto m = movie("init.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  Hit = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit }\n"
                 "  G = { Class = cGUIRVGroupNode\n"
                 "    Inner = { Class = cGUIRVRectangleAreaNode Rectangle = rect_text }\n"
                 "    Model = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "      Clip = { Class = cGUIRVClipAreaNode Rectangle = rect_text }\n"
                 "    }\n"
                 "  }\n"
                 "  Data = { Class = cGUIRVDataNode DMD = \"in\" Sub = { Class = cGUIRVGroupNode A = 1 } }\n"
                 "  Leaf = { Class = cGUIRVRectangleAreaNode Under = { Class = cGUIRVGroupNode } }\n"
                 "}\n");
  auto* root = dynamic_cast<cGUIRVModelNode*>(m->GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), nullptr);
  // For an area the owner is the model node whose scene its rectangle is looked up in, so a wrong
  // owner would bind the area to the wrong model.
  EXPECT_EQ(node<cGUIRVRectangleAreaNode>(*m, "Root.Hit")->GetOwner(), root);
  auto* group = node<cGUIRVGroupNode>(*m, "Root.G");
  EXPECT_EQ(group->GetParent(), root);
  // A group is transparent here: it hands its own parent on, so "Inner" is owned by the root model
  // and not by "G".
  EXPECT_EQ(node<cGUIRVRectangleAreaNode>(*m, "Root.G.Inner")->GetOwner(), root);
  auto* inner = node<cGUIRVModelNode>(*m, "Root.G.Model");
  EXPECT_EQ(inner->GetParent(), root);
  // A model node does replace the parent for what lies below it: "Clip" belongs to the inner
  // model, although the root lies further up.
  EXPECT_EQ(node<cGUIRVClipAreaNode>(*m, "Root.G.Model.Clip")->GetOwner(), inner);
  EXPECT_EQ(inner->GetModelIndex(), root->GetModelIndex());  // one library entry for the file
  // A data node keeps its entry's value; its sub-configuration is no child.
  auto* data = node<cGUIRVDataNode>(*m, "Root.Data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetNodeCount(), 0);
  ASSERT_NE(data->GetData(), nullptr);
  // The text stays available under its configuration key, to be looked up by whoever uses the
  // node.
  EXPECT_EQ(data->GetData()->find(PureString("DMD"))->string(), PureString("in"));
  EXPECT_NE(data->GetData()->find(PureString("Sub")), nullptr);
  // A leaf owns its children but never initialises them.
  auto* leaf = node<cGUIRVRectangleAreaNode>(*m, "Root.Leaf");
  ASSERT_EQ(leaf->GetNodeCount(), 1);
  // The static cast relies on the configuration above, which makes "Under" a group. Its parent is
  // null because no one handed it one.
  EXPECT_EQ(static_cast<cGUIRVGroupNode*>(leaf->GetNodeAt(0))->GetParent(), nullptr);
}

TEST_F(GuiMovieTest, ModelsArePlacedOnTheirDummies) {
  auto m = movie("place.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  Child = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = pos_a }\n"
                 "  Free = { Class = cGUIRVModelNode File = \"movie.rvm\" Abstract = 1 }\n"
                 "}\n");
  auto* root = dynamic_cast<cGUIRVModelNode*>(m->GetRoot());
  auto* child = node<cGUIRVModelNode>(*m, "Root.Child");
  ASSERT_TRUE(root && child);
  const s32 model = root->GetModelIndex();
  // Taken before Show and compared relatively, since earlier tests in the suite may have left any
  // number of copies in the pool.
  const s32 pooled = lib().GetModelNode(model).m_Pool.count();
  m->Show();
  ASSERT_NE(child->GetModel(), nullptr);
  // Show takes three copies, for "Root", "Child" and "Free". With 5 pooled, 2 remain; with 1
  // pooled, the pool runs empty and the other two are made new, hence the floor at 0.
  EXPECT_EQ(lib().GetModelNode(model).m_Pool.count(), std::max(0, pooled - 3));
  EXPECT_TRUE(root->IsShown() && child->IsShown());
  // The dummy is compared by address with the one in the root's own copy: finding "pos_a" in
  // another copy of the same file would tie the child to the wrong instance.
  EXPECT_EQ(child->GetPositionDummy(), root->GetModel()->findSpaceByName(PureString("pos_a")));
  // Fetches the model anew at each call, because Hide and Show below replace the copy that the
  // child holds.
  const auto childAt = [&] { return translation(child->GetModel()->root()->getWorldMatrix()); };
  EXPECT_POINT(childAt(), 1, 1, 0);
  m->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_POINT(childAt(), 1, 1, 0);

  // The parent moves: the child follows in the same frame.
  auto* top = dynamic_cast<Rv::Fp::Transformable*>(root->GetModel()->root());
  top->setWorldMatrix(translated(2, 0, 0));
  // The scene node was moved directly, which the movie does not notice by itself; without this
  // call the child would keep its old place.
  root->InvalidateWorldMatrix();
  m->Process(rvtest::GuiRig::kFrameTime);
  // The dummy at (1, 1, 0) moved by (2, 0, 0) gives (3, 1, 0).
  EXPECT_POINT(childAt(), 3, 1, 0);
  EXPECT_TRUE(root->IsWorldMatrixValid() && child->IsWorldMatrixValid());

  // An offset applies first, in the dummy's frame.
  Rv::Matrix_float offset;
  // The x axis turns to y and the y axis to -x, which elements 1 and 4 show again in the result
  // below.
  offset[0] = 0, offset[1] = 1, offset[4] = -1, offset[5] = 0;  // a quarter turn about z
  offset[12] = 0.5f;
  child->SetOffsetMatrix(offset);
  EXPECT_FALSE(child->IsWorldMatrixValid());
  m->Process(rvtest::GuiRig::kFrameTime);
  const Rv::Matrix_float& at = child->GetModel()->root()->getWorldMatrix();
  // The dummy is at (3, 1, 0) and adds the offset's 0.5 in x. In the opposite order the quarter
  // turn would swing the dummy's place about the origin and give (-0.5, 3, 0).
  EXPECT_POINT(translation(at), 3.5f, 1, 0);
  EXPECT_NEAR(at[1], 1, 1e-6f);
  EXPECT_NEAR(at[4], -1, 1e-6f);
  // A frame of a shown movie allocates nothing, also when models move.
  {
    rvtest::AllocationCounter counter;
    for (int i = 0; i < 8; ++i) {
      // Setting the offset and invalidating the root in each round forces the matrices to be
      // worked out again; a frame with nothing to do would prove little.
      child->SetOffsetMatrix(offset);
      root->InvalidateWorldMatrix();
      m->Process(rvtest::GuiRig::kFrameTime);
    }
    EXPECT_EQ(counter.stop(), 0);
  }

  // Visibility reaches the children but those that keep their own.
  auto* freeNode = node<cGUIRVModelNode>(*m, "Root.Free");
  // "Free" opts out of its parent's visibility, so it is the control case for the two switches
  // below.
  freeNode->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  root->SetVisibility(false);
  EXPECT_FALSE(root->GetModel()->root()->isVisible());
  // Both are checked: the node's own state and the scene root that is actually drawn have to
  // agree.
  EXPECT_FALSE(child->IsVisible() || child->GetModel()->root()->isVisible());
  EXPECT_TRUE(freeNode->IsVisible() && freeNode->GetModel()->root()->isVisible());
  root->SetVisibility(true);
  EXPECT_TRUE(child->GetModel()->root()->isVisible());

  // Hide gives the copies back; the next Show forgets the offset.
  m->Hide();
  EXPECT_EQ(child->GetModel(), nullptr);
  EXPECT_FALSE(root->IsShown() || child->IsShown());
  // The three copies return. With 5 pooled at the start it is 5 again; with 1, the two made for
  // Show stay as well and the pool holds 3.
  EXPECT_EQ(lib().GetModelNode(model).m_Pool.count(), std::max(pooled, 3));
  // The pointer reaches into the copy that is back in the pool, which still stands at (2, 0, 0).
  // Left there, it could be handed out again and shift the child's expected place.
  top->setWorldMatrix(Rv::Matrix_float());
  m->Show();
  EXPECT_POINT(childAt(), 1, 1, 0);
  // Element 1 was 1 under the quarter turn, so 0 shows that the rotation is gone as well as the
  // shift.
  EXPECT_NEAR(child->GetModel()->root()->getWorldMatrix()[1], 0, 1e-6f);
  // Setting the dummy by name places the model at once.
  child->SetPositionDummyName(PureString("rect_hit"));
  // Read without a Process in between: renaming the dummy looks it up in the parent's model and
  // moves the child straight away.
  EXPECT_POINT(childAt(), 0, -1, 0);
  m->Hide();
}

TEST_F(GuiMovieTest, LinkedGroupsHangBelowTheirLinkMovie) {
  // The link is held through a shared pointer, so the host's ownership passes from the unique
  // pointer that movie() returns to a counted one.
  Rv::SharedPointer<cGUIRVMovie> host(movie("host.cfg",
                                            "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                                            "  Slot = { Class = cGUIRVModelNode File = \"movie.rvm\" Abstract = 1\n"
                                            "    First = { Class = cGUIRVGroupNode }\n"
                                            "  }\n"
                                            "}\n")
                                          .release());
  auto linked = movie("linked.cfg",
                      "Root = { Class = cGUIRVLinkedGroupNode ParentNode = \"Root.Slot\"\n"
                      "  Area = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit }\n"
                      "  Inner = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = pos_a Abstract = 1 }\n"
                      "}\n");
  auto never = movie("never.cfg", "Root = { Class = cGUIRVLinkedGroupNode ParentNode = \"Root.Slot\" }\n");
  EXPECT_TRUE(linked->IsLinkedRoot());
  auto* slot = node<cGUIRVModelNode>(*host, "Root.Slot");
  auto* group = dynamic_cast<cGUIRVLinkedGroupNode*>(linked->GetRoot());
  ASSERT_TRUE(slot && group);
  // The host is shown first, so "Slot" already holds a model when the linked group comes to hang
  // below it.
  host->Show();
  linked->SetLinkMovie(host);
  linked->Show();
  // "First" keeps index 0 and the linked root is appended after it.
  ASSERT_EQ(slot->GetNodeCount(), 2);
  EXPECT_EQ(slot->GetNodeAt(1), group);
  // The linked group borrows the slot's model and takes no copy of its own, so nodes below it
  // resolve their rectangles and dummies there.
  EXPECT_EQ(group->GetModel(), slot->GetModel());
  // From the host the linked root is one more path element, under its own name "Root", while the
  // linked movie still reaches the same node by its shorter path.
  EXPECT_EQ(host->GetNode(PureString("Root.Slot.Root.Area")), linked->GetNode(PureString("Root.Area")));
  // The area found its rectangle in the host's model.
  auto* area = node<cGUIRVRectangleAreaNode>(*linked, "Root.Area");
  EXPECT_LT(area->IntersectSegmentMin({0, -1, 1}, {0, 0, -2}), 1.5f);
  // The grafted tree is processed and validated through the host only.
  auto* inner = node<cGUIRVModelNode>(*linked, "Root.Inner");
  const auto innerAt = [&] { return translation(inner->GetModel()->root()->getWorldMatrix()); };
  EXPECT_POINT(innerAt(), 1, 1, 0);
  dynamic_cast<Rv::Fp::Transformable*>(slot->GetModel()->root())->setWorldMatrix(translated(0, 2, 0));
  slot->InvalidateWorldMatrix();
  // The slot has moved and is marked invalid, yet processing the linked movie leaves "Inner" where
  // it was; otherwise a grafted tree would be processed twice per frame.
  linked->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_POINT(innerAt(), 1, 1, 0);
  host->Process(rvtest::GuiRig::kFrameTime);
  // The slot moved by (0, 2, 0), so pos_a carries "Inner" from (1, 1, 0) to (1, 3, 0).
  EXPECT_POINT(innerAt(), 1, 3, 0);

  // Hiding a never-shown linked movie changes nothing.
  never->Hide();
  EXPECT_EQ(slot->GetNodeCount(), 2);
  EXPECT_FALSE(never->GetRoot()->IsShown());

  linked->Hide();
  // Hiding detaches the linked root from the slot and leaves "First" behind.
  ASSERT_EQ(slot->GetNodeCount(), 1);
  EXPECT_FALSE(group->IsShown());
  EXPECT_FALSE(area->IsShown());
  // A new child while the group is away: were the old index 1 remembered, the group would come
  // back in front of this node.
  slot->AddNode(new cGUIRVGroupNode());
  linked->Show();
  ASSERT_EQ(slot->GetNodeCount(), 3);
  EXPECT_EQ(slot->GetNodeAt(2), group);  // appended at the end again
  // Hiding the host hides the grafted tree too, which lets go of it.
  host->Hide();
  // What is left is "First" and the node added above; the linked root has been detached without
  // its own movie being told to hide.
  EXPECT_EQ(slot->GetNodeCount(), 2);
  EXPECT_FALSE(group->IsShown());
  // The tree is already hidden and detached through the host, so this second Hide has to cope with
  // having nothing to undo.
  linked->Hide();
  // The linked movies are destroyed while the host is still held by this test.
  linked.reset();
  never.reset();
}

TEST_F(GuiMovieTest, AreasHitTestAndClipAreasGiveTheirCorners) {
  auto m = movie("areas.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  Text = { Class = cGUIRVRectangleAreaNode Rectangle = rect_text }\n"
                 "  Hit = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit }\n"
                 "  Clip = { Class = cGUIRVClipAreaNode Rectangle = rect_text }\n"
                 "  Own = { Class = cGUIRVClipAreaNode Rectangle = rect_hit TopLeftFromX = 0.25 BottomRightToY = 0.5 }\n"
                 "}\n");
  auto* text = node<cGUIRVRectangleAreaNode>(*m, "Root.Text");
  auto* hit = node<cGUIRVRectangleAreaNode>(*m, "Root.Hit");
  auto* clip = node<cGUIRVClipAreaNode>(*m, "Root.Clip");
  auto* own = node<cGUIRVClipAreaNode>(*m, "Root.Own");
  ASSERT_TRUE(text && hit && clip && own);
  // The segment runs from z = 1 to z = -1 and meets the plane z = 0 at t = 0.5. A miss is reported
  // as 2, beyond the segment's end at 1, so the checks below tell hit from miss by comparing with
  // 1.5.
  EXPECT_EQ(text->IntersectSegmentMin({0, 0, 1}, {0, 0, -2}), 2.0f);  // not bound while hidden
  m->Show();
  EXPECT_EQ(text->GetWidth(), 2.0f);
  EXPECT_EQ(text->GetHeight(), 1.0f);
  EXPECT_LT(text->IntersectSegmentMin({0, 0, 1}, {0, 0, -2}), 1.5f);
  // The rectangle reaches 1 to each side and 0.5 up and down: (0.95, 0.45) lies just inside, while
  // x = 1.05 and y = 0.55 lie just outside.
  EXPECT_LT(text->IntersectSegmentMin({0.95f, 0.45f, 1}, {0, 0, -2}), 1.5f);
  EXPECT_GT(text->IntersectSegmentMin({1.05f, 0, 1}, {0, 0, -2}), 1.5f);
  EXPECT_GT(text->IntersectSegmentMin({0, 0.55f, 1}, {0, 0, -2}), 1.5f);
  // "rect_hit" is centred on (0, -1) and spans y from -1.5 to -0.5, so -1.4 is inside and the
  // origin is not.
  EXPECT_LT(hit->IntersectSegmentMin({0.4f, -1.4f, 1}, {0, 0, -2}), 1.5f);
  EXPECT_GT(hit->IntersectSegmentMin({0, 0, 1}, {0, 0, -2}), 1.5f);
  const f32 t = text->IntersectSegmentMin({-1, 0.5f, 1}, {0, 0, -2});
  // Measured from the rectangle's centre; for this upper left corner that equals the world
  // position, as the centre is the origin.
  EXPECT_POINT(text->GetDistance({-1, 0.5f, 1}, {0, 0, -2}, t), -1, 0.5f, 0);
  // The point (0.25, -1.5) less the centre (0, -1) gives (0.25, -0.5).
  EXPECT_POINT(hit->GetDistance({0.25f, -1.5f, 1}, {0, 0, -2}, 0.5f), 0.25f, -0.5f, 0);

  // Without settings the outer corners lie 5 percent of the size beyond the rectangle: 0.05 of the
  // width 2 takes x from -1 to -1.1, and 0.05 of the height 1 takes y from 0.5 to 0.55. The inner
  // corners lie on its edge.
  EXPECT_POINT(clip->GetLocalPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), -1.1f, 0.55f, 0);
  EXPECT_POINT(clip->GetLocalPoint(cGUIRVClipAreaNode::TOP_LEFT_TO), -1, 0.5f, 0);
  EXPECT_POINT(clip->GetLocalPoint(cGUIRVClipAreaNode::BOTTOM_RIGHT_FROM), 1, -0.5f, 0);
  EXPECT_POINT(clip->GetLocalPoint(cGUIRVClipAreaNode::BOTTOM_RIGHT_TO), 1.1f, -0.55f, 0);
  EXPECT_POINT(clip->GetWorldPoint(cGUIRVClipAreaNode::BOTTOM_RIGHT_TO), 1.1f, -0.55f, 0);
  // A setting is a fraction of the rectangle's size: 0.25 of the width 1 from the left edge at
  // -0.5 gives x = -0.25. The y is not set and keeps its 5 percent: 0.55 above the centre at -1 is
  // -0.45.
  EXPECT_POINT(own->GetWorldPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), -0.25f, -0.45f, 0);
  // Half the height puts y on the centre line, -1 in the world, while x keeps the margin: 0.5 +
  // 0.05 = 0.55.
  EXPECT_POINT(own->GetWorldPoint(cGUIRVClipAreaNode::BOTTOM_RIGHT_TO), 0.55f, -1.0f, 0);

  // The model moves: the world points follow in the next pass, and the hit
  // tests where the rectangle is now.
  auto* root = dynamic_cast<cGUIRVModelNode*>(m->GetRoot());
  dynamic_cast<Rv::Fp::Transformable*>(root->GetModel()->root())->setWorldMatrix(translated(2, 0, 0));
  // World points are stored and not worked out on demand, so moving the scene node alone leaves
  // the old value until the model is invalidated and processed.
  EXPECT_POINT(clip->GetWorldPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), -1.1f, 0.55f, 0);
  root->InvalidateWorldMatrix();
  m->Process(rvtest::GuiRig::kFrameTime);
  // Only the world point takes on the shift of 2, from -1.1 to 0.9; the local one below is
  // relative to the model and stays.
  EXPECT_POINT(clip->GetWorldPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), 0.9f, 0.55f, 0);
  EXPECT_POINT(clip->GetLocalPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), -1.1f, 0.55f, 0);
  EXPECT_LT(text->IntersectSegmentMin({2, 0, 1}, {0, 0, -2}), 1.5f);
  // The distance follows the moved centre: 2.5 less 2 is 0.5.
  EXPECT_POINT(text->GetDistance({2.5f, 0, 1}, {0, 0, -2}, 0.5f), 0.5f, 0, 0);
  m->Hide();
  // Hide unbinds the rectangle, since it belongs to a copy that goes back to the pool; the segment
  // that hit a moment ago now misses.
  EXPECT_EQ(text->GetRectangle(), nullptr);
  EXPECT_EQ(text->IntersectSegmentMin({2, 0, 1}, {0, 0, -2}), 2.0f);
}

TEST_F(GuiMovieTest, ClonesParseTheFileOnceAndOutliveTheirSource) {
  s_rig->addFile("gui/clone.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  G = { Class = cGUIRVGroupNode\n"
                 "    Hit = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit }\n"
                 "    Clip = { Class = cGUIRVClipAreaNode Rectangle = rect_text TopLeftFromX = 0.5 }\n"
                 "  }\n"
                 "  Child = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = pos_a Abstract = 1 }\n"
                 "  Data = { Class = cGUIRVDataNode Tooltip = \"tip\" }\n"
                 "}\n");
  // Built around the current file system before the global pointer is switched; built afterwards,
  // it would wrap and call itself.
  CountingFileSystem counting(*Rv::fileSystem);
  Rv::FileSystem* saved = Rv::fileSystem;
  Rv::fileSystem = &counting;
  auto source = std::make_unique<cGUIRVMovie>(PureString("clone.cfg"));
  ASSERT_TRUE(source->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene));
  std::vector<Rv::SharedPointer<cGUIRVMovie>> clones;
  // Cloned after Initialize and before the models are loaded. The clones get no Initialize of
  // their own, so they must take over the bindings along with the tree.
  for (int i = 0; i < 64; ++i) clones.emplace_back(source->Clone());
  loadAndUpload();
  // Put back as soon as loading is done, as the counting object ends with this test and the global
  // pointer must not outlast it.
  Rv::fileSystem = saved;
  s32 reads = 0;
  // Each match adds 1. Other names are passed over, because loading the models reads through the
  // same wrapper.
  for (const std::string& read : counting.reads) reads += read == "gui/clone.cfg";
  EXPECT_EQ(reads, 1);

  source->Show();
  // Destroyed while shown and with 64 clones alive, so a clone that still pointed into the
  // source's tree or configuration would be caught by the checks that follow.
  source.reset();
  cGUIRVMovie& clone = *clones[63];
  EXPECT_EQ(clone.GetPath(), PureString("gui/clone.cfg"));
  // The shared pointer is the sole holder: neither the source nor the other clones keep a
  // reference.
  EXPECT_EQ(clone.referenceCount(), 1);
  // The source was shown before it went, but that state is not shared with its clones.
  EXPECT_FALSE(clone.IsShown());
  auto* child = node<cGUIRVModelNode>(clone, "Root.Child");
  auto* clip = node<cGUIRVClipAreaNode>(clone, "Root.G.Clip");
  auto* data = node<cGUIRVDataNode>(clone, "Root.Data");
  ASSERT_TRUE(child && clip && data);
  EXPECT_EQ(child->GetParent(), clone.GetRoot());
  EXPECT_TRUE(child->IsAbstract());
  // The parent links lead into the clone's own tree, not back to the source's root.
  EXPECT_EQ(clip->GetOwner(), clone.GetRoot());  // through the group
  EXPECT_EQ(clip->m_TopLeftFromX, 0.5f);
  EXPECT_EQ(data->GetData()->find(PureString("Tooltip"))->string(), PureString("tip"));
  placeCopiesAtTheOrigin();  // the source's child left its copy on pos_a
  clone.Show();
  EXPECT_LT(node<cGUIRVRectangleAreaNode>(clone, "Root.G.Hit")->IntersectSegmentMin({0, -1, 1}, {0, 0, -2}), 1.5f);
  EXPECT_POINT(translation(child->GetModel()->root()->getWorldMatrix()), 1, 1, 0);
  // Half of the width 2 from the left edge at -1 gives x = 0; the y keeps its default margin.
  EXPECT_POINT(clip->GetWorldPoint(cGUIRVClipAreaNode::TOP_LEFT_FROM), 0, 0.55f, 0);
  clone.Process(rvtest::GuiRig::kFrameTime);
  // This ends the life of what "clone", "child", "clip" and "data" refer to, so none of them may
  // be used after it.
  clones.clear();  // the shown clone hides as it goes
}

// The root's quads (1 x 1 at (-1, 0), 0.5 x 0.5 at (1, -1)) and the child's
// on pos_a at half size, through an orthographic camera 6 units wide.
TEST_F(GuiMovieTest, AShownMovieIsDrawn) {
  auto m = movie("seen.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  Small = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = pos_a }\n"
                 "}\n");
  m->Show();
  auto* small = node<cGUIRVModelNode>(*m, "Root.Small");
  Rv::Matrix_float half;
  // Scales x and y by a half and leaves z at 1. The small quads land at (0.5, 1) with size 0.5 and
  // at (1.5, 0.5) with size 0.25, clear of the root's two.
  half[0] = half[5] = 0.5f;
  small->SetOffsetMatrix(half);
  // Brings the new offset into the scene before the frame is drawn.
  m->Process(rvtest::GuiRig::kFrameTime);

  Rv::Fp::OrthoCamera camera;
  rvtest::lookDownZ(camera, 3);
  m_scene.setActiveCamera(&camera);
  // The active graphics is a global, so it is saved around the rendering and put back for the
  // tests that follow.
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_movie_basic", rvtest::renderGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics), 64, 64, 8));
  Rv::Graphics::m_activeGraphics = active;
  const auto listed = [&] {
    s32 n = 0;
    // The scene's list may hold empty entries, so its length is not the number of things drawn.
    for (const Rv::Fp::Space* node : m_scene.renderables()) n += node != nullptr;
    return n;
  };
  // Two quads in each of the two model copies; after Hide none may remain listed.
  EXPECT_EQ(listed(), 4);
  m->Hide();
  EXPECT_EQ(listed(), 0);
  // The camera is local to this test, while the scene is the fixture's and must not keep a pointer
  // to it.
  m_scene.setActiveCamera(nullptr);
}

TEST_F(GuiMovieTest, BrokenMoviesAreRefusedWithAMessage) {
  {
    auto m = movie("noroot.cfg", "Top = { Class = cGUIRVGroupNode }\n", false);
    EXPECT_EQ(m->GetRoot(), nullptr);
    EXPECT_EQ(logged("movie 'gui/noroot.cfg': there is no object \"Root\"").size(), 1u);
    // A movie without a root has to take the usual calls quietly and stay hidden, and it can be
    // cloned into another one without a root.
    m->Show();
    m->Process(rvtest::GuiRig::kFrameTime);
    EXPECT_FALSE(m->IsShown());
    auto clone = std::unique_ptr<cGUIRVMovie>(m->Clone());
    EXPECT_EQ(clone->GetRoot(), nullptr);
  }
  {
    // The class exists in the registry but is no movie node, which is a different refusal from a
    // missing "Root".
    auto m = movie("notanode.cfg", "Root = { Class = cGuiRigLayer }\n", false);
    EXPECT_EQ(logged("movie 'gui/notanode.cfg': \"Root\" is no movie node").size(), 1u);
  }
  {
    // A child of another class is refused before it is made: the node
    // keeps its other children, and nothing is left half made.
    auto m = movie("foreignchild.cfg",
                   "Root = { Class = cGUIRVGroupNode Layer = { Class = cGuiRigLayer } "
                   "Group = { Class = cGUIRVGroupNode } }\n");
    ASSERT_NE(m->GetRoot(), nullptr);
    EXPECT_EQ(m->GetRoot()->GetNodeCount(), 1);
    EXPECT_NE(m->GetNode(PureString("Root.Group")), nullptr);
    EXPECT_EQ(logged("holds an object of a class it cannot take").size(), 1u);
  }
  {
    // 130 bytes exceed the limit of 128 before any directory is added. The path is left empty, not
    // cut short, so no other file can be opened by a truncated name.
    const std::string name(130, 'a');
    cGUIRVMovie m{view(name)};
    EXPECT_EQ(m.GetPath().length(), 0);
    EXPECT_FALSE(m.Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene));
    EXPECT_EQ(logged("the configuration path is longer than 128 bytes; refused").size(), 1u);
  }
  for (const char* name : {"../secret.cfg", "/etc/movie.cfg"}) {
    // Braces are needed: with parentheses this line would declare a function taking a PureString
    // called "name".
    cGUIRVMovie m{PureString(name)};
    EXPECT_FALSE(m.Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene)) << name;
    EXPECT_EQ(logged(std::string("movie '") + name + "': the name is absolute or holds '..'; refused").size(), 1u);
  }
  // The counts below are for the next movie alone, so messages from the cases above are dropped.
  m_log.messages.clear();
  // One byte over the limit of 64, used both as a property's value and as a node's name, which are
  // refused with different messages.
  const std::string longName(65, 'n');
  auto m = movie("bad.cfg",
                 "Root = { Class = cGUIRVModelNode File = \"movie.rvm\"\n"
                 "  Lost = { Class = cGUIRVModelNode File = \"movie.rvm\" PosDummy = nope }\n"
                 "  Area = { Class = cGUIRVRectangleAreaNode Rectangle = nope }\n"
                 "  NotRect = { Class = cGUIRVRectangleAreaNode Rectangle = pos_a }\n"
                 "  Clip = { Class = cGUIRVClipAreaNode Rectangle = none }\n"
                 "  Abs = { Class = cGUIRVModelNode File = \"/etc/movie.rvm\" }\n"
                 "  Up = { Class = cGUIRVModelNode File = \"../gfx/movie.rvm\" }\n"
                 "  Long = { Class = cGUIRVRectangleAreaNode Rectangle = " + longName + " }\n"
                 "  " + longName + " = { Class = cGUIRVGroupNode }\n"
                 "}\n");
  m->Show();
  m->Process(rvtest::GuiRig::kFrameTime);
  // Bad paths and lengths are reported as the file is read, unknown dummies and rectangles when
  // the nodes are bound. "Abs" is expected twice: for the refused path and for the model it
  // therefore lacks.
  const char* expected[] = {
      "movie 'gui/bad.cfg', node 'Lost': the parent's models have no PosDummy 'nope'",
      "movie 'gui/bad.cfg', node 'Area': the model has no Rectangle 'nope'",
      "movie 'gui/bad.cfg', node 'NotRect': the scene node is no rectangle: 'pos_a'",
      "movie 'gui/bad.cfg', node 'Clip': the model has no Rectangle 'none'",
      "movie 'gui/bad.cfg', node 'Abs': the File is absolute or holds '..'; refused: '/etc/movie.rvm'",
      "movie 'gui/bad.cfg', node 'Up': the File is absolute or holds '..'; refused: '../gfx/movie.rvm'",
      "movie 'gui/bad.cfg', node 'Abs': the model node has no model 'File'",
      "gui/bad.cfg: Root:Long:Rectangle: is longer than 64 bytes; refused",
      "the name is longer than 64 bytes",
  };
  for (const char* message : expected) EXPECT_EQ(logged(message).size(), 1u) << message;
  // -1 stands for no library entry; the node itself remains in the tree.
  EXPECT_EQ(node<cGUIRVModelNode>(*m, "Root.Abs")->GetModelIndex(), -1);
  // A value that is too long is dropped whole, leaving the rectangle name empty.
  EXPECT_EQ(node<cGUIRVRectangleAreaNode>(*m, "Root.Long")->GetRectangleName().length(), 0);
  // Eight children are configured. The one whose own name is too long is left out; the other seven
  // stay despite their faulty properties.
  EXPECT_EQ(m->GetRoot()->GetNodeCount(), 7);
  // Unbound nodes do nothing: the model stays where its copy is, the
  // areas miss and keep their points at the origin.
  auto* lost = node<cGUIRVModelNode>(*m, "Root.Lost");
  EXPECT_EQ(lost->GetPositionDummy(), nullptr);
  // "Lost" still gets a copy of its model, and it stands at the origin because SetUp put the
  // copies back there.
  EXPECT_POINT(translation(lost->GetModel()->root()->getWorldMatrix()), 0, 0, 0);
  auto* area = node<cGUIRVRectangleAreaNode>(*m, "Root.Area");
  // 2 is the miss value, the same as for an area that is not shown.
  EXPECT_EQ(area->IntersectSegmentMin({0, 0, 1}, {0, 0, -2}), 2.0f);
  EXPECT_EQ(area->GetWidth(), 0.0f);
  EXPECT_POINT(area->GetDistance({0, 0, 1}, {0, 0, -2}, 0.5f), 0, 0, 0);
  EXPECT_POINT(node<cGUIRVClipAreaNode>(*m, "Root.Clip")->GetWorldPoint(0), 0, 0, 0);
  EXPECT_EQ(node<cGUIRVModelNode>(*m, "Root.Abs")->GetModel(), nullptr);
  m->Hide();
  // A linked group without its link movie stays hidden.
  auto lonely = movie("lonely.cfg", "Root = { Class = cGUIRVLinkedGroupNode ParentNode = \"Root.Slot\" }\n");
  lonely->Show();
  EXPECT_FALSE(lonely->GetRoot()->IsShown());
  EXPECT_EQ(logged("movie 'gui/lonely.cfg', node 'Root': the linked group has no link movie").size(), 1u);
  lonely->Hide();
}

}  // namespace
