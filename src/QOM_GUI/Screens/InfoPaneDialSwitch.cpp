/*
 * Turns the layer's panes into options on a looping strip and keeps the layer's focused pane in
 * step with the dial's position. InitOptions lays the strip out, SetupVisibleOption activates a
 * pane as it comes into view, and each UpdateVisibleOption places panes and calls FocusAndSound
 * for the one at the centre. OnScrollFinished then informs the layer and drops inactive panes from
 * the visible list. Visible entries hold indices into m_Options, so the two lists have to change
 * together. The default switch moves panes by their slide animations, while the RVA switch scrubs
 * one shared animation and hangs the panes in page spaces.
 */
#include "QOM_GUI/Screens/InfoPaneDialSwitch.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"

#include "rv/EmbeddedString.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cInfoPaneDialSwitchBase, "cInfoPaneDialSwitchBase") {}
GUI_REGISTER(cInfoPaneDefaultDialSwitch, "cInfoPaneDefaultDialSwitch") {}
GUI_REGISTER(cInfoPaneRVADialSwitch, "cInfoPaneRVADialSwitch") {}

using Rv::PureString;

void PlaceInfoPaneRoot(const cGUIRVMovieNodeOwner& root, Rv::Fp::Space* space) {
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(root.GetNode());
  if (!model || !space) return;
  model->SetPositionDummy(space);
  model->ValidateWorldMatrix();
}

cGUIRVMovieNodeOwner InfoPaneRoot(const GUI::cGUIScreen* screen) {
  cGUIRVMovieNodeOwner root;
  if (!screen) return root;
  const Rv::SharedPointer<cGUIRVMovie>& movie = screen->GetMovie();
  if (movie && movie->GetRoot()) root.Set(movie, movie->GetRoot());
  return root;
}

// --- Base.

cInfoPaneDialSwitchBase::cInfoPaneDialSwitchBase() {
  m_Orientation = kHorizontal;
  m_ButtonSpeed = kButtonSpeed;
  m_Scroller.m_MaxSpeed = kMaxSpeed;
  m_Scroller.m_Acceleration = kAcceleration;
  m_Scroller.m_Deceleration = kDeceleration;
}

cDialSwitchBaseComponent::sOptionInfo cInfoPaneDialSwitchBase::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Centre, m_Options[option].m_Width};
}

void cInfoPaneDialSwitchBase::InitOptions() {
  m_Options.removeAll();
  const f32 w = AreaExtent();
  m_StripLength = 0;
  m_OptionBits = 0;
  if (!m_Layer) return;
  GUI::cGUIScreen* current = m_Layer->GetCurrentPane();
  for (s32 i = 0; i < m_Layer->GetPaneCount(); ++i) {
    GUI::cGUIScreen* screen = m_Layer->GetPane(i);
    cInfoPane* pane = m_Layer->GetPaneHandler(i);
    // The current pane stays an option even when its data turns invalid, so the dial still has a
    // position for it. Skipped panes leave no gap: with a width of 10 and pane 1 of three left
    // out, panes 0 and 2 get centres 5 and 15, the strip is 20 long and the bits are 5. An
    // option's index is therefore not its pane's index.
    if (!pane || (!pane->IsDataValid() && screen != current)) continue;
    sOption& option = m_Options.add();
    option.m_Centre = m_StripLength + w / 2;
    option.m_Width = w;
    option.m_Screen = screen;
    option.m_Pane = pane;
    m_StripLength += w;
    // Shifting a 32-bit value by 32 or more is undefined, so a pane with such an index becomes an
    // option but has no bit, and CheckOptions cannot notice it coming or going.
    if (pane->GetIndex() >= 0 && pane->GetIndex() < 32) m_OptionBits |= 1u << u32(pane->GetIndex());
  }
}

// The bits must be built by the same rule as in InitOptions, current pane included; a lasting
// difference would rebuild the options on every call.
void cInfoPaneDialSwitchBase::CheckOptions(u32 bits) {
  if (bits == m_OptionBits) return;
  // Must precede InitOptions, because the visible entries are resolved through the old m_Options.
  // The list is cleared separately, as deactivating does not remove entries.
  DeactivateVisibleOptions(true);
  m_VisibleOptions.removeAll();
  InitOptions();
  if (m_Layer && m_Layer->GetCurrentPane()) UpdateDialPos_Silent(m_Layer->GetCurrentPane(), true);
}

