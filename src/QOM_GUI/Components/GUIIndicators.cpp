/*
 * Places and animates the markers that show which page, or which part of a scrolled area, is in
 * view. Nodes are bound first; shared helpers then shift a marker through its offset matrix and
 * pose its size clip by time. The dot, circle and bar handlers store size and page while inactive,
 * and Activate turns them into a placement. Later changes show at once or wait in a small state
 * machine that Update advances when a clip has stopped. The scroll bar takes its range from a
 * scrollable target instead.
 */
#include "QOM_GUI/Components/GUIIndicators.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/EffectMaterial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

GUI_REGISTER(cIndicatorInterface, "cIndicatorInterface") {}
GUI_REGISTER(cIndicatorHandlerComponent, "cIndicatorHandlerComponent") {
  r.InterfacePart<cIndicatorInterface, &Self::m_Interface>();
}
GUI_REGISTER(cCircleIndicatorHandlerComponent, "cCircleIndicatorHandlerComponent") {
  r.InterfacePart<cIndicatorInterface, &Self::m_Interface>();
}
GUI_REGISTER(cWIIUIndicatorHandlerComponent, "cWIIUIndicatorHandlerComponent") {
  r.InterfacePart<cIndicatorInterface, &Self::m_Interface>();
}
GUI_REGISTER(cQB3IndicatorHandlerComponent, "cQB3IndicatorHandlerComponent") {
  r.InterfacePart<cIndicatorInterface, &Self::m_Interface>();
}
GUI_REGISTER(cMETROScrollBarComponent, "cMETROScrollBarComponent") {}

