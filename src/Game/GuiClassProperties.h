#pragma once
// The property kinds of the reflective classes (Game/GuiClassRegistry.h):
// numbers and bools, texts, setters and owned lists of child objects, each
// reading its entry through the configuration serializer.
#include "Game/ConfigSerializer.h"
#include "Game/GuiClassRegistry.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

// A number or bool member, read from a text.
template <class C, class T>
class tSimpleRTIProperty : public cRTIProperty {
 public:
  tSimpleRTIProperty(const char* name, T C::*member) : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  T C::*m_Member;
};

// A member of a class type assigned from the text (Rv::String).
template <class C, class T>
class tComplexRTIProperty : public cRTIProperty {
 public:
  tComplexRTIProperty(const char* name, T C::*member) : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  T C::*m_Member;
};

// A property set through a setter that takes the text; it has no getter.
template <class C>
class tManualRTIProperty : public cRTIProperty {
 public:
  using Setter = void (C::*)(const Rv::PureString&);
  tManualRTIProperty(const char* name, Setter setter) : cRTIProperty(name), m_Setter(setter) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;

 private:
  Setter m_Setter;
};

// An owned list of child objects of class E. Each structure element makes
// a new E named "<property>:<index>"; each text element is a reference to
// an object defined elsewhere, kept as an empty slot until it is resolved.
template <class C, class E>
class tPtrDynamicArrayRTIProperty : public cRTIProperty {
 public:
  tPtrDynamicArrayRTIProperty(const char* name, Rv::DynamicArray<E*> C::*member)
      : cRTIProperty(name), m_Member(member) {}
  void Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const override;
  void ResolveReference(void* object, cObjectPtr target) const override;

 private:
  Rv::DynamicArray<E*> C::*m_Member;
};

template <class C, class T>
void tSimpleRTIProperty<C, T>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (text.isNull()) return;
  if constexpr (std::is_same_v<T, bool>) {
    static_cast<C*>(object)->*m_Member = GuiValue::toBool(text);
  } else {
    static_cast<C*>(object)->*m_Member = GuiValue::toNumber<T>(text);
  }
}

template <class C, class T>
void tComplexRTIProperty<C, T>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (!text.isNull()) static_cast<C*>(object)->*m_Member = text;
}

template <class C>
void tManualRTIProperty<C>::Serialize(void* object, const Rv::ConfigValue& value, cConfigSerializer& serializer) const {
  const Rv::PureString text = serializer.GetValue(value);
  if (!text.isNull()) (static_cast<C*>(object)->*m_Setter)(text);
}

template <class C, class E>
void tPtrDynamicArrayRTIProperty<C, E>::Serialize(void* object, const Rv::ConfigValue& value,
                                                  cConfigSerializer& serializer) const {
  Rv::DynamicArray<E*>& list = static_cast<C*>(object)->*m_Member;
  const s32 n = value.count();
  for (s32 i = 0; i < n; ++i) {
    const Rv::ConfigValue& element = value[i];
    if (element.isStruct()) {
      Rv::String name;
      name.format("%n:%n", GetName(), i);
      cObjectPtr child;
      child.m_Object = new E();
      child.m_Class = &E::s_ClassRTI;
      list.add(static_cast<E*>(child.m_Object));
      serializer.FillObject(name, *element.structure(), child);
    } else if (element.isString()) {
      list.add(nullptr);
      serializer.AddReference(object, this, element.string());
    }
  }
}

template <class C, class E>
void tPtrDynamicArrayRTIProperty<C, E>::ResolveReference(void* object, cObjectPtr target) const {
  if (!target.m_Object || target.m_Class != &E::s_ClassRTI) return;
  Rv::DynamicArray<E*>& list = static_cast<C*>(object)->*m_Member;
  for (E*& slot : list) {
    if (!slot) {
      slot = static_cast<E*>(target.m_Object);
      return;
    }
  }
  list.add(static_cast<E*>(target.m_Object));
}
