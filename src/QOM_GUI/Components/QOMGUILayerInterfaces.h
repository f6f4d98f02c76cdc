#pragma once
// The interfaces a GUI layer offers the menu objects (reflective interface
// classes, asked for with cObjectPtr::GetInterface):
// - cQOMGUILayerInterface: the layer wants to know the menu object that
//   owns it (SetOwner, called when the menu loads) and may adapt to a new
//   display resolution (SetResolution);
// - cQOMScreenLayerInterface: the same for a screen layer, which also
//   tells whether it is the main screen layer (the plain interface object
//   answers false) and gives the space its stereo parallax is measured to
//   ("3D_Cam_GUI" of its background movie, or null);
// - cQOMGUIFlaggedRenderableLayerInterface: the layer draws in the menu's
//   render passes and decides from the pass flags (QOMRenderFlags.h)
//   whether it draws in this one. A layer implements it with
//   tQOMGUIFlaggedRenderable<Layer>, which forwards Render(flags) to
//   Layer::OnRender(flags);
// - the four plain renderable interfaces ("cQOMMenuRenderableLayerInterface"
//   and the others of kRenderableKinds) render their owner layer; they take
//   no part in the flagged passes and are made by code only.
//
// Looking an interface up for a layer: QOMLayerInterface<I>(layer).
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Types.h"

class cQOMMenuObject;

namespace Rv::Fp {
class Space;
}

class cQOMGUILayerInterface {
  GUI_ABSTRACT_ROOT_CLASS(cQOMGUILayerInterface)

 public:
  virtual ~cQOMGUILayerInterface() = default;
  virtual void SetOwner(cQOMMenuObject* owner) = 0;
  virtual void SetResolution() {}
};

class cQOMScreenLayerInterface : public cQOMGUILayerInterface {
  GUI_CLASS(cQOMScreenLayerInterface, cQOMGUILayerInterface)

 public:
  void SetOwner(cQOMMenuObject*) override {}
  virtual bool IsMainScreenLayer() const { return false; }
  virtual Rv::Fp::Space* Get3DCameraSpace() const { return nullptr; }
};

class cQOMGUIFlaggedRenderableLayerInterface {
  GUI_ABSTRACT_ROOT_CLASS(cQOMGUIFlaggedRenderableLayerInterface)

 public:
  virtual ~cQOMGUIFlaggedRenderableLayerInterface() = default;
  virtual void Render(s32 flags) = 0;
};

// The flagged interface of a layer class: forwards to Layer::OnRender(flags).
// The layer derives from it and registers r.Interface<
// cQOMGUIFlaggedRenderableLayerInterface>().
template <class Layer>
class tQOMGUIFlaggedRenderable : public cQOMGUIFlaggedRenderableLayerInterface {
 public:
  void Render(s32 flags) override { static_cast<Layer*>(this)->OnRender(flags); }
};

// The plain renderable interfaces, one template: an object holding its
// owner layer, whose Render renders that layer.
enum class eQOMRenderableKind { Menu, CTRUpperScreen, DRCOnly, GUIDRCOnly };

// The family's descriptors are the four registrations in
// QOMGUILayerInterfaces.cpp, one per kind.
template <eQOMRenderableKind Kind>
class tQOMRenderableLayerInterface {
 public:
  static tClassRTI s_ClassRTI;
  static void InitClassRTI(cClassRTIBase*) {}
  static cObjectPtr CreateObject() { return cObjectPtr(new tQOMRenderableLayerInterface(), &s_ClassRTI); }
  static void DestroyObject(cObjectPtr& object) {
    delete static_cast<tQOMRenderableLayerInterface*>(object.m_Object);
    object = cObjectPtr();
  }

  virtual ~tQOMRenderableLayerInterface() = default;
  virtual cClassRTIBase* GetClass() const { return &s_ClassRTI; }
  void SetOwnerLayer(GUI::cGUILayer* owner) { m_Owner = owner; }
  GUI::cGUILayer* GetOwnerLayer() const { return m_Owner; }
  virtual void Render() {
    if (m_Owner) m_Owner->Render();
  }

 private:
  GUI::cGUILayer* m_Owner = nullptr;
};

using cQOMMenuRenderableLayerInterface = tQOMRenderableLayerInterface<eQOMRenderableKind::Menu>;
using cQOMCTRUpperScreenRenderableLayerInterface = tQOMRenderableLayerInterface<eQOMRenderableKind::CTRUpperScreen>;
using cQOMDRCOnlyRenderableLayerInterface = tQOMRenderableLayerInterface<eQOMRenderableKind::DRCOnly>;
using cQOMGUIDRCOnlyRenderableLayerInterface = tQOMRenderableLayerInterface<eQOMRenderableKind::GUIDRCOnly>;

// The view of a layer through an interface class, or null.
template <class I>
I* QOMLayerInterface(GUI::cGUILayer* layer) {
  if (!layer) return nullptr;
  return cObjectPtr(dynamic_cast<void*>(layer), layer->GetClass()).GetInterface<I>();
}
