#pragma once
// cBookScreen ("cBookScreen"): a paged book of string-table texts. The book
// is not configured page by page: SetInfo gives a key prefix P, and the
// chapters are the keys P_01_HEAD, P_02_HEAD ... (up to 255, ending at the
// first missing one), the pages of chapter c the keys P_cc_1, P_cc_2 ...
// (ending at the first missing one). Each chapter has a picture named
// after its stem in lower case ("p_01.rvt"), put after the image folder;
// with UseOrientationForImageName portrait orientations take "p_01_p.rvt".
// A built picture name holding a path part ('/', '\\', '|' or "..") is
// refused with a log line: that chapter shows no picture. In a language
// read right to left the pages are in reverse order, so turning towards
// the right still reads forward.
//
//   BookScreen = { Handler = { Class = cBookScreen UseOrientationForImageName = 1
//                              Indicator = cDotIndicator ScrollBar = cMETROScrollBarComponent }
//                  Movie = "book.cfg" MovieP = "book_p.cfg" }
//
// The movie: "Root.Anim" (clips "in" and "out"), "Root.BookPanel" (a model
// with the spaces dummy_list, dummy_list_left and dummy_list_right unless
// UseRVA) and under it "Switch" (the page dial, with its "Area"), the page
// slots "Page1" to "Page3" (each with "Text" holding the scrollable
// "Text", "Header" and the optional "ContentClipArea"), "Area",
// "ClipArea", the optional "Header", "Indicator", "ScrollBar",
// "ArrowLeft", "ArrowRight", "LeftTouchArea.Area", "RightTouchArea.Area",
// "IndicatorAnim" and background pages "BGPage1", "BGPage2" ...; the
// chapter picture in "Root.Window" ("Panel", "ViewPanel", "Anim") with
// "Root.WindowAnim".
//
// Pages turn by dragging or flicking the dial, with the arrows, with the
// buttons 5 / 6 (unless UseAutoNav) and 28 / 29, and by tapping the left or
// right touch area. The turn sounds "page_turn04" / "page_turn04r" only
// above 15 units a second. Up to three pages are live while the strip
// moves; a fourth takes the slot of the live page furthest from the
// current one. Returning with the parameter 255 shows the page left; any
// other opening starts at the first page. A book of no pages shows its
// title and nothing to turn; a book of one page hides the background pages
// and shows the indicator animation's single-page pose.
//
// MoveWholePage: each page carries its own heading, indicator and scroll
// bar (no screen-level ones, components 0, 2 and 3). UseRVA: the dial's own
// movie animation places the pages (cBookPaneRVADialSwitch).
#include "GUI/Components/DialSwitch.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Screens/BookScreenInterface.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cBookScreen;
class cClassRTIBase;
class cGUIScrollBar;
class cIndicatorInterface;
class cScrollableTextComponent;
class StringTable;

// The content of an open book.
struct BookInfo {
  static constexpr s32 kKeyCapacity = 64;
  static constexpr s32 kFolderCapacity = 128;
  static constexpr s32 kMaxChapter = 255;

  struct sPage {
    Rv::EmbeddedString<kKeyCapacity> m_HeadingKey;
    Rv::EmbeddedString<kKeyCapacity> m_TextKey;
    Rv::EmbeddedString<kKeyCapacity> m_Picture;  // empty: none
  };

  // The pages of prefix found in strings (see cBookScreen); the current
  // page is left as it is.
  void Create(const Rv::PureString& imageFolder, const Rv::PureString& titleKey, const Rv::PureString& prefix,
              const StringTable* strings, s32 hAlign, s32 vAlign);
  s32 GetPageCount() const { return m_Pages.count(); }
  // The page, or null outside the book.
  const sPage* GetPage(s32 i) const { return i >= 0 && i < m_Pages.count() ? &m_Pages[i] : nullptr; }
  // The picture as requested in portrait: "_p" before the ".rvt".
  static Rv::EmbeddedString<kKeyCapacity + 2> PortraitName(const Rv::PureString& picture);

  Rv::EmbeddedString<kFolderCapacity> m_ImageFolder;
  Rv::DynamicArray<sPage> m_Pages;
  s32 m_CurrentPage = -1;
  s16 m_HAlign = 4;
  s16 m_VAlign = 1;
  Rv::EmbeddedString<kKeyCapacity> m_TitleKey;
};

// The page dial: one option per page, an "Area" width each.
class cBookPaneDialSwitch : public cDialSwitchBaseComponent {
  GUI_CLASS(cBookPaneDialSwitch, cDialSwitchBaseComponent)

