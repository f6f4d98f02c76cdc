// Class descriptors: ancestors, properties, interfaces, values, object
// deletion, and the layers' naming and priority.
#include "GUI/GUILayer.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GuiTestClasses.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace guitest;

namespace {

// Exercises runtime class descriptors on small test classes and on GUI layers. Before each test
// the fixture initializes the one shared registry, which the name lookups go through. Most tests
// pair a raw object with its descriptor in a cObjectPtr, feed parsed config text through
// SerializeFrom and then read the C++ members directly. Tests that register properties of their
// own do so on a local scratch descriptor, so the static descriptors the other tests share stay as
// they were. The layer test also swaps the global file system and must put it back.
class ClassRTITest : public ::testing::Test {
 protected:
  void SetUp() override { cClassRTIRegistry::GetInstance().Initialize(); }
};

TEST_F(ClassRTITest, InstanceOfThroughThreeLevelsAndAnInterface) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  EXPECT_EQ(registry.GetClass(Rv::PureString("cTestLeaf")), &cTestLeaf::s_ClassRTI);
  // Names match by exact case and full length: neither another casing nor a prefix of a registered
  // name finds the class.
  EXPECT_EQ(registry.GetClass(Rv::PureString("ctestleaf")), nullptr);
  EXPECT_EQ(registry.GetClass(Rv::PureString("cTestLea")), nullptr);
  EXPECT_NE(registry.GetClass(Rv::PureString("cGUILayer")), nullptr);

  const cClassRTIBase* leaf = &cTestLeaf::s_ClassRTI;
  EXPECT_TRUE(leaf->IsInstanceOf(leaf));
  EXPECT_TRUE(leaf->IsInstanceOf(&cTestMid::s_ClassRTI));
  EXPECT_TRUE(leaf->IsInstanceOf(&cTestNode::s_ClassRTI));
  EXPECT_FALSE(cTestNode::s_ClassRTI.IsInstanceOf(leaf));
  EXPECT_FALSE(cTestMid::s_ClassRTI.IsInstanceOf(leaf));
  EXPECT_FALSE(leaf->IsInstanceOf(&cTestTouchable::s_ClassRTI));  // an interface, not an ancestor
  EXPECT_TRUE(cTestTouchable::s_ClassRTI.IsInstanceOf(&cTestInput::s_ClassRTI));

  cObjectPtr object = cTestLeaf::s_ClassRTI.CreateObject();
  // The expected addresses below come from static_cast on this typed pointer, so the compiler
  // applies any base offset. GetInterface has to return that same adjusted address, not just the
  // raw m_Object.
  auto* made = static_cast<cTestLeaf*>(object.m_Object);
  EXPECT_EQ(object.GetInterface<cTestTouchable>(), static_cast<cTestTouchable*>(made));
  EXPECT_EQ(object.GetInterface<cTestInput>(), static_cast<cTestInput*>(made));
  EXPECT_EQ(object.GetInterface<cTestInput>()->Id(), 3);
  EXPECT_EQ(object.GetInterface<cTestNode>(), static_cast<cTestNode*>(made));
  EXPECT_EQ(cObjectPtr().GetInterface<cTestInput>(), nullptr);
  cObjectPtr node = cTestNode::s_ClassRTI.CreateObject();
  EXPECT_EQ(node.GetInterface<cTestInput>(), nullptr);
  EXPECT_EQ(static_cast<cTestNode*>(node.m_Object)->GetClass(), &cTestNode::s_ClassRTI);
  // Called through a cTestNode pointer, yet it reports the leaf: GetClass follows the object's
  // real type, not the pointer's.
  EXPECT_EQ(static_cast<cTestNode*>(made)->GetClass(), &cTestLeaf::s_ClassRTI);
  // Delete must clear both halves of the handle, object and class, so that a later IsNull is true.
  // On an already empty handle it has to be harmless.
  object.Delete();
  node.Delete();
  EXPECT_TRUE(object.IsNull());
  EXPECT_EQ(object.m_Class, nullptr);
  cObjectPtr none;
  none.Delete();
  EXPECT_TRUE(none.IsNull());
}

