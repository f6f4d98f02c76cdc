/*
 * Shows a book as a strip of pages turned by a dial. SetInfo collects the pages by probing a
 * string table, OnInitialize builds the components, and StartActivation starts the dial. As it
 * moves, the dial calls back into the screen: ActivatePage lends one of a few slots to a page
 * coming into view, SeekPage places it, SetActivePage changes the heading and the picture, and
 * OnScrollFinished releases the pages that are not current. Page numbers are indices into m_Info
 * on both sides.
 */
#include "QOM_GUI/Screens/BookScreen.h"

#include "Game/Applet.h"
#include "Game/StringTable.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/InfoPaneDialSwitch.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

GUI_REGISTER(cBookPaneDialSwitch, "cBookPaneDialSwitch") {}
GUI_REGISTER(cBookPaneRVADialSwitch, "cBookPaneRVADialSwitch") {}
GUI_REGISTER(cBookScreen, "cBookScreen") {
  GUI_PROP(MoveWholePage);
  GUI_PROP(UseRVA);
  GUI_PROP(UseOrientationForImageName);
  // These three setters store classes, not objects. OnInitialize creates the objects, so the names
  // have to be set before it runs.
  r.Setter("Indicator", &Self::SetIndicator);
  r.Setter("ScrollBar", &Self::SetScrollBar);
  r.Setter("DialSwitch", &Self::SetDialSwitch);
}

using Rv::PureString;
using Rv::PureUcs2;

namespace {

// Button codes.
constexpr s32 kButtonDown = 4;
constexpr s32 kButtonRight = 5;
constexpr s32 kButtonLeft = 6;
constexpr s32 kButtonUp = 7;
// Codes 28 to 31 work whatever m_UseAutoNav says, while codes 4 to 7 are left alone by this screen
// when it is set.
constexpr s32 kTurnLeftButton = 28;
constexpr s32 kTurnRightButton = 29;
constexpr s32 kTextUpButton = 30;
constexpr s32 kTextDownButton = 31;
// Tested as a bit of m_Kind. An event that carries it can still scroll the text but does not turn
// a page.
constexpr u16 kHeldKind = 2;

void PlaySound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// A picture name that would leave the image folder.
bool IsPathLike(const PureString& name) {
  // A single dot passes, so "book_01.rvt" is accepted, while "a..b", "a/b" and "a|b" are refused.
  for (s32 i = 0; i < name.length(); ++i) {
    const char c = name[i];
    if (c == '/' || c == '\\' || c == '|') return true;
    if (c == '.' && i + 1 < name.length() && name[i + 1] == '.') return true;
  }
  return false;
}

// "<prefix>_<c>_HEAD" with c of at least two digits; false when it does
// not fit a key.
bool HeadingKey(Rv::EmbeddedString<BookInfo::kKeyCapacity>& key, const PureString& prefix, s32 chapter) {
  // Prefix "BOOK" gives "BOOK_07_HEAD" for chapter 7 and "BOOK_12_HEAD" for chapter 12. Create
  // relies on the ending being five bytes long when it cuts the stem.
  return key.format(PureString(chapter < 10 ? "%n_0%n_HEAD" : "%n_%n_HEAD"), prefix, chapter);
}

void SetHeading(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text, bool fitted) {
  const auto* node = dynamic_cast<cGUIRVTextNode*>(owner.GetNode());
  cRenderableTextObject* object = node ? node->GetTextObject() : nullptr;
  if (!object) return;
  if (!fitted) {
    object->SetScaleText(text, GUI::cGUITextCreator::eAlign(1), GUI::cGUITextCreator::eAlign(4), 1.0f, 1.0f, 1.0f);
    return;
  }
  // A font size of zero or less on the node falls back on the size the text object has now.
  const f32 size = node->m_FontSize > 0 ? node->m_FontSize : object->Size();
  object->SetScaleText(text, GUI::cGUITextCreator::eAlign(node->m_VAlign), GUI::cGUITextCreator::eAlign(node->m_HAlign),
                       size, 12.0f, 1.0f);
}

// Plays the animation's clip of that name (nothing without either).
void PlayClip(const cGUIRVMovieNodeOwner& owner, const char* clip) {
  const cGameGUIRVAnim* anim = owner.AsAnim();
  const s32 index = anim && anim->GetAnimation() ? anim->GetAnimation()->findClipIndexByName(PureString(clip)) : -1;
  if (index >= 0) PlayScreenAnim(owner, index);
}

cIndicatorInterface* IndicatorOf(GUI::cGUIComponent* component) {
  if (!component) return nullptr;
  // The cast to void pointer yields the address of the complete object, which is what belongs with
  // the class from GetClass. The component pointer itself may point at a base part inside the
  // object.
  const cObjectPtr object(dynamic_cast<void*>(component), component->GetClass());
  return object.GetInterface<cIndicatorInterface>();
}

}  // namespace

// --- The book's content.

