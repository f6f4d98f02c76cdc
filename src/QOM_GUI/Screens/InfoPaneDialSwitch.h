#pragma once
// The info-pane layer's dial switches (component 1 of cInfoPaneLayer, on
// "Root.PaneBox.TouchArea"): the panes are the options of a horizontal
// dial, one "Area" width each, in the layer's order; an option is a pane
// whose data is valid, or the current pane. The option nearest the dial's
// centre becomes the layer's current pane, and the change plays a page
// turn ("page_turn02" turning left, "page_turn02r" right) at the first
// change of a touch turn and at every change of a button-driven one.
//
// cInfoPaneDefaultDialSwitch slides each pane's own movie between the
// layer's dummy spaces (position 0 the right one, 0.5 the centre, 1 the
// left one: offset / (-2 width) + 0.5), and sounds only above 15 units a
// second. cInfoPaneRVADialSwitch scrubs one prepared animation ("Anim"
// under the dial's node, its first two clips), hangs the visible panes in
// the page spaces "dummy_info_page01", "dummy_info_page02" ... (hiding
// those beyond the last space) and colours the material nodes
// "ColorMat01", "ColorMat02" ... from the GUI colour list; it sounds at
// any speed. An empty colour list colours nothing.
//
// Both: button speed 25, scroller maximum speed 40, acceleration and
// deceleration 50.
#include "GUI/Components/DialSwitch.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class cInfoPane;
class cInfoPaneLayer;

namespace GUI {
class cGUIScreen;
}
namespace Rv::Fp {
class Space;
}

class cInfoPaneDialSwitchBase : public cDialSwitchBaseComponent {
  GUI_ABSTRACT_CLASS(cInfoPaneDialSwitchBase, cDialSwitchBaseComponent)

 public:
  struct sOption {
    f32 m_Centre = 0;
    f32 m_Width = 0;
    GUI::cGUIScreen* m_Screen = nullptr;
    cInfoPane* m_Pane = nullptr;
  };
  static constexpr f32 kButtonSpeed = 25.0f;
  static constexpr f32 kMaxSpeed = 40.0f;
  static constexpr f32 kAcceleration = 50.0f;
  static constexpr f32 kDeceleration = 50.0f;

  cInfoPaneDialSwitchBase();

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override {}
  void OnScrollFinished() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;

  // Once, at the layer's first opening.
  virtual void InitAnimations(const cGUIRVMovieNodeOwner& paneBox) = 0;
  // The dial on the pane's option; with force, or while it moves, it stops
  // there at once (as if the turn had ended).
  virtual void UpdateDialPos_Silent(GUI::cGUIScreen* screen, bool force);
  // The options again when the set of panes (bit i: pane i) changed.
  virtual void CheckOptions(u32 bits);

  void SetLayer(cInfoPaneLayer* layer) { m_Layer = layer; }
  cInfoPaneLayer* GetLayer() const { return m_Layer; }
  const sOption& GetOption(s32 i) const { return m_Options[i]; }
  u32 GetOptionBits() const { return m_OptionBits; }
  bool IsScrollStarted() const { return m_ScrollStarted; }
  f32 GetVelocity() const { return m_Scroller.m_Velocity; }

 protected:
  // SetFocusedPane on the option's screen and, when that changed the
  // current pane and the turn qualifies (a button-driven move, or the first
  // change since a turn started) and minSpeed is exceeded, the page turn.
  void FocusAndSound(const sOption& option, f32 minSpeed);
  void DeactivateOption(const sOption& option);

  cInfoPaneLayer* m_Layer = nullptr;
  Rv::DynamicArray<sOption> m_Options;
  u32 m_OptionBits = 0;
  bool m_ScrollStarted = false;
};

class cInfoPaneDefaultDialSwitch : public cInfoPaneDialSwitchBase {
  GUI_CLASS(cInfoPaneDefaultDialSwitch, cInfoPaneDialSwitchBase)

 public:
  static constexpr f32 kSoundSpeed = 15.0f;

  void InitAnimations(const cGUIRVMovieNodeOwner& paneBox) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
};

class cInfoPaneRVADialSwitch : public cInfoPaneDialSwitchBase {
  GUI_CLASS(cInfoPaneRVADialSwitch, cInfoPaneDialSwitchBase)

 public:
  void SetupNodes() override;
  void Activate() override;
  void InitAnimations(const cGUIRVMovieNodeOwner&) override {}
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  void OnScrollFinished() override;
  // The colour nodes from the option first on (see ColorIndex).
  void SetColors(s32 first);

  // The colour list index of colour node k when the first option shown is
  // first: (first + k) mod m, m the smaller of the list's length and the
  // number of options; -1 when m is 0 (nothing is coloured).
  static s32 ColorIndex(s32 first, s32 k, s32 colorCount, s32 optionCount);

  s32 GetPageSpaceCount() const { return m_PageSpaces.count(); }
  Rv::Fp::Space* GetPageSpace(s32 i) const { return m_PageSpaces[i]; }
  s32 GetColorNodeCount() const { return m_ColorNodes.count(); }
  const cGUIRVMovieNodeOwner& GetColorNode(s32 i) const { return m_ColorNodes[i]; }
  const cGUIRVMovieNodeOwner& GetAnimNode() const { return m_AnimNode; }

 private:
  void HangIn(const cGUIRVMovieNodeOwner& root, s32 page);

  cGUIRVMovieNodeOwner m_AnimNode;
  Rv::DynamicArray<Rv::Fp::Space*> m_PageSpaces;
  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_ColorNodes;
};

// What the RVA dials (the info panes' and the book's) find under their node:
// the page spaces "dummy_info_page01", "dummy_info_page02" ... of the
// dial's model (its parent's when the dial's node is a group), up to the
// first missing one, and the material nodes "ColorMat01" ... below it.
void CollectRVADialParts(const cBasicGUIComponent& dial, Rv::DynamicArray<Rv::Fp::Space*>& spaces,
                         Rv::DynamicArray<cGUIRVMovieNodeOwner>& colours);
// The dial's "Anim" at r option widths from the centre (r > 0 into its
// second clip, else its first); nothing without two clips.
void ScrubRVADialAnim(const cGUIRVMovieNodeOwner& anim, f32 r);
// The colour nodes from option first on (cInfoPaneRVADialSwitch::ColorIndex).
void ColourRVADialNodes(const Rv::DynamicArray<cGUIRVMovieNodeOwner>& nodes, s32 first,
                        const Rv::DynamicArray<s32>& colors, s32 optionCount);

// Places the model node of the owner (a movie's root) on the scene space
// from now on, its world matrix brought up to date; nothing when either is
// missing.
void PlaceInfoPaneRoot(const cGUIRVMovieNodeOwner& root, Rv::Fp::Space* space);
// The root node of the screen's current movie (it changes with the
// orientation); invalid without one.
cGUIRVMovieNodeOwner InfoPaneRoot(const GUI::cGUIScreen* screen);
