#pragma once
// GUI::cGUILayer: one independently drawn and activated slice of the GUI
// (a screen collection, the in-game overlay, a message box, a skin layer).
// The GUI root keeps its layers sorted by Priority, smallest first, and
// hands input from the largest down. Over a layer's life the root calls
// Initialize, Upload and PostInitialize once, then per frame Process and
// PreRender (while active), the input entry points (while active and
// HandleInput), the orientation operations (while active) and
// OnResolutionChanged (always); the owner calls Destroy before dropping it.
//
// Layers are created from configuration by class name; a layer is named
// after its configuration entry unless the entry sets "LayerName" (at most
// 64 bytes; longer names are cut).
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv {
class LoadRepository;
class UploadRepository;
}  // namespace Rv

class cGraphicsLib;

namespace GUI {

struct sButtonEventData;
struct sTouchEventData;
struct sGestureData;

// The descriptor of the concrete layer classes: the layer takes its entry's
// name, and entries it has no property for go to its own SerializeCustom.
class tGUILayerClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                     cConfigSerializer* serializer) override;
  using tClassRTI::SerializeFrom;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  void OnCreated(cObjectPtr object, const Rv::PureString& name, cConfigSerializer* serializer) override;
};

class cGUILayer : public Rv::ReferenceCounted {
  GUI_ABSTRACT_FAMILY_ROOT_CLASS(cGUILayer, tGUILayerClassRTI)

 public:
  static constexpr s32 kNameCapacity = 64;

  ~cGUILayer() override = default;

  virtual void SerializeCustom(const Rv::ConfigNode&, cConfigSerializer*) {}
  virtual void Destroy() = 0;
  virtual void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) = 0;
  virtual void Upload(Rv::UploadRepository& repository) = 0;
  virtual void PostInitialize() = 0;
  virtual void Process(f32 dt) = 0;
  virtual void PreRender() {}
  virtual void Render() {}
  virtual bool IsActive() const = 0;
  virtual bool HandleInput() const = 0;
  virtual bool OnButtonEvent(sButtonEventData&) { return false; }
  virtual bool OnTouchEvent(sTouchEventData&) { return false; }
  virtual void OnGestureEvent(sGestureData&) {}
  virtual void PrepareForOrientationChange() = 0;
  virtual bool IsReadyForOrientationChange() const = 0;
  virtual void BeReadyForOrientationChangeNow() = 0;
  virtual void ChangeOrientation(s32 orientation) = 0;
  virtual void OnResolutionChanged() = 0;

  // Copies at most 64 bytes of the text.
  void SetLayerName(const Rv::String& name);
  Rv::PureString GetLayerName() const { return m_LayerName.view(); }
  s16 GetPriority() const { return m_Priority; }
  void SetPriority(s16 priority) { m_Priority = priority; }

  // Creates the objects of the configuration file and appends the layers
  // among them, in creation order (other objects are logged and destroyed).
  static void CreateLayersFrom(const Rv::PureString& path,
                               Rv::DynamicArray<Rv::SharedPointer<cGUILayer>>& layers);

  GUI_MEMBER(s16, Priority, 0)
  Rv::EmbeddedString<kNameCapacity> m_LayerName;
};

}  // namespace GUI