void BookInfo::Create(const PureString& imageFolder, const PureString& titleKey, const PureString& prefix,
                      const StringTable* strings, s32 hAlign, s32 vAlign) {
  // The old pages go first, so a call without a string table leaves an empty book and not the
  // previous one.
  m_Pages.removeAll();
  if (!m_ImageFolder.set(imageFolder)) {
    GUI::log_gui.write(Rv::logError, "book \"%n\": the image folder is longer than %n bytes; no pictures", prefix,
                       kFolderCapacity);
    // Whatever the failed set left in the field is replaced by the empty string, so no partial
    // folder name is used.
    m_ImageFolder.set(PureString(""));
  }
  if (!m_TitleKey.set(titleKey)) {
    GUI::log_gui.write(Rv::logError, "book \"%n\": the title key is longer than %n bytes", prefix, kKeyCapacity);
    m_TitleKey.set(PureString(""));
  }
  m_HAlign = s16(hAlign);
  m_VAlign = s16(vAlign);
  if (!strings) return;
  // Chapters are found by probing. With prefix "BOOK" the heading "BOOK_01_HEAD" opens chapter 1
  // and its pages are "BOOK_01_1", "BOOK_01_2" and so on. The first missing heading ends the book,
  // so chapters after a gap are not found. A chapter with a heading but no page text adds no page,
  // and the search goes on with the next chapter.
  for (s32 chapter = 1; chapter <= kMaxChapter; ++chapter) {
    Rv::EmbeddedString<kKeyCapacity> heading;
    if (!HeadingKey(heading, prefix, chapter)) {
      GUI::log_gui.write(Rv::logError, "book \"%n\": the prefix is too long for a key of %n bytes", prefix,
                         kKeyCapacity);
      break;
    }
    if (strings->getIndex(heading.view()) == -1) break;
    // Cuts the five bytes of "_HEAD": "BOOK_03_HEAD" has 12 bytes, and the first 7 give "BOOK_03".
    const PureString stem(heading.data(), heading.length() - 5);
    Rv::EmbeddedString<kKeyCapacity> picture;
    picture.format(PureString("%n.rvt"), stem);
    // Picture names are lower case: "BOOK_03.rvt" becomes "book_03.rvt". Only the letters A to Z
    // change; other bytes pass as they are.
    for (s32 i = 0; i < picture.length(); ++i) {
      char& c = picture.writableData()[i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    if (IsPathLike(picture.view())) {
      GUI::log_gui.write(Rv::logError, "book \"%n\": the picture name \"%n\" is refused (a path)", prefix,
                         picture.view());
      // Only the picture is dropped; the chapter's pages are still added, with their texts.
      picture.set(PureString(""));
    }
    // There is no fixed limit on pages. The loop ends at the first number without a text, or when
    // the key no longer fits its buffer.
    for (s32 p = 1;; ++p) {
      Rv::EmbeddedString<kKeyCapacity> text;
      if (!text.format(PureString("%n_%n"), stem, p) || strings->getIndex(text.view()) == -1) break;
      sPage& page = m_Pages.add();
      page.m_HeadingKey = heading;
      page.m_TextKey = text;
      // The pages of a chapter carry the same heading and picture, so ChangeTexture sees an
      // unchanged path when a turn stays within the chapter.
      page.m_Picture = picture;
    }
  }
  // For text that runs from right to left the list is mirrored: A, B, C becomes C, B, A, and the
  // middle page of an odd count stays put. From here on a page number is a place on the strip, not
  // the reading order.
  if (!gApplet.IsTextFromLeftToRight()) {
    const s32 n = m_Pages.count();
    for (s32 i = 0; i < n / 2; ++i) std::swap(m_Pages[i], m_Pages[n - 1 - i]);
  }
}

// "book_03.rvt" loses its last four bytes and becomes "book_03_p.rvt"; the two bytes of extra
// capacity hold the "_p". What the four bytes are is not checked, and a name shorter than that is
// returned unchanged.
Rv::EmbeddedString<BookInfo::kKeyCapacity + 2> BookInfo::PortraitName(const PureString& picture) {
  Rv::EmbeddedString<kKeyCapacity + 2> name;
  if (picture.length() < 4) {
    name.set(picture);
    return name;
  }
  name.format(PureString("%n_p.rvt"), PureString(picture.data(), picture.length() - 4));
  return name;
}

// --- The page dial.

cBookPaneDialSwitch::cBookPaneDialSwitch() {
  m_Orientation = kHorizontal;
  m_ButtonSpeed = kButtonSpeed;
  m_Scroller.m_MaxSpeed = kMaxSpeed;
  m_Scroller.m_Acceleration = kAcceleration;
  m_Scroller.m_Deceleration = kDeceleration;
}

cDialSwitchBaseComponent::sOptionInfo cBookPaneDialSwitch::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Centre, m_Options[option].m_Width};
}

void cBookPaneDialSwitch::InitOptions() {
  m_Options.removeAll();
  // Each page takes one area width. With a width of 10 and three pages the centres are 5, 15 and
  // 25, the strip is 30 long and the window is 15.
  const f32 w = AreaExtent();
  m_StripLength = 0;
  const s32 pages = m_Book ? m_Book->GetPageCount() : 0;
  for (s32 i = 0; i < pages; ++i) {
    sOption& option = m_Options.add();
    option.m_Centre = (f32(i) + 0.5f) * w;
    option.m_Width = w;
    option.m_Page = i;
    m_StripLength += w;
  }
  m_Window = 1.5f * w;
  // A selection outside the book becomes page 0. An empty book also ends up with 0 selected, and
  // with the dial at 0.
  if (m_Selected < 0 || m_Selected >= m_Options.count()) m_Selected = 0;
  m_DialPosition = m_Options.count() > 0 ? m_Options[m_Selected].m_Centre : 0;
  m_FirstActivation = false;
}

void cBookPaneDialSwitch::OnDialPositionChanged() {
  // With a single page the dial is put back on that page's centre before the base handling, so it
  // cannot be moved away; with no page it is held at 0.
  if (m_Options.count() <= 1) m_DialPosition = m_Options.count() == 1 ? m_Options[0].m_Centre : 0;
  DefaultOnDialPositionChanged();
}

