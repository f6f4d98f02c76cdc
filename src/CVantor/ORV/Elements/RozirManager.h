#pragma once
// The playfield toys' displays: small flip-book pictures on the playfield,
// drawn by the table host's toy renderer (ToyRenderer, Ball/ToyRenderer.h).
//
// RozirManager ("RozirManager"): the table's one manager. It owns the
// renderer, which the first toy's registration makes and hands to the
// table host; it records, per geometry index, which parts each toy played
// ("RozirStates", bit n for part n, parts 0 to 31 only) and which toy is
// visible ("VisibleObj", -2147483648 for none). Both are saved with the
// game state; after a load the manager resets the renderer and replays
// every recorded part toy by toy, in ascending order of toy and part, so
// the last toy replayed ends visible, then shows "VisibleObj" if it still
// names a toy; entries and a visible index naming no toy are dropped. A
// renderer whose own record the host has read from the saved table state
// first already shows the saved picture, parts mid-way included: it is not
// replayed (the replay would start them again). Reset: renderer reset, no
// toy visible, records cleared. DestroyGeometry destroys the renderer.
//
// VTRozir ("Rozir"): one toy. At AddToLoadRepository it registers with its
// "rozirManager", which has it create its geometry: the manager's
// "geometry_base" as the name, "Foreground_NumOfParts" parts, the two
// frame rates and "Foreground_looped"; then the frame files
// "<Background_base><i>.rvt" for i from 0 to "Background_frames" - 1, i in
// at least four zero-padded digits (bg0000.rvt, bg0001.rvt, ...), then the
// foreground frames alike. A count of 0 or less adds no frame, and counts
// above kMaxFrames are cut there (a table's data could otherwise have the
// loader register frames without end). Geometry indexes follow the order
// of registration, from 0.
//
// Slots: "play" n plays part n, clamped to 0 ... parts - 1 (a toy without
// parts plays nothing), recorded and made the visible toy; "setVisible"
// makes the toy visible without playing; "ReSet" clears its record and
// stops its parts at their start ("VisibleObj" stays). A toy without a
// manager, or before its manager has a renderer, does nothing.
//
// VTRozirClassic ("Rozir_Classic"): a toy that names its geometry with its
// own "geometry_base" (saved with the game state).
#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <limits>
#include <memory>

class VTRozir;

class RozirManager : public VTTarget {
  VT_TARGET(RozirManager, VTTarget)
  static constexpr s32 kNone = std::numeric_limits<s32>::min();
  // Parts recorded for the replay: 0 to kRecordedParts - 1.
  static constexpr s32 kRecordedParts = 32;

  VT_FIELD(s32, VisibleObj, kNone)
  VT_FIELD(Rv::DynamicArray<s32>, RozirStates)
  VT_FIELD(VTStr, geometry_base)

  // Makes the renderer on the first call, then has the toy create its
  // geometry and keeps the toy under its index.
  void RegisterRozir(VTRozir* toy);
  // Records part n of the toy (0 to 31), makes it the visible toy and
  // plays the part.
  void Play(VTRozir* toy, s32 part);
  // The toy's geometry becomes the visible one (nothing is played).
  void Show(VTRozir* toy);
  // Clears the toy's record and stops its parts at their start.
  void ResetToy(VTRozir* toy);

  // --- Life cycle.
  void Reset() override;
  bool PostLoad() override;
  void DestroyGeometry() override { m_renderer.reset(); }

  // Null until the first toy registers, and after DestroyGeometry.
  ToyRenderer* GetRenderer() const { return m_renderer.get(); }
  const Rv::DynamicArray<VTRozir*>& GetToys() const { return m_toys; }

 private:
  // The toy's geometry index when it is one of the manager's toys and the
  // renderer exists; -1 otherwise.
  s32 IndexOf(VTRozir* toy) const;
  void Show(s32 geometry);

  Rv::DynamicArray<VTRozir*> m_toys;  // by geometry index, not owned
  std::unique_ptr<ToyRenderer> m_renderer;
};
VT_OBJECT_PVP(VTObjectPVPRozirManager, RozirManager, "RozirManager");

class VTRozir : public VTTarget {
  VT_TARGET(VTRozir, VTTarget)
  static constexpr s64 kUnsetCount = std::numeric_limits<s64>::min();
  static constexpr f32 kUnsetRate = -std::numeric_limits<f32>::max();
  // The most frames of one flip book.
  static constexpr s64 kMaxFrames = 1000000;

  VT_FIELD(RozirManager*, rozirManager)
  VT_FIELD(VTStr, Background_base)
  VT_FIELD(s64, Background_frames, kUnsetCount)
  VT_FIELD(f32, Background_FPS, kUnsetRate)
  VT_FIELD(VTStr, Foreground_base)
  VT_FIELD(s64, Foreground_frames, kUnsetCount)
  VT_FIELD(f32, Foreground_FPS, kUnsetRate)
  VT_FIELD(bool, Foreground_looped, true)
  VT_FIELD(s64, Foreground_NumOfParts, kUnsetCount)

  // --- Slots.
  void OnsetVisible();
  void OnReSet();
  void Onplay(const s64& part);

  // --- Life cycle.
  void AddToLoadRepository() override;
  void Initialize() override {}

  // Creates the toy's geometry in the manager's renderer and adds its
  // frames; answers the geometry index (-1 without a renderer).
  virtual s32 CreateGeometry();
  s32 GetGeometry() const { return m_geometry; }
  // The low 32 bits of "Foreground_NumOfParts".
  s32 GetParts() const { return Low32(m_Foreground_NumOfParts); }

 protected:
  s32 CreateNamed(const VTStr& name);

  s32 m_geometry = -1;
};

class VTRozirClassic : public VTRozir {
  VT_TARGET(VTRozirClassic, VTRozir)
  VT_FIELD(VTStr, geometry_base)

  s32 CreateGeometry() override { return CreateNamed(m_geometry_base); }
};
