#pragma once
// DotMatrix ("DotMatrix"): the table's display object, the engine's single
// object of that class. It binds the table host's dot-matrix device, sets
// the colour preset, and once per table frame has every listed interface
// advance and then chooses, by priority, which interfaces draw into the
// present buffer (DisplayInterfaces). The interface list, the interface
// shown last and the subtitles switch are the table's
// (DotMatrixTableState, Runtime/DotMatrixTableServices.h). No properties, slots or
// signals; nothing of it is saved.
//
// Choosing what is shown:
// 1. Walk the list from the highest priority down. A delayedPaint
//    interface is set aside; any other is asked to Display; the first that
//    answers true is chosen and ends the walk.
// 2. The set-aside interfaces are asked in turn, in the order set aside;
//    the first that answers true is chosen instead (drawn over the first).
// 3. Nothing chosen: the current interface stays. Another one chosen: the
//    current one is cleared when its ClearIfNotVisible says so, and the
//    chosen one becomes current.
#include "DotMatrix/DotMatrixTextPool.h"

#include "Ball/TableServicesInterface.h"
#include "Runtime/DotMatrixServices.h"
#include "Runtime/DotMatrixTableServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DMInterfaceBase;
class DotMatrixDevice;
class DotMatrixPalette;
class VTFont;

class DotMatrix : public VTTarget, public DotMatrixServices {
  VT_TARGET(DotMatrix, VTTarget)

  // DotMatrixServices.
  // Keeps the device, makes its 3-entry palette, applies preset 0; the
  // display is 128 x 32.
  void SetDMD(DotMatrixDevice* device) override;
  void LinkInterface(VTTarget& object) override;
  // ProcessDMI on every listed interface (an interface that leaves the
  // list meanwhile does not make the walk skip the next one), the present
  // buffer cleared to 0, then DisplayInterfaces. Nothing before SetDMD.
  void Process() override;
  void DisplayInterfaces() override;
  // Preset clamped to 0..7, copied into the palette, which becomes the
  // device's current palette.
  void SetDMDPalette(s32 preset) override;
  void SetSubtitles(bool on) override;

  // Once the table's objects are made: room for what showing its events
  // takes, so that starting one allocates nothing. The pools of runtime
  // messages and timers get cells for kMessagesPerTemplate messages of
  // every template (and the timers of the kinds it makes), the pool of
  // laid-out texts as many texts of kReservedGlyphs glyphs, and the
  // interface lists, queues and end maps room for every interface,
  // template and animation of the table. More than that still works: the
  // pools and lists then grow from the heap.
  void PostInitialize() override;
  static constexpr s32 kMessagesPerTemplate = 3;
  static constexpr s32 kReservedGlyphs = 64;
  // The interface list emptied, no current interface.
  void Reset() override;
  // DumpInterface on every "DMInterface" object, then on every listed
  // interface.
  void Dump() override;

  DotMatrixDevice* GetDevice() const { return m_device; }
  DotMatrixPalette* GetPalette() const { return m_palette; }
  s32 GetWidth() const { return m_width; }
  s32 GetHeight() const { return m_height; }
  // The table's display state; null for an engine that is no table.
  DotMatrixTableState* TableState() const;

  // The engine's display object, or null.
  static DotMatrix* Of(VTEngine* engine);

  // The string laid out with the font into a text from the pool; the
  // result holds the text's only count. Without a font the text is empty.
  static VTDotMatrixTextRef Text(VTFont* font, const VTUcs2& string);

 private:
  DotMatrixDevice* m_device = nullptr;
  DotMatrixPalette* m_palette = nullptr;
  // Scratch of the walks (kept, so that a frame allocates nothing once the
  // arrays have grown to the list's size).
  Rv::DynamicArray<DMInterfaceBase*> m_delayedInterfaces;
  Rv::DynamicArray<DMInterfaceBase*> m_walk;
  s32 m_width = 0;
  s32 m_height = 0;
};