void cBookPaneDialSwitch::SetupVisibleOption(sVisibleOption& visible, f32 lapOffset) {
  if (visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  // With a lap offset of 30, the page centred at 5 is placed at 35 and so follows the page at 25.
  visible.m_Position = lapOffset + option.m_Centre;
  visible.m_Size = option.m_Width;
  // The page needs a slot as soon as it is visible, because SeekPage ignores pages that are not
  // live. Repeated calls do no harm, since ActivatePage returns when the page has a slot.
  if (m_Book) m_Book->ActivatePage(option.m_Page);
}

void cBookPaneDialSwitch::SelectAndSound(s32 page) {
  // SetActivePage returns false for the page that is already current, so the rest runs only when
  // the page changes.
  if (!m_Book || !m_Book->SetActivePage(page)) return;
  const f32 v = m_Scroller.m_Velocity;
  // The negated comparison also turns away a velocity that is not a number. Slow movement is
  // silent, as is movement that comes from neither a button nor a drag.
  if (!(std::fabs(v) > kSoundSpeed) || !(m_State == STATE_BUTTON || m_UserScroll)) return;
  PlaySound(v < 0 ? cGUISFX::kPageTurn04 : cGUISFX::kPageTurn04r);
  // One drag gives at most one sound until OnScrollStarted sets this again; in STATE_BUTTON the
  // flag does not matter, and each page change can sound.
  m_UserScroll = false;
}

void cBookPaneDialSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32 offset, f32 dialPosition) {
  if (!m_Book || visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  const s32 orientation = m_Book->GetOrientation();
  const f32 f = cOrientedScreen::IsPortrait(orientation) ? 0.75f : 0.65f;
  // Maps the offset to a place on the slot's animation, with 0.5 as the centre. An offset of one
  // page width gives 0.5 - 0.5 * 0.75 = 0.125 in portrait and 0.175 in the other orientations;
  // minus one width gives 0.875 in portrait.
  if (option.m_Width > 0) m_Book->SeekPage(option.m_Page, 0.5f - (offset / (2 * option.m_Width)) * f);
  f32 d = std::fabs(dialPosition - visible.m_Position);
  // A page one lap away counts as the same place: with a strip of 30, a page at 35 and the dial at
  // 5 are 30 apart, which becomes 0, and the page is selected.
  if (d >= m_StripLength) d -= m_StripLength;
  if (d < option.m_Width / 2) SelectAndSound(option.m_Page);
}

void cBookPaneDialSwitch::OnScrollStarted() {
  m_UserScroll = true;
  if (!m_Book) return;
  // The shared scroll bar lets go of its text during the movement, since that page may lose its
  // slot. The screen's OnScrollFinished attaches it to the page that is left.
  if (m_Book->GetScrollBarComponent() && m_Book->GetPageCount() >= 2) m_Book->GetScrollBarComponent()->SetTarget(nullptr);
  m_Book->SetScrolling(true);
}

void cBookPaneDialSwitch::OnScrollFinished() {
  m_StepRequested = false;
  // The screen releases the slots of the other pages first; the loop below then only removes their
  // entries from the visible list and deactivates nothing itself.
  if (m_Book) m_Book->OnScrollFinished();
  const s32 current = m_Book ? m_Book->GetCurrentPage() : -1;
  // Counting down keeps removeAt from shifting an entry that has not been looked at yet.
  for (s32 v = m_VisibleOptions.count() - 1; v >= 0; --v) {
    const s32 i = m_VisibleOptions[v].m_Option;
    if (i < 0 || i >= m_Options.count() || m_Options[i].m_Page != current) m_VisibleOptions.removeAt(v);
  }
  m_State = STATE_IDLE;
}

void cBookPaneDialSwitch::DeactivateVisibleOption(s32 index) {
  if (!m_Book || index < 0 || index >= m_VisibleOptions.count()) return;
  // The index counts visible entries, so it is translated first to an option and then to that
  // option's page.
  const s32 i = m_VisibleOptions[index].m_Option;
  if (i >= 0 && i < m_Options.count()) m_Book->DeactivatePage(m_Options[i].m_Page);
}

void cBookPaneDialSwitch::DeactivateVisibleOptions(bool) {
  for (s32 v = 0; v < m_VisibleOptions.count(); ++v) DeactivateVisibleOption(v);
}

// --- The page dial on its own movie animation.

void cBookPaneRVADialSwitch::SetupNodes() {
  cBookPaneDialSwitch::SetupNodes();
  m_AnimNode.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* anim = m_Node.GetNodeByName(PureString("Anim"))) m_AnimNode.Set(m_Node.GetMovie(), anim);
}

void cBookPaneRVADialSwitch::Activate() {
  // The spaces and colour nodes are gathered before the base activation, because an option update
  // made from there already reads them.
  CollectRVADialParts(*this, m_PageSpaces, m_ColorNodes);
  cBookPaneDialSwitch::Activate();
}

void cBookPaneRVADialSwitch::HangPage(s32 page, s32 space, s32 priority) {
  const cBookScreen::sActivePage* entry = m_Book ? m_Book->FindActivePage(page) : nullptr;
  if (!entry) return;
  cGUIRVMovieNodeOwner& node = const_cast<cGUIRVMovieNodeOwner&>(entry->m_BookPage->m_PageNode);
  if (!node.IsValid()) return;
  // The movie offers a limited number of places. A page beyond them stays live but hidden.
  if (space >= m_PageSpaces.count()) {
    node.Hide();
    return;
  }
  node.Show();
  PlaceInfoPaneRoot(node, m_PageSpaces[space]);
  node.SetRenderPriority(priority);
  // A negative position leaves the slot's own animation alone; the call then only refreshes the
  // world matrix and clips the text, which has to follow the placement above.
  m_Book->SeekPage(page, -1.0f);
}

void cBookPaneRVADialSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32, f32 dialPosition) {
  if (!m_Book || visible.m_Option < 0 || visible.m_Option >= m_Options.count()) return;
  const sOption& option = m_Options[visible.m_Option];
  const f32 total = m_StripLength;
  f32 d = visible.m_Position - dialPosition;
  // The signed distance is brought back by one lap: with a strip of 30, a page at 35 and the dial
  // at 2 give 33, which becomes 3.
  if (d > total) {
    d -= total;
  } else if (d < -total) {
    d += total;
  }
  // Pages further than half a width from the dial stop here, so the shared animation follows the
  // central page. It gets a value from -0.5 to 0.5; a distance of 3 with a width of 10 gives 0.3.
  if (std::fabs(d) > option.m_Width / 2) return;
  SelectAndSound(option.m_Page);
  ScrubRVADialAnim(m_AnimNode, option.m_Width > 0 ? d / option.m_Width : 0.0f);
  for (s32 j = 0; j < m_VisibleOptions.count(); ++j) {
    const s32 i = m_VisibleOptions[j].m_Option;
    // The place in the visible list chooses both the space and the priority, which runs 0, -10,
    // -20.
    if (i >= 0 && i < m_Options.count()) HangPage(m_Options[i].m_Page, j, -10 * j);
  }
  if (m_VisibleOptions.count() > 0) SetColors(m_VisibleOptions[0].m_Option);
}

