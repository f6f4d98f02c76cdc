/*
 * Lets an operator step through sounds, animations, flashers and lamps and try the chosen entry.
 * Each tester keeps a list and a position in it: TakeFocus sets the position to 0, Left and Right
 * move it with wrapping, Enter tries the entry, and Render draws it through the shared frame
 * helpers. The sound and flasher lists are filled on focus, the animation and lamp lists during
 * initialization. Back goes through LeaveTest in all four, which settles the lamps before the
 * parent gets the focus.
 */
#include "OperatorMenu/GUITesters.h"

#include "OperatorMenu/GUIDisplay.h"

#include "DotMatrix/DotmatrixAnimation.h"

#include "Lamps/AllLightController.h"
#include "Lamps/VTLight.h"

#include "Sound/SfxPlayer.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

VT_REGISTER(GUISoundTester, "GUISoundTester") {}
VT_REGISTER(GUIDotmatrixAnimTester, "GUIDotmatrixAnimTester") {}
VT_REGISTER(GUIFlasherTester, "GUIFlasherTester") {
  r.Slot("sortFlashers", &Self::OnsortFlashers);
  VT_SIG(activatedFlasherIdx);
  VT_SIG(leave);
}
VT_REGISTER(GUILightTester, "GUILightTester") {
  VT_PROP(flasher, kVTSaved);
  VT_PROP(prg0, kVTSaved);
  VT_PROP(prg1, kVTSaved);
  VT_PROP(prg2, kVTSaved);
  VT_SIG(leave);
  VT_SIG(apply_prg);
  VT_SIG(selected_light);
}

namespace {

using Line = Rv::EmbeddedUcs2<512>;

const Rv::PureString kLeft("L");
const Rv::PureString kRight("R");
const Rv::PureString kCentre("C");
const Rv::PureString kRow0("0");
const Rv::PureString kRow12("12");
const Rv::PureString kRow20("20");
const Rv::PureString kRow24("24");

// The parent's selection in two digits.
VTUcs2 SelectionTag(GUIParent* parent) {
  VTUcs2 tag;
  if (!parent) return tag;
  Line text;
  // Selection 7 becomes "07"; an element without a parent has already returned an empty tag.
  text.format(Rv::PureString("%n"), Rv::fs32(2, Rv::alignZeros, parent->GetAct()));
  tag.Set(text.view());
  return tag;
}

VTUcs2 ParentTag(GUIParent* parent) { return parent ? parent->GetTag() : VTUcs2(); }

// The position: the parent's tag and the tester's, joined by the pattern.
Line Position(const char* pattern, GUIParent* parent, GUIParent& tester) {
  const VTUcs2 parentTag = ParentTag(parent);
  const VTUcs2 ownTag = tester.GetTag();
  Line text;
  text.format(Rv::PureString(pattern), static_cast<const Rv::PureUcs2&>(parentTag),
              static_cast<const Rv::PureUcs2&>(ownTag));
  return text;
}

// The frame every test mode draws: the picture cleared, the title centred
// on row 0, the position at the left of row 12. Answers the column after
// the position.
s32 DrawFrame(GUIElement& tester, GUIDisplay& display, const Rv::PureUcs2& position) {
  display.Clear();
  const VTUcs2 title = tester.Title();
  display.TextAt(kCentre, kRow0, title, false, 0.0f);
  return display.TextAt(kRow0, kRow12, position, false, 0.0f);
}

// The blinking item line from the column: answers the column after it.
s32 DrawItem(GUIDisplay& display, s32 column, const Rv::PureUcs2& text) {
  // TextAt answers a column number, and GUIColumn turns it back into a position, so texts on row
  // 12 can be chained one after another.
  return display.TextAt(GUIColumn(column), kRow12, text, true, 0.0f);
}

// The lamps at rest, then the focus back to the parent.
void LeaveTest(GUIElement& tester) {
  // The two steps are independent: without a lamp registry the focus still goes back, and without
  // a parent the lamps are still settled.
  if (AllLightController* registry = LampRegistryOf(tester.GetEngine())) registry->InitAllCtrl2();
  if (GUIParent* parent = tester.GetParent()) parent->FocusBack(&tester);
}

// One step over a list of n entries, wrapping.
s32 Wrapped(s32 index, s32 delta, s32 n) {
  // An empty list gives 0, which the testers' own range checks then refuse. With n = 5, index 4
  // plus 1 gives 0 and index 0 minus 1 gives 4. A larger step would land on an end of the list
  // instead of carrying the remainder over, so callers pass 1 or -1.
  if (n <= 0) return 0;
  index += delta;
  if (index < 0) return n - 1;
  if (index >= n) return 0;
  return index;
}

// A lamp's lines: the item line with its menu name, the wire at the right
// of row 24.
void DrawLamp(GUIElement& tester, GUIDisplay& display, s32 column, s32 index, VTLight* lamp) {
  const VTUcs2 name = MenuTextU16(tester.GetEngine(), *lamp->GetnameForTheOpMenu());
  Line item;
  // The number is the position in the tester's list, not the lamp's number in the registry:
  // position 7 shows as "007" whichever lamp it stands for.
  item.format(Rv::PureString("  %n %n"), Rv::fs32(3, Rv::alignZeros, index), static_cast<const Rv::PureUcs2&>(name));
  DrawItem(display, column, item);
  const VTUcs2 wire = MenuText(tester.GetEngine(), Rv::PureString("wire"));
  const VTStr& geometry = *lamp->Getgeometry();
  Line text;
  text.format(Rv::PureString("%n: %n"), static_cast<const Rv::PureUcs2&>(wire), static_cast<const Rv::PureString&>(geometry));
  display.TextAt(kRight, kRow24, text, false, 0.0f);
}

}  // namespace