namespace {

// Binds the child at path below from into handle; a missing one is
// logged with the movie and the component's path.
void Require(const cBasicGUIComponent& component, const cGUIRVMovieNodeOwner& from, const char* path,
             cGUIRVMovieNodeOwner& handle) {
  // Cleared first, so a rebinding that finds nothing leaves an empty handle and not the node of an
  // earlier binding.
  handle.Invalidate();
  if (cGUIRVMovieNode* node = from.GetNodeByName(Rv::PureString(path))) {
    handle.Set(from.GetMovie(), node);
    return;
  }
  const cGUIRVMovie* movie = component.GetNodeOwner().GetMovie().get();
  GUI::log_gui.write(Rv::logError, "indicator '%n': the movie '%n' has no node '%n' below it",
                     component.GetNodePath(), movie ? movie->GetPath() : Rv::PureString("(none)"),
                     Rv::PureString(path));
}

cGameGUIRVAnim* AnimOf(const cGUIRVMovieNodeOwner& handle) { return handle.IsValid() ? handle.AsAnim() : nullptr; }

// A missing area counts as width 0, which puts a marker at offset 0 and its size pose at the
// minimum.
f32 AreaWidth(const cGUIRVMovieNodeOwner& area) {
  const cGUIRVRectangleAreaNode* node = area.IsValid() ? area.AsArea() : nullptr;
  return node ? node->GetWidth() : 0.0f;
}

f32 AreaHeight(const cGUIRVMovieNodeOwner& area) {
  const cGUIRVRectangleAreaNode* node = area.IsValid() ? area.AsArea() : nullptr;
  return node ? node->GetHeight() : 0.0f;
}

// The model node's offset matrix, applied at the next validation.
void SetOffset(cGUIRVMovieNodeOwner& handle, const Rv::Matrix_float& offset) {
  // Only a model node takes the offset; for another kind of node just the handle's world matrix is
  // marked stale.
  if (cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(handle.GetNode())) {
    model->SetOffsetMatrix(offset);
    model->InvalidateWorldMatrix();
  }
  handle.InvalidateWorldMatrix();
}

void SetOffsetX(cGUIRVMovieNodeOwner& handle, f32 x) {
  Rv::Matrix_float m;
  // Element 12 is the x translation, as element 13 is y in the scroll bar; the rest stays as the
  // matrix constructor leaves it.
  m[12] = x;
  SetOffset(handle, m);
}

// The player at that time (seconds), stopped.
void Pose(const cGUIRVMovieNodeOwner& handle, f32 seconds) {
  if (cGameGUIRVAnim* anim = AnimOf(handle)) {
    anim->SetPlaying(false);
    anim->SetTime(seconds);
  }
}

void Play(const cGUIRVMovieNodeOwner& handle, s32 clip, bool loop) {
  cGameGUIRVAnim* anim = AnimOf(handle);
  // A clip index the player lacks changes nothing, so a movie with fewer clips keeps its current
  // pose.
  if (!anim || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetLoop(loop);
  anim->SetPlaying(true);
}

bool Stopped(const cGUIRVMovieNodeOwner& handle) {
  const cGameGUIRVAnim* anim = AnimOf(handle);
  // A missing player counts as stopped. The state machines wait on this, and would otherwise stay
  // in a transition for good.
  return !anim || !anim->IsPlaying();
}

// Clip `clip` posed at `share` of its length, stopped.
void PoseInClip(const cGUIRVMovieNodeOwner& handle, s32 clip, f32 share) {
  cGameGUIRVAnim* anim = AnimOf(handle);
  if (!anim || clip >= anim->GetClipCount()) return;
  // The clip is activated before its bounds are read, because start and end are asked of the
  // player without naming a clip. A clip from 1 s to 3 s at share 0.25 is posed at 1.5 s.
  anim->ActivateClip(clip);
  anim->SetPlaying(false);
  anim->SetTime(anim->GetClipStart() + share * (anim->GetClipEnd() - anim->GetClipStart()));
}

// The marker of a dot or bar indicator on its page's slot (size >= 2).
void PlaceOnSlot(cGUIRVMovieNodeOwner& area, cGUIRVMovieNodeOwner& indicator, const cGUIRVMovieNodeOwner& sizeAnim,
                 u8 size, s8 selected, f32 minFrames) {
  // A page outside the range, -1 included, has no slot, so the marker is hidden instead of being
  // drawn beyond the area.
  if (selected < 0 || selected >= size) {
    indicator.Hide();
    return;
  }
  indicator.Show();
  const f32 width = AreaWidth(area);
  const f32 slot = width / f32(size);
  // The area is centred on 0 and the marker sits in the middle of its slot. With width 4 and 4
  // pages a slot is 1 wide: page 0 lands at -1.5, page 3 at 1.5.
  SetOffsetX(indicator, -width * 0.5f + slot * (f32(selected) + 0.5f));
  // The size clip is read as 100 frames per unit of width at 30 frames a second: a slot 1 wide
  // poses at 100 / 30 = 3.33 s. The minimum keeps the marker from shrinking further when many
  // pages share the area.
  Pose(sizeAnim, std::max(slot * 100.0f, minFrames) / 30.0f);
}

void HideOwnNode(cGUIRVMovieNodeOwner& node) {
  if (cGUIRVMovieNode* own = node.GetNode()) {
    node.Hide();
    own->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

// No movie counts as not shown, so the Deactivated methods that ask this leave the node alone.
bool MovieShown(const cGUIRVMovieNodeOwner& node) {
  const cGUIRVMovie* movie = node.GetMovie().get();
  return movie && movie->IsShown();
}

}  // namespace

// --- Dot indicator.

void cIndicatorHandlerComponent::PostInitialize() {
  m_State = kIdle;
  SetupNodes();
}

void cIndicatorHandlerComponent::SetupNodes() {
  // Area and Indicator hang below the component's own node, but both players are looked up below
  // Indicator, so that handle has to be bound before them.
  Require(*this, m_Node, "Area", m_Area);
  Require(*this, m_Node, "Indicator", m_Indicator);
  Require(*this, m_Indicator, "Anim", m_Anim);
  Require(*this, m_Indicator, "SizeAnim", m_SizeAnim);
  HideOwnNode(m_Node);
}

void cIndicatorHandlerComponent::ShowOrHideNode() {
  // A single page leaves nothing to choose between, so the node appears from two pages on. The
  // other methods use the same limit before they divide by the size.
  if (m_Size >= 2) {
    m_Node.Show();
  } else {
    m_Node.Hide();
  }
}

void cIndicatorHandlerComponent::SetIndicatorPosSize() {
  if (m_Size < 2) return;
  PlaceOnSlot(m_Area, m_Indicator, m_SizeAnim, m_Size, m_Selected, kMinSizeFrames);
}

void cIndicatorHandlerComponent::Activate() {
  SetFlag(kActive, true);
  m_State = kIdle;
  ShowOrHideNode();
  if (m_Size < 2) return;
  SetIndicatorPosSize();
  // Clip 1 is the resting loop, clip 2 plays when the marker leaves a slot and clip 0 when it
  // arrives at one.
  Play(m_Anim, 1, true);
}

void cIndicatorHandlerComponent::SetSize(u8 size) {
  // Before activation the value is only stored; Activate does the placing, when the node is shown.
  if (!IsActive()) {
    m_Size = size;
    return;
  }
  if (size == m_Size) return;
  m_Size = size;
  ShowOrHideNode();
  SetIndicatorPosSize();
}

void cIndicatorHandlerComponent::SetSelected(s8 page) {
  if (!IsActive()) {
    m_Selected = page;
    return;
  }
  // During a drag SetPosition places the marker, so page changes are ignored here and would
  // otherwise start a transition against it.
  if (m_State == kDragging || page == m_Selected) return;
  m_Selected = page;
  if (m_Size < 2) return;
  m_State = kLeaving;
  m_Indicator.Show();
  // The marker stays on its old slot while clip 2 runs; Update does the move. Another page chosen
  // meanwhile restarts the clip, and the marker then goes straight to the latest page.
  Play(m_Anim, 2, false);
}

void cIndicatorHandlerComponent::Update(f32) {
  if (m_State == kLeaving && Stopped(m_Anim)) {
    m_State = kEntering;
    // Moved between the two clips, after the leaving one has ended and before the arriving one
    // starts, so the jump isn't seen in the middle of a clip.
    SetIndicatorPosSize();
    Play(m_Anim, 0, false);
  } else if (m_State == kEntering && Stopped(m_Anim)) {
    Play(m_Anim, 1, true);
    m_State = kIdle;
  }
}

void cIndicatorHandlerComponent::SetPosition(f32 position, f32 extent) {
  if (m_Size < 2) return;
  if (m_State != kDragging) {
    // The first call of a drag stops the clip in progress. The middle branch below then finds the
    // player stopped and starts the resting loop.
    if (cGameGUIRVAnim* anim = AnimOf(m_Anim)) anim->SetPlaying(false);
  }
  m_State = kDragging;
  m_Indicator.Show();
  const f32 width = AreaWidth(m_Area);
  const f32 slot = width / f32(m_Size);
  // f is the marker's centre measured from the left edge. With width 6 and 3 pages, slot is 2 and
  // half is 1; position 0.5 of extent 1 gives f = 3 and x = 0.
  const f32 f = width * position / extent;
  const f32 half = slot / 2;
  f32 x;
  // Past the left end the marker stays on the first slot and clip 0 runs backwards with the
  // overshoot. In the same example f = 0 gives x = -2 and h = 0.5, so the clip is posed halfway;
  // an overshoot of a whole slot or more holds it at its start.
  if (f < half) {
    x = half - width / 2;
    const f32 h = std::min(1.0f, (half - f) / slot);
    PoseInClip(m_Anim, 0, 1.0f - h);
  } else if (f + half > width) {
    // The mirror case: f = 6 gives x = 2 and h = (6 + 1 - 6) / 2 = 0.5, and clip 2 runs forwards
    // as the overshoot grows.
    x = width / 2 - half;
    const f32 h = std::min(1.0f, (f + half - width) / slot);
    PoseInClip(m_Anim, 2, h);
  } else {
    x = f - width / 2;
    // The edge poses leave the player stopped, so coming back to the middle restarts the loop,
    // while moves within the middle let it run on.
    if (Stopped(m_Anim)) Play(m_Anim, 1, true);
  }
  SetOffsetX(m_Indicator, x);
  Pose(m_SizeAnim, std::max(slot * 100.0f, kMinSizeFrames) / 30.0f);
}

void cIndicatorHandlerComponent::Deactivated() {
  SetFlag(kActive, false);
  if (MovieShown(m_Node)) m_Node.Hide();
}

// --- Circle indicator.

void cCircleIndicatorHandlerComponent::PostInitialize() {
  m_State = kPage;
  m_LoadingFlag = false;
  SetupNodes();
}

void cCircleIndicatorHandlerComponent::SetupNodes() {
  Require(*this, m_Node, "Indicator", m_Indicator);
  Require(*this, m_Node, "Indicator.Anim", m_IndicatorAnim);
  Require(*this, m_Node, "Loading", m_Loading);
  Require(*this, m_Node, "Loading.Anim", m_LoadingAnim);
}

void cCircleIndicatorHandlerComponent::Activate() {
  SetFlag(kActive, true);
  m_State = kPage;
  // SetLoading may have been called while inactive, when it only stores the flag; the request is
  // honoured here.
  if (m_LoadingFlag) {
    StartLoading();
  } else {
    SetIndicatorPosSize();
  }
}

void cCircleIndicatorHandlerComponent::SetIndicatorPosSize() {
  m_Loading.Hide();
  if (m_Size < 2 || m_Selected < 0 || m_Selected >= m_Size) {
    m_Indicator.Hide();
    return;
  }
  m_Indicator.Show();
  if (cGameGUIRVAnim* anim = AnimOf(m_IndicatorAnim)) {
    anim->ActivateWhole();
    anim->SetPlaying(false);
    // The share of the circle for one page is a time in the whole animation: a 2 s animation with
    // 4 pages is posed at 0.5 s. The whole range is activated first so that the clip end is the
    // end of all of it.
    anim->SetTime(anim->GetClipEnd() / f32(m_Size));
  }
  // Page 1 of 4 is turned by 90 degrees.
  SetIndicatorPos(f32(m_Selected) * 360.0f / f32(m_Size));
}

void cCircleIndicatorHandlerComponent::SetIndicatorPos(f32 degrees) {
  if (m_Size < 2) return;
  Rv::Matrix_float m;
  // The angle is negated, so later pages turn the negative way about z: 90 degrees becomes -pi /
  // 2.
  m.rotate_float({0, 0, 1}, -degrees * std::numbers::pi_v<f32> / 180.0f);
  SetOffset(m_Indicator, m);
}

void cCircleIndicatorHandlerComponent::PlayLoading(s32 clip, bool loop) { Play(m_LoadingAnim, clip, loop); }

void cCircleIndicatorHandlerComponent::StartLoading() {
  m_Indicator.Hide();
  m_Loading.Show();
  PlayLoading(0, false);
  m_State = kLoadingIn;
}

void cCircleIndicatorHandlerComponent::SetLoading(bool loading) {
  m_LoadingFlag = loading;
  if (!IsActive()) return;
  if (loading) {
    // Asking again while loading is shown must not restart the opening clip. A request during the
    // closing clip passes and starts it over.
    if (m_State == kLoadingIn || m_State == kLoading) return;
    StartLoading();
  } else {
    // Closing is allowed even while the opening clip still runs; clip 2 then replaces it at once.
    if (m_State == kPage || m_State == kLoadingOut) return;
    PlayLoading(2, false);
    m_State = kLoadingOut;
  }
}

void cCircleIndicatorHandlerComponent::Update(f32) {
  if (m_State == kLoadingIn && Stopped(m_LoadingAnim)) {
    PlayLoading(1, true);
    m_State = kLoading;
  } else if (m_State == kLoadingOut && Stopped(m_LoadingAnim)) {
    m_Loading.Hide();
    m_State = kPage;
    // Size and page may have changed during loading, when their setters only store them, so the
    // marker is placed afresh. It needs the loading node to have finished its closing clip, since
    // the placement hides that node.
    SetIndicatorPosSize();
  }
}

void cCircleIndicatorHandlerComponent::SetSize(u8 size) {
  // Outside the page state the marker is hidden behind the loading display, so the value waits for
  // Update or Activate to place it.
  if (!IsActive() || m_State != kPage) {
    m_Size = size;
    return;
  }
  if (size == m_Size) return;
  m_Size = size;
  SetIndicatorPosSize();
}

void cCircleIndicatorHandlerComponent::SetSelected(s8 page) {
  if (!IsActive() || m_State != kPage) {
    m_Selected = page;
    return;
  }
  if (page == m_Selected) return;
  m_Selected = page;
  SetIndicatorPosSize();
}

void cCircleIndicatorHandlerComponent::SetPosition(f32 position, f32 extent) {
  // A whole extent is one full turn: a quarter of it gives 90 degrees. The page itself isn't
  // changed, and during loading the call is ignored.
  if (IsActive() && m_State == kPage) SetIndicatorPos(position / extent * 360.0f);
}

// --- Bar indicator.

void cWIIUIndicatorHandlerComponent::SetupNodes() {
  Require(*this, m_Node, "Area", m_Area);
  Require(*this, m_Node, "Indicator", m_Indicator);
  Require(*this, m_Indicator, "Panel", m_Panel);
  Require(*this, m_Indicator, "Anim", m_Anim);
  Require(*this, m_Indicator, "SizeAnim", m_SizeAnim);
  Require(*this, m_Node, "ColorAnim", m_ColorAnim);
  // Emptied first, so that binding the nodes again doesn't append a second set of handles.
  m_ColorNodes.removeAll();
  for (s32 k = 1; k <= kMaxColorNodes; ++k) {
    Rv::EmbeddedString<16> name;
    name.format(Rv::PureString(k < 10 ? "ColorMat0%n" : "ColorMat%n"), k);
    cGUIRVMovieNode* node = m_Node.GetNodeByName(name.view());
    // The numbering has to run without a gap from ColorMat01 (ColorMat09 is followed by
    // ColorMat10): the first missing number ends the search, and later ones aren't bound.
    if (!node) break;
    cGUIRVMovieNodeOwner& handle = m_ColorNodes.add();
    handle.Set(m_Node.GetMovie(), node);
  }
  HideOwnNode(m_Node);
}

void cWIIUIndicatorHandlerComponent::OnSizeChanged() {
  if (m_Size < 2) {
    m_Node.Hide();
    return;
  }
  m_Node.Show();
  // One frame per page count, starting at frame 0 for a single page: 4 pages pose frame 3, at 0.1
  // s.
  Pose(m_ColorAnim, f32(m_Size - 1) / 30.0f);
}

void cWIIUIndicatorHandlerComponent::SetIndicatorPosSize() {
  if (m_Size < 2) return;
  PlaceOnSlot(m_Area, m_Indicator, m_SizeAnim, m_Size, m_Selected, kMinSizeFrames);
}

void SetMaterialColor(Rv::EffectMaterial* material, s32 argb) {
  if (!material) return;
  const s32 i = material->getParameterIndexByName("color");
  if (i < 0) return;
  // Taken as unsigned so the shifts work on plain bits. 0x00FF8000 gives 1, 0.502 and 0; the top
  // byte is not used and the parameter's fourth value stays as it was.
  const u32 c = u32(argb);
  float* value = material->parameters[i].value;
  value[0] = f32((c >> 16) & 0xFF) / 255.0f;
  value[1] = f32((c >> 8) & 0xFF) / 255.0f;
  value[2] = f32(c & 0xFF) / 255.0f;
  material->instanceHashDirty = true;
}

void cWIIUIndicatorHandlerComponent::SetIndicatorColor() {
  // A negative page would give a negative remainder, and with it an index before the table.
  if (m_Selected < 0) return;
  const cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  if (!holder) return;
  const Rv::DynamicArray<s32>& colors = holder->GetColors();
  // No colour table (or no pages): the panels keep their colours.
  const s32 m = std::min(colors.count(), s32(m_Size));
  if (m <= 0) return;
  // The table is used as a ring of m colours. With m = 3 and page 1 the panel takes colour 1, and
  // the colour nodes take 1, 2 and 0 in order.
  SetMaterialColor(m_Panel.IsValid() ? m_Panel.AsMaterial(0) : nullptr, colors[m_Selected % m]);
  for (s32 k = 1; k <= m_ColorNodes.count(); ++k) {
    SetMaterialColor(m_ColorNodes[k - 1].AsMaterial(0), colors[(m_Selected + k - 1) % m]);
  }
}

void cWIIUIndicatorHandlerComponent::Activate() {
  SetFlag(kActive, true);
  OnSizeChanged();
  if (m_Size < 2) return;
  SetIndicatorPosSize();
  SetIndicatorColor();
  Play(m_Anim, 1, true);
}

void cWIIUIndicatorHandlerComponent::SetSize(u8 size) {
  if (!IsActive()) {
    m_Size = size;
    return;
  }
  if (size == m_Size) return;
  m_Size = size;
  OnSizeChanged();
  SetIndicatorPosSize();
}

void cWIIUIndicatorHandlerComponent::SetSelected(s8 page) {
  if (!IsActive()) {
    m_Selected = page;
    return;
  }
  if (page == m_Selected) return;
  m_Selected = page;
  if (m_Size < 2) return;
  // Unlike the dot indicator, the bar moves at once and clip 2 plays on the new slot, so no state
  // has to be kept for Update.
  SetIndicatorPosSize();
  SetIndicatorColor();
  Play(m_Anim, 2, false);
}

void cWIIUIndicatorHandlerComponent::SetPosition(f32 position, f32 extent) {
  if (m_Size < 2) return;
  // A drag over nothing has no page.
  if (!(extent > 0)) return;
  m_Indicator.Show();
  // Turns the dragged point into the page beneath it. With 4 pages, 0.6 of the extent gives 2.4 -
  // 0.5 = 1.9, rounded to page 2; the far end gives 3.5, rounded to 4 and clamped to 3.
  // SetSelected ignores an unchanged page, so moving within one slot doesn't restart the clip.
  const f32 page = std::nearbyint(position * f32(m_Size) / extent - 0.5f);
  SetSelected(s8(std::clamp(page, 0.0f, f32(m_Size - 1))));
}

void cWIIUIndicatorHandlerComponent::Deactivated() {
  SetFlag(kActive, false);
  if (m_Node.GetNode() && m_Node.GetNode()->IsVisible()) m_Node.Hide();
}

// --- Page-number indicator.

void cQB3IndicatorHandlerComponent::PostInitialize() {
  m_State = 0;
  GUI::cGUIComponentGroup* group = GetOwner();
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  if (!group) return;
  const char* paths[3] = {"Root.Buttons.ButtonNumber01", "Root.Buttons.ButtonNumber02",
                          "Root.Buttons.ButtonNumber03"};
  for (s32 i = 0; i < 3; ++i) {
    // The info pane arrives with the screens that show it.
    m_Numbers[i] = new cQB3InfoPageNumber(nullptr, group, movie, Rv::PureString(paths[i]), kFirstNumberId - i);
  }
  auto* param = new GUI::cGUILayoutParam();
  param->m_Weight = 1.0f;
  auto* layout = new GUI::cGUILayoutLinear();
  layout->m_Params = param;
  layout->m_Orientation = 0;
  layout->m_VAlign = 1;
  layout->m_HAlign = 1;
  layout->m_Padding = 10;
  layout->m_FillParent = true;
  new cGUIAreaLayoutComponent(group, movie, Rv::PureString("Root.Buttons.Area"), kAreaId, layout);
  group->Initialize();
  for (s32 i = 0; i < group->GetComponentCount(); ++i) {
    // The layout takes the page numbers in the group's own order; components of another type fail
    // the cast and are passed over.
    if (auto* number = dynamic_cast<cQB3InfoPageNumber*>(group->GetComponentByIndex(i))) {
      layout->AddObject(&number->GetLayoutObject());
    }
  }
}

void cQB3IndicatorHandlerComponent::Activate() {
  SetFlag(kActive, true);
  m_State = 0;
}

void cQB3IndicatorHandlerComponent::Deactivated() {
  SetFlag(kActive, false);
  if (m_Node.IsValid() && MovieShown(m_Node)) m_Node.Hide();
}

void cQB3IndicatorHandlerComponent::SetPosition(f32 position, f32 extent) {
  const f32 p = extent / 3;
  // Guards the division below; a zero, negative or NaN extent leaves the numbers as they are.
  if (!(p > 0)) return;
  for (s32 i = 0; i < 3; ++i) {
    if (!m_Numbers[i]) continue;
    // Each number owns a third of the extent and fades with the distance from its centre. With
    // extent 3 the centres are 0.5, 1.5 and 2.5: position 1 gives 0.5, 0.5 and 0, and position 0.5
    // gives 1, 0 and 0.
    const f32 d = std::fabs(p * 0.5f + p * f32(i) - position);
    m_Numbers[i]->SetAnimationPosition(1.0f - std::min(p, d) / p);
  }
}

// --- Scroll-bar indicator.

void cMETROScrollBarComponent::SetupNodes() {
  Require(*this, m_Node, "Indicator", m_Indicator);
  Require(*this, m_Indicator, "Anim", m_IndicatorAnim);
  Require(*this, m_Node, "Area", m_Area);
  Require(*this, m_Indicator, "SizeAnim", m_SizeAnim);
  // The base's touch area covers the bar.
  m_Bar = m_Area;
  m_Touch = m_Area;
}

void cMETROScrollBarComponent::Activate() {
  SetFlag(kActive, true);
  // Values of an earlier activation are dropped; until SetPosition stores a thumb length, touches
  // are measured against the full bar.
  m_LastPosition = 0;
  m_ThumbLength = 0;
  if (cGameGUIRVAnim* anim = AnimOf(m_IndicatorAnim)) anim->InvertClip(2, 0);
  m_DragState = DRAG_IDLE;
  if (m_Target && m_Target->IsEnabled()) {
    Enable(true);
  } else {
    Disable(true);
  }
}

void cMETROScrollBarComponent::Update(f32 dt) {
  cGUIScrollBar::Update(dt);
  // Worked out anew on each update, so the kBusy set by Enable, Disable or Deactivate lasts past
  // the next update only while the indicator's clip plays.
  SetFlag(kBusy, !Stopped(m_IndicatorAnim));
}

// Touch input ends here, but the indicator stays visible and the component busy; Deactivated hides
// it and clears the flag.
void cMETROScrollBarComponent::Deactivate() {
  SetFlag(kActive, false);
  SetFlag(kBusy, true);
  m_TouchArea.Deactivate();
}

void cMETROScrollBarComponent::Deactivated() {
  SetFlag(kActive | kBusy, false);
  m_TouchArea.Deactivate();
  m_Indicator.Hide();
}

void cMETROScrollBarComponent::SetTarget(cScrollableInterface* target) {
  m_Target = target;
  // While inactive the target is only kept, and Activate decides from it whether the bar is shown.
  if (!IsActive()) return;
  if (!target) {
    if (HasFlag(kShown)) Disable(false);
  } else if (target->IsEnabled() && !HasFlag(kShown)) {
    Enable(false);
  }
}

void cMETROScrollBarComponent::Enable(bool) {
  SetFlag(kShown, true);
  SetFlag(kBusy, true);
  m_Indicator.Show();
  m_TouchArea.Activate();
  // The thumb is placed from the target's current position, and last, because SetPosition hides
  // the indicator again when there is nothing to scroll.
  if (m_Target) SetPosition(m_Target->GetScrollPos(), 1);
}

void cMETROScrollBarComponent::Disable(bool) {
  SetFlag(kShown, false);
  SetFlag(kBusy, true);
  m_Indicator.Hide();
  m_TouchArea.Deactivate();
}

void cMETROScrollBarComponent::SetScrollPos(f32 position) {
  // The reference moves only on accepted changes, so slow scrolling adds up until it passes 0.001.
  // Written as a negated comparison, the test also turns away NaN.
  if (!m_Target || !(std::fabs(position - m_LastPosition) > 0.001f)) return;
  m_LastPosition = position;
  SetPosition(position, 1);
}

void cMETROScrollBarComponent::SetPosition(f32 position, f32 extent) {
  m_Indicator.Show();
  const f32 h = AreaHeight(m_Area);
  const f32 r = m_Target ? m_Target->GetScrollRangeSize() : 0.0f;
  f32 length;
  // A range of 1 or less means that everything fits, so the thumb is hidden and the stored thumb
  // length is left alone.
  if (r <= 1) {
    m_Indicator.Hide();
    length = r;
  } else {
    // The thumb shrinks as the range grows: a bar of height 4 with range 2 gives length 2, if
    // kMaxLength allows it. The drawn length, which touches are measured with, is kept at
    // kMinThumb or more.
    length = std::min(kMaxLength, h / r);
    m_ThumbLength = std::max(kMinThumb, length);
    Pose(m_SizeAnim, m_ThumbLength * 100.0f / 30.0f);
  }
  Rv::Matrix_float m;
  // Runs from the top down around the bar's centre. With h = 4, length 2 and extent 1, position 0
  // puts the thumb's centre at 1 and position 1 puts it at -1.
  m[13] = h * 0.5f - (h - length) * position / extent - length * 0.5f;
  SetOffset(m_Indicator, m);
}

f32 cMETROScrollBarComponent::GetTouchPosFromArea() const {
  // The thumb's centre can travel only the part of the bar the thumb doesn't cover. With bar 4 and
  // thumb 2 the span is 2, and a touch value of 0.5 gives (0.5 + 1) / 2 = 0.75; values beyond the
  // span are clamped to 0 or 1.
  const f32 span = AreaHeight(m_Area) - m_ThumbLength;
  // A thumb as long as the bar leaves nothing to slide along.
  if (!(span > 0)) return 0.0f;
  return std::clamp((m_TouchArea.GetValue().y + span * 0.5f) / span, 0.0f, 1.0f);
}