void cBookPaneRVADialSwitch::OnScrollFinished() {
  // The animation goes back to its start and the current page to the first space before the base
  // call, which makes the screen release the other pages.
  if (cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr) anim->SetTime(0);
  const s32 current = m_Book ? m_Book->GetCurrentPage() : -1;
  if (m_Book && m_Book->FindActivePage(current)) {
    HangPage(current, 0, 0);
    // A page number can stand in for an option index here because InitOptions gives option i the
    // page i.
    SetColors(current);
  }
  cBookPaneDialSwitch::OnScrollFinished();
}

void cBookPaneRVADialSwitch::SetColors(s32 option) {
  if (const cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) SetColors(option, holder->GetColors());
}

void cBookPaneRVADialSwitch::SetColors(s32 option, const Rv::DynamicArray<s32>& colors) {
  ColourRVADialNodes(m_ColorNodes, option, colors, m_Options.count());
}

// --- The chapter picture.

cBookImageHolder::cBookImageHolder(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 id)
    : cBasicGUIComponent(group, movie, PureString("Root"), id) {}

void cBookImageHolder::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  BindScreenNode(m_Window, movie, "Root.Window");
  BindScreenNode(m_WindowAnim, movie, "Root.WindowAnim");
  BindScreenNode(m_PictureAnim, movie, "Root.Window.Anim");
  BindScreenNode(m_Panel, movie, "Root.Window.Panel");
  BindScreenNode(m_ViewPanel, movie, "Root.Window.ViewPanel");
}

void cBookImageHolder::PostInitialize() {
  m_State = kIdle;
  cBasicGUIComponent::PostInitialize();
}

bool cBookImageHolder::AnimDone(const cGUIRVMovieNodeOwner& anim) const { return ScreenAnimDone(anim); }

void cBookImageHolder::Activate() {
  SetFlag(kActive, true);
  // With the path emptied, the next ChangeTexture loads its picture even if it is the one shown
  // last time.
  m_Path.set(PureString(""));
  PlayScreenAnim(m_WindowAnim, 0);
  m_State = kFadingIn;
  if (cGUIRVPlaneNode* plane = m_Panel.AsPlane()) plane->SetDefaultTexture(false);
  PlayClip(m_PictureAnim, "in");
  if (m_ViewPanel.IsValid()) m_ViewPanel.Hide();
}

void cBookImageHolder::ChangeTexture(const PureString& folder, const PureString& file) {
  Rv::EmbeddedString<kPathCapacity> path;
  if (!path.format(PureString("%n%n"), folder, file)) {
    GUI::log_gui.write(Rv::logError, "book picture \"%n\": the path is too long", file);
    path.set(PureString(""));
  }
  // The same path again changes nothing, so there is no fade and no reload. Otherwise the new file
  // goes into m_Loading while m_Shown stays on the plane until the fade-out is over.
  if (path == m_Path) return;
  m_Path = path;
  m_Loading.Destroy();
  // An empty name loads nothing but still starts the fade below, after which Update takes the old
  // picture off the plane.
  if (!file.isEmpty()) {
    ++m_LoadCount;
    m_Loading.Create(m_Path.view(), true);
    Rv::bitmapRepository.updateBitmapManagers();
    // The registry's missing texture stands in for a file that does not
    // load: the window stays empty instead.
    if (m_Loading.GetIndex() == 0) {
      m_Loading.Destroy();
    } else {
      m_Loading.Upload();
    }
  }
  m_State = kFadingOut;
  PlayClip(m_PictureAnim, "out");
}

void cBookImageHolder::Update(f32) {
  // Only the window's animation makes the component busy; a picture that is fading or loading does
  // not.
  SetFlag(kBusy, !AnimDone(m_WindowAnim));
  switch (m_State) {
    case kFadingOut:
      if (!AnimDone(m_PictureAnim)) break;
      // The plane was given the address of m_Shown, so it gets another texture before m_Shown is
      // destroyed.
      if (cGUIRVPlaneNode* plane = m_Panel.AsPlane()) plane->SetDefaultTexture(false);
      m_Shown.Destroy();
      m_State = kLoading;
      // Falling through lets a picture that has already loaded appear in this same update.
      [[fallthrough]];
    case kLoading:
      // The state stays at kLoading for as many updates as the load takes, with the old picture
      // already gone.
      if (!m_Loading.IsLoaded()) break;
      // The plane shows m_Shown and not m_Loading, so a later ChangeTexture can discard m_Loading
      // while this picture is still fading out.
      m_Shown.Create(m_Loading);
      m_Shown.Upload();
      if (cGUIRVPlaneNode* plane = m_Panel.AsPlane()) plane->SetTexture(&m_Shown);
      PlayClip(m_PictureAnim, "in");
      m_State = kFadingIn;
      break;
    case kFadingIn:
      if (AnimDone(m_PictureAnim)) m_State = kIdle;
      break;
    default:
      break;
  }
}

void cBookImageHolder::Deactivate() {
  SetFlag(kActive, false);
  // Busy is set at once, without waiting for Update, which later derives it from the window's
  // closing clip.
  SetFlag(kBusy, true);
  PlayScreenAnim(m_WindowAnim, 1);
}

void cBookImageHolder::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  // As in Update, the plane lets go of m_Shown before the texture is destroyed. This is the
  // immediate end, without waiting for a clip.
  if (cGUIRVPlaneNode* plane = m_Panel.AsPlane()) plane->SetDefaultTexture(false);
  m_Shown.Destroy();
  m_Loading.Destroy();
  m_Path.set(PureString(""));
}

// --- The screen: configuration.

cBookScreen::cBookScreen() { m_DialSwitchClass = &cBookPaneDialSwitch::s_ClassRTI; }

void cBookScreen::SetIndicator(const PureString& name) {
  m_IndicatorClass = FindInfoPaneClass(name, &cBasicGUIComponent::s_ClassRTI, "Indicator");
}

void cBookScreen::SetScrollBar(const PureString& name) {
  m_ScrollBarClass = FindInfoPaneClass(name, &cGUIScrollBar::s_ClassRTI, "ScrollBar");
}

void cBookScreen::SetDialSwitch(const PureString& name) {
  // A null class is caught in OnInitialize, which then uses cBookPaneDialSwitch.
  m_DialSwitchClass = FindInfoPaneClass(name, &cBookPaneDialSwitch::s_ClassRTI, "DialSwitch");
}

