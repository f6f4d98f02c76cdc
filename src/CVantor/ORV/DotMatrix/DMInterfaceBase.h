#pragma once
// DMInterfaceBase ("DMInterfaceBase", base "StateHolder"): one channel of
// the dot-matrix display. It takes part in the table's interface list
// (highest Priority first, DMInterfaceList.h) while Run is set, and is asked
// each frame to advance (ProcessDMI) and, when the display object chooses
// it, to draw (Display). The message-and-animation interface (DMInterface)
// and the immediate-drawing interfaces derive from it; here every virtual
// operation does nothing and Display, IsEmpty and ClearIfNotVisible answer
// false.
//
//   Priority          int   saved  place in the list
//   Run               bool  saved  the interface is listed
//   Owner             ResourceOwnerBase reference: the game mode whose
//                     priority Priority follows (DMInterface)
//   priorityDelta     s64          added to the owner's priority
//   userClearAllowed  bool         the display clearer may clear it
//   stopProcess       bool  true   drawing it hides the interfaces below
//   delayedPaint      bool         drawn after the interface that ended the
//                                  first walk (DotMatrix::DisplayInterfaces)
//   slot "setPriority" (Rv::s64, low 32 bits)
//
// Its post-post-load order is 42, so that after a load the interfaces run
// their post-post-loads after the objects they show.
#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class DotMatrix;
class DotmatrixAnimation;
class Event;
struct DotMatrixTableState;

class DMInterfaceBase : public StateHolder {
  VT_TARGET(DMInterfaceBase, StateHolder)
  VT_FIELD_GET(s32, Priority, 0)
  VT_FIELD(bool, Run, false)
  VT_FIELD(VTResourceOwnerBase*, Owner, nullptr)
  VT_FIELD(s64, priorityDelta, 0)
  VT_FIELD(bool, userClearAllowed, false)
  VT_FIELD(bool, stopProcess, true)
  VT_FIELD(bool, delayedPaint, false)

  static constexpr u8 kPostPostLoadOrder = 42;

  // Priority; a listed interface has the list sorted again.
  void SetPriority(const s32& priority);

  virtual void OnsetPriority(const s64& priority) { SetPriority(static_cast<s32>(priority)); }
  virtual void DMInit(DotMatrix*) {}
  // Draws into the display's present buffer; true when it was drawn and
  // the choice ends with it.
  virtual bool Display(DotMatrix*) { return false; }
  virtual void ProcessDMI() {}
  virtual void ProcessEvent(Event*, const VTUcs2&) {}
  virtual void AnimsReset() {}
  virtual void AnimsAdd(DotmatrixAnimation*) {}
  virtual void AnimsRemove(DotmatrixAnimation*) {}
  virtual void Clear() {}
  virtual bool IsEmpty() { return false; }
  virtual bool ClearIfNotVisible() { return false; }
  virtual void DumpInterface() {}

  // Run set and listed / Run cleared and unlisted; nothing when already so.
  void On();
  void Off();

  // Finds the display object (the engine's "DotMatrix") and sets the
  // post-post-load order.
  void Initialize() override;
  // The list sorted again, then this interface listed or unlisted as Run
  // says.
  bool PostLoad() override;

  DotMatrix* GetDotMatrix() const { return m_dotMatrix; }
  // The table's display state; null for an engine that is no table.
  DotMatrixTableState* TableState() const;

 protected:
  DotMatrix* m_dotMatrix = nullptr;
};

VT_OBJECT_PVP(VTObjectPVPDMInterfaceBase, DMInterfaceBase, "DMInterfaceBase");

// The order of the interface list: higher Priority first.
struct DMICompare {
  static s32 Compare(DMInterfaceBase* const& a, DMInterfaceBase* const& b) {
    const s32 pa = *a->GetPriority();
    const s32 pb = *b->GetPriority();
    return pa > pb ? -1 : (pa < pb ? 1 : 0);
  }
};
