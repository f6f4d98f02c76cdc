#pragma once
// The property kinds of the reflective classes (GUI/RTISystem/ClassRTI.h)
// and the registrar that a class's registration block adds them with. Each
// property reads its configuration entry through the serializer: numbers,
// bools and texts from a string (named constants resolved), object
// pointers and object arrays from inline structs or references by path,
// string arrays element by element.
//
// A property of class C reaches its member in an object of a descendant
// through the byte offset of the C part there (base), so a block that
// registers into a descendant's descriptor works for every descendant.
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <cstddef>
#include <type_traits>

class cRTIProperty {
 public:
  cRTIProperty(const char* name, s32 base) : m_Name(name), m_Base(base) {}
  virtual ~cRTIProperty() = default;
  cRTIProperty(const cRTIProperty&) = delete;
  cRTIProperty& operator=(const cRTIProperty&) = delete;

  Rv::PureString GetName() const { return m_Name; }
  // Reads an entry (its name and value) into the object's property.
  virtual void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                             cConfigSerializer* serializer) = 0;
  void SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) {
    SerializeFrom(object, node.name, node.value, serializer);
  }

 protected:
  template <class C>
  C* Part(cObjectPtr object) const {
    return reinterpret_cast<C*>(static_cast<unsigned char*>(object.m_Object) + m_Base);
  }

 private:
  Rv::PureString m_Name;
  s32 m_Base;
};

// Number, bool and text properties: the text parsed into a T.
template <class T>
class tRTIPropertyBase : public cRTIProperty {
 public:
  using Value = std::remove_cvref_t<T>;
  using cRTIProperty::cRTIProperty;
  virtual void SetProperty(cObjectPtr object, T value) = 0;
  virtual Value GetProperty(cObjectPtr object) = 0;

  void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                     cConfigSerializer* serializer) override {
    const Rv::PureString text = serializer ? serializer->GetValueText(value) : value.string();
    if (text.isNull()) {
      if (serializer) serializer->Error(entry, "expects a text");
      return;
    }
    if constexpr (std::is_same_v<Value, Rv::String> || std::is_same_v<Value, Rv::PureString>) {
      SetProperty(object, Value(text));
    } else {
      SetProperty(object, GuiValue::toNumber<Value>(text));
    }
  }
};

// The member of type T.
template <class C, class T>
class tSimpleRTIProperty : public tRTIPropertyBase<T> {
 public:
  tSimpleRTIProperty(const char* name, s32 base, T C::*member) : tRTIPropertyBase<T>(name, base), m_Member(member) {}
  void SetProperty(cObjectPtr object, T value) override { this->template Part<C>(object)->*m_Member = value; }
  T GetProperty(cObjectPtr object) override { return this->template Part<C>(object)->*m_Member; }

 private:
  T C::*m_Member;
};

// A setter member function of C called with the parsed value (virtual
// setters dispatch); the getter may be absent.
template <class C, class T>
class tManualRTIProperty : public tRTIPropertyBase<T> {
 public:
  using Value = typename tRTIPropertyBase<T>::Value;
  using Setter = void (C::*)(T);
  using Getter = Value (C::*)() const;
  tManualRTIProperty(const char* name, s32 base, Setter setter, Getter getter = nullptr)
      : tRTIPropertyBase<T>(name, base), m_Setter(setter), m_Getter(getter) {}
  void SetProperty(cObjectPtr object, T value) override { (this->template Part<C>(object)->*m_Setter)(value); }
  Value GetProperty(cObjectPtr object) override {
    return m_Getter ? (this->template Part<C>(object)->*m_Getter)() : Value();
  }

 private:
  Setter m_Setter;
  Getter m_Getter;
};

// The Rv::String member: a copy of the text.
template <class C, class T>
class tComplexRTIProperty : public tSimpleRTIProperty<C, T> {
 public:
  using tSimpleRTIProperty<C, T>::tSimpleRTIProperty;
};

// Properties whose value may name another object: the serializer hands the
// target over once every object of the run exists. index: the array
// element the reference was read for (-1 for a single pointer).
class cReferencedRTIProperty : public cRTIProperty {
 public:
  using cRTIProperty::cRTIProperty;
  // False when the target was null or of a class the property cannot take.
  virtual bool ResolveReference(cObjectPtr owner, cObjectPtr target, s32 index) = 0;
};