void cBookScreen::SetInfo(const PureString& imageFolder, const PureString& keyPrefix, StringTable* strings,
                          const PureString& titleKey, int hAlign, int vAlign) {
  // m_Info holds only keys. TextOf reads the texts from this table when a page becomes live, so
  // the table has to last as long as the book is in use.
  m_Strings = strings;
  m_Info.Create(imageFolder, titleKey, keyPrefix, strings, hAlign, vAlign);
  // The title key is taken from m_Info and not from the argument: a key that was too long is empty
  // there, and Activate then hides the title.
  SetTitleKey(Rv::String(m_Info.m_TitleKey.view()));
}

PureUcs2 cBookScreen::TextOf(const PureString& key) const {
  // The book's own table comes first and the holder's texts second; with neither the text is
  // empty.
  if (m_Strings) return m_Strings->getData(key);
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetText(key) : PureUcs2();
}

// --- Building.

void cBookScreen::OnInitialize(Rv::LoadRepository&) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const auto has = [&](const char* path) { return movie && movie->GetNode(PureString(path)) != nullptr; };
  // With m_MoveWholePage the slots have their own heading, indicator and scroll bar; otherwise one
  // set serves the screen. No pointer to this heading is kept, as SetActivePage finds it by its
  // id.
  if (!m_MoveWholePage) new cDynamicTextComponent(m_Group, movie, PureString("Root.BookPanel.Header"), kHeadingId);
  if (!m_DialSwitchClass) {
    GUI::log_gui.write(Rv::logError, "book screen \"%n\": no page dial class; cBookPaneDialSwitch is used",
                       m_Screen->GetName());
    m_DialSwitchClass = &cBookPaneDialSwitch::s_ClassRTI;
  }
  cObjectPtr dial = m_DialSwitchClass->CreateObject();
  m_Dial = dial.GetInterface<cBookPaneDialSwitch>();
  m_Dial->SetId(kDialId);
  m_Group->AddComponent(m_Dial);
  m_Dial->SetNode(movie, PureString("Root.BookPanel.Switch"));
  m_Dial->SetOwner(this);
  // The dial, the arrows and the page texts start disabled. StartActivation activates the dial and
  // the arrows according to the page count, and ActivatePage activates the texts.
  m_Dial->SetFlag(GUI::cGUIComponent::kEnabled, false);
  if (!m_MoveWholePage) {
    m_Indicator = IndicatorOf(MakeInfoPaneComponent(m_IndicatorClass, *m_Group, movie,
                                                    PureString("Root.BookPanel.Indicator"), kIndicatorId));
  }
  if (!m_NoPicture) m_ImageHolder = new cBookImageHolder(m_Group, movie, kPictureId);
  if (!m_MoveWholePage) {
    m_ScrollBar = dynamic_cast<cGUIScrollBar*>(MakeInfoPaneComponent(
        m_ScrollBarClass, *m_Group, movie, PureString("Root.BookPanel.ScrollBar"), kScrollBarId));
    if (m_ScrollBar) m_ScrollBar->SetPlayAnimOnDeactivate(false);
  }
  for (const auto& [path, id] : {std::pair{"Root.BookPanel.ArrowLeft", kArrowLeftId},
                                 std::pair{"Root.BookPanel.ArrowRight", kArrowRightId}}) {
    // Both arrows are optional in the movie, which is why StartActivation looks each one up before
    // activating it.
    if (!has(path)) continue;
    auto* arrow = new cPressableGUIButton(m_Group, movie, PureString(path), id, -0.5f);
    arrow->SetFlag(GUI::cGUIComponent::kEnabled, false);
  }
  // CreatePages makes the components, the next two calls bind the nodes they work with.
  // InitPageTexts later needs both, for the text of a slot and for its clip area.
  CreatePages();
  SetupNodes();
  SetupPages();
  // Comes after the components above have been created, so that the registration finds them in the
  // group.
  m_Screen->AutoRegisterTouchableComponents(true);
  if (m_UseAutoNav && m_Layout) {
    if (m_UseBackButton) {
      m_Layout->SetDefault(&GetBackNode());
    } else if (m_UseHomeButton) {
      m_Layout->SetDefault(&GetHomeNode());
    }
  }
}

void cBookScreen::CreatePages() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const cScrollableTextComponent::sDescriptor d{4, 7, 2.0f, true};
  for (s32 i = 0; i < kSlotCount; ++i) {
    sBookPage& slot = m_Slots[i];
    Rv::EmbeddedString<64> page;
    page.format(PureString("Root.BookPanel.Page%n"), i + 1);
    Rv::EmbeddedString<80> path;
    path.format(PureString("%n.Text"), page.view());
    // The id follows the number of components in the group, so it grows with each one added: with
    // six present the id is kFirstPageId + 6, and the next component gets kFirstPageId + 7.
    slot.m_Text = new cScrollableTextComponent(m_Group, movie, path.view(), d, kFirstPageId + m_Group->GetComponentCount());
    slot.m_Text->SetFlag(GUI::cGUIComponent::kEnabled, false);
    if (m_MoveWholePage) {
      path.format(PureString("%n.Indicator"), page.view());
      if (GUI::cGUIComponent* c = MakeInfoPaneComponent(m_IndicatorClass, *m_Group, movie, path.view(),
                                                        kFirstPageId + m_Group->GetComponentCount())) {
        c->SetFlag(GUI::cGUIComponent::kEnabled, false);
        slot.m_Indicator = IndicatorOf(c);
      }
      path.format(PureString("%n.ScrollBar"), page.view());
      slot.m_ScrollBar = dynamic_cast<cGUIScrollBar*>(MakeInfoPaneComponent(
          m_ScrollBarClass, *m_Group, movie, path.view(), kFirstPageId + m_Group->GetComponentCount()));
      if (slot.m_ScrollBar) {
        slot.m_ScrollBar->SetFlag(GUI::cGUIComponent::kEnabled, false);
        slot.m_ScrollBar->SetPlayAnimOnDeactivate(false);
        // This bar stays with its slot's text for good, unlike the shared bar, which changes its
        // target with each page turn.
        slot.m_ScrollBar->SetTarget(&slot.m_Text->GetScrollBarTarget());
      }
    }
    slot.m_InUse = false;
  }
}

