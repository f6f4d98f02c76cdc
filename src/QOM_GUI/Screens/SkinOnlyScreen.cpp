/*
 * Shows tips one at a time, split over two text lines of a panel. Activation shuffles the tip keys
 * into m_TipOrder, and SetNextTip looks up the key at m_TipPosition, wraps its text and fills the
 * lines. OnUpdate counts m_TipCountdown down and calls SetNextTip again, so one shuffled order
 * repeats until the next activation.
 */
#include "QOM_GUI/Screens/SkinOnlyScreen.h"

#include "Game/StringTable.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUITextCreator.h"
#include "GUI/Font/GUIBasicFont.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/scene/Transformable_MaxRectangle.h"

GUI_REGISTER(cSkinOnlyScreen, "cSkinOnlyScreen") {}

using Rv::PureString;
using Rv::PureUcs2;

const char* const cSkinOnlyScreen::kTipKeys[5] = {"LOAD_TIP_01", "LOAD_TIP_02", "LOAD_TIP_06", "LOAD_TIP_07",
                                                  "LOAD_TIP_08"};

void cSkinOnlyScreen::OnInitialize(Rv::LoadRepository&) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  new cDynamicTextComponent(m_Group, movie, PureString("Root.Panel.UpperTip"), kUpperTipId);
  new cDynamicTextComponent(m_Group, movie, PureString("Root.Panel.LowerTip"), kLowerTipId);
}

void cSkinOnlyScreen::StartActivation() {
  constexpr s32 kKeys = s32(sizeof(kTipKeys) / sizeof(kTipKeys[0]));
  u8 order[kKeys];
  ShuffledOrder(order, kKeys);
  m_TipCount = kKeys;
  for (s32 i = 0; i < kKeys; ++i) m_TipOrder[i] = kTipKeys[order[i]];
  m_TipPosition = 0;
  SetNextTip();
  DeactivateButtonLayer();
}

void cSkinOnlyScreen::SetNextTip() {
  // Reloaded ahead of the early returns, so a failed attempt waits a full interval; the position
  // stays put then and the same tip is tried again.
  m_TipCountdown = kTipUpdates;
  auto* upper = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kUpperTipId));
  auto* lower = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kLowerTipId));
  const auto* node = upper ? dynamic_cast<const cGUIRVTextNode*>(upper->GetTextNode().GetNode()) : nullptr;
  GUI::cGUIBasicFont* font = node ? node->GetFont() : nullptr;
  GUI::cGUITextCreator* creator = GUI::gGUI.GetTextCreator();
  if (m_TipCount == 0 || !font || !creator || !StringTable::sInstance || !node->GetRectangle()) return;
  const Rv::Fp::Transformable_MaxRectangle& box = *node->GetRectangle();
  const PureUcs2 text = StringTable::sInstance->getData(PureString(m_TipOrder[m_TipPosition]));
  creator->WrapText(text, *font, s32(node->m_FontSize > 0 ? node->m_FontSize : font->m_Height), 0.8f * box.width,
                    2.0f * box.length, 1.0f);
  if (creator->LineCount() == 0) return;
  const GUI::sTextLine& first = creator->Line(0);
  // Lines after the second are dropped. A one-line tip yields an empty text here, which clears
  // what the previous tip left on the lower line.
  const PureUcs2 second =
      creator->LineCount() > 1 ? PureUcs2(creator->Line(1).m_Text, creator->Line(1).m_Count) : PureUcs2();
  upper->SetText(PureUcs2(first.m_Text, first.m_Count));
  if (lower) lower->SetText(second);
  m_TipPosition = m_TipPosition + 1 == m_TipCount ? 0 : m_TipPosition + 1;
}

void cSkinOnlyScreen::OnUpdate(f32) {
  // From 480, 479 updates bring the count to 1 and the 480th changes the tip. The elapsed time
  // plays no part.
  if (m_TipCountdown >= 2) {
    --m_TipCountdown;
  } else {
    SetNextTip();
  }
}