 public:
  struct sOption {
    f32 m_Centre = 0;
    f32 m_Width = 0;
    s32 m_Page = 0;
  };
  static constexpr f32 kButtonSpeed = 25.0f;
  static constexpr f32 kMaxSpeed = 40.0f;
  static constexpr f32 kAcceleration = 50.0f;
  static constexpr f32 kDeceleration = 50.0f;
  // A page turn sounds above this dial speed.
  static constexpr f32 kSoundSpeed = 15.0f;

  cBookPaneDialSwitch();

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override {}
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;

  void SetOwner(cBookScreen* book) { m_Book = book; }
  // The page the next activation starts on (-1 or outside the book: 0).
  void SetSelectedOption(s32 option) { m_Selected = option; }
  bool IsUserScroll() const { return m_UserScroll; }
  f32 GetVelocity() const { return m_Scroller.m_Velocity; }

 protected:
  // SetActivePage, and the page turn when it changed the page and the turn
  // qualifies (a button motion or a user's scroll, above kSoundSpeed).
  void SelectAndSound(s32 page);

  cBookScreen* m_Book = nullptr;
  s32 m_Selected = -1;
  Rv::DynamicArray<sOption> m_Options;
  bool m_UserScroll = false;
};

// The page dial that scrubs its own movie animation ("Anim" under the
// dial's node, its first two clips), hangs the visible pages in the spaces
// "dummy_info_page01" ... and colours "ColorMat01" ... from the GUI colour
// list (an empty list colours nothing).
class cBookPaneRVADialSwitch : public cBookPaneDialSwitch {
  GUI_CLASS(cBookPaneRVADialSwitch, cBookPaneDialSwitch)

 public:
  void SetupNodes() override;
  void Activate() override;
  void OnScrollFinished() override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  // With the GUI colour list, or the given one.
  void SetColors(s32 option);
  void SetColors(s32 option, const Rv::DynamicArray<s32>& colors);

  s32 GetPageSpaceCount() const { return m_PageSpaces.count(); }
  s32 GetColorNodeCount() const { return m_ColorNodes.count(); }
  const cGUIRVMovieNodeOwner& GetColorNode(s32 i) const { return m_ColorNodes[i]; }

 private:
  // The page's node on space i (hidden when there is no such space).
  void HangPage(s32 page, s32 space, s32 priority);

  cGUIRVMovieNodeOwner m_AnimNode;
  Rv::DynamicArray<Rv::Fp::Space*> m_PageSpaces;
  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_ColorNodes;
};

// The chapter picture on "Root.Window": a change fades the old picture
// out, loads the new one and fades it in; the same picture again changes
// nothing. A picture that does not load leaves the window empty.
class cBookImageHolder : public cBasicGUIComponent {
 public:
  static constexpr s32 kPathCapacity = 1024;
  enum eState : s32 { kIdle = 0, kFadingOut = 1, kLoading = 2, kFadingIn = 3 };

  cBookImageHolder(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 id);

  void SetupNodes() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void ChangeTexture(const Rv::PureString& folder, const Rv::PureString& file);

  s32 GetState() const { return m_State; }
  Rv::PureString GetPath() const { return m_Path.view(); }
  // Pictures asked for since construction (a repeated path is not asked).
  s32 GetLoadCount() const { return m_LoadCount; }
  const cGUIRVTexture& GetShownTexture() const { return m_Shown; }

 private:
  bool AnimDone(const cGUIRVMovieNodeOwner& anim) const;

  cGUIRVMovieNodeOwner m_Window;
  cGUIRVMovieNodeOwner m_WindowAnim;
  cGUIRVMovieNodeOwner m_PictureAnim;
  cGUIRVMovieNodeOwner m_Panel;
  cGUIRVMovieNodeOwner m_ViewPanel;
  cGUIRVTexture m_Shown;
  cGUIRVTexture m_Loading;
  Rv::EmbeddedString<kPathCapacity> m_Path;
  s32 m_State = kIdle;
  s32 m_LoadCount = 0;
};

