/*
 * Plays model animations in two ways. A clip player moves a time in seconds through a loaded
 * animation and applies the pose to a model; the animation node binds that player to the model
 * node above it in Show, advances it in Process and stops it in Hide. Separately, the matrix
 * animations move a position between two bounds and turn it into an offset matrix for a target
 * model node. In both, choosing what to play and advancing it are separate steps, and Update does
 * nothing unless playing is set.
 */
#include "GUI/GUIRVAnimNode.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"

#include <cmath>

GUI_REGISTER(cGUIRVAnimNode, "cGUIRVAnimNode") {
  r.Setter("File", &Self::SetFile);
  r.Setter("Target", &Self::SetTarget);
  GUI_PROP(TimeCorrection);
  GUI_PROP(AutoLoop);
  GUI_PROP(ClipIndex);
}

// --- Clip player.

void cGameGUIRVAnim::Init(Rv::Fp::Model& model, Rv::Fp::Animation* animation) {
  m_Animation = animation;
  m_Instance.removeAll();
  if (m_Animation) {
    // The iterator works on the instance, so the instance has to be filled first. The SetTime(0)
    // at the end applies the first pose at once, before anything plays.
    model.createAnimationInstance(*m_Animation, m_Instance);
    m_Iterator.initialize(m_Instance);
  }
  m_Start = m_End = 0;
  m_ActiveClip = kNoClip;
  m_Playing = m_Reversed = m_Finished = m_Loop = false;
  SetTime(0);
}

void cGameGUIRVAnim::SetTime(f32 seconds) {
  m_Time = seconds;
  if (m_Animation) m_Iterator.setToAndApply(seconds);
}

s32 cGameGUIRVAnim::GetClipCount() const { return m_Animation ? m_Animation->clips().count() : 0; }

bool cGameGUIRVAnim::ClipTimes(s32 i, f32& start, f32& end) const {
  // The active clip is stored in a u8 where kNoClip means none, so an index that high cannot be
  // played even if the animation has such a clip.
  if (!m_Animation || i < 0 || i >= m_Animation->clips().count() || i >= kNoClip) {
    GUI::log_gui.write(Rv::logError, "GUI animation: clip %n is not one of its %n clips; nothing played", i,
                       GetClipCount());
    return false;
  }
  const Rv::Fp::Animation::Clip& clip = m_Animation->clips()[i];
  // Clip bounds are divided by the rate to get seconds: 30 to 60 at rate 30 gives 1 to 2. A rate
  // of zero counts as 1 to avoid the division by zero.
  const f32 rate = m_Animation->rate() != 0.0f ? m_Animation->rate() : 1.0f;
  start = clip.start / rate;
  end = clip.end / rate;
  return true;
}

void cGameGUIRVAnim::ActivateWhole() {
  if (!m_Animation) return;
  const f32 rate = m_Animation->rate() != 0.0f ? m_Animation->rate() : 1.0f;
  m_Start = 0;
  m_End = m_Animation->length() / rate;
  m_Finished = m_Reversed = false;
  SetTime(0);
}

void cGameGUIRVAnim::Activate(s32 i, bool reversed) {
  f32 start, end;
  // A bad index leaves the current clip and time untouched, which is why callers compare the
  // active clip afterwards to see whether the change took place.
  if (!ClipTimes(i, start, end)) return;
  // For reversed play the bounds swap, so m_Start is where play begins in both directions. Whether
  // it plays is left to the caller.
  m_Start = reversed ? end : start;
  m_End = reversed ? start : end;
  SetTime(m_Start);
  m_Finished = false;
  m_Reversed = reversed;
  m_ActiveClip = u8(i);
}

bool cGameGUIRVAnim::InvertClip(s32 from, s32 to) {
  f32 fromStart, fromEnd;
  if (m_Playing && from == m_ActiveClip && ClipTimes(from, fromStart, fromEnd)) {
    const f32 span = fromEnd - fromStart;
    // The new clip starts at the mirrored point. If from runs from 1 to 2 and stands at 1.25,
    // progress is 0.25, and a clip from 3 to 5 starts at 3 + 2 * 0.75 = 4.5. An empty clip counts
    // as complete, so the new one starts at its beginning.
    const f32 progress = span != 0.0f ? (m_Time - fromStart) / span : 1.0f;
    ActivateClip(to);
    if (m_ActiveClip == to) SetTime(m_Start + (m_End - m_Start) * (1.0f - progress));
  } else {
    ActivateClip(to);
  }
  if (m_ActiveClip == to) m_Playing = true;
  return true;
}

