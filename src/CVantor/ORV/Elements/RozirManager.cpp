#include "Elements/RozirManager.h"

#include "Ball/BallNumbers.h"
#include "Ball/ToyRenderer.h"
#include "Elements/ToyHostServices.h"

#include "rv/Format.h"
#include "rv/String.h"

// The diverter unit: the diverter, its interface and the playfield toys'
// displays register in this order.
VT_REGISTRATION_ORDER_BY_NAME(DiverterObjects, "VTDiverter", "DiverterInterface", "RozirManager", "VTRozir",
                              "VTRozirClassic");

VT_REGISTER(RozirManager, "RozirManager") {
  VT_PROP(VisibleObj, kVTSaved);
  VT_PROP(RozirStates, kVTSaved);
  VT_PROP(geometry_base, kVTNotSaved);
}

VT_REGISTER(VTRozir, "Rozir") {
  VT_PROP(rozirManager, kVTNotSaved);
  VT_PROP(Background_base, kVTNotSaved);
  VT_PROP(Background_frames, kVTNotSaved);
  VT_PROP(Background_FPS, kVTNotSaved);
  VT_PROP(Foreground_base, kVTNotSaved);
  VT_PROP(Foreground_frames, kVTNotSaved);
  VT_PROP(Foreground_FPS, kVTNotSaved);
  VT_PROP(Foreground_looped, kVTNotSaved);
  VT_PROP(Foreground_NumOfParts, kVTNotSaved);
  r.Slot("setVisible", &Self::OnsetVisible);
  r.Slot("ReSet", &Self::OnReSet);
  r.Slot("play", &Self::Onplay);
}

VT_REGISTER(VTRozirClassic, "Rozir_Classic") { VT_PROP(geometry_base, kVTSaved); }

// --- RozirManager.

void RozirManager::RegisterRozir(VTRozir* toy) {
  if (!toy) return;
  if (!m_renderer) {
    ToyHostServices* host = ToyHostServices::Of(m_engine);
    if (host) m_renderer = host->NewToyRenderer();
    if (!m_renderer) return;
  }
  const s32 g = toy->CreateGeometry();
  if (g < 0) return;
  while (m_toys.count() <= g) {
    m_toys.add(nullptr);
    m_RozirStates.add(0);
  }
  // The states may have been set from the skeleton: kept as long as the
  // toys.
  while (m_RozirStates.count() < m_toys.count()) m_RozirStates.add(0);
  m_toys[g] = toy;
}

s32 RozirManager::IndexOf(VTRozir* toy) const {
  if (!m_renderer || !toy) return -1;
  const s32 g = toy->GetGeometry();
  return g >= 0 && g < m_toys.count() && m_toys[g] == toy ? g : -1;
}

void RozirManager::Show(s32 geometry) {
  m_VisibleObj = geometry;
  if (geometry >= 0) m_renderer->setVisibleGeometry(geometry);
}

void RozirManager::Play(VTRozir* toy, s32 part) {
  const s32 g = IndexOf(toy);
  if (g < 0) return;
  if (part >= 0 && part < kRecordedParts && g < m_RozirStates.count()) {
    m_RozirStates[g] = static_cast<s32>(static_cast<u32>(m_RozirStates[g]) | (1u << part));
  }
  Show(g);
  m_renderer->play(part);
}

void RozirManager::Show(VTRozir* toy) {
  const s32 g = IndexOf(toy);
  if (g >= 0) Show(g);
}

void RozirManager::ResetToy(VTRozir* toy) {
  const s32 g = IndexOf(toy);
  if (g < 0) return;
  if (g < m_RozirStates.count()) m_RozirStates[g] = 0;
  m_renderer->reset(g);
}

void RozirManager::Reset() {
  if (m_renderer) m_renderer->reset();
  m_VisibleObj = kNone;
  for (s32& state : m_RozirStates) state = 0;
}

bool RozirManager::PostLoad() {
  // A saved state may hold entries for geometries this table has no toy
  // of: they are dropped, and missing ones are empty.
  if (m_RozirStates.count() > m_toys.count()) {
    m_RozirStates.removeArrayAt(m_toys.count(), m_RozirStates.count() - m_toys.count());
  }
  while (m_RozirStates.count() < m_toys.count()) m_RozirStates.add(0);
  if (!m_renderer) return false;
  // The host read the renderer's own record first: it shows the saved
  // picture, parts at their saved frames, and a replay would start them
  // again.
  if (m_renderer->holdsLoadedState()) return false;
  m_renderer->reset();
  for (s32 i = 0; i < m_toys.count(); ++i) {
    if (!m_toys[i]) continue;
    for (s32 part = 0; part < kRecordedParts; ++part) {
      // Read afresh: Play sets bits of this entry.
      if (static_cast<u32>(m_RozirStates[i]) & (1u << part)) Play(m_toys[i], part);
    }
  }
  if (m_VisibleObj >= 0 && (m_VisibleObj >= m_toys.count() || !m_toys[m_VisibleObj])) m_VisibleObj = kNone;
  if (m_VisibleObj >= 0) Show(m_VisibleObj);
  return false;
}

// --- VTRozir.

void VTRozir::AddToLoadRepository() {
  if (m_rozirManager) m_rozirManager->RegisterRozir(this);
}

namespace {

// The frame files stem0000.rvt, stem0001.rvt, ... of a flip book.
template <class Add>
void AddFrames(const VTStr& stem, s64 count, Add add) {
  if (count > VTRozir::kMaxFrames) count = VTRozir::kMaxFrames;
  for (s64 i = 0; i < count; ++i) {
    Rv::String name;
    name.format("%n%n.rvt", stem, Rv::fs64(4, Rv::alignZeros, i));
    add(name);
  }
}

}  // namespace

s32 VTRozir::CreateGeometry() {
  return CreateNamed(m_rozirManager ? *m_rozirManager->Getgeometry_base() : VTStr());
}

s32 VTRozir::CreateNamed(const VTStr& name) {
  ToyRenderer* renderer = m_rozirManager ? m_rozirManager->GetRenderer() : nullptr;
  if (!renderer) return m_geometry;
  m_geometry = renderer->addGeometry(name, GetParts(), m_Background_FPS, m_Foreground_FPS, m_Foreground_looped);
  AddFrames(m_Background_base, m_Background_frames, [&](const Rv::String& file) { renderer->addBackground(file); });
  AddFrames(m_Foreground_base, m_Foreground_frames, [&](const Rv::String& file) { renderer->addForeground(file); });
  return m_geometry;
}

void VTRozir::Onplay(const s64& value) {
  const s32 parts = GetParts();
  // A toy without parts has nothing to start.
  if (!m_rozirManager || parts <= 0) return;
  s32 part = Low32(value);
  if (part > parts - 1) part = parts - 1;
  if (part < 0) part = 0;
  m_rozirManager->Play(this, part);
}

void VTRozir::OnsetVisible() {
  if (m_rozirManager) m_rozirManager->Show(this);
}

void VTRozir::OnReSet() {
  if (m_rozirManager) m_rozirManager->ResetToy(this);
}
