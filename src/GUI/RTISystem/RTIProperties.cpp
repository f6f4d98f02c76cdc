/*
 * Reads object pointers and object arrays from configuration entries in two phases. While entries
 * are read, a struct is made into an object at once, and a string only records a reference with
 * the serializer. ResolveReference later puts array targets into the null elements that reading
 * left for them.
 */
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/EmbeddedString.h"

void cObjPtrBaseRTIProperty::SerializeFrom(cObjectPtr object, const Rv::PureString& entry,
                                           const Rv::ConfigValue& value, cConfigSerializer* serializer) {
  if (!serializer) return;
  if (value.isStruct()) {
    // An object of a class the property cannot take is refused unmade.
    cObjectPtr child =
        serializer->CreateObject(entry, value, const_cast<cClassRTIBase*>(TargetClass()), TargetClass());
    // The pointer keeps its earlier value when no object was made.
    if (child.IsNull()) return;
    SetObjPtrProperty(object, child);
    return;
  }
  const Rv::PureString path = serializer->GetValueText(value);
  if (path.isNull()) {
    serializer->Error(entry, "expects an object or a reference");
    return;
  }
  serializer->AddReference(object, this, path);
}

void cObjArrayBaseRTIProperty::SerializeFrom(cObjectPtr object, const Rv::PureString& entry,
                                             const Rv::ConfigValue& value, cConfigSerializer* serializer) {
  if (!serializer) return;
  const s32 n = value.count();
  for (s32 i = 0; i < n; ++i) {
    const Rv::ConfigValue& item = value[i];
    if (item.isStruct()) {
      Rv::EmbeddedString<cConfigSerializer::kNameCapacity + 12> name;
      name.format("%n:%n", entry, i);
      cObjectPtr child = serializer->CreateObject(name, item, ElementClass());
      void* element = child.IsNull() ? nullptr : Element(child);
      if (!child.IsNull() && !element) {
        serializer->Error(entry, "holds an object of a class it cannot take");
        // No required class was passed to CreateObject, so a wrong class shows only once the
        // object exists.
        serializer->Discard(child);
      }
      // Null is appended too, so a failed struct still takes up an element.
      Append(object, element);
    } else if (item.isString()) {
      // Taken before the append, and not from i, as the list may already hold elements: with two
      // there, a reference at i = 0 gets index 2.
      const s32 index = Count(object);
      Append(object, nullptr);
      serializer->AddReference(object, this, item.string(), index);
    } else {
      serializer->Error(entry, "holds an element that is no object or reference");
    }
  }
}

bool cObjArrayBaseRTIProperty::ResolveReference(cObjectPtr owner, cObjectPtr target, s32 index) {
  void* element = target.IsNull() ? nullptr : Element(target);
  // A refused target changes nothing, so an element left null for it stays null.
  if (!element) return false;
  // The element read for this reference keeps its place; a reference
  // added from outside fills the first empty element, else appends.
  if (index >= 0 && index < Count(owner) && !Get(owner, index)) {
    Set(owner, index, element);
    return true;
  }
  // Reached with index -1, or when the indexed element is out of range or already filled.
  const s32 n = Count(owner);
  for (s32 i = 0; i < n; ++i) {
    if (!Get(owner, i)) {
      Set(owner, i, element);
      return true;
    }
  }
  Append(owner, element);
  return true;
}