void cGameGUIRVAnim::InvertClip(s32 i) {
  f32 start, end;
  if (m_Playing && i == m_ActiveClip && ClipTimes(i, start, end)) {
    // The time is kept, so the clip runs back from where it is now instead of jumping to its end.
    m_Start = end;
    m_End = start;
    m_Reversed = true;
    m_Finished = false;
    return;
  }
  ActivateClipReverted(i);
  if (m_ActiveClip == i) m_Playing = true;
}

void cGameGUIRVAnim::Update(f32 dt) {
  if (!m_Playing) return;
  const auto finish = [this] {
    m_Playing = false;
    m_Reversed = false;
    m_Finished = true;
    m_ActiveClip = kNoClip;
    // Time is set to the exact end, so the last pose does not depend on the frame length.
    SetTime(m_End);
  };
  if (!m_Reversed) {
    const f32 t = m_Time + dt;
    if (t < m_End) {
      m_Time = t;
      if (m_Animation) m_Iterator.forwardToAndApply(t);
    } else if (m_Loop) {
      // The overshoot is kept to make the loop smooth: with a clip from 1 to 2, a time of 2.1
      // becomes 1.1.
      SetTime(t - m_End + m_Start);
    } else {
      finish();
    }
  } else {
    const f32 t = m_Time - dt;
    if (t > m_End) {
      // Backward play seeks to each time, as forwardToAndApply is used only for forward steps.
      SetTime(t);
    } else if (m_Loop) {
      SetTime(t - m_End + m_Start);
    } else {
      finish();
    }
  }
}

// --- Animation node.

cGUIRVAnimNode::cGUIRVAnimNode(const cGUIRVAnimNode& other)
    : cGUIRVLeafNode(other),
      m_AutoLoop(other.m_AutoLoop),
      m_ClipIndex(other.m_ClipIndex),
      m_FileIndex(other.m_FileIndex),
      m_TargetIndex(other.m_TargetIndex),
      m_Lib(other.m_Lib) {}

cGUIRVMovieNode* cGUIRVAnimNode::Clone(const cGUIRVMovieNode* parent) const { return CloneLeaf(*this, parent); }

namespace {

// lib: the library at work, registered with or not.
s32 RegisterFile(const cGUIRVMovieNode& node, const Rv::PureString& file, bool model, cGraphicsLib*& lib) {
  if (!GUICheckFile(node, file, "the file is absolute or holds '..'; refused:",
                    "no GUI graphics library to register the file with:", lib)) {
    return -1;
  }
  return model ? lib->FindModelNode(file) : lib->FindAnimNode(file);
}

}  // namespace

void cGUIRVAnimNode::SetFile(const Rv::PureString& file) { m_FileIndex = RegisterFile(*this, file, false, m_Lib); }

void cGUIRVAnimNode::SetTarget(const Rv::PureString& file) {
  // A local library is used here, so that setting Target does not replace the one File was
  // registered with. A refused Target gives -1, and Show then animates the owner's own model.
  cGraphicsLib* lib = nullptr;
  m_TargetIndex = RegisterFile(*this, file, true, lib);
}

void cGUIRVAnimNode::Show(cGraphicsLib* lib, Rv::Fp::Scene&) {
  SetFlag(FLAG_SHOWN, true);
  if (lib) m_Lib = lib;
  cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent);
  Rv::Fp::Model* model = owner ? (m_TargetIndex < 0 ? owner->GetModel() : owner->GetModel(m_TargetIndex)) : nullptr;
  Rv::Fp::Animation* animation = m_Lib ? m_Lib->GetAnimation(m_FileIndex) : nullptr;
  // An animation that did not load has neither clips nor length.
  if (animation && animation->clips().count() == 0 && animation->length() <= 0.0f) animation = nullptr;
  if (!model || !animation) {
    cGUIRVMovieScope::LogNode(*this,
                              !model ? "no model to animate (no model node above it, or no Target model shown)"
                                     : "the animation File did not load; nothing plays:",
                              m_Lib && m_FileIndex >= 0 ? m_Lib->GetAnimationNode(m_FileIndex).m_FileName.view()
                                                        : Rv::PureString());
    m_Anim.SetPlaying(false);
    return;
  }
  m_Anim.Init(*model, animation);
  // Without AutoLoop the player is ready at time 0 but does not start by itself.
  if (!m_AutoLoop) return;
  if (m_ClipIndex == -1) {
    m_Anim.ActivateWhole();
  } else {
    m_Anim.ActivateClip(m_ClipIndex);
    // Init left no clip active, so a mismatch here means that the clip was refused.
    if (m_Anim.GetActiveClip() != u8(m_ClipIndex)) return;
  }
  m_Anim.SetLoop(true);
  m_Anim.SetPlaying(true);
}