TEST_F(ClassRTITest, AncestorPropertiesComeFirstAndShadowLaterOnes) {
  const cClassRTIBase& mid = cTestMid::s_ClassRTI;
  ASSERT_NE(mid.GetProperty(Rv::PureString("Depth")), nullptr);
  // Both classes have an m_Value, but the lookup on the derived class yields the very descriptor
  // of the ancestor, not a second one of its own.
  EXPECT_EQ(mid.FindProperty(Rv::PureString("Value")), cTestNode::s_ClassRTI.FindProperty(Rv::PureString("Value")));
  EXPECT_EQ(mid.GetProperty(Rv::PureString("value")), nullptr);
  cTestMid object;
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("Value = 5 Depth = 2"), messages));
  Rv::ConfigValue value;
  value.makeStruct() = tree;
  cTestMid::s_ClassRTI.SerializeFrom(cObjectPtr(&object, &cTestMid::s_ClassRTI), value, false, nullptr);
  // The text's 5 lands in the ancestor's member through the shadowing property, while the derived
  // member of the same name keeps its 100.
  EXPECT_EQ(object.cTestNode::m_Value, 5);
  EXPECT_EQ(object.cTestMid::m_Value, 100);
  EXPECT_EQ(object.m_Depth, 2);
}

TEST_F(ClassRTITest, AConflictingInterfaceReplacesTheEarlierOne) {
  const cClassRTIBase& rti = cTestConflict::s_ClassRTI;
  ASSERT_EQ(rti.GetInterfaceCount(), 1);
  EXPECT_EQ(rti.FindInterfaceDefinition(&cTestInput::s_ClassRTI)->GetInterfaceClass(), &cTestTouchable::s_ClassRTI);
  cTestConflict object;
  // Asked for cTestInput, the result carries the descriptor and the address of cTestTouchable, the
  // one definition left. A caller must therefore go by view.m_Class, not by the class it asked
  // for.
  const cObjectPtr view = rti.GetInterface(cObjectPtr(&object, &cTestConflict::s_ClassRTI), &cTestInput::s_ClassRTI);
  EXPECT_EQ(view.m_Class, &cTestTouchable::s_ClassRTI);
  EXPECT_EQ(view.m_Object, static_cast<cTestTouchable*>(&object));

  // AddProperty with replace takes the old one's index.
  tClassRTI scratch(Rv::PureString("cTestScratch"), nullptr, nullptr, nullptr);
  tRTIRegistrar<cTestNode> r(&scratch, 0);
  r.Prop("A", &cTestNode::m_Value);
  r.Prop("B", &cTestNode::m_Bits);
  // The s16 member takes over "A" at index 0 and "B" stays at 1, so the count remains 2. The
  // dynamic_cast below succeeds only if index 0 now holds an s16 property.
  r.Prop("A", &cTestNode::m_Short, true);
  ASSERT_EQ(scratch.GetPropertyCount(), 2);
  EXPECT_NE(dynamic_cast<tRTIPropertyBase<s16>*>(scratch.GetPropertyAt(0)), nullptr);
}

TEST_F(ClassRTITest, ValuesParseAsTheCLibraryDoes) {
  struct Row {
    const char* text;
    bool flag;
    s16 shortValue;
    s8 charValue;
  };
  // Integers take their base from the prefix (0x10 is 16, 010 is 8), and text without digits gives
  // 0. Too large values keep their low bits: 70000 is 0x11170, so s16 gets 0x1170 = 4464 and s8
  // gets 0x70 = 112. A flag is true for "true" or a nonzero number, so "yes" is false.
  const Row rows[] = {{"0x10", true, 16, 16}, {"yes", false, 0, 0},     {"true", true, 0, 0},
                      {"FALSE", false, 0, 0}, {"70000", true, 4464, 112}, {"-1", true, -1, -1},
                      {"010", true, 8, 8},     {"0", false, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // A fresh object per row keeps a value parsed for one row from satisfying the next.
    cTestNode object;
    const cObjectPtr p(&object, &cTestNode::s_ClassRTI);
    const Rv::ConfigValue value{Rv::PureString(row.text)};
    p.GetProperty(Rv::PureString("Flag"))->SerializeFrom(p, Rv::PureString("Flag"), value, nullptr);
    p.GetProperty(Rv::PureString("Short"))->SerializeFrom(p, Rv::PureString("Short"), value, nullptr);
    p.GetProperty(Rv::PureString("Char"))->SerializeFrom(p, Rv::PureString("Char"), value, nullptr);
    EXPECT_EQ(object.m_Flag, row.flag);
    EXPECT_EQ(object.m_Short, row.shortValue);
    EXPECT_EQ(object.m_Char, row.charValue);
  }
}

TEST_F(ClassRTITest, FunctionPropertiesAreCalledNotSet) {
  struct Callable : cTestNode {
    // Adding m_Value makes the result depend on the object, so Invoke must pass the right one: 2 *
    // 20 + 1 = 41.
    s32 Twice(s32 v) { return 2 * v + m_Value; }
  } object;
  object.m_Value = 1;
  tClassRTI scratch(Rv::PureString("cTestCallable"), nullptr, nullptr, nullptr);
  tRTIRegistrar<Callable> r(&scratch, 0);
  r.Function("Twice", &Callable::Twice);
  const cObjectPtr p(&object, &scratch);
  // The cast names the full signature, so it also checks that the registrar deduced s32(s32) from
  // the member pointer.
  auto* function = dynamic_cast<tRTIFunctionProperty<s32(s32)>*>(p.GetProperty(Rv::PureString("Twice")));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Invoke(p, 20), 41);
  rvtest::LogCapture log(GUI::log_gui);
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("Twice = 3"), messages));
  cConfigSerializer serializer;
  serializer.SerializeRoot(tree, p);  // no object definition: nothing read
  Rv::ConfigValue value{Rv::PureString("3")};
  function->SerializeFrom(p, Rv::PureString("Twice"), value, &serializer);
  // Exactly one line: the direct SerializeFrom is refused with a message, while SerializeRoot
  // before it adds none.
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("Twice: is a function and cannot be set"), std::string::npos);
}

