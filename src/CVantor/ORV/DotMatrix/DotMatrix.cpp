/*
 * Runs the display frame by frame: Process advances the listed interfaces, blanks the present
 * buffer and lets DisplayInterfaces settle which of them draw. SetDMD has to come first, because
 * both return at once without a device. The list and the current interface live in the table
 * state, which is looked up at each use and tested for null. PostInitialize counts the table's
 * objects and sizes the pools and walk arrays from those counts.
 */
#include "DotMatrix/DotMatrix.h"
#include "Runtime/DotMatrixTableServices.h"

#include "DotMatrix/DMInterface.h"
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DMInterfaceList.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MessageBase.h"
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"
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
    // A pooled text still carries its previous layout, so the count and size are zeroed here;
    // otherwise old glyphs would show.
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
  // Without a device the palette becomes null and the preset call below does nothing, yet the
  // width and height are still set.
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

// Objects that are not display interfaces are ignored.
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
  // Every frame starts blank, so an interface has to draw again each frame to stay visible, and
  // anything drawn during ProcessDMI is lost.
  m_device->clearPresentBuffer(0);
  DisplayInterfaces();
}

// Example with priorities 30 (delayedPaint), 20 and 10: 30 is set aside, 20 draws and returns
// true, 10 is never asked. Then 30 draws over 20 and becomes the choice if it returns true;
// otherwise 20 stays chosen.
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
  // This runs even when the first walk chose nothing. A delayed interface listed below the one
  // that ended that walk was never set aside and does not draw.
  for (s32 i = 0; i < m_delayedInterfaces.count(); ++i) {
    if (m_delayedInterfaces[i]->Display(this)) {
      chosen = m_delayedInterfaces[i];
      break;
    }
  }
  m_delayedInterfaces.removeAll();
  if (!chosen || chosen == state->current) return;
  DMInterfaceBase* previous = state->current;
  // Clearing waits until both walks are over, since it can change the list; current still names
  // the old interface while Clear runs.
  if (previous && previous->ClearIfNotVisible()) previous->Clear();
  state->current = chosen;
}

void DotMatrix::PostInitialize() {
  VTEngine* engine = GetEngine();
  if (!engine) return;
  VTTypeManager& types = engine->GetTypeManager();
  s32 messages = 0, scrolled = 0, endless = 0, simple = 0, video = 0;
  {
    VTTypeManager::Iterator it = types.GetIterator(Rv::PureString("MessageBase"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) {
      if (auto* m = VTObjectPVP<Message>::Resolve(object)) {
        ++messages;
        const f32 time = *m->Gettime();
        if (time == 0.0f) {
          ++endless;
        } else {
          // A negative time: a video timer with an animation, else a
          // simple one.
          ++simple;
          // Negative times are counted in both kinds: times of 0, 2.5 and -1 give one endless, two
          // simple and one video.
          if (!(time >= 0.0f)) ++video;
        }
      } else if (VTObjectPVP<ScrolledMessage>::Resolve(object)) {
        ++scrolled;
      }
    }
  }
  const s32 k = kMessagesPerTemplate;
  // The live count is added so that the new room comes on top of cells already in use: 10 messages
  // with 4 live cells reserve 4 + 10 * 3 = 34.
  Msg::GetObjectPool().Reserve(Msg::GetObjectPool().GetLiveCount() + messages * k);
  ScrolledMsg::GetObjectPool().Reserve(ScrolledMsg::GetObjectPool().GetLiveCount() + scrolled * k);
  EndlessTimer::GetObjectPool().Reserve(EndlessTimer::GetObjectPool().GetLiveCount() + endless * k);
  SimpleTimer::GetObjectPool().Reserve(SimpleTimer::GetObjectPool().GetLiveCount() + simple * k);
  VideoTimer::GetObjectPool().Reserve(VideoTimer::GetObjectPool().GetLiveCount() + video * k);
  // A message's text, and the reference text a scrolled one measures.
  VTDotMatrixTextPool::Get().Reserve((messages + 2 * scrolled) * k, kReservedGlyphs);

  // Both kinds are gathered before anything is reserved, because each side is sized by the count
  // of the other.
  Rv::DynamicArray<DMInterfaceBase*> interfaces;
  Rv::DynamicArray<DotmatrixAnimation*> animations;
  {
    VTTypeManager::Iterator it = types.GetIterator(Rv::PureString("DMInterfaceBase"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) {
      if (auto* dmi = VTObjectPVP<DMInterfaceBase>::Resolve(object)) interfaces.add(dmi);
    }
  }
  {
    VTTypeManager::Iterator it = types.GetIterator(Rv::PureString("DotmatrixAnimation"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) {
      if (auto* animation = VTObjectPVP<DotmatrixAnimation>::Resolve(object)) animations.add(animation);
    }
  }
  if (DotMatrixTableState* state = TableState()) state->interfaces.Reserve(interfaces.count());
  m_walk.reserve(interfaces.count());
  m_delayedInterfaces.reserve(interfaces.count());
  for (DMInterfaceBase* dmi : interfaces) {
    // Interfaces of other kinds do not resolve to DMInterface and are skipped.
    if (auto* full = VTObjectPVP<DMInterface>::Resolve(dmi)) full->ReserveFor(messages + scrolled, animations.count());
  }
  for (DotmatrixAnimation* animation : animations) animation->ReserveInterfaces(interfaces.count());
}

// Only the table's list and current pointer change; the interfaces keep their own Run flag.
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