class cBookScreen : public cDelayedActivationScreen, public cBookScreenInterface {
  GUI_CLASS(cBookScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kSlotCount = 3;
  static constexpr s32 kFirstPageId = 64;
  enum eId : s32 {
    kHeadingId = 0,
    kDialId = 1,
    kIndicatorId = 2,
    kScrollBarId = 3,
    kPictureId = 4,
    kArrowLeftId = 5,
    kArrowRightId = 6,
  };

  struct sBookPage {
    cScrollableTextComponent* m_Text = nullptr;
    cGUIScrollBar* m_ScrollBar = nullptr;
    cIndicatorInterface* m_Indicator = nullptr;
    cGUIRVMovieNodeOwner m_HeadingNode;
    cGUIRVMovieNodeOwner m_TextNode;
    cGUIRVMovieNodeOwner m_PageNode;
    cGUIRVMovieNodeOwner m_ClipNode;
    cGUIBasicModelAnimation m_Anim;
    bool m_InUse = false;
  };
  struct sActivePage {
    s32 m_Page = -1;
    s32 m_Slot = -1;
    sBookPage* m_BookPage = nullptr;
  };

  cBookScreen();

  // --- What the callers ask (cBookScreenInterface).
  void SetInfo(const Rv::PureString& imageFolder, const Rv::PureString& keyPrefix, StringTable* strings,
               const Rv::PureString& titleKey, int hAlign, int vAlign) override;
  int GetPageCount() const override { return m_Info.GetPageCount(); }

  // --- Screen steps.
  void OnInitialize(Rv::LoadRepository& load) override;
  void OnPostInitialize() override;
  void Activate(s32 param) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void OnOrientationChanged(s32 orientation) override;
  void SetupNodes() override;
  void TriggerActivationEvent() override;

  // The current page changed: the chapter picture follows.
  virtual void OnSetActivePage(s32 page);

  // --- The dial's pages.
  void ActivatePage(s32 page);
  void DeactivatePage(s32 page);
  void DeactivatePageByIndex(s32 entry);
  void SeekPage(s32 page, f32 position);
  // False when the page was current already.
  bool SetActivePage(s32 page);
  void OnScrollFinished();
  void SetScrolling(bool scrolling) { m_Scrolling = scrolling; }

  // --- Properties.
  void SetIndicator(const Rv::PureString& name);
  void SetScrollBar(const Rv::PureString& name);
  void SetDialSwitch(const Rv::PureString& name);
  GUI_MEMBER(bool, MoveWholePage, false)
  GUI_MEMBER(bool, UseRVA, false)
  GUI_MEMBER(bool, UseOrientationForImageName, false)

  // --- State.
  const BookInfo& GetInfo() const { return m_Info; }
  s32 GetCurrentPage() const { return m_Info.m_CurrentPage; }
  bool IsScrolling() const { return m_Scrolling; }
  bool HasNoPicture() const { return m_NoPicture; }
  cBookPaneDialSwitch* GetDial() const { return m_Dial; }
  cBookImageHolder* GetImageHolder() const { return m_ImageHolder; }
  cIndicatorInterface* GetIndicatorInterface() const { return m_Indicator; }
  cGUIScrollBar* GetScrollBarComponent() const { return m_ScrollBar; }
  const sBookPage& GetSlot(s32 i) const { return m_Slots[i]; }
  s32 GetActivePageCount() const { return m_ActiveCount; }
  const sActivePage& GetActivePage(s32 i) const { return m_ActivePages[i]; }
  // The active entry of the page, or null.
  const sActivePage* FindActivePage(s32 page) const;
  s32 GetBGPageCount() const { return m_BGPages.count(); }
  const cGUIRVMovieNodeOwner& GetBGPage(s32 i) const { return m_BGPages[i]; }
  const cGUIRVMovieNodeOwner& GetBookPanel() const { return m_BookPanel; }
  const cGUIRVMovieNodeOwner& GetClipArea() const { return m_ClipArea; }
  const cGUIRVMovieNodeOwner& GetIndicatorAnim() const { return m_IndicatorAnim; }
  // The text of the key in the book's string table (the GUI's without one).
  Rv::PureUcs2 TextOf(const Rv::PureString& key) const;

 protected:
  // The table guide's screen has no chapter picture.
  void SetNoPicture(bool none) { m_NoPicture = none; }

 private:
  void CreatePages();
  void SetupPages();
  void InitPageTexts(bool withAnimTargets);
  void SetupAnimations();
  void ClipPageText(const sBookPage& slot) const;
  sBookPage* TakeSlot(s32& slotIndex);
  bool CanTurn() const { return m_Info.GetPageCount() >= 2 && m_Dial; }
  void TurnDial(bool forward);

  BookInfo m_Info;
  StringTable* m_Strings = nullptr;
  bool m_Scrolling = false;
  bool m_NoPicture = false;
  cClassRTIBase* m_IndicatorClass = nullptr;
  cClassRTIBase* m_ScrollBarClass = nullptr;
  cClassRTIBase* m_DialSwitchClass = nullptr;
  cBookPaneDialSwitch* m_Dial = nullptr;
  cIndicatorInterface* m_Indicator = nullptr;
  cGUIScrollBar* m_ScrollBar = nullptr;
  cBookImageHolder* m_ImageHolder = nullptr;

  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_LeftTouchArea;
  cGUIRVMovieNodeOwner m_RightTouchArea;
  cGUIRVMovieNodeOwner m_ClipArea;
  cGUIRVMovieNodeOwner m_BookPanel;
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_IndicatorAnim;
  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_BGPages;
  Rv::EmbeddedArray<sBookPage, kSlotCount> m_Slots;
  sActivePage m_ActivePages[kSlotCount];
  s32 m_ActiveCount = 0;
};
