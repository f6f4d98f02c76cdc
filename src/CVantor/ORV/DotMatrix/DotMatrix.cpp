#include "DotMatrix/DotMatrix.h"

#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DMInterfaceList.h"
#include "DotMatrix/VTFont.h"

#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixPalette.h"

#include "Engine/VTEngine.h"

VT_REGISTER(DotMatrix, "DotMatrix") {}

DotMatrix* DotMatrix::Of(VTEngine* engine) {
  if (!engine) return nullptr;
  VTTarget* object = engine->GetTypeManager().GetSingleton(Rv::PureString("DotMatrix"));
  return VTObjectPVP<DotMatrix>::Resolve(object);
}

VTDotMatrixTextRef DotMatrix::Text(VTFont* font, const VTUcs2& string) {
  VTDotMatrixText* t = VTDotMatrixTextPool::Get().Acquire();
  VTDotMatrixTextRef result(t);
  if (font) {
    font->GetText(result, string);
  } else {
    t->m_count = 0;
    t->m_width = 0;
    t->m_height = 0;
  }
  return result;
}

DotMatrixTableState* DotMatrix::TableState() const {
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  return table ? table->GetDotMatrixState() : nullptr;
}

void DotMatrix::SetDMD(DotMatrixDevice* device) {
  m_device = device;
  m_palette = device ? device->createPalette(3) : nullptr;
  SetDMDPalette(0);
  m_width = DotMatrixDevice::kWidth;
  m_height = DotMatrixDevice::kHeight;
}

void DotMatrix::SetDMDPalette(s32 preset) {
  if (!m_device || !m_palette) return;
  applyDotMatrixPreset(*m_palette, preset);
  m_device->currentPalette = m_palette;
}

void DotMatrix::SetSubtitles(bool on) {
  if (DotMatrixTableState* state = TableState()) state->subtitles = on;
}

void DotMatrix::LinkInterface(VTTarget& object) {
  if (DMInterfaceBase* dmi = VTObjectPVP<DMInterfaceBase>::Resolve(&object)) dmi->DMInit(this);
}

void DotMatrix::Process() {
  DotMatrixTableState* state = TableState();
  if (!m_device || !state) return;
  // Walk a copy: an interface may leave the list (or others enter it)
  // during its own ProcessDMI.
  m_walk.removeAll();
  for (s32 i = 0; i < state->interfaces.GetCount(); ++i) m_walk.add(state->interfaces[i]);
  for (s32 i = 0; i < m_walk.count(); ++i) m_walk[i]->ProcessDMI();
  m_walk.removeAll();
  m_device->clearPresentBuffer(0);
  DisplayInterfaces();
}

void DotMatrix::DisplayInterfaces() {
  DotMatrixTableState* state = TableState();
  if (!m_device || !state) return;
  m_delayedInterfaces.removeAll();
  DMInterfaceBase* chosen = nullptr;
  // The list does not change while interfaces draw.
  for (s32 i = 0; i < state->interfaces.GetCount(); ++i) {
    DMInterfaceBase* dmi = state->interfaces[i];
    if (*dmi->GetdelayedPaint()) {
      m_delayedInterfaces.add(dmi);
      continue;
    }
    if (dmi->Display(this)) {
      chosen = dmi;
      break;
    }
  }
  for (s32 i = 0; i < m_delayedInterfaces.count(); ++i) {
    if (m_delayedInterfaces[i]->Display(this)) {
      chosen = m_delayedInterfaces[i];
      break;
    }
  }
  m_delayedInterfaces.removeAll();
  if (!chosen || chosen == state->current) return;
  DMInterfaceBase* previous = state->current;
  if (previous && previous->ClearIfNotVisible()) previous->Clear();
  state->current = chosen;
}

void DotMatrix::Reset() {
  if (DotMatrixTableState* state = TableState()) {
    state->interfaces.RemoveAll();
    state->current = nullptr;
  }
}

void DotMatrix::Dump() {
  VTEngine* engine = GetEngine();
  if (!engine) return;
  VTTypeManager::Iterator it = engine->GetTypeManager().GetIterator(Rv::PureString("DMInterface"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    if (DMInterfaceBase* dmi = VTObjectPVP<DMInterfaceBase>::Resolve(object)) dmi->DumpInterface();
  }
  if (DotMatrixTableState* state = TableState()) {
    for (s32 i = 0; i < state->interfaces.GetCount(); ++i) state->interfaces[i]->DumpInterface();
  }
}
