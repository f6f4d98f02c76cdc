#pragma once
// Run-time texts on a text node of a screen's movie.
//
// cDynamicTextComponent: a text that changes while the screen is up; a new
// text fades the shown one out and itself in, 0.1 of opacity per update
// (so a change takes the same number of frames at any frame rate). Bound
// to a group node it shows "Text" below it and fits an optional
// "Background" around the laid-out text (0.3 units wider on each side,
// 0.1 higher, fading over that margin).
//
// cSimpleLabelComponent: a text laid out at once, no animation; its owner
// shows it.
//
// cBlinkingLabelComponent: a text whose opacity pulses between two values
// (|sin| of the time since activation times the rate) while active.
//
//   auto* title = new cDynamicTextComponent(&group, movie, "Root.Title", 3);
//   title->SetText(name);          // fades over from the shown one
#include "GUI/GUIBasicComponent.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/Ucs2.h"

class cRenderableTextObject;

// Lays a text out into the text node of a handle by its "VAlign",
// "HAlign", "FontSize" and "ToUpperCase"; the text object, or null when the
// handle has none.
cRenderableTextObject* LayOutLabelText(const cGUIRVMovieNodeOwner& text, const Rv::PureUcs2& value);

class cDynamicTextComponent : public cBasicGUIComponent {
 public:
  enum eState : s32 { STATE_STEADY = 0, STATE_FADING_OUT = 1, STATE_FADING_IN = 2 };
  static constexpr f32 kFadeStep = 0.1f;
  static constexpr f32 kBorderX = 0.3f;
  static constexpr f32 kBorderY = 0.1f;

  cDynamicTextComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                        const Rv::PureString& path, s32 id);

  void SetText(const Rv::PureUcs2& text);
  void ForceText(const Rv::PureUcs2& text);

  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  s32 GetState() const { return m_State; }
  f32 GetAlpha() const { return m_Alpha; }
  f32 GetTargetAlpha() const { return m_TargetAlpha; }
  Rv::PureUcs2 GetText() const { return m_Text; }
  const cGUIRVMovieNodeOwner& GetBackground() const { return m_Background; }
  const cGUIRVMovieNodeOwner& GetTextNode() const { return m_TextNode; }

 private:
  void LayOut();
  void GiveAlpha(f32 alpha) const;

  Rv::Ucs2 m_Text;
  s32 m_State = STATE_STEADY;
  f32 m_Alpha = 0;
  f32 m_TargetAlpha = 0;
  cGUIRVMovieNodeOwner m_Background;
  cGUIRVMovieNodeOwner m_TextNode;
};

class cSimpleLabelComponent : public cBasicGUIComponent {
 public:
  cSimpleLabelComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                        const Rv::PureString& path, s32 id, bool excludeFromParentVisibility);

  // The localised text of the key.
  void SetText(const Rv::PureString& key);
  void SetText(const Rv::PureUcs2& text);

  void Activate() override { SetFlag(kActive, true); }
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override { SetFlag(kActive, false); }
  void SetupNodes() override;

 private:
  bool m_ExcludeFromParentVisibility;
};

class cBlinkingLabelComponent : public cBasicGUIComponent {
 public:
  struct sDescriptor {
    f32 m_MinAlpha = 0;
    f32 m_MaxAlpha = 1;
    f32 m_Rate = 1;  // radians of the pulse per second
  };

  cBlinkingLabelComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                          const Rv::PureString& path, const sDescriptor& descriptor, s32 id);

  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override;
  void SetupNodes() override {}

  f32 GetTime() const { return m_Time; }

 private:
  sDescriptor m_Descriptor;
  f32 m_Time = 0;
};
