#pragma once
// cButtonLayer: the bar of shortcut buttons at the edge of the menu screens
// (up to four, each an optional icon and a caption), laid out in a centred
// row with a background stretched around them. A screen finds the layer by
// its name ("ButtonLayer"), hands it a button set, activates it and gets
// the buttons' events (0 clicked, 1 focused, 2 focus lost) with the
// entry's button code through the set's delegate.
//
//   ButtonLayer = { Class = cButtonLayer Movie = buttons.cfg Padding = 15
//     Buttons = [ { Button = 0 Texture = icon_a.rvt Size = 0.3 } ... ] }
//
// Its movie holds "Root.Anim" (clips "in" and "out"), "Root.ButtonBackground"
// (its material's border follows the row) and "Root.ButtonSet" with "Area"
// and "Button1" .. "Button4" (cGUIShortcutButton nodes). The eight icon
// slots (0 to 7) come from "Buttons"; with swapped confirm and back
// buttons slots 0 and 1 trade places.
//
//   0 hidden -Activate-> 1 waiting (while the root rotates) -> 2 "in" -> 3
//   3 -ChangeButtons(another set)-> 4 rebuilding -> 3
//   2, 3, 4 -Deactivate-> 7 "out" -> 0      (no movie: 5 -> 6 -> 0)
//
// The bar serves the menus' pages only: while a table's pause menu is the
// one a player sees (cGUIPauseMenuObject::GetPosted), Activate leaves it
// hidden, and the pause menu's screens draw over the table without it.
//
// Touches reach the buttons in state 3 only; button presses are the
// screens' (the layer takes none). With "SupportOrientationChange" a
// rotation hides the bar and shows it again with the movie of the new
// orientation and the same set; any other hide forgets the set.
//
// Bad data: a "Button" outside 0 to 7 is refused with a message; a set of
// more than four entries shows the first four and logs the rest. Nothing
// is allocated per frame; a rebuild for a new set may.
#include "GUI/GUIComponent.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/Delegate.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

#include <memory>

namespace Rv::Fp {
class Scene;
}

namespace GUI {
class cGUILayoutLinear;
}

class cGUIAreaLayoutComponent;
class cGUIRVMovie;
class cGUIRVTexture;
class cGUIShortcutButton;

class cButtonLayer : public cQOMGUILayer {
  GUI_CLASS(cButtonLayer, cQOMGUILayer)

 public:
  enum eState : s32 {
    kHidden = 0,
    kWaiting = 1,
    kShowing = 2,
    kShown = 3,
    kRebuilding = 4,
    kActiveNoMovie = 5,
    kDeactivatedNoMovie = 6,
    kHiding = 7,
  };
  static constexpr s32 kButtonCount = 4;
  static constexpr s32 kSlotCount = 8;
  static constexpr s32 kAreaId = 128;
  static constexpr s32 kCaptionCapacity = 64;

  class cButtonSet {
   public:
    using Delegate = Rv::DelegateBaseVoid2<s32, s32>;  // (event, button code)
    struct sEntry {
      s8 m_Button = 0;   // the icon slot, and the code passed back
      u8 m_Touch = 0;    // takes touches
      u8 m_NoIcon = 0;   // the caption only
      s32 m_CaptionLength = 0;
      char m_Caption[kCaptionCapacity] = {};  // a string-table key
    };

    // Fills entry i (0 to 3); a key longer than 64 bytes is cut.
    void SetEntry(s32 i, s8 button, const Rv::PureString& caption, bool touch, bool noIcon = false);

    sEntry m_Entries[kButtonCount];
    s32 m_Count = 0;
    Delegate m_Delegate;
  };