void cBookScreen::SetupPages() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  for (s32 i = 0; i < kSlotCount; ++i) {
    sBookPage& slot = m_Slots[i];
    Rv::EmbeddedString<64> page;
    page.format(PureString("Root.BookPanel.Page%n"), i + 1);
    // The handles are cleared before binding because this also runs after an orientation change,
    // when a node found earlier may be gone.
    slot.m_PageNode.Invalidate();
    if (cGUIRVMovieNode* n = movie ? movie->GetNode(page.view()) : nullptr) slot.m_PageNode.Set(movie, n);
    slot.m_TextNode.Invalidate();
    slot.m_HeadingNode.Invalidate();
    slot.m_ClipNode.Invalidate();
    // Without its page node a slot keeps the child handles unbound; the methods that use them test
    // for that.
    if (!slot.m_PageNode.IsValid()) continue;
    if (cGUIRVMovieNode* n = slot.m_PageNode.GetNodeByName(PureString("Text.Text"))) slot.m_TextNode.Set(movie, n);
    if (cGUIRVMovieNode* n = slot.m_PageNode.GetNodeByName(PureString("Header"))) slot.m_HeadingNode.Set(movie, n);
    if (cGUIRVMovieNode* n = slot.m_PageNode.GetNodeByName(PureString("ContentClipArea"))) slot.m_ClipNode.Set(movie, n);
  }
}

void cBookScreen::SetupNodes() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_Area, movie, "Root.BookPanel.Area");
  BindScreenNode(m_LeftTouchArea, movie, "Root.BookPanel.LeftTouchArea.Area");
  BindScreenNode(m_RightTouchArea, movie, "Root.BookPanel.RightTouchArea.Area");
  BindScreenNode(m_ClipArea, movie, "Root.BookPanel.ClipArea");
  BindScreenNode(m_BookPanel, movie, "Root.BookPanel");
  BindScreenNode(m_AnimNode, movie, "Root.Anim");
  BindScreenNode(m_IndicatorAnim, movie, "Root.BookPanel.IndicatorAnim");
  m_BGPages.removeAll();
  // The background pages are numbered from 1, and the first missing number ends the list. Without
  // a book panel the loop does not start.
  for (s32 n = 1; m_BookPanel.IsValid(); ++n) {
    Rv::EmbeddedString<32> name;
    name.format(PureString("BGPage%n"), n);
    cGUIRVMovieNode* node = m_BookPanel.GetNodeByName(name.view());
    if (!node) break;
    m_BGPages.add().Set(movie, node);
  }
}

void cBookScreen::InitPageTexts(bool withAnimTargets) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  for (sBookPage& slot : m_Slots) {
    // A page's own clip node takes precedence over the shared clip area; ClipPageText makes the
    // same choice.
    slot.m_Text->Init(slot.m_ClipNode.IsValid() ? slot.m_ClipNode : m_ClipArea, m_Area);
    if (withAnimTargets) slot.m_Anim.SetTarget(movie, cGUIRVModelNode::AsModelNode(slot.m_PageNode.GetNode()));
  }
}

void cBookScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  m_Scrolling = false;
  InitPageTexts(!m_UseRVA);
}

void cBookScreen::OnOrientationChanged(s32 orientation) {
  cDelayedActivationScreen::OnOrientationChanged(orientation);
  // The nodes are bound again before the texts are initialized, since InitPageTexts hands those
  // handles on.
  SetupPages();
  InitPageTexts(true);
}

void cBookScreen::SetupAnimations() {
  if (m_UseRVA) return;
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_BookPanel.GetNode());
  Rv::Fp::Space* centre = model ? model->FindSpaceByName(PureString("dummy_list")) : nullptr;
  Rv::Fp::Space* right = model ? model->FindSpaceByName(PureString("dummy_list_right")) : nullptr;
  Rv::Fp::Space* left = model ? model->FindSpaceByName(PureString("dummy_list_left")) : nullptr;
  // All three markers are needed. If one is missing the slot animations keep what they had.
  if (!centre || !right || !left) return;
  // getWorldMatrix brings each world transform up to date.
  Rv::Matrix_float inverseCentre;
  centre->getWorldMatrix().getInverse(inverseCentre);
  Rv::Matrix_float toRight, toLeft;
  // Expresses the side markers relative to the centre. Without rotation or scale, a centre at x =
  // 4 and a right marker at x = 10 give a shift of +6, and a left marker at x = -2 gives -6.
  Rv::Fp::multiplyAffine(toRight, inverseCentre, right->getWorldMatrix());
  Rv::Fp::multiplyAffine(toLeft, inverseCentre, left->getWorldMatrix());
  for (sBookPage& slot : m_Slots) slot.m_Anim.Init(toRight, toLeft);
}

// --- Activation.

void cBookScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  if (!m_Info.m_TitleKey.view().isEmpty()) {
    SetTitle(TextOf(m_Info.m_TitleKey.view()), 0);
  } else {
    HideTitle(false);
  }
  if (m_Indicator) m_Indicator->SetSize(m_Info.GetPageCount());
}

