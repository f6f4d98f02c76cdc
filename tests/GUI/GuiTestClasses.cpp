/*
 * Registers the test classes with the RTI system and renders the outcome of a cConfigSerializer
 * run as text that tests can compare. Config entries without a property travel through the
 * SerializeCustom hooks into m_Custom strings, on nodes by way of cTestNode::Custom. DumpObjects
 * later prints the nodes' strings beside their property values.
 */
#include "GuiTestClasses.h"

#include "GUI/RTISystem/RTIProperties.h"

#include <sstream>

GUI_REGISTER(guitest::cTestInput, "cTestInput") {}
GUI_REGISTER(guitest::cTestTouchable, "cTestTouchable") {}

GUI_REGISTER(guitest::cTestNode, "cTestNode") {
  GUI_PROP(Value);
  GUI_PROP(Bits);
  GUI_PROP(Short);
  GUI_PROP(Char);
  GUI_PROP(Flag);
  GUI_PROP(Scale);
  GUI_PROP(Big);
  GUI_PROP(Text);
  GUI_PROP(Link);
  GUI_PROP(Peer);
  r.Prop("Items", &Self::m_Items);
  r.InterfaceArray("Inputs", &Self::m_Inputs);
  r.Prop("Tags", &Self::m_Tags);
  // Goes through SetSetter, which appends to m_SetterCalls, so repeated calls stay visible in
  // order: 5 then 7 gives "5;7;".
  r.Setter("Setter", &Self::SetSetter);
}

// DumpObjects reads through a cTestNode pointer, so neither this class's own m_Value nor m_Depth
// shows up in a dump.
GUI_REGISTER(guitest::cTestMid, "cTestMid") {
  GUI_PROP(Value);
  GUI_PROP(Depth);
}

GUI_REGISTER(guitest::cTestLeaf, "cTestLeaf") { r.Interface<cTestTouchable>(); }

GUI_REGISTER(guitest::cTestConflict, "cTestConflict") {
  r.Interface<cTestInput>();
  r.Interface<cTestTouchable>();
}

GUI_REGISTER(guitest::cTestLayer, "cTestLayer") {}

namespace guitest {

cTestNode::~cTestNode() {
  // Inline objects belong to their owner; referenced ones to the caller
  // (the tests destroy every object of a run themselves).
}

void cTestNode::Custom(const Rv::ConfigNode& node) {
  if (node.name == Rv::PureString("Class") || node.name == Rv::PureString("Type") ||
      node.name == Rv::PureString("Template"))
    return;
  if (!m_Custom.empty()) m_Custom += ",";
  // Copies by length, so the name needs no terminator.
  m_Custom += std::string(node.name.data(), std::size_t(node.name.length())) + "=";
  const Rv::PureString text = node.value.string();
  // A null string becomes "{..}", while an empty one leaves just "name=".
  m_Custom += text.isNull() ? std::string("{..}") : std::string(text.data(), std::size_t(text.length()));
}

void tTestNodeClassRTI::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer*) {
  if (cTestNode* n = CastObject<cTestNode>(object)) n->Custom(node);
}

void cTestLayer::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer*) {
  // Records the name alone, each closed by ";": entries a and b give "a;b;".
  m_Custom += std::string(node.name.data(), std::size_t(node.name.length())) + ";";
}

namespace {

std::string text(const Rv::PureString& s) { return s.isNull() ? std::string() : std::string(s.data(), std::size_t(s.length())); }

// Expects the address of a cTestNode, since candidates are cast to that type before comparing;
// with several bases the raw object address may differ. Gives "?" for a target outside the
// serializer's objects.
std::string pathOf(const cConfigSerializer& serializer, const void* object) {
  if (!object) return "null";
  for (s32 i = 0; i < serializer.GetObjectCount(); ++i) {
    const cObjectPtr candidate = serializer.GetObjectAt(i);
    if (candidate.m_Object && CastObject<cTestNode>(candidate) == object) return text(serializer.GetObjectPath(i));
  }
  return "?";
}

}  // namespace

std::string DumpObjects(const cConfigSerializer& serializer) {
  std::ostringstream out;
  // Supplies the defaults to compare with: a Scale of 1 stays unprinted, a Scale of 0 is shown.
  const cTestNode fresh;
  for (s32 i = 0; i < serializer.GetObjectCount(); ++i) {
    const cObjectPtr object = serializer.GetObjectAt(i);
    if (object.IsNull()) continue;
    out << text(serializer.GetObjectPath(i)) << " " << text(object.m_Class->GetName());
    const cTestNode* n = CastObject<cTestNode>(object);
    if (!n) {
      out << "\n";
      continue;
    }
    if (n->m_Value != fresh.m_Value) out << " Value=" << n->m_Value;
    if (n->m_Bits != fresh.m_Bits) out << " Bits=" << n->m_Bits;
    if (n->m_Short != fresh.m_Short) out << " Short=" << n->m_Short;
    // Cast to print the number; an s8 would otherwise stream as a character.
    if (n->m_Char != fresh.m_Char) out << " Char=" << int(n->m_Char);
    if (n->m_Flag != fresh.m_Flag) out << " Flag=" << n->m_Flag;
    if (n->m_Scale != fresh.m_Scale) out << " Scale=" << n->m_Scale;
    if (n->m_Big != fresh.m_Big) out << " Big=" << n->m_Big;
    if (!n->m_Text.isEmpty()) out << " Text=" << text(n->m_Text);
    if (n->m_Link) out << " Link=" << pathOf(serializer, n->m_Link);
    if (n->m_Peer) out << " Peer=" << pathOf(serializer, n->m_Peer);
    if (n->m_Items.count() > 0) {
      out << " Items=[";
      // Null items print as "null", so the later ones keep their positions.
      for (s32 k = 0; k < n->m_Items.count(); ++k) out << (k ? " " : "") << pathOf(serializer, n->m_Items[k]);
      out << "]";
    }
    if (n->m_Inputs.count() > 0) {
      out << " Inputs=[";
      // The virtual Id() tells which class sits behind the interface pointer, for example 3 for a
      // cTestLeaf; 0 marks a null entry.
      for (s32 k = 0; k < n->m_Inputs.count(); ++k) out << (k ? " " : "") << (n->m_Inputs[k] ? n->m_Inputs[k]->Id() : 0);
      out << "]";
    }
    if (n->m_Tags.count() > 0) {
      out << " Tags=[";
      for (s32 k = 0; k < n->m_Tags.count(); ++k) out << (k ? " " : "") << text(n->m_Tags[k]);
      out << "]";
    }
    if (!n->m_SetterCalls.empty()) out << " Setter=" << n->m_SetterCalls;
    if (!n->m_Custom.empty()) out << " Custom=" << n->m_Custom;
    out << "\n";
  }
  return out.str();
}

}  // namespace guitest