// A pointer to an object: a struct defines it inline, a string names it.
class cObjPtrBaseRTIProperty : public cReferencedRTIProperty {
 public:
  using cReferencedRTIProperty::cReferencedRTIProperty;
  void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                     cConfigSerializer* serializer) override;
  bool ResolveReference(cObjectPtr owner, cObjectPtr target, s32) override {
    SetObjPtrProperty(owner, target);
    return !target.IsNull() && target.IsInstanceOf(TargetClass());
  }
  // Stores the target (its T part), null when it is no T.
  virtual void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) = 0;
  // The class of the objects it points to.
  virtual const cClassRTIBase* TargetClass() const = 0;
};

template <class T>
T* CastObject(cObjectPtr object) {
  return object.IsNull() ? nullptr : static_cast<T*>(object.m_Class->CastTo(object.m_Object, &T::s_ClassRTI));
}

template <class C, class T>
class tObjPtrRTIProperty : public cObjPtrBaseRTIProperty {
 public:
  tObjPtrRTIProperty(const char* name, s32 base, T* C::*member) : cObjPtrBaseRTIProperty(name, base), m_Member(member) {}
  void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) override {
    Part<C>(owner)->*m_Member = CastObject<T>(target);
  }
  const cClassRTIBase* TargetClass() const override { return &T::s_ClassRTI; }

 private:
  T* C::*m_Member;
};

template <class C, class T>
class tManualObjPtrRTIProperty : public cObjPtrBaseRTIProperty {
 public:
  using Setter = void (C::*)(T*);
  tManualObjPtrRTIProperty(const char* name, s32 base, Setter setter)
      : cObjPtrBaseRTIProperty(name, base), m_Setter(setter) {}
  void SetObjPtrProperty(cObjectPtr owner, cObjectPtr target) override {
    (Part<C>(owner)->*m_Setter)(CastObject<T>(target));
  }
  const cClassRTIBase* TargetClass() const override { return &T::s_ClassRTI; }

 private:
  Setter m_Setter;
};

// An array of object pointers, read element by element: a struct is an
// inline object named "<entry>:<index>", a string a reference (a null
// element now, the target in that element once resolved).
class cObjArrayBaseRTIProperty : public cReferencedRTIProperty {
 public:
  using cReferencedRTIProperty::cReferencedRTIProperty;
  void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                     cConfigSerializer* serializer) override;
  bool ResolveReference(cObjectPtr owner, cObjectPtr target, s32 index) override;

 protected:
  virtual s32 Count(cObjectPtr owner) = 0;
  virtual void Append(cObjectPtr owner, void* element) = 0;
  virtual void* Get(cObjectPtr owner, s32 index) = 0;
  virtual void Set(cObjectPtr owner, s32 index, void* element) = 0;
  // The element part of the object (null when it has none).
  virtual void* Element(cObjectPtr object) = 0;
  // The class of inline elements that name none.
  virtual cClassRTIBase* ElementClass() const = 0;
};

template <class C, class T, bool Interface>
class tObjArrayRTIProperty : public cObjArrayBaseRTIProperty {
 public:
  tObjArrayRTIProperty(const char* name, s32 base, Rv::DynamicArray<T*> C::*member)
      : cObjArrayBaseRTIProperty(name, base), m_Member(member) {}

 protected:
  Rv::DynamicArray<T*>& List(cObjectPtr owner) { return Part<C>(owner)->*m_Member; }
  s32 Count(cObjectPtr owner) override { return List(owner).count(); }
  void Append(cObjectPtr owner, void* element) override { List(owner).add(static_cast<T*>(element)); }
  void* Get(cObjectPtr owner, s32 index) override { return List(owner)[index]; }
  void Set(cObjectPtr owner, s32 index, void* element) override { List(owner)[index] = static_cast<T*>(element); }
  cClassRTIBase* ElementClass() const override { return &T::s_ClassRTI; }
  void* Element(cObjectPtr object) override {
    if constexpr (Interface) {
      return object.GetInterface<T>();
    } else {
      return CastObject<T>(object);
    }
  }

 private:
  Rv::DynamicArray<T*> C::*m_Member;
};

template <class C, class T>
class tPtrDynamicArrayRTIProperty : public tObjArrayRTIProperty<C, T, false> {
 public:
  using tObjArrayRTIProperty<C, T, false>::tObjArrayRTIProperty;
};

