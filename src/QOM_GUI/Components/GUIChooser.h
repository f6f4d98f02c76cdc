#pragma once
// Choosers: a caption ("Name") and one option out of a list, stepped with
// the pad's buttons, with two optional touch buttons ("PrevButton",
// "NextButton") or with a step gesture; the list wraps at both ends and
// the option text fades out and in on every change (0.1 of alpha per
// update). Events to the group: 1 focused, 4 selection changed (only while
// shown; a selection made before the chooser settles is shown silently).
//
// A settings screen builds a chooser in code:
//
//   cGUIChooserBase::sDescriptor d;
//   d.m_NextKey = GUI::kButtonRight;
//   d.m_PrevKey = GUI::kButtonLeft;
//   auto* c = new cGUIChooser(&group, movie, "Root.Options.Sound", d, kSoundId, 0.05f);
//   group.PostInitialize();                    // binds the nodes, no selection
//   c->AddOption("OPT_ON", 1);  c->AddOption("OPT_OFF", 0);
//   c->SetSelectedByData(1);                   // before activation: no event
//   group.Activate();
//   ... OnComponentEvent(4, kSoundId): c->GetSelectedData() ...
//
// Nodes under the chooser's node: "Name" (a static text node, required;
// its rectangle is the hit, navigation and layout area), "Anim"
// (required; clips "in", "out", "select", "default"), "Option" (a text
// node, required by the concrete choosers), "Btn" (a plane, optional),
// "Data" (optional; its "Tooltip" and "DMD" values). A movie without a
// required node is refused with a message naming the movie and the path;
// such a chooser stays hidden and takes no input.
//
// Option keys are UTF-8 text keys; an option holds at most 64 characters
// (a longer key is cut at a character boundary, logged). Nothing is
// allocated after the options are added.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchButton.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Matrix.h"
#include "rv/PureUcs2.h"

class cGameGUIRVAnim;
class cGUIRVTextNode;
class cRenderableTextObject;
namespace Rv {
class EffectMaterial;
namespace Fp {
class Transformable_MaxRectangle;
}  // namespace Fp
}  // namespace Rv

class cGUIChooserBase : public cBasicNavComponent {
  GUI_ABSTRACT_CLASS(cGUIChooserBase, cBasicNavComponent)

 public:
  enum eEvent : s32 { kEventFocused = 1, kEventChanged = 4 };
  enum eState : s32 { kWaiting = 0, kAppearing = 1, kSettled = 2, kFadingOut = 3, kFadingIn = 4, kLeaving = 5 };
  static constexpr s32 kMaxOptionLength = 64;
  static constexpr s32 kMaxKeyLength = 64;
  static constexpr f32 kFadeStep = 0.1f;
  static constexpr f32 kDisabledAlpha = 0.4f;
  // The gesture that steps the chooser by its vertical movement.
  static constexpr s32 kStepGesture = 8;

  // The index to select for a step from the current one (wrapped after).
  using tStepCallback = s32 (*)(void* context, s32 index, s32 step, cGUIChooserBase* chooser);

  struct sDescriptor {
    s32 m_NextKey = -1;
    s32 m_PrevKey = -1;
    void* m_CallbackContext = nullptr;  // null: no callback
    tStepCallback m_StepCallback = nullptr;
    bool m_NoConfirm = false;  // clear: the confirm button steps forward too
  };

  struct sOption {
    s32 m_TextLength = 0;
    u16 m_Text[kMaxOptionLength] = {};
    s32 m_StringIndex = -1;  // -1: the text is shown as it stands
    s32 m_Data = 0;
    Rv::PureUcs2 GetText() const { return Rv::PureUcs2(m_Text, m_TextLength); }
    // Writes a text in directly (cut to 64 units); it is not a key.
    void SetText(const Rv::PureUcs2& text);
    // The UTF-8 key as the text, up to 64 characters; the bytes taken
    // (fewer than the key's when it was cut).
    s32 SetKey(const Rv::PureString& key);
  };

  cGUIChooserBase();
  cGUIChooserBase(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                  const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay);
  ~cGUIChooserBase() override;

  void Initialize() override {}
  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  Rv::PureUcs2 GetTooltip() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(s32) override { OnFocused(); }
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  virtual void OnFocusChange();
  // Shows the selected option; its alpha; the placement of both texts.
  virtual void SetOption() = 0;
  virtual void SetOptionAlpha(f32 alpha) = 0;
  virtual void SetOptionPos() = 0;

  // The key's text is looked up when shown; a key the string table lacks
  // is shown as it stands.
  void AddOption(const Rv::PureString& key, s32 data);
  void SetSelected(s32 index);
  void SetSelectedByData(s32 data);
  // The option's display text: its text, or the string-table text of it.
  Rv::PureUcs2 GetOptionName(s32 index) const;
  // The caption: the name key override's text, or the Name node's "Text".
  Rv::PureUcs2 GetNameText() const;
  // The Data node's "DMD" value (empty without one).
  Rv::PureString GetDMDClipName() const;
  // The touch buttons' clicks.
  void OnClicked(s32 id);
  void OnClick(s32 id) { OnClicked(id); }