void cGUIRVAnimNode::Process(f32 dt) {
  if (!m_Anim.IsPlaying()) return;
  m_Anim.Update(dt * m_TimeCorrection);
  // The pose has changed, so the world matrix of the model node is out of date. This also covers
  // the frame in which the clip finishes.
  if (cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent)) owner->InvalidateWorldMatrix();
}

void cGUIRVAnimNode::Hide(cGraphicsLib*, Rv::Fp::Scene&) {
  m_Anim.SetPlaying(false);
  // Looping is cleared only where Show turned it on; a loop set by other code stays.
  if (m_AutoLoop) m_Anim.SetLoop(false);
  SetFlag(FLAG_SHOWN, false);
}

// --- Matrix animations.

cGUIModelAnimation::~cGUIModelAnimation() = default;

void cGUIModelAnimation::SetTarget(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVModelNode* modelNode) {
  m_Target.Set(movie, modelNode);
}

void cGUIModelAnimation::Play(f32 speed) {
  m_Speed = speed;
  m_Playing = true;
}

void cGUIModelAnimation::Play(f32 speed, f32 from, f32 to, bool seek) {
  m_Speed = speed;
  m_Playing = true;
  // Update needs the lower bound below the upper one, so they swap for backward play: from 1 to 0
  // at speed -2 gives bounds 0 and 1. Without seek, a position outside the bounds is clamped and
  // play stops at the next Update.
  m_Lower = speed > 0 ? from : to;
  m_Upper = speed > 0 ? to : from;
  if (seek) Seek(from);
}

void cGUIModelAnimation::PlayTo(f32 target, f32 speed) {
  // The direction follows from the target, so speed is given as a positive number. From 0.8 to 0.3
  // at speed 2, the lower bound becomes 0.3 and the speed -2.
  if (target < m_Position) {
    m_Lower = target;
    m_Upper = 1.0f;
    m_Speed = -speed;
  } else {
    m_Lower = 0.0f;
    m_Upper = target;
    m_Speed = speed;
  }
  m_Playing = true;
}

void cGUIModelAnimation::Apply(bool validate) {
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_Target.GetNode());
  // Without a model node the position still advances, but no matrix is set.
  if (!model) return;
  Rv::Matrix_float matrix;
  Seek_(m_Position, matrix);
  model->SetOffsetMatrix(matrix);
  if (validate) model->ValidateWorldMatrix();
}

void cGUIModelAnimation::Seek(f32 position) {
  m_Position = position;
  Apply(false);
}

void cGUIModelAnimation::Update(f32 dt) {
  // A step of zero is skipped because play often starts exactly on a bound, and the tests below
  // would stop it before it had moved.
  if (!m_Playing || std::fabs(dt) < 1e-6f) return;
  m_Position += dt * m_Speed;
  if (m_Position >= m_Upper) {
    m_Position = m_Upper;
    m_Playing = false;
  } else if (m_Position <= m_Lower) {
    m_Position = m_Lower;
    m_Playing = false;
  }
  Apply(true);
}

void cGUIModelAnimation::Reset() {
  // The bounds are kept, so a later Play with only a speed uses them again.
  m_Target.Invalidate();
  m_Position = 0;
  m_Speed = 0;
  m_Playing = false;
}

void cGUIBasicModelAnimation::Init(const Rv::Matrix_float& from, const Rv::Matrix_float& to) {
  m_From = from;
  m_To = to;
}

void cGUIBasicModelAnimation::Seek_(f32 position, Rv::Matrix_float& out) {
  out.loadInterpolated_acute_noscale(m_From, m_To, position);
  // Elements 12 and 13 are cut to hundredths, towards zero: 1.237 becomes 1.23 and -1.237 becomes
  // -1.23. Small changes in position may therefore leave them the same.
  out[12] = f32(s32(out[12] * 100.0f)) / 100.0f;
  out[13] = f32(s32(out[13] * 100.0f)) / 100.0f;
}
