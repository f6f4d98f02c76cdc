// GUI configuration files: any text is created as objects, and filled into
// an object of every registered class that makes objects, without reading
// or writing out of bounds, leaking or looping. Bytes up to the first NUL
// are "gui/main.cfg", the rest "gui/inc.cfg" (which the main file may
// include). cFuzzNode, a class of every property kind, is registered here.
//
// The harness destroys every object of a run through the run's object
// table, but for the objects a movie node owns (its child nodes), which go
// with their owner; cFuzzNode leaves its inline objects to the table.
#include "GUI/GUIRVMovieNode.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/Config.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TextFileMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

namespace {

class cFuzzPart {
  GUI_ABSTRACT_ROOT_CLASS(cFuzzPart)

 public:
  virtual ~cFuzzPart() = default;
};

class cFuzzNode : public cFuzzPart {
  GUI_ROOT_CLASS(cFuzzNode)

 public:
  GUI_MEMBER(s32, Value, 0)
  GUI_MEMBER(s16, Short, 0)
  GUI_MEMBER(bool, Flag, false)
  GUI_MEMBER(f32, Scale, 0)
  GUI_MEMBER(Rv::String, Text)
  GUI_MEMBER(cFuzzNode*, Link, nullptr)
  Rv::DynamicArray<cFuzzNode*> m_Items;
  Rv::DynamicArray<cFuzzPart*> m_Parts;
  Rv::DynamicArray<Rv::String> m_Tags;
  void SetName(const Rv::PureString& name) { m_Text = name; }
};

// Movie nodes own their child nodes and destroy them with themselves: the
// objects held by any movie node of the run (the root included) are left
// to their owner.
void collectOwned(cObjectPtr object, std::set<const void*>& owned) {
  const cGUIRVMovieNode* node = CastObject<cGUIRVMovieNode>(object);
  if (!node) return;
  for (s32 i = 0; i < node->GetNodeCount(); ++i) {
    cGUIRVMovieNode* child = node->GetNodeAt(i);
    owned.insert(cObjectPtr(child, child->GetClass()).m_Object);
  }
}

// Destroys the objects of the last run, the root and the objects other
// objects own excepted.
void destroyObjects(cConfigSerializer& serializer, cObjectPtr root) {
  std::set<const void*> owned;
  if (!root.IsNull()) collectOwned(root, owned);
  for (s32 i = 0; i < serializer.GetObjectCount(); ++i) collectOwned(serializer.GetObjectAt(i), owned);
  for (s32 i = 0; i < serializer.GetObjectCount(); ++i) {
    cObjectPtr object = serializer.GetObjectAt(i);
    if (object.IsNull() || object.m_Object == root.m_Object || owned.count(object.m_Object)) continue;
    object.Delete();
  }
}

}  // namespace

GUI_REGISTER(cFuzzPart, "cFuzzPart") {}
GUI_REGISTER(cFuzzNode, "cFuzzNode") {
  GUI_PROP(Value);
  GUI_PROP(Short);
  GUI_PROP(Flag);
  GUI_PROP(Scale);
  GUI_PROP(Text);
  GUI_PROP(Link);
  r.Prop("Items", &Self::m_Items);
  r.InterfaceArray("Parts", &Self::m_Parts);
  r.Prop("Tags", &Self::m_Tags);
  r.Setter("Name", &Self::SetName);
  r.Interface<cFuzzPart>();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  static const bool initialised = (cClassRTIRegistry::GetInstance().Initialize(), true);
  (void)initialised;
  const char* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(text, 0, size);
  const std::size_t mainSize = nul ? std::size_t(static_cast<const char*>(nul) - text) : size;
  Rv::SimpleMemoryFileSystem fs;
  fs.addFile(Rv::PureString("gui/main.cfg"), text, s32(mainSize));
  if (nul) fs.addFile(Rv::PureString("gui/inc.cfg"), text + mainSize + 1, s32(size - mainSize - 1));
  {
    cConfigSerializer serializer;
    serializer.SetFileSystem(&fs);
    serializer.Create(Rv::PureString("gui/main.cfg"));
    destroyObjects(serializer, cObjectPtr());
  }
  Rv::Config config;
  Rv::TextFileMessages messages;
  if (!config.load(Rv::PureString(text, s32(mainSize)), messages)) return 0;
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (s32 i = 0; i < registry.GetClassCount(); ++i) {
    cClassRTIBase* rti = registry.GetClassAt(i);
    if (!rti->IsCreatable()) continue;
    cObjectPtr root = rti->CreateObject();
    cConfigSerializer serializer;
    serializer.SetFileSystem(&fs);
    serializer.SerializeRoot(config, root, Rv::PureString("gui/main.cfg"));
    destroyObjects(serializer, root);
    root.Delete();
  }
  return 0;
}