  // False when a required node was missing at the last binding.
  bool IsUsable() const { return m_Usable; }
  s32 GetState() const { return m_State; }
  s32 GetSelected() const { return m_Selected; }
  // The selected option's data (0 without a selection).
  s32 GetSelectedData() const;
  f32 GetOptionAlphaValue() const { return m_OptionAlpha; }
  f32 GetTargetAlpha() const { return m_TargetAlpha; }
  Rv::DynamicArray<sOption>& GetOptions() { return m_Options; }
  const Rv::DynamicArray<sOption>& GetOptions() const { return m_Options; }
  f32 GetAppearDelay() const { return m_AppearDelay; }
  void SetAppearDelay(f32 delay) { m_AppearDelay = delay; }
  void SetStepCallback(void* context, tStepCallback callback) {
    m_CallbackContext = context;
    m_StepCallback = callback;
  }
  // Keys longer than 64 bytes are refused (logged): false.
  bool SetNameKey(const Rv::PureString& key);
  bool SetTooltipKey(const Rv::PureString& key);
  cGUIAnimatedTouchButton* GetPrevButton() const { return m_PrevButton; }
  cGUIAnimatedTouchButton* GetNextButton() const { return m_NextButton; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

  // For the auto-navigation: the Name rectangle.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;

 protected:
  // The required child (null, logged, the chooser unusable, when missing).
  cGUIRVMovieNode* Require(const char* child);
  void Bind(cGUIRVMovieNodeOwner& handle, const char* child);
  void Step(s32 step);
  void PlayStepSound() const;
  void PlayClip(const char* name);
  s32 ClipIndex(const char* name) const;
  cGameGUIRVAnim* Anim() const;
  cRenderableTextObject* NameText() const;
  cGUIRVTextNode* NameNode() const;
  const Rv::Fp::Transformable_MaxRectangle* NameRectangle() const;
  // The Name node's "Text" from the string table (upper-cased when its
  // "ToUpperCase" is set), into the buffer.
  Rv::PureUcs2 CaptionText(bool useOverride, u16 (&buffer)[256]) const;
  // Lays the caption out with SetScaleText from its node's settings.
  void SetupNameText(bool useOverride = true);
  void SetCaptionAlpha(f32 alpha);
  void SetAlphas(f32 alpha);
  void ActivateButtons(bool on);
  // The concrete choosers' "Option" (required).
  void BindOption();
  cRenderableTextObject* OptionText() const;

  s32 m_State = kSettled;
  s32 m_NextKey = -1;
  s32 m_PrevKey = -1;
  s32 m_ThirdKey = -1;
  f32 m_OptionAlpha = 1.0f;
  f32 m_TargetAlpha = 1.0f;
  f32 m_AppearTimer = 0;
  f32 m_AppearDelay = 0;
  void* m_CallbackContext = nullptr;
  tStepCallback m_StepCallback = nullptr;
  Rv::DynamicArray<sOption> m_Options;
  s32 m_Selected = -1;
  cGUIRVMovieNodeOwner m_Name;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_Btn;
  cGUIRVMovieNodeOwner m_Data;
  cGUIRVMovieNodeOwner m_Option;
  tSimpleGUITouchButtonTarget<cGUIChooserBase> m_ButtonTarget{this};
  cGUIAnimatedTouchButton* m_PrevButton = nullptr;
  cGUIAnimatedTouchButton* m_NextButton = nullptr;
  tQOMAutoNavInterface<cGUIChooserBase> m_AutoNav{this};
  Rv::EmbeddedString<kMaxKeyLength> m_NameKey;
  Rv::EmbeddedString<kMaxKeyLength> m_TooltipKey;
  bool m_Usable = true;
};

// Caption and option side by side, aligned by the Name node's "HAlign"
// (2 centre, 5 right, anything else left); the option is localised.
class cGUIChooser : public cGUIChooserBase {
  GUI_CLASS(cGUIChooser, cGUIChooserBase)

 public:
  cGUIChooser() = default;
  cGUIChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
              const sDescriptor& descriptor, s32 id, f32 appearDelay);

  void SetupNodes() override;
  void OnFocusChange() override;
  void SetOption() override;
  void SetOptionAlpha(f32 alpha) override;
  void SetOptionPos() override;
};

// The option below the caption, shown as stored (never looked up).
class cMETROChooser : public cGUIChooserBase {
  GUI_CLASS(cMETROChooser, cGUIChooserBase)

 public:
  cMETROChooser() = default;
  cMETROChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay);

  void SetupNodes() override;
  void SetOption() override;
  void SetOptionAlpha(f32 alpha) override;
  void SetOptionPos() override;
};

// An option whose text names a texture file (".rvt") is shown as a
// picture on the Btn plane, 0.64 wide right after the caption; any other
// option as text. A picture that cannot be loaded shows the missing
// texture and the option's text beside it.
class cGUITextureChooser : public cGUIChooserBase {
  GUI_CLASS(cGUITextureChooser, cGUIChooserBase)

 public:
  static constexpr f32 kPictureWidth = 0.64f;

  cGUITextureChooser() = default;
  cGUITextureChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay);
  ~cGUITextureChooser() override;

  void SetupNodes() override;
  void Activate() override;
  void Deactivated() override;
  void SetOption() override;
  void SetOptionAlpha(f32 alpha) override;
  void SetOptionPos() override;

  bool IsTextMode() const { return m_TextMode; }
  bool IsPictureMissing() const { return m_Missing; }
  const cGUIRVTexture& GetTexture() const { return m_Texture; }

 private:
  cGUIRVTexture m_Texture;
  Rv::EffectMaterial* m_Material = nullptr;
  bool m_TextMode = true;
  bool m_Missing = false;
};
