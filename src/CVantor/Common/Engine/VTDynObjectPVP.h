#pragma once
// VTDynObjectPVP<T>: the provider of properties that hold an engine object
// made at run time (a dynamic object) in a counted holder, VTPtr<T>. The
// object is made with VTTarget::Create and never added to the engine's
// object list; it lives while holders keep it and is destroyed when the
// last one lets it go. The property saves the whole object, and an object
// that several properties share is written once per save and referred back
// to afterwards. Default, invalid value and parse result: the empty holder.
//
//   definition, signature  those of the named subclass (VT_DYNOBJECT_PVP)
//   text form      the held object's whole text form (VTTarget::ToString);
//                  "None" for the empty holder. Parsing makes a new object
//                  from the head of a text form (VTTarget::Parse: class and
//                  name, initialized at once); text that makes no object of
//                  class T gives the empty holder
//   stream form    none (the empty holder)
//   comparison     0 for the same object or two empty holders; an empty
//                  holder after every object; otherwise by name
//
// The saved record, numbers little-endian:
//   marker  u8      0xFF: empty holder, nothing follows; 1: the object in
//                   full; 0: an object written earlier in the same pass
//   id      u32     (markers 0 and 1) the object's number within the pass
//   class   str8    (marker 1) the class's registered name; in save
//                   versions up to 5 a u16 old class index instead
//   name    str8    (marker 1) the object's name
//   state   ...     (marker 1) the object's own record (VTTarget::Save)
// An object is numbered 1, 2, ... in the order a save pass first meets it
// (the numbers depend on nothing but the saved data, so equal states save
// equal bytes). A load makes each object of a full record (Create with
// initialization, then PreLoad, Load, PostLoad and, when asked for,
// PostPostLoad) and gives it to every holder that refers back to it.
//
// Passes: the numbering belongs to one engine save or load; each pass has
// its own pass number (VTEngine::GetPassNumber), and meeting a new one
// starts over (the maps are emptied). One engine's save or load must end
// before another's begins.
//
// A load that meets a record that cannot be right (a class that does not
// exist or is no T, a back-reference to no object, to an object whose own
// record encloses it or to one that already has VTTarget::kMaxHolders
// holders, a full record nested more than kMaxNesting deep, a number used
// twice) leaves the holder empty and marks the handler
// malformed, which refuses the engine's load. So a load never makes holders
// that keep each other alive.
//
// A named subclass per held class supplies the two names:
//
//   VT_DYNOBJECT_PVP(VTDynObjectPVPMsgBase, MsgBase, "MsgBase");
//   // definition "DynObject(MsgBase)", signature "MsgBase"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTGlobalMemoryHolderManager.h"
#include "Engine/VTMap.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTPtr.h"
#include "Engine/VTTarget.h"

#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

#include <type_traits>

// The full records of the load under way whose state is being read, outer
// first (shared by every instantiation, as records of one class may hold
// objects of another).
struct VTDynObjectNesting {
  static constexpr s32 kMaxDepth = 32;
  static inline VTTarget* loading[kMaxDepth] = {};
  static inline s32 depth = 0;

  static bool IsLoading(const VTTarget* object) {
    for (s32 i = 0; i < depth; ++i) {
      if (loading[i] == object) return true;
    }
    return false;
  }
};

template <class T>
class VTDynObjectPVP : public VTPropertyValueProvider<VTPtr<T>> {
 public:
  using Holder = VTPtr<T>;
  VT_PVP_OPERATIONS(Holder)
  static constexpr s32 kMaxNesting = VTDynObjectNesting::kMaxDepth;

  VTDynObjectPVP() : VTPropertyValueProvider<Holder>(Holder(), Holder()) {
    [[maybe_unused]] static const bool m_GMHRegistered =
        VTGlobalMemoryHolderManager::Get().Register(&CleanupGlobalMemory);
  }

  // The objects of the pass under way: number -> object (loads), and
  // object -> number (saves). Neither holds a reference.
  static VTMap<u32, T*>& GetMap() {
    static VTMap<u32, T*> map;
    return map;
  }
  static VTMap<T*, u32>& GetNumbers() {
    static VTMap<T*, u32> numbers;
    return numbers;
  }
  // The pass the maps belong to.
  static inline u64 SessionID = 0;

  // Frees the maps' storage.
  static void CleanupGlobalMemory() {
    GetMap().Release();
    GetNumbers().Release();
  }

  VTStr ToString(VTEngine*, const Holder& value) override {
    if (!value) return VTStr::Ref("None");
    VTStr text;
    text.Set(static_cast<VTTarget*>(value.Get())->ToString());
    return text;
  }