// Elements are the objects' interface parts of class I.
template <class C, class I>
class tInterfaceDynamicArrayRTIProperty : public tObjArrayRTIProperty<C, I, true> {
 public:
  using tObjArrayRTIProperty<C, I, true>::tObjArrayRTIProperty;
};

// An array of texts: each element's text appended (no constants).
template <class C, class T>
class tSimpleDynamicArrayRTIProperty : public cRTIProperty {
 public:
  tSimpleDynamicArrayRTIProperty(const char* name, s32 base, Rv::DynamicArray<T> C::*member)
      : cRTIProperty(name, base), m_Member(member) {}
  void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                     cConfigSerializer* serializer) override {
    Rv::DynamicArray<T>& list = Part<C>(object)->*m_Member;
    const s32 n = value.count();
    for (s32 i = 0; i < n; ++i) {
      const Rv::PureString text = value[i].string();
      if (text.isNull()) {
        if (serializer) serializer->Error(entry, "holds an element that is no text");
        continue;
      }
      list.add(T(text));
    }
  }

 private:
  Rv::DynamicArray<T> C::*m_Member;
};

// A named callable, found through cObjectPtr::GetProperty; a configuration
// cannot set it.
class cRTIFunctionProperty : public cRTIProperty {
 public:
  using cRTIProperty::cRTIProperty;
  void SerializeFrom(cObjectPtr, const Rv::PureString& entry, const Rv::ConfigValue&,
                     cConfigSerializer* serializer) override {
    if (serializer) serializer->Error(entry, "is a function and cannot be set");
  }
};

template <class Signature>
class tRTIFunctionProperty;
template <class R, class... A>
class tRTIFunctionProperty<R(A...)> : public cRTIFunctionProperty {
 public:
  using cRTIFunctionProperty::cRTIFunctionProperty;
  virtual R Invoke(cObjectPtr object, A... arguments) = 0;
};

template <class C, class Signature>
class tRTIMemberFunctionProperty;
template <class C, class R, class... A>
class tRTIMemberFunctionProperty<C, R(A...)> : public tRTIFunctionProperty<R(A...)> {
 public:
  using Function = R (C::*)(A...);
  tRTIMemberFunctionProperty(const char* name, s32 base, Function function)
      : tRTIFunctionProperty<R(A...)>(name, base), m_Function(function) {}
  R Invoke(cObjectPtr object, A... arguments) override {
    return (this->template Part<C>(object)->*m_Function)(arguments...);
  }

 private:
  Function m_Function;
};

// A name in an inline text of N bytes: a longer text is refused with a
// message (never cut into another name).
template <class C, std::size_t N>
class tInlineTextRTIProperty : public cRTIProperty {
 public:
  tInlineTextRTIProperty(const char* name, s32 base, Rv::EmbeddedString<N> C::*member)
      : cRTIProperty(name, base), m_Member(member) {}
  void SerializeFrom(cObjectPtr object, const Rv::PureString& entry, const Rv::ConfigValue& value,
                     cConfigSerializer* serializer) override {
    const Rv::PureString text = serializer ? serializer->GetValueText(value) : value.string();
    if (text.isNull() || text.length() > s32(N)) {
      if (serializer) {
        Rv::String what;
        what.format(text.isNull() ? "expects a text" : "is longer than %n bytes; refused", s32(N));
        serializer->Error(entry, what);
      }
      return;
    }
    (Part<C>(object)->*m_Member).set(text);
  }

 private:
  Rv::EmbeddedString<N> C::*m_Member;
};

namespace rti_detail {
template <class T>
struct IsInlineText : std::false_type {};
template <std::size_t N>
struct IsInlineText<Rv::EmbeddedString<N>> : std::true_type {
  static constexpr std::size_t kCapacity = N;
};
template <class T>
struct IsArray : std::false_type {};
template <class T>
struct IsArray<Rv::DynamicArray<T>> : std::true_type {
  using Element = T;
};
// The getter a setter may come with; an object setter has none (the value
// property's class is never made for an object pointer).
template <class C, class T, bool = std::is_pointer_v<T>>
struct SetterGetter {
  using type = typename tManualRTIProperty<C, T>::Getter;
};
template <class C, class T>
struct SetterGetter<C, T, true> {
  using type = std::nullptr_t;
};
}  // namespace rti_detail

