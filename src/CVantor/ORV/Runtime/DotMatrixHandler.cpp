/*
 * Passes slot calls from the table's logic on to the table host as display mode, size, position
 * and palette calls. The size and position slots store their value first and forward it only while
 * the handler is on, so a choice made while off reaches the host at the next "On". The host is
 * looked up afresh for each call; without one only the fields change.
 */
#include "Runtime/DotMatrixHandler.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Runtime/TableObjectServices.h"

#include <algorithm>

Rv::Log log_table_objects(Rv::log, "table_objects", Rv::logError);

VT_REGISTER(DotMatrixHandler, "DotMatrixHandler") {
  VT_PROP(On, kVTSavedState);
  VT_PROP(last_size, kVTSavedState);
  VT_PROP(last_pos, kVTSavedState);
  r.Slot("On", &Self::OnOn);
  r.Slot("Off", &Self::SlotHandlerOff);
  r.Slot("DMD_size_OFF", &Self::SlotHandlerSize<0>);
  r.Slot("DMD_size_Small", &Self::SlotHandlerSize<1>);
  r.Slot("DMD_size_Medium", &Self::SlotHandlerSize<2>);
  r.Slot("DMD_size_Large", &Self::SlotHandlerSize<3>);
  r.Slot("DMD_Position_Center", &Self::SlotHandlerPosition<-1>);
  r.Slot("DMD_Position_topLeft", &Self::SlotHandlerPosition<0>);
  r.Slot("DMD_Position_topCenter", &Self::SlotHandlerPosition<1>);
  r.Slot("DMD_Position_topRight", &Self::SlotHandlerPosition<2>);
  r.Slot("DMD_Position_bottomLeft", &Self::SlotHandlerPosition<3>);
  r.Slot("DMD_Position_bottomRight", &Self::SlotHandlerPosition<4>);
  r.Slot("setDotmatrixColorPreset", &Self::OnsetDotmatrixColorPreset);
}

namespace {

// The value within [low, high], clamped whole (never its low 32 bits:
// 2^32 + 1 is not 1); a value outside is logged with the object's name.
s32 ForHost(const VTTarget& object, const char* what, s64 value, s32 low, s32 high) {
  if (value >= low && value <= high) return static_cast<s32>(value);
  // Clamping in 64 bits leaves a result between two s32 bounds, so the cast loses nothing: size 9
  // becomes 3, position -7 becomes -1.
  const s32 used = static_cast<s32>(std::clamp<s64>(value, low, high));
  log_table_objects.write(Rv::logError, "DotMatrixHandler %n: %n %n is outside %n to %n; %n is used", object.GetName(),
                          what, value, low, high, used);
  return used;
}

}  // namespace

void DotMatrixHandler::Reset() {
  m_On = false;
  m_last_size = 3;
  m_last_pos = -1;
}

bool DotMatrixHandler::PostLoad() {
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  if (!table) return false;
  const s32 mode = table->GetDisplayMode();
  if (mode == 0 || mode == kDisplayMode) Set(m_On);
  // Set has just sent size 3 and position -1, so the remembered values must follow it. Saved on
  // with size 1 and position 4 in host mode 0, the host gets mode 3, then 3 and -1, then 1 and 4.
  if (m_On) {
    ApplySize();
    ApplyPosition();
  }
  return false;
}

void DotMatrixHandler::OnOn() {
  m_On = true;
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->SetDisplayMode(kDisplayMode);
  ApplySize();
  ApplyPosition();
}

void DotMatrixHandler::SlotHandlerOff() {
  m_On = false;
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->SetDisplayMode(0);
}

void DotMatrixHandler::OnsetDotmatrixColorPreset(const s64& preset) {
  // The preset is not stored, so one that arrives while off is lost and the next "On" does not
  // bring it back.
  if (!m_On) return;
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) table->SetDisplayPalette(Low32(preset));
}

// Leaves m_last_size and m_last_pos alone; a caller that wants them shown has to apply them
// afterwards.
void DotMatrixHandler::Set(bool on) {
  m_On = on;
  TableObjectServices* table = TableObjectServices::Of(GetEngine());
  if (!table) return;
  table->SetDisplayMode(on ? kDisplayMode : 0);
  if (on) {
    table->SetDisplaySize(3);
    table->SetDisplayPosition(-1);
  }
}

void DotMatrixHandler::ApplySize() {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) {
    table->SetDisplaySize(ForHost(*this, "size", m_last_size, 0, 3));
  }
}

void DotMatrixHandler::ApplyPosition() {
  if (TableObjectServices* table = TableObjectServices::Of(GetEngine())) {
    table->SetDisplayPosition(ForHost(*this, "position", m_last_pos, -1, 4));
  }
}