void cBookScreen::StartActivation() {
  // Comes before the slots are sought to 0 below, because Init supplies the end transforms that
  // Seek moves between.
  SetupAnimations();
  for (sBookPage& slot : m_Slots) {
    if (slot.m_PageNode.IsValid()) slot.m_PageNode.Hide();
    if (!m_UseRVA) slot.m_Anim.Seek(0);
  }
  const s32 pages = m_Info.GetPageCount();
  if (pages >= 1) {
    // kKeepState returns to the page left last time; otherwise -1 asks for no particular page. The
    // current page has to be read here, before the next statement clears it.
    m_Dial->SetSelectedOption(GetActivationParam() == kKeepState ? m_Info.m_CurrentPage : -1);
    // With no current page, SetActivePage takes the dial's first page as a change and fills in the
    // heading and the picture. If the old number stayed, reopening on that page would skip both.
    m_Info.m_CurrentPage = -1;
    m_Dial->Activate();
  } else {
    m_Info.m_CurrentPage = -1;
  }
  for (cGUIRVMovieNodeOwner& page : m_BGPages) {
    // A book of one page or none has nothing to turn, so the background pages and the arrows
    // appear only from two pages on.
    if (pages >= 2) {
      page.Show();
    } else {
      page.Hide();
    }
  }
  if (pages >= 2) {
    for (s32 id : {s32(kArrowLeftId), s32(kArrowRightId)}) {
      if (m_Group->GetComponent(id)) m_Group->ActivateComponent(id);
    }
  }
  if (m_Indicator) m_Indicator->SetSelected(m_Info.m_CurrentPage);
  ActivateButtonLayer();
  PlayClip(m_AnimNode, "in");
  if (cGameGUIRVAnim* anim = m_IndicatorAnim.AsAnim()) {
    // Clip 0 is for several pages, clip 1 for one or none. The clip is stopped and set to its end,
    // so the final pose shows at once without playing.
    const s32 clip = pages > 1 ? 0 : 1;
    if (clip < anim->GetClipCount()) {
      anim->ActivateClip(clip);
      anim->SetPlaying(false);
      anim->SetTime(anim->GetClipEnd());
    }
  }
}

bool cBookScreen::OnActivate(f32) { return ScreenAnimDone(m_AnimNode); }

void cBookScreen::TriggerActivationEvent() {
  cPinballOnEnterScreenWithParamEvent event(m_Screen ? m_Screen->GetName() : PureString(), m_Info.m_TitleKey.view());
  event.Trigger();
}

// --- The live pages.

const cBookScreen::sActivePage* cBookScreen::FindActivePage(s32 page) const {
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    if (m_ActivePages[i].m_Page == page) return &m_ActivePages[i];
  }
  return nullptr;
}

cBookScreen::sBookPage* cBookScreen::TakeSlot(s32& slotIndex) {
  for (s32 i = 0; i < kSlotCount; ++i) {
    if (!m_Slots[i].m_InUse) {
      slotIndex = i;
      return &m_Slots[i];
    }
  }
  // All three in use: the live page furthest from the current one goes.
  s32 furthest = -1;
  s32 distance = -1;
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    // With page 5 current and pages 3, 5 and 6 live the distances are 2, 0 and 1, so page 3 gives
    // up its slot. On a tie the earlier entry goes, since only a greater distance replaces the
    // choice.
    const s32 d = std::abs(m_ActivePages[i].m_Page - m_Info.m_CurrentPage);
    if (d > distance) {
      distance = d;
      furthest = i;
    }
  }
  if (furthest < 0) return nullptr;
  // The slot number is read before the page is deactivated, because that closes the gap in the
  // list and puts another entry, or none, at this index.
  slotIndex = m_ActivePages[furthest].m_Slot;
  DeactivatePageByIndex(furthest);
  return &m_Slots[slotIndex];
}

void cBookScreen::ActivatePage(s32 page) {
  if (FindActivePage(page)) return;
  s32 slotIndex = -1;
  sBookPage* slot = TakeSlot(slotIndex);
  if (!slot) return;
  // An entry is added only together with a slot that TakeSlot found or freed, so the list cannot
  // grow beyond the slots.
  m_ActivePages[m_ActiveCount++] = {page, slotIndex, slot};
  slot->m_InUse = true;
  if (slot->m_PageNode.IsValid()) slot->m_PageNode.Show();
  slot->m_Text->Activate();
  const BookInfo::sPage* info = m_Info.GetPage(page);
  // A page number without an entry in the book still gets its slot, with an empty text.
  slot->m_Text->SetText(info ? TextOf(info->m_TextKey.view()) : PureUcs2(), m_Info.m_HAlign, m_Info.m_VAlign);
  if (slot->m_ScrollBar) slot->m_ScrollBar->Activate();
  if (slot->m_Indicator) {
    slot->m_Indicator->SetSize(m_Info.GetPageCount());
    slot->m_Indicator->SetSelected(page);
    slot->m_Indicator->Activate();
  }
  if (m_MoveWholePage) {
    if (slot->m_HeadingNode.IsValid()) {
      SetHeading(slot->m_HeadingNode, info ? TextOf(info->m_HeadingKey.view()) : PureUcs2(), true);
      slot->m_HeadingNode.Show();
    }
  } else if (slot->m_HeadingNode.IsValid()) {
    // The shared heading is in use in this mode, so the page's own heading node is hidden.
    slot->m_HeadingNode.Hide();
  }
}

void cBookScreen::DeactivatePage(s32 page) {
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    if (m_ActivePages[i].m_Page == page) {
      DeactivatePageByIndex(i);
      return;
    }
  }
}

void cBookScreen::DeactivatePageByIndex(s32 entry) {
  if (entry < 0 || entry >= m_ActiveCount) return;
  sBookPage& slot = *m_ActivePages[entry].m_BookPage;
  slot.m_Text->Deactivated();
  if (slot.m_ScrollBar) slot.m_ScrollBar->Deactivated();
  if (slot.m_Indicator) slot.m_Indicator->Deactivated();
  if (slot.m_HeadingNode.IsValid()) SetHeading(slot.m_HeadingNode, PureUcs2(), false);
  slot.m_InUse = false;
  if (slot.m_PageNode.IsValid()) slot.m_PageNode.Hide();
  // Later entries move down by one and keep their order, so an index held by a caller may
  // afterwards mean another page.
  for (s32 i = entry; i + 1 < m_ActiveCount; ++i) m_ActivePages[i] = m_ActivePages[i + 1];
  --m_ActiveCount;
}

void cBookScreen::ClipPageText(const sBookPage& slot) const {
  if (!slot.m_TextNode.IsValid()) return;
  auto& text = const_cast<cGUIRVMovieNodeOwner&>(slot.m_TextNode);
  text.SetWorldBorder(slot.m_ClipNode.IsValid() ? slot.m_ClipNode : m_ClipArea, 0);
}

void cBookScreen::SeekPage(s32 page, f32 position) {
  const sActivePage* entry = FindActivePage(page);
  if (!entry) return;
  sBookPage& slot = *entry->m_BookPage;
  // A negative position: placed by the dial's own animation.
  if (position >= 0) slot.m_Anim.Seek(position);
  // The page may just have been moved, and the text is clipped in world space, so the world matrix
  // is brought up to date first.
  if (auto* model = cGUIRVModelNode::AsModelNode(slot.m_PageNode.GetNode())) model->ValidateWorldMatrix();
  ClipPageText(slot);
}