void cInfoPaneDialSwitchBase::UpdateDialPos_Silent(GUI::cGUIScreen* screen, bool force) {
  const sOption* found = nullptr;
  for (const sOption& option : m_Options) {
    if (option.m_Screen == screen) {
      found = &option;
      break;
    }
  }
  if (!found) return;
  m_DialPosition = found->m_Centre;
  // An inactive dial only records the position. An idle one does the same unless forced, which
  // spares it the end-of-turn work below.
  if (!IsActive() || !(force || m_State != STATE_IDLE)) return;
  m_State = STATE_IDLE;
  m_StepRequested = false;
  // Position and target are set equal and the velocity to zero, so the scroller has no movement
  // left to carry on with.
  m_Scroller.m_Position = m_Scroller.m_Target = m_DialPosition;
  m_Scroller.m_Velocity = 0;
  OnDialPositionChanged();
  OnScrollFinished();
}

void cInfoPaneDialSwitchBase::SetupVisibleOption(sVisibleOption& visible, f32 lapOffset) {
  if (visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  // The lap offset places the option on a repetition of the strip: centre 5 on a strip of 30, one
  // lap on, lies at 35. The UpdateVisibleOption overrides take a strip length off again when they
  // compare it with the dial.
  visible.m_Position = lapOffset + option.m_Centre;
  visible.m_Size = option.m_Width;
  if (m_Layer) m_Layer->ActivatePane(option.m_Screen);
}

void cInfoPaneDialSwitchBase::DeactivateOption(const sOption& option) {
  option.m_Screen->Deactivate(cInfoPane::kModeDial);
  // Called straight after Deactivate, without waiting for a deactivation step to finish, so the
  // screen can leave the active panes at once.
  option.m_Screen->Deactivated();
  if (m_Layer) m_Layer->RemoveFromActivePanes(option.m_Screen);
}

void cInfoPaneDialSwitchBase::DeactivateVisibleOption(s32 index) {
  if (index < 0 || index >= m_VisibleOptions.count()) return;
  const s32 i = m_VisibleOptions[index].m_Option;
  if (i >= 0 && i < m_Options.count()) DeactivateOption(m_Options[i]);
}

void cInfoPaneDialSwitchBase::DeactivateVisibleOptions(bool) {
  for (s32 v = 0; v < m_VisibleOptions.count(); ++v) DeactivateVisibleOption(v);
}

void cInfoPaneDialSwitchBase::OnScrollStarted() {
  // Arms one page-turn sound for this turn; FocusAndSound clears it.
  m_ScrollStarted = true;
  m_StepRequested = false;
  if (m_Layer) m_Layer->OnScrollStarted(true);
}

void cInfoPaneDialSwitchBase::OnScrollFinished() {
  m_StepRequested = false;
  if (m_Layer) m_Layer->OnScrollFinished();
  // Swept after the layer has been told, so screens it deactivates in that call are dropped too.
  // Running backwards keeps removeAt from shifting entries not yet visited.
  for (s32 v = m_VisibleOptions.count() - 1; v >= 0; --v) {
    const s32 i = m_VisibleOptions[v].m_Option;
    if (i < 0 || i >= m_Options.count() || !m_Options[i].m_Screen->IsActive()) m_VisibleOptions.removeAt(v);
  }
}

void cInfoPaneDialSwitchBase::FocusAndSound(const sOption& option, f32 minSpeed) {
  // The focus moves whatever the speed; the tests below decide only about the sound.
  if (!m_Layer || !m_Layer->SetFocusedPane(option.m_Screen)) return;
  const f32 v = m_Scroller.m_Velocity;
  // A change that is too slow returns before m_ScrollStarted is cleared, so a faster one later in
  // the same turn can still sound. A minSpeed of -1 lets even a standstill pass.
  if (!(std::fabs(v) > minSpeed) || !(m_State == STATE_BUTTON || m_ScrollStarted)) return;
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    holder->PlaySFX(gGUISFX.GetSfx(v < 0 ? cGUISFX::kPageTurn02 : cGUISFX::kPageTurn02r));
  }
  m_ScrollStarted = false;
}

// --- Default: the panes' own slides.

void cInfoPaneDefaultDialSwitch::InitAnimations(const cGUIRVMovieNodeOwner&) {
  if (!m_Layer) return;
  Rv::Fp::Space* main = m_Layer->GetDummySpaceMain();
  Rv::Fp::Space* right = m_Layer->GetDummySpaceRight();
  Rv::Fp::Space* left = m_Layer->GetDummySpaceLeft();
  if (!main || !right || !left) return;
  // getWorldMatrix brings each world transform up to date.
  Rv::Matrix_float inverseMain;
  // Both side positions are expressed relative to the main space, because ActivatePane places the
  // pane's root there; the slide then adds only the difference.
  main->getWorldMatrix().getInverse(inverseMain);
  Rv::Matrix_float toRight, toLeft;
  Rv::Fp::multiplyAffine(toRight, inverseMain, right->getWorldMatrix());
  Rv::Fp::multiplyAffine(toLeft, inverseMain, left->getWorldMatrix());
  for (s32 i = 0; i < m_Layer->GetPaneCount(); ++i) {
    cInfoPane* pane = m_Layer->GetPaneHandler(i);
    if (pane && !pane->UsesRVA()) pane->GetSlideAnim().Init(toRight, toLeft);
  }
}

void cInfoPaneDefaultDialSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32 offset, f32 dialPosition) {
  if (visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  if (!option.m_Pane->UsesRVA() && option.m_Width > 0) {
    // Offset 0 gives 0.5, one width of 10 to the positive side gives 0, one to the negative side
    // gives 1, and an offset of 5 gives 0.25. The width test above prevents a division by zero.
    option.m_Pane->GetSlideAnim().Seek(offset / (-2.0f * option.m_Width) + 0.5f);
  }
  f32 d = std::fabs(dialPosition - visible.m_Position);
  // Takes off one lap: position 35 against dial 5 on a strip of 30 is 30 apart and becomes 0, so
  // the option counts as centred. Exactly half a width away is not enough, so midway between two
  // options the current pane stays.
  if (d >= m_StripLength) d -= m_StripLength;
  if (d < visible.m_Size / 2) FocusAndSound(option, kSoundSpeed);
}

// --- RVA: one prepared animation and numbered page spaces.

void cInfoPaneRVADialSwitch::SetupNodes() {
  cInfoPaneDialSwitchBase::SetupNodes();
  // Cleared before the lookup, so a node without an "Anim" child does not leave the previous
  // binding in place.
  m_AnimNode.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(PureString("Anim"))) m_AnimNode.Set(m_Node.GetMovie(), anim);
}

void CollectRVADialParts(const cBasicGUIComponent& dial, Rv::DynamicArray<Rv::Fp::Space*>& spaces,
                         Rv::DynamicArray<cGUIRVMovieNodeOwner>& colours) {
  spaces.removeAll();
  colours.removeAll();
  const cGUIRVMovieNodeOwner& owner = dial.GetNodeOwner();
  cGUIRVMovieNode* node = owner.GetNode();
  const Rv::SharedPointer<cGUIRVMovie>& movie = owner.GetMovie();
  if (!node || !movie) return;
  // A group lends its parent's model: look in the nearest model node.
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(node);
  if (!model && node->GetKind() == cGUIRVMovieNode::KIND_GROUP) {
    const PureString path = dial.GetNodePath();
    // Cuts the last part off the path, so "Root.PaneBox.TouchArea" looks in "Root.PaneBox". Only
    // one level is tried, and a path without a dot yields no model and so no page spaces; the
    // colour nodes are still collected.
    s32 dot = path.length() - 1;
    while (dot > 0 && path[dot] != '.') --dot;
    if (dot > 0) model = cGUIRVModelNode::AsModelNode(movie->GetNode(PureString(path.data(), dot)));
  }
  for (s32 n = 1; model && n < 100; ++n) {
    Rv::EmbeddedString<32> name;
    // The two digits are written separately to keep the leading zero: 7 gives "07" and 12 gives
    // "12". Numbering has to be unbroken, as the search ends at the first gap.
    name.format(PureString("dummy_info_page%n%n"), n / 10, n % 10);
    Rv::Fp::Space* space = model->FindSpaceByName(name.view());
    if (!space) break;
    spaces.add(space);
  }
  for (s32 n = 1; n < 100; ++n) {
    Rv::EmbeddedString<32> name;
    name.format(PureString("ColorMat%n%n"), n / 10, n % 10);
    cGUIRVMovieNode* color = owner.GetNodeByName(name.view());
    if (!color) break;
    colours.add().Set(movie, color);
  }
}

void ScrubRVADialAnim(const cGUIRVMovieNodeOwner& owner, f32 r) {
  cGameGUIRVAnim* anim = owner.IsValid() ? owner.AsAnim() : nullptr;
  Rv::Fp::Animation* animation = anim ? anim->GetAnimation() : nullptr;
  if (!animation || animation->clips().count() < 2 || !(animation->rate() > 0)) return;
  const Rv::Fp::Animation::Clip& first = animation->clips()[0];
  const Rv::Fp::Animation::Clip& second = animation->clips()[1];
  const f32 length = first.end - first.start;
  // Both directions are scaled by the first clip's length, so the clips are expected to match.
  // With clips 0 to 30 and 30 to 60 at rate 30, r = 0.2 gives 36, or 1.2 seconds, and r = -0.2
  // gives 6, or 0.2 seconds.
  const f32 time = r > 0 ? second.start + r * length : first.start - r * length;
  anim->SetTime(time / animation->rate());
}