  Holder ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    VTTarget* object = VTTarget::Parse(engine, text);
    if (!object) return Holder();
    T* held = Resolve(object);
    if (!held) {
      delete object;
      return Holder();
    }
    return Holder(held);
  }

  void SaveValue(DataBufferIOHandler& out, const Holder& value, u32 version) override {
    if (!value) {
      out.Write_u8(0xFF);
      return;
    }
    T* object = value.Get();
    VTTarget* target = object;
    StartPass(target->GetEngine());
    const s32 known = GetNumbers().Find(object);
    if (known >= 0) {
      out.Write_u8(0);
      out.se_write<u32>(GetNumbers()[known].value);
      return;
    }
    const u32 id = static_cast<u32>(GetNumbers().GetCount()) + 1;
    // Numbered before its own state is written, so that an object that
    // (through others) holds itself is referred back to, not written again.
    GetNumbers().Add(object, id);
    target->PreSave();
    out.Write_u8(1);
    out.se_write<u32>(id);
    if (version > 5) {
      out.Write_str(target->GetDesc()->name);
    } else {
      out.se_write<u16>(static_cast<u16>(target->GetDesc()->oldIndex));
    }
    out.Write_str(target->GetName());
    target->Save(out, version);
  }

  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, Holder& value, u32 version) override {
    const u8 marker = in.Read_u8();
    if (marker >= 0x80) {
      value.Set(nullptr);
      return;
    }
    StartPass(engine);
    const u32 id = in.se_read<u32>();
    if (marker == 0) {
      const s32 at = GetMap().Find(id);
      T* earlier = at >= 0 ? GetMap()[at].value : nullptr;
      // An object whose own record is still being read cannot be held by
      // what that record holds: the holders would keep each other alive.
      // Nor can more holders refer back to an object than its count holds
      // (past it the count wraps and the object goes while held).
      if (!earlier || VTDynObjectNesting::IsLoading(earlier) ||
          static_cast<const VTTarget*>(earlier)->GetRefCount() >= VTTarget::kMaxHolders) {
        value.Set(nullptr);
        in.MarkMalformed();
        return;
      }
      value.Set(earlier);
      return;
    }
    VTTarget* object = nullptr;
    if (version > 5) {
      const Rv::String className = in.Read_str();
      const Rv::String name = in.Read_str();
      object = Make(engine, className, name);
    } else {
      const VTTargetDesc* desc = VTTarget::GetTypeByOldIndex(in.se_read<u16>());
      const Rv::String name = in.Read_str();
      if (desc) object = Make(engine, desc->name, name);
    }
    T* held = object ? Resolve(object) : nullptr;
    if (!held || GetMap().Find(id) >= 0 || VTDynObjectNesting::depth >= kMaxNesting) {
      // The record's state cannot be read past: the load is refused.
      delete object;
      value.Set(nullptr);
      in.MarkMalformed();
      return;
    }
    value.Set(held);
    GetMap().Add(id, held);
    VTDynObjectNesting::loading[VTDynObjectNesting::depth++] = object;
    object->PreLoad();
    object->Load(in, version);
    --VTDynObjectNesting::depth;
    if (object->PostLoad()) object->PostPostLoad();
  }

  s32 Compare(const Holder& a, const Holder& b) override {
    if (a.Get() == b.Get()) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return static_cast<VTTarget*>(a.Get())->GetName().compare(static_cast<VTTarget*>(b.Get())->GetName());
  }

  // The object as a T, or null when it is not of class T.
  static T* Resolve(VTTarget* object) {
    if constexpr (std::is_same_v<T, VTTarget>) {
      return object;
    } else {
      static_assert(std::is_same_v<typename T::Self, T>, "the held class must be a registered engine class");
      const VTTargetDesc* wanted = T::GetDescStatic();
      const VTTargetDesc* desc = object->GetDesc();
      if (!desc) return nullptr;
      for (s32 i = 0; i < desc->ancestry.count(); ++i) {
        if (desc->ancestry[i] == wanted) return static_cast<T*>(object);
      }
      return nullptr;
    }
  }

 private:
  static void StartPass(VTEngine* engine) {
    const u64 pass = engine ? engine->GetPassNumber() : 0;
    if (pass == SessionID) return;
    GetMap().RemoveAll();
    GetNumbers().RemoveAll();
    SessionID = pass;
  }

  // A new initialized object of that class and name, or null.
  static VTTarget* Make(VTEngine* engine, const Rv::PureString& className, const Rv::PureString& name) {
    if (!engine) return nullptr;
    VTStr ownName;
    ownName.Set(name);
    return VTTarget::Create(engine, className, ownName, true);
  }
};

// A provider class named Provider for dynamic objects of Class, whose
// registered name is ClassName (a string literal).
#define VT_DYNOBJECT_PVP(Provider, Class, ClassName)                                           \
  class Provider : public VTDynObjectPVP<Class> {                                              \
   public:                                                                                     \
    VTStr GetDefinition(int) override { return VTStr::Ref("DynObject(" ClassName ")"); }        \
    VTStr GetSignature() override { return VTStr::Ref(ClassName); }                            \
  }