bool cBookScreen::SetActivePage(s32 page) {
  // The false result tells the dial that nothing changed, which keeps it from playing the page
  // sound again.
  if (page == m_Info.m_CurrentPage) return false;
  m_Info.m_CurrentPage = page;
  const BookInfo::sPage* info = m_Info.GetPage(page);
  if (!m_MoveWholePage) {
    if (auto* heading = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kHeadingId))) {
      heading->SetText(info ? TextOf(info->m_HeadingKey.view()) : PureUcs2());
    }
  }
  OnSetActivePage(page);
  // During a scroll OnUpdate moves the indicator continuously with the dial, so the step to a page
  // is left out.
  if (!m_Scrolling && m_Indicator) m_Indicator->SetSelected(page);
  return true;
}

void cBookScreen::OnSetActivePage(s32 page) {
  const BookInfo::sPage* info = m_Info.GetPage(page);
  if (!m_ImageHolder || !info) return;
  // "book_03.rvt" is loaded as "book_03_p.rvt" in portrait. An empty name goes to the other
  // branch, where ChangeTexture fades out the old picture.
  if (m_UseOrientationForImageName && cOrientedScreen::IsPortrait(GetOrientation()) && !info->m_Picture.view().isEmpty()) {
    m_ImageHolder->ChangeTexture(m_Info.m_ImageFolder.view(), BookInfo::PortraitName(info->m_Picture.view()).view());
  } else {
    m_ImageHolder->ChangeTexture(m_Info.m_ImageFolder.view(), info->m_Picture.view());
  }
}

void cBookScreen::OnScrollFinished() {
  m_Scrolling = false;
  // Counting down is needed because DeactivatePageByIndex moves the later entries down.
  for (s32 i = m_ActiveCount - 1; i >= 0; --i) {
    if (m_ActivePages[i].m_Page != m_Info.m_CurrentPage) DeactivatePageByIndex(i);
  }
  // 0.5 is the centre of the slot's animation, so the page ends exactly in place. With m_UseRVA
  // the dial has already placed it.
  if (!m_UseRVA) SeekPage(m_Info.m_CurrentPage, 0.5f);
  // The loop has removed the other pages, so entry 0 is the current one.
  if (m_ScrollBar && m_ActiveCount > 0) m_ScrollBar->SetTarget(&m_ActivePages[0].m_BookPage->m_Text->GetScrollBarTarget());
  // m_Scrolling is now false and OnUpdate no longer moves the indicator, so it gets its final
  // position here.
  if (m_Indicator && m_Dial) m_Indicator->SetPosition(m_Dial->GetDialPosition(), m_Dial->GetStripLength());
}

// --- Frames and input.

void cBookScreen::OnUpdate(f32) {
  if (m_Scrolling && m_Indicator && m_Dial) m_Indicator->SetPosition(m_Dial->GetDialPosition(), m_Dial->GetStripLength());
}

void cBookScreen::TurnDial(bool forward) {
  // Arrows, buttons and touch areas all turn pages through this method, so CanTurn decides for
  // each of them.
  if (CanTurn()) m_Dial->StepOnce(forward);
}

void cBookScreen::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  if (id == kArrowRightId) {
    TurnDial(true);
  } else if (id == kArrowLeftId) {
    TurnDial(false);
  }
}

bool cBookScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  const s32 code = event.m_Button;
  // Text scrolls only at rest with a single live page; during a turn several may be live. These
  // branches come before the held test, so holding a button keeps scrolling.
  if (!m_Scrolling && m_ActiveCount == 1) {
    cScrollableTextComponent* text = m_ActivePages[0].m_BookPage->m_Text;
    if ((code == kButtonDown || code == kButtonUp) && !m_UseAutoNav) return text->OnButtonEvent(event);
    if (code == kTextDownButton || code == kTextUpButton) {
      // The text component knows only the up and down codes, so 31 is passed on as 4 and 30 as 7.
      // The change is made on a copy, and the caller's event keeps its code.
      GUI::sButtonEventData scroll = event;
      scroll.m_Button = code == kTextDownButton ? kButtonDown : kButtonUp;
      return text->OnButtonEvent(scroll);
    }
  }
  // A held button must not go on turning pages, so only events without this bit get past here.
  if (event.m_Kind & kHeldKind) return false;
  if ((code == kButtonRight && !m_UseAutoNav) || code == kTurnRightButton) {
    TurnDial(true);
    return true;
  }
  if ((code == kButtonLeft && !m_UseAutoNav) || code == kTurnLeftButton) {
    TurnDial(false);
    return true;
  }
  return false;
}

void cBookScreen::OnGestureEvent(GUI::sGestureData& event) {
  if (event.m_Flags & GUI::sGestureData::kConsumed) return;
  const auto hit = [&](const cGUIRVMovieNodeOwner& area) {
    return area.IsValid() && area.IsVisible() && area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
  };
  // The left area is tested first, so a point that hits both turns the page back.
  if (hit(m_LeftTouchArea)) {
    TurnDial(false);
  } else if (hit(m_RightTouchArea)) {
    TurnDial(true);
  }
}

// --- Leaving.

void cBookScreen::Deactivate(s32 param) {
  cDelayedActivationScreen::Deactivate(param);
  PlayClip(m_AnimNode, "out");
}

bool cBookScreen::OnDeactivate(f32 dt) {
  // The base class is not asked until the "out" clip has ended, which keeps the screen up for the
  // whole clip.
  if (!ScreenAnimDone(m_AnimNode)) return false;
  return cDelayedActivationScreen::OnDeactivate(dt);
}

void cBookScreen::Deactivated() {
  // The slot flags and the live list are cleared together. A flag left set without a list entry
  // would keep TakeSlot from using that slot at the next activation.
  for (sBookPage& slot : m_Slots) slot.m_InUse = false;
  m_ActiveCount = 0;
  cDelayedActivationScreen::Deactivated();
}