// What a class's registration block adds its parents, properties and
// interfaces with, into the descriptor of the class being initialised
// (this class or a descendant, whose object holds this class's part at
// base bytes).
template <class C>
class tRTIRegistrar {
 public:
  tRTIRegistrar(cClassRTIBase* rti, s32 base) : m_Rti(rti), m_Base(base) {}
  cClassRTIBase* Descriptor() const { return m_Rti; }

  // P's descriptor joins the ancestors, and P's block runs into this
  // descriptor.
  template <class P>
  void Parent() {
    if constexpr (!std::is_void_v<P>) {
      const s32 base = m_Base + BaseOffsetOf<C, P>();
      static_cast<tChildRTIClass*>(m_Rti)->AddParent(&P::s_ClassRTI, base);
      tRTIRegistrar<P> parent(m_Rti, base);
      P::InitClass(parent);
    }
  }

  // A member; its kind comes from its type.
  template <class T>
  void Prop(const char* name, T C::*member, bool replace = false) {
    if constexpr (std::is_pointer_v<T>) {
      Add(new tObjPtrRTIProperty<C, std::remove_pointer_t<T>>(name, m_Base, member), replace);
    } else if constexpr (rti_detail::IsArray<T>::value) {
      using E = typename rti_detail::IsArray<T>::Element;
      if constexpr (std::is_pointer_v<E>) {
        Add(new tPtrDynamicArrayRTIProperty<C, std::remove_pointer_t<E>>(name, m_Base, member), replace);
      } else {
        Add(new tSimpleDynamicArrayRTIProperty<C, E>(name, m_Base, member), replace);
      }
    } else if constexpr (std::is_same_v<T, Rv::String>) {
      Add(new tComplexRTIProperty<C, T>(name, m_Base, member), replace);
    } else if constexpr (rti_detail::IsInlineText<T>::value) {
      Add(new tInlineTextRTIProperty<C, rti_detail::IsInlineText<T>::kCapacity>(name, m_Base, member), replace);
    } else {
      static_assert(std::is_arithmetic_v<T>, "no configuration property kind for this member type");
      Add(new tSimpleRTIProperty<C, T>(name, m_Base, member), replace);
    }
  }
  // An array of interface pointers.
  template <class I>
  void InterfaceArray(const char* name, Rv::DynamicArray<I*> C::*member) {
    Add(new tInterfaceDynamicArrayRTIProperty<C, I>(name, m_Base, member), false);
  }
  // A setter (with an optional getter).
  template <class T>
  void Setter(const char* name, void (C::*setter)(T), typename rti_detail::SetterGetter<C, T>::type getter = nullptr) {
    if constexpr (std::is_pointer_v<T>) {
      Add(new tManualObjPtrRTIProperty<C, std::remove_pointer_t<T>>(name, m_Base, setter), false);
    } else {
      Add(new tManualRTIProperty<C, T>(name, m_Base, setter, getter), false);
    }
  }
  template <class R, class... A>
  void Function(const char* name, R (C::*function)(A...)) {
    Add(new tRTIMemberFunctionProperty<C, R(A...)>(name, m_Base, function), false);
  }
  // I is an interface part of C (I::s_ClassRTI its descriptor).
  template <class I>
  void Interface() {
    m_Rti->AddInterface(new cInterfaceDefinitionBase(I::s_ClassRTI, &GetInterfaceStaticImpl<C, I>, m_Base));
  }
  // I is a member object of C (an embedded part deriving from I).
  template <class I, auto Member>
  void InterfacePart() {
    m_Rti->AddInterface(new cInterfaceDefinitionBase(I::s_ClassRTI, &GetInterfaceMemberImpl<C, I, Member>, m_Base));
  }
  // I is what a member function of C returns (the part may change with
  // the subclass).
  template <class I, auto Function>
  void InterfaceCall() {
    m_Rti->AddInterface(new cInterfaceDefinitionBase(I::s_ClassRTI, &GetInterfaceCallImpl<C, I, Function>, m_Base));
  }

 private:
  void Add(cRTIProperty* property, bool replace) { m_Rti->AddProperty(property, replace); }

  cClassRTIBase* m_Rti;
  s32 m_Base;
};