// Layers: the entry names them unless they set "LayerName"; the priority
// keeps 16 bits; objects that are no layers are not taken.
TEST_F(ClassRTITest, LayersFromAFile) {
  Rv::SimpleMemoryFileSystem fs;
  const std::string text =
      "Menu = { Class = cTestLayer Priority = 70000 Extra = 1 }\n"
      "Other = { Class = cTestLayer LayerName = \"Named\" Priority = -3 }\n"
      "Node = { Class = cTestNode }\n"
      "Long = { Class = cTestLayer LayerName = \"" + std::string(70, 'x') + "\" }\n";
  const std::string empty = "Constant = 1\n";
  fs.addFile(Rv::PureString("layers.cfg"), text.data(), s32(text.size()));
  fs.addFile(Rv::PureString("empty.cfg"), empty.data(), s32(empty.size()));
  Rv::FileSystem* previous = Rv::fileSystem;
  Rv::fileSystem = &fs;
  rvtest::LogCapture log(GUI::log_gui);
  Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
  GUI::cGUILayer::CreateLayersFrom(Rv::PureString("empty.cfg"), layers);
  EXPECT_EQ(layers.count(), 0);
  GUI::cGUILayer::CreateLayersFrom(Rv::PureString("layers.cfg"), layers);
  // Restored before the first ASSERT, which returns from the test on failure and would leave the
  // global pointing at the destroyed local fs.
  Rv::fileSystem = previous;
  ASSERT_EQ(layers.count(), 3);
  EXPECT_EQ(layers[0]->GetLayerName(), Rv::PureString("Menu"));
  EXPECT_EQ(layers[0]->GetPriority(), 4464);
  // Priority is missing from this list because the layer takes it as a property; Class and Extra
  // are what is left over.
  EXPECT_EQ(static_cast<cTestLayer*>(layers[0].get())->m_Custom, "Class;Extra;");
  EXPECT_EQ(layers[1]->GetLayerName(), Rv::PureString("Named"));
  EXPECT_EQ(layers[1]->GetPriority(), -3);
  // "Node" is dropped, so "Long" moves up to index 2, its 70 characters cut to 64.
  EXPECT_EQ(layers[2]->GetLayerName(), Rv::PureString(std::string(64, 'x').c_str()));
  // The array holds the sole reference; creating the layer must not leave another behind, or it
  // would never be freed.
  EXPECT_EQ(layers[0]->referenceCount(), 1);
  ASSERT_EQ(log.messages.size(), 2u);  // the cut name, the node that is no layer
  // The cut comes first although "Node" stands before "Long" in the text: names are read before
  // objects that are no layers are turned away.
  EXPECT_NE(log.messages[0].find("cut at 64 bytes"), std::string::npos);
  EXPECT_NE(log.messages[1].find("is no layer"), std::string::npos);

  // The family's node form names the layer too.
  cTestLayer layer;
  Rv::ConfigNode node;
  node.name = Rv::PureString("Entry");
  // An empty struct sets no LayerName, so the name can come only from the node itself.
  node.value.makeStruct();
  cTestLayer::s_ClassRTI.SerializeFrom(cObjectPtr(&layer, &cTestLayer::s_ClassRTI), node, false, nullptr);
  EXPECT_EQ(layer.GetLayerName(), Rv::PureString("Entry"));
}

}  // namespace
