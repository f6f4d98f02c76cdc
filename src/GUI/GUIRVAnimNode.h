#pragma once
// GUI animation players.
//
// cGameGUIRVAnim plays the clips of an animation file on a model: a clip
// forwards or reversed, looping or once; InvertClip swaps a partly played
// clip for its counterpart at the mirrored progress (an opening clip at
// 30 % continues as its closing clip at 70 %). Times are seconds (clip
// values over the animation's rate); every time set is applied to the
// model at once. After a clip played once to its end the player is
// finished and its active clip is 255.
//
// cGUIRVAnimNode binds an animation file ("File") to its parent model
// node's model, or to the model of the library node "Target", and plays it
// each Process scaled by "TimeCorrection"; with "AutoLoop" it loops clip
// "ClipIndex" (-1: the whole animation) from Show on.
//
// cGUIModelAnimation moves a model node between two placements through its
// offset matrix; cGUIBasicModelAnimation interpolates two matrices and
// keeps the translation on hundredths.
//
// Bad data: a "File" that did not load, a "Target" no library node holds
// or a clip index outside the animation leaves the player inert, logged.
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/Matrix.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"

namespace Rv::Fp {
class Animation;
class Model;
}  // namespace Rv::Fp

class cGUIRVModelNode;

class cGameGUIRVAnim {
 public:
  static constexpr u8 kNoClip = 255;

  cGameGUIRVAnim() = default;
  cGameGUIRVAnim(const cGameGUIRVAnim&) = delete;
  cGameGUIRVAnim& operator=(const cGameGUIRVAnim&) = delete;

  // A null animation leaves the player inert (nothing plays, nothing is
  // applied).
  void Init(Rv::Fp::Model& model, Rv::Fp::Animation* animation);
  void ActivateClip(s32 i) { Activate(i, false); }
  void ActivateClipReverted(s32 i) { Activate(i, true); }
  bool InvertClip(s32 from, s32 to);
  void InvertClip(s32 i);
  void Update(f32 dt);
  // The time, applied to the model.
  void SetTime(f32 seconds);
  // Plays the whole animation (0 to its length) from 0.
  void ActivateWhole();

  f32 GetTime() const { return m_Time; }
  f32 GetClipStart() const { return m_Start; }
  f32 GetClipEnd() const { return m_End; }
  bool IsPlaying() const { return m_Playing; }
  bool IsReversed() const { return m_Reversed; }
  bool IsFinished() const { return m_Finished; }
  bool IsLooping() const { return m_Loop; }
  u8 GetActiveClip() const { return m_ActiveClip; }
  s32 GetClipCount() const;
  Rv::Fp::Animation* GetAnimation() const { return m_Animation; }
  void SetPlaying(bool playing) { m_Playing = playing; }
  void SetLoop(bool loop) { m_Loop = loop; }

 private:
  // Clip i from its start (reversed: from its end), finished cleared.
  void Activate(s32 i, bool reversed);
  // Clip i's start and end in seconds; false (logged) for an index outside
  // the clips.
  bool ClipTimes(s32 i, f32& start, f32& end) const;

  Rv::Fp::Animation* m_Animation = nullptr;
  Rv::Fp::AnimationInstance m_Instance;
  Rv::Fp::AnimationIterator m_Iterator;
  f32 m_Time = 0;
  f32 m_Start = 0;
  f32 m_End = 0;
  bool m_Playing = false;
  bool m_Reversed = false;
  bool m_Finished = false;
  bool m_Loop = false;
  u8 m_ActiveClip = kNoClip;
};

class cGUIRVAnimNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVAnimNode, cGUIRVMovieNode)

 public:
  cGUIRVAnimNode() : cGUIRVLeafNode(KIND_ANIM, FLAG_PROCESSED | FLAG_VISIBLE) {}
  cGUIRVAnimNode(const cGUIRVAnimNode& other);
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool) override {}

  cGameGUIRVAnim& GetAnim() { return m_Anim; }
  s32 GetFileIndex() const { return m_FileIndex; }
  s32 GetTargetIndex() const { return m_TargetIndex; }

  // Properties: the files are registered with the library when read.
  void SetFile(const Rv::PureString& file);
  void SetTarget(const Rv::PureString& file);

  GUI_MEMBER(f32, TimeCorrection, 1.0f)
  GUI_MEMBER(bool, AutoLoop, false)
  GUI_MEMBER(s8, ClipIndex, -1)

 private:
  cGameGUIRVAnim m_Anim;
  s32 m_FileIndex = -1;
  s32 m_TargetIndex = -1;
  cGraphicsLib* m_Lib = nullptr;
};

class cGUIModelAnimation {
 public:
  cGUIModelAnimation() = default;
  virtual ~cGUIModelAnimation();
  cGUIModelAnimation(const cGUIModelAnimation&) = delete;
  cGUIModelAnimation& operator=(const cGUIModelAnimation&) = delete;

  virtual void SetTarget(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVModelNode* modelNode);
  virtual void Play(f32 speed);
  virtual void Play(f32 speed, f32 from, f32 to, bool seek);
  virtual void PlayTo(f32 target, f32 speed);
  virtual void Seek(f32 position);
  virtual void Update(f32 dt);
  virtual void Stop() { m_Playing = false; }
  virtual void Reset();
  virtual void Seek_(f32 position, Rv::Matrix_float& out) = 0;

  f32 GetPosition() const { return m_Position; }
  f32 GetSpeed() const { return m_Speed; }
  f32 GetLowerBound() const { return m_Lower; }
  f32 GetUpperBound() const { return m_Upper; }
  bool IsPlaying() const { return m_Playing; }
  const cGUIRVMovieNodeOwner& GetTarget() const { return m_Target; }

 protected:
  // The matrix of the position on the target model node.
  void Apply(bool validate);

  cGUIRVMovieNodeOwner m_Target;
  f32 m_Position = 0;
  f32 m_Speed = 0;
  f32 m_Lower = 0;
  f32 m_Upper = 1;
  bool m_Playing = false;
};

class cGUIBasicModelAnimation : public cGUIModelAnimation {
 public:
  void Init(const Rv::Matrix_float& from, const Rv::Matrix_float& to);
  void Seek_(f32 position, Rv::Matrix_float& out) override;

 private:
  Rv::Matrix_float m_From;
  Rv::Matrix_float m_To;
};
