#pragma once
// cMETROTextSwitch: a row of words on the linear dial (for example the
// filters above a list). The owner fills the options (a string-table key
// or a literal text, and a user value) before activation; each activation
// measures them in the font of the child text node "Sample" (its font,
// "FontSize" and pixel correction) and lays them side by side, each as
// wide as its text plus 0.3. The row scrolls under the window of the
// "Area" child; the option under the window's reference point (the dial
// position) is drawn opaque, the others at alpha 0.5.
//
//   auto* filters = new cMETROTextSwitch(&group, movie, "Root.Filters", 6);
//   filters->AddOption(Rv::PureString("FILTER_ALL"), 0);
//   filters->AddOption(Rv::PureString("FILTER_NEW"), 1);
//   group.PostInitialize(); group.Activate();
//
// A tap on an option other than the reference one scrolls to it with the
// press sound. Linked to another switch (SetLinkedDial on both), the
// switch follows the other's motion to the option of the same user value.
// Right to left (SetRightToLeft) the row runs the other way and starts one
// window in. Activating the switch without options lays nothing out
// (logged). Keys and texts are cut at 32 and 64 characters.
//
// Nothing is allocated per frame once the switch is shown: each visible
// option draws with a text object of the graphics library's pool.
#include "GUI/Components/DialSwitch.h"
#include "GUI/GUIInputEvents.h"

#include "rv/DynamicArray.h"
#include "rv/PureUcs2.h"

class cRenderableTextObject;
class cGUIRVTextNode;

class cMETROTextSwitch : public cLinearSwitchBaseComponent {
  GUI_CLASS(cMETROTextSwitch, cLinearSwitchBaseComponent)

 public:
  static constexpr s32 kKeyCapacity = 32;
  static constexpr s32 kTextCapacity = 64;
  static constexpr f32 kPadding = 0.3f;
  static constexpr f32 kReferenceLead = 0.05f;
  static constexpr f32 kTextInset = 0.03f;
  static constexpr f32 kDimmedAlpha = 0.5f;
  static constexpr f32 kMeasureWidth = 100.0f;

  struct sOption {
    f32 m_Position = 0;
    f32 m_Width = 0;
    s32 m_KeyLength = 0;
    char m_Key[kKeyCapacity] = {};
    s32 m_TextLength = 0;
    u16 m_Text[kTextCapacity] = {};
    s32 m_UserData = -1;
  };

  cMETROTextSwitch();
  cMETROTextSwitch(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                   const Rv::PureString& path, s32 id);

  void Activate() override;
  void Update(f32 dt) override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnGesture(GUI::sGestureData& event) override;
  s32 GetReferenceOptionIndex() const override { return m_Reference; }
  s32 GetUserData(s32 option) const override;
  void StartLinkedSwitch() override { m_State = STATE_LINKED; }
  void LinkedSwitchFinished() override { m_State = STATE_IDLE; }
  void OnProcessLinkedSwitch(f32 dt) override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;
  virtual void GoToIndex(s32 option);

  // The owner's side.
  void AddOption(const Rv::PureString& key, s32 userData);
  void AddTextOption(const Rv::PureUcs2& text, s32 userData);
  void ClearOptions();
  void SetRightToLeft(bool on) { m_RightToLeft = on; }
  void SetOffset(f32 offset) { m_Offset = offset; }
  // The option shown after the next layout (consumed by it).
  void SetStartIndex(s32 option) { m_StartIndex = option; }

  const sOption& GetOption(s32 i) const { return m_Options[i]; }
  // The text object of a visible option (null when it is not visible).
  cRenderableTextObject* GetTextObject(s32 option) const;
  f32 GetMinTarget() const { return m_MinTarget; }
  f32 GetMinPosition() const { return m_MinPosition; }
  f32 GetMaxTarget() const { return m_MaxTarget; }
  f32 GetMaxPosition() const { return m_MaxPosition; }

 private:
  Rv::PureUcs2 TextOf(const sOption& option) const;
  const cGUIRVTextNode* Sample() const;
  f32 Begin(s32 option) const;
  f32 End(s32 option) const;
  f32 AreaWidth() const;
  // Scrolls to option i as a tap does (without its sound).
  void ScrollTo(s32 option);
  void PlaceTexts();

  Rv::DynamicArray<sOption> m_Options;
  s32 m_Reference = -1;
  s32 m_StartIndex = -1;
  cGUIRVMovieNodeOwner m_Sample;
  bool m_RightToLeft = false;
  f32 m_Offset = 0;
  // One per option: its text object while it is visible.
  Rv::DynamicArray<cRenderableTextObject*> m_Texts;
};