void ColourRVADialNodes(const Rv::DynamicArray<cGUIRVMovieNodeOwner>& nodes, s32 first,
                        const Rv::DynamicArray<s32>& colors, s32 optionCount) {
  for (s32 k = 0; k < nodes.count(); ++k) {
    const s32 index = cInfoPaneRVADialSwitch::ColorIndex(first, k, colors.count(), optionCount);
    // The index is negative only when there are no colours or no options, which holds for every
    // node alike, so the loop can end.
    if (index < 0) return;
    SetMaterialColor(nodes[k].AsMaterial(0), colors[index]);
  }
}

void cInfoPaneRVADialSwitch::Activate() {
  // Collected before the base activates, so the page spaces and colour nodes are ready if that
  // already updates the visible options.
  CollectRVADialParts(*this, m_PageSpaces, m_ColorNodes);
  cInfoPaneDialSwitchBase::Activate();
}

void cInfoPaneRVADialSwitch::HangIn(const cGUIRVMovieNodeOwner& root, s32 page) {
  if (page < 0 || page >= m_PageSpaces.count() || !root.IsValid()) return;
  PlaceInfoPaneRoot(root, m_PageSpaces[page]);
}

void cInfoPaneRVADialSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32, f32 dialPosition) {
  if (visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  const f32 total = m_StripLength;
  f32 b = visible.m_Position - dialPosition;
  // Brings an option on another lap back beside the dial: position 35 with the dial at 3 on a
  // strip of 30 gives 32, then 2, which is r = 0.2 for a width of 10.
  if (b > total) {
    b -= total;
  } else if (b < -total) {
    b += total;
  }
  // Only an option within half a width of the dial goes on, and it then arranges all visible
  // panes, so the others need no work of their own. It also keeps r between -0.5 and 0.5.
  if (std::fabs(b) > visible.m_Size / 2) return;
  FocusAndSound(option, -1.0f);
  ScrubRVADialAnim(m_AnimNode, option.m_Width > 0 ? b / option.m_Width : 0.0f);
  for (s32 j = 0; j < m_VisibleOptions.count(); ++j) {
    const s32 i = m_VisibleOptions[j].m_Option;
    if (i < 0 || i >= m_Options.count()) continue;
    cGUIRVMovieNodeOwner root = InfoPaneRoot(m_Options[i].m_Screen);
    if (!root.IsValid()) continue;
    root.InvalidateWorldMatrix();
    // The place in the visible list selects the page space and the priority: 0, -10, -20 and so
    // on. Panes beyond the last space are hidden, having nowhere to hang.
    if (j < m_PageSpaces.count()) {
      root.Show();
      HangIn(root, j);
      root.SetRenderPriority(-10 * j);
    } else {
      root.Hide();
    }
  }
  if (m_VisibleOptions.count() > 0) SetColors(m_VisibleOptions[0].m_Option);
}

void cInfoPaneRVADialSwitch::OnScrollFinished() {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  if (anim) anim->SetTime(0);
  GUI::cGUIScreen* current = m_Layer ? m_Layer->GetCurrentPane() : nullptr;
  if (current) {
    cGUIRVMovieNodeOwner root = InfoPaneRoot(current);
    if (root.IsValid()) {
      // Undoes what the turn may have left on this pane: a lowered priority, a hidden root or a
      // later page space.
      root.RestoreRenderPriority();
      root.Show();
      HangIn(root, 0);
    }
    if (auto* pane = dynamic_cast<cInfoPane*>(current->GetHandler())) SetColors(pane->GetIndex());
  }
  // Comes last, so the current pane is already in its resting place when the layer hears that the
  // turn has ended.
  cInfoPaneDialSwitchBase::OnScrollFinished();
}

s32 cInfoPaneRVADialSwitch::ColorIndex(s32 first, s32 k, s32 colorCount, s32 optionCount) {
  const s32 m = std::min(colorCount, optionCount);
  if (m <= 0) return -1;
  // The second modulo is for a negative first, since % keeps the sign in C++: with m = 3, first -1
  // and k 0 give -1, then 2. With 5 colours and 3 options, first 2 and k 2 give 4 mod 3 = 1.
  return (((first + k) % m) + m) % m;
}

void cInfoPaneRVADialSwitch::SetColors(s32 first) {
  const cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  if (!holder) return;
  ColourRVADialNodes(m_ColorNodes, first, holder->GetColors(), m_Options.count());
}