// --- GUISoundTester.

VTUcs2 GUISoundTester::GetTag() { return SelectionTag(m_parent); }

void GUISoundTester::TakeFocus() {
  GUIElement::TakeFocus();
  m_index = 0;
  // The list survives leaving the tester, so later visits reuse it. While it is empty, every new
  // focus searches again.
  if (m_samples.count() > 0 || !GetEngine()) return;
  VTTypeManager::Iterator it = GetEngine()->GetTypeManager().GetIterator(Rv::PureString("SampleBase"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    auto* sample = dynamic_cast<SampleBase*>(object);
    // The cast drops objects that are not samples, so the list holds no null entries and Enter and
    // Render can use them unchecked.
    if (sample && !sample->IsPhysicalSound() && !*sample->GetskipTest()) m_samples.add(sample);
  }
}

bool GUISoundTester::Enter() {
  // This also covers the empty list: Len() is 0, so index 0 is already out of range.
  if (m_index < 0 || m_index >= Len()) return false;
  // The old voice must stop before its handle is overwritten below, as this tester would then have
  // no way to reach it.
  if (m_voice) m_voice.stop();
  SampleBase* sample = m_samples[m_index];
  m_voice = SfxPlayer::Current().play(sample->GetSound(), *sample->Getvol(), SfxPlayer::kEffects, false);
  return false;
}

bool GUISoundTester::Left() {
  m_index = Wrapped(m_index, -1, Len());
  return false;
}

bool GUISoundTester::Right() {
  m_index = Wrapped(m_index, 1, Len());
  return false;
}

bool GUISoundTester::Back() {
  LeaveTest(*this);
  return true;
}

void GUISoundTester::Render(GUIDisplay& display) {
  const Line position = Position("%n,%n", m_parent, *this);
  const s32 column = DrawFrame(*this, display, position);
  if (m_index < 0 || m_index >= Len()) return;
  Line item;
  item.format(Rv::PureString("  %n"), Rv::fs32(3, Rv::alignZeros, m_index));
  const s32 after = DrawItem(display, column, item);
  // "Ramp.Hit": Ramp after the number, Hit at the right; "Hit": Hit only.
  const VTStr& name = m_samples[m_index]->GetName();
  // The split is at the first dot, so "Ramp.Hit.Left" gives "Ramp" and "Hit.Left".
  const s32 dot = name.firstIndexOf('.');
  const Rv::PureString first = dot < 0 ? Rv::PureString() : name.sub(0, dot);
  const Rv::PureString second = dot < 0 ? Rv::PureString(name) : name.sub(dot + 1);
  Line text;
  text.format(Rv::PureString("%n"), first);
  display.TextAt(GUIColumn(after), kRow12, text, true, 0.0f);
  text.format(Rv::PureString("%n"), second);
  display.TextAt(kRight, kRow20, text, true, 0.0f);
}

// --- GUIDotmatrixAnimTester.

Rv::PureString GUIDotmatrixAnimTester::GetAnimName(const DotmatrixAnimation* animation) {
  if (!animation) return Rv::PureString();
  const Rv::PureString name = animation->GetName();
  // "Dmd.Intro.Animation" has the tail "Animation", so the head "Dmd.Intro" is searched again and
  // gives "Intro". "Intro.Animation" leaves a head without a dot and gives an empty name, as does
  // plain "Intro".
  const s32 last = name.lastIndexOf('.');
  if (last < 0) return Rv::PureString();
  const Rv::PureString tail = name.sub(last + 1);
  if (!(tail == Rv::PureString("Animation"))) return tail;
  const Rv::PureString head = name.sub(0, last);
  const s32 before = head.lastIndexOf('.');
  return before < 0 ? Rv::PureString() : head.sub(before + 1);
}

// Sorting uses the same name that DrawTxt shows, so stepping follows the visible order. Names are
// read at comparison time: renaming an object after it was inserted would leave the list out of
// order.
s32 VTDMACompare::Compare(DotmatrixAnimation* const& a, DotmatrixAnimation* const& b) {
  return GUIDotmatrixAnimTester::GetAnimName(a).compare(GUIDotmatrixAnimTester::GetAnimName(b));
}

void GUIDotmatrixAnimTester::Initialize() {
  GUIElement::Initialize();
  if (!GetEngine()) return;
  VTTypeManager::Iterator it = GetEngine()->GetTypeManager().GetIterator(Rv::PureString("DotmatrixAnimation"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    // The list is filled here and not on focus; TakeFocus merely returns to its first entry.
    if (auto* animation = dynamic_cast<DotmatrixAnimation*>(object)) m_animations.Insert(animation);
  }
}

VTUcs2 GUIDotmatrixAnimTester::GetTag() { return SelectionTag(m_parent); }

DotmatrixAnimation* GUIDotmatrixAnimTester::Chosen() const {
  // This is the one range check for the list. Null means there is nothing to show or play, and
  // callers test for it before they use the entry.
  return m_index >= 0 && m_index < m_animations.GetCount() ? m_animations[m_index] : nullptr;
}

void GUIDotmatrixAnimTester::TakeFocus() {
  GUIElement::TakeFocus();
  m_playing = 0;
  m_soundPlayed = false;
  m_index = 0;
}

bool GUIDotmatrixAnimTester::Enter() {
  // Stopping goes back to the text view; the movie itself is not touched here, and the next run
  // starts it again from frame 0 through Play.
  if (m_playing == 1) {
    m_playing = 0;
    return true;
  }
  if (!Chosen()) return false;
  m_playing = 1;
  Play();
  return false;
}

void GUIDotmatrixAnimTester::Play() {
  // Clearing the flag lets the new run start its sound again. Play uses Chosen() without a check,
  // so the caller must have made sure that an animation is chosen, as Enter does.
  m_soundPlayed = false;
  DotmatrixAnimation* animation = Chosen();
  animation->ReInit();
  if (animation->movie) animation->movie->playForward(0);
}

bool GUIDotmatrixAnimTester::Left() {
  if (!Chosen()) return false;
  m_index = Wrapped(m_index, -1, m_animations.GetCount());
  // Moving ends a run, so the new entry appears as text until Enter starts it.
  m_playing = 0;
  return true;
}

bool GUIDotmatrixAnimTester::Right() {
  if (!Chosen()) return false;
  m_index = Wrapped(m_index, 1, m_animations.GetCount());
  m_playing = 0;
  return true;
}

bool GUIDotmatrixAnimTester::Back() {
  LeaveTest(*this);
  return true;
}

void GUIDotmatrixAnimTester::DrawTxt(GUIDisplay& display) {
  const Line position = Position("%n%n", m_parent, *this);
  const s32 column = DrawFrame(*this, display, position);
  DotmatrixAnimation* animation = Chosen();
  if (!animation) return;
  Line item;
  item.format(Rv::PureString("  %n %n"), Rv::fs32(3, Rv::alignZeros, m_index), GetAnimName(animation));
  DrawItem(display, column, item);

  // A rate from the table's text kept where the conversion is defined.
  const f32 rate = *animation->Getfps() + 0.5f;
  // Adding 0.5 before the cast rounds positive rates: 29.97 becomes 30.47 and then 30. A rate
  // outside the limits shows as 0, and so does NaN, because both comparisons fail for it.
  const s32 fps = rate > -1.0e6f && rate < 1.0e6f ? static_cast<s32>(rate) : 0;
  const s32 frames = animation->movie ? animation->movie->frameCount() : 0;
  const VTUcs2 fpsText = MenuText(GetEngine(), Rv::PureString("fps"));
  const VTUcs2 sndText = MenuText(GetEngine(), Rv::PureString("snd"));
  const Rv::PureUcs2& fpsView = fpsText;
  const Rv::PureUcs2& sndView = sndText;
  Line info;
  // With a sound the line ends in its name and the delay frame; without one a dash takes their
  // place.
  if (VTTarget* sound = *animation->Getsound()) {
    const Rv::PureString soundName = sound->GetName();
    info.format(Rv::PureString("%n:%n/%n %n:%n d:%n"), fpsView, Rv::fs32(3, Rv::alignRight, fps),
                Rv::fs32(3, Rv::alignRight, frames), sndView, soundName, *animation->Getsound_delay_idx());
  } else {
    info.format(Rv::PureString("%n:%n/%n %n:-"), fpsView, Rv::fs32(3, Rv::alignRight, fps),
                Rv::fs32(3, Rv::alignRight, frames), sndView);
  }
  display.TextAt(kLeft, kRow24, info, false, 0.0f);
}

void GUIDotmatrixAnimTester::Render(GUIDisplay& display) {
  DotmatrixAnimation* animation = Chosen();
  if (m_playing == 0 || !animation) {
    DrawTxt(display);
    return;
  }
  // The text has to be drawn before the animation, which then lies over it. Without "top" the
  // picture is cleared instead, so nothing of the previous frame remains.
  if (*animation->Gettop()) {
    DrawTxt(display);
  } else {
    display.Clear();
  }
  // A false answer ends the run, and the next Render draws the text view. This call still goes on
  // to the sound check, so a sound due on the final frame can start.
  if (!display.DisaplyAnim(animation)) m_playing = 0;
  auto* sound = dynamic_cast<SampleBase*>(*animation->Getsound());
  // A frame can stay up for several Render calls, and without the flag the sound would start again
  // on each of them. The cast above gives null for a missing sound or one that is not a
  // SampleBase.
  if (m_soundPlayed || !sound) return;
  // The match is exact: if the delay index is never the shown frame, the run stays silent.
  if (animation->ShownFrame() == *animation->Getsound_delay_idx()) {
    // The voice is not kept, so ending the run with Enter or moving on does not stop the sound.
    sound->Play().release();
    m_soundPlayed = true;
  }
}

// --- GUIFlasherTester.

VTUcs2 GUIFlasherTester::GetTag() { return SelectionTag(m_parent); }

void GUIFlasherTester::TakeFocus() {
  GUIElement::TakeFocus();
  AllLightController* registry = LampRegistryOf(GetEngine());
  // The reset happens on every focus, while the list below is filled only as long as it is empty.
  if (registry) registry->ResetAll();
  if (registry && m_flashers.count() == 0) {
    for (s32 number : registry->m_flasherIndices) {
      // The registry's flasher list holds positions in m_lights, so each number is checked before
      // it is used as an index.
      if (number < 0 || number >= registry->m_lights.count()) continue;
      VTLight* lamp = registry->m_lights[number];
      if (!*lamp->GetskipTest()) m_flashers.add(lamp);
    }
  }
  m_index = 0;
}

bool GUIFlasherTester::Enter() {
  if (m_index < 0 || m_index >= m_flashers.count()) return false;
  // The signal carries the position in the filtered list. With flasher numbers 12, 15 and 18, of
  // which 15 is "skipTest", lamp 18 is reported as 1.
  Raise(activatedFlasherIdx, static_cast<s64>(m_index));
  return true;
}

bool GUIFlasherTester::Left() {
  if (m_flashers.count() == 0) return false;
  m_index = Wrapped(m_index, -1, m_flashers.count());
  return true;
}

bool GUIFlasherTester::Right() {
  if (m_flashers.count() == 0) return false;
  m_index = Wrapped(m_index, 1, m_flashers.count());
  return true;
}

bool GUIFlasherTester::Back() {
  LeaveTest(*this);
  // The signal comes last, when the lamps are already settled and the parent has been asked to
  // take the focus.
  Raise(leave);
  return true;
}

void GUIFlasherTester::Render(GUIDisplay& display) {
  const Line position = Position("%n%n", m_parent, *this);
  const s32 column = DrawFrame(*this, display, position);
  if (m_index < 0 || m_index >= m_flashers.count()) return;
  DrawLamp(*this, display, column, m_index, m_flashers[m_index]);
}

// --- GUILightTester.

void GUILightTester::PostInitialize() {
  GUIElement::PostInitialize();
  // A second call would otherwise append the same numbers again.
  if (m_lampNumbers.count() > 0) return;
  AllLightController* registry = LampRegistryOf(GetEngine());
  if (!registry) return;
  // Numbers are stored instead of lamp pointers because Apply hands the number to the program;
  // Render looks the lamp up again. The registry's lists must be filled by this point, since
  // TakeFocus does not build this list.
  const Rv::DynamicArray<s32>& numbers = m_flasher ? registry->m_flasherIndices : registry->m_lampIndices;
  for (s32 number : numbers) {
    if (number < 0 || number >= registry->m_lights.count()) continue;
    if (!*registry->m_lights[number]->GetskipTest()) m_lampNumbers.add(number);
  }
}

VTUcs2 GUILightTester::GetTag() { return SelectionTag(m_parent); }

void GUILightTester::TakeFocus() {
  GUIElement::TakeFocus();
  if (AllLightController* registry = LampRegistryOf(GetEngine())) registry->ResetAll();
  m_index = 0;
  // This is raised even when the list is empty, before the check in Apply.
  Raise(selected_light, static_cast<s64>(0));
  m_programIndex = 0;
  // The programs are collected anew on each focus and unset ones are left out, so positions close
  // up: with only prg0 and prg2 set, prg2 has position 1, and "apply_prg" reports 1 for it.
  m_programs.removeAll();
  for (Flash* program : {m_prg0, m_prg1, m_prg2}) {
    if (program) m_programs.add(program);
  }
  Apply();
}

void GUILightTester::Apply() {
  AllLightController* registry = LampRegistryOf(GetEngine());
  // Resting the lamps first clears what the previous program or lamp left lit. It happens even
  // when there is nothing to test.
  if (registry) registry->InitAllCtrl2();
  if (!Testable()) return;
  Raise(apply_prg, static_cast<s64>(m_programIndex));
  Flash* program = m_programs[m_programIndex];
  // The program needs its target before it is applied, and it gets the registry's lamp number, not
  // m_index.
  program->Setidx(m_lampNumbers[m_index]);
  if (registry && registry->m_all) program->Apply(registry->m_all, true);
}

bool GUILightTester::Enter() {
  if (!Testable()) return false;
  // Three programs run 0, 1, 2 and back to 0; with a single one, Enter applies it again.
  m_programIndex = Wrapped(m_programIndex, 1, m_programs.count());
  Apply();
  return true;
}

bool GUILightTester::Move(s32 delta) {
  if (!Testable()) return false;
  m_index = Wrapped(m_index, delta, m_lampNumbers.count());
  // Listeners hear of the new lamp before Apply raises "apply_prg" for it.
  Raise(selected_light, static_cast<s64>(m_index));
  Apply();
  return true;
}

bool GUILightTester::Left() { return Move(-1); }
bool GUILightTester::Right() { return Move(1); }

bool GUILightTester::Back() {
  LeaveTest(*this);
  Raise(leave);
  return true;
}

void GUILightTester::Render(GUIDisplay& display) {
  const Line position = Position("%n%n", m_parent, *this);
  const s32 column = DrawFrame(*this, display, position);
  if (!Testable()) return;
  AllLightController* registry = LampRegistryOf(GetEngine());
  const s32 number = m_lampNumbers[m_index];
  // The number was checked when the list was built, but the lamp is fetched from the registry on
  // every frame, so it is checked again here.
  if (!registry || number < 0 || number >= registry->m_lights.count()) return;
  DrawLamp(*this, display, column, m_index, registry->m_lights[number]);
}