  cButtonLayer();
  ~cButtonLayer() override;

  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository& repository) override;
  void PostInitialize() override;
  void Process(f32 dt) override;
  // While a rotation hides the bar it stays among the active layers, so
  // that the root's orientation change reaches it.
  bool IsActive() const override { return m_State != kHidden || m_OrientationChangePending; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override;
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(s32 orientation) override;
  void SetOwner(cQOMMenuObject*) override {}

  void Activate(u32 flags);
  void Deactivate(u32 flags);
  // The set is borrowed until the next hide (or the next set).
  void ChangeButtons(cButtonSet& set, cGUIRVMovieNodeOwner* area);

  // Properties.
  void SetLandscapeMovie(const Rv::PureString& name);
  void SetPortraitMovie(const Rv::PureString& name);
  void SetMovie(const Rv::PureString& name);

  s32 GetState() const { return m_State; }
  const cButtonSet* GetButtonSet() const { return m_Set; }
  s32 GetShownCount() const { return m_ShownCount; }
  cGUIShortcutButton* GetButton(s32 i) const { return i >= 0 && i < kButtonCount ? m_Buttons[i] : nullptr; }
  cGUIAreaLayoutComponent* GetAreaLayout() const { return m_AreaLayout; }
  GUI::cGUILayoutLinear* GetLayout() const { return m_Layout; }
  cGUIRVTexture* GetSlotTexture(s32 slot) const;
  f32 GetSlotSize(s32 slot) const { return slot >= 0 && slot < kSlotCount ? m_SlotSizes[slot] : 0.0f; }
  const Rv::SharedPointer<cGUIRVMovie>& GetCurrentMovie() const { return m_Current; }
  const Rv::SharedPointer<cGUIRVMovie>& GetLandscapeMovie() const { return m_Landscape; }
  const Rv::SharedPointer<cGUIRVMovie>& GetPortraitMovie() const { return m_Portrait; }
  GUI::cGUIComponentGroup& GetGroup() { return m_Group; }
  GUI::cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  const cGUIRVMovieNodeOwner& GetBackground() const { return m_Background; }
  bool IsOrientationChangePending() const { return m_OrientationChangePending; }

  GUI_MEMBER(bool, SupportOrientationChange, false)
  GUI_MEMBER(bool, UseDynamicArea, false)
  GUI_MEMBER(s8, Padding, 15)

 private:
  struct sShown {
    s32 m_Button = 0;
    s32 m_CaptionLength = 0;
    char m_Caption[kCaptionCapacity] = {};
  };

  void SetupNodes();
  void SetupButtons();
  void OnOrientationChanged();
  void OnComponentEvent(s32 event, s32 index);
  // The end of a hide: state 0, the set forgotten unless a rotation hid
  // the bar.
  void Finish();
  bool SameAsShown(const cButtonSet& set) const;
  void PlayClip(const char* name);
  bool AnimStopped() const;
  bool MovieShown() const;
  s32 SetCount() const;

  Rv::Fp::Scene* m_Scene = nullptr;
  Rv::SharedPointer<cGUIRVMovie> m_Current;
  Rv::SharedPointer<cGUIRVMovie> m_Landscape;
  Rv::SharedPointer<cGUIRVMovie> m_Portrait;
  bool m_MovieGiven = false;
  GUI::cGUIComponentGroup m_Group;
  cGUIShortcutButton* m_Buttons[kButtonCount] = {};  // owned by the group
  cGUIAreaLayoutComponent* m_AreaLayout = nullptr;   // owned by the group
  GUI::cGUILayoutLinear* m_Layout = nullptr;         // owned by the area layout
  GUI::cGUITouchHandler m_TouchHandler;
  cButtonSet* m_Set = nullptr;
  std::unique_ptr<cGUIRVTexture> m_SlotTextures[kSlotCount];
  f32 m_SlotSizes[kSlotCount] = {};
  s32 m_Orientation = 0;
  bool m_OrientationChangePending = false;
  s32 m_State = kHidden;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_Background;
  cGUIRVMovieNodeOwner m_Area;
  sShown m_Shown[kButtonCount];
  s32 m_ShownCount = 0;
};
