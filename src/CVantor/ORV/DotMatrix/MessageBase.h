#pragma once
// Message templates as the display interfaces use them: GetMsg makes the
// runtime message an event or an animation's subtitle shows. The base
// template makes none; the templates that make messages derive from it.
//
// DotmatrixMessageClip ("DotmatrixMessageClip"): the horizontal band the
// messages of an event are confined to: "Offset" (s64, 0) and "Width" (s64,
// 128), both saved.
#include "DotMatrix/MsgBase.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class DotmatrixAnimation;

class DotmatrixMessageClip : public VTTarget {
  VT_TARGET(DotmatrixMessageClip, VTTarget)
  VT_FIELD(s64, Offset, 0)
  VT_FIELD(s64, Width, 128)
};

VT_OBJECT_PVP(VTObjectPVPDotmatrixMessageClip, DotmatrixMessageClip, "DotmatrixMessageClip");

// A template is also the ball manager's score-text template
// (ScoreTextTemplate: a message without animation, clip or text).
class MessageBase : public VTTarget, public ScoreTextTemplate {
  VT_TARGET(MessageBase, VTTarget)

  // A new runtime message for the animation, clip and data (each may be
  // none or empty); none here.
  virtual MsgBase* GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VTUcs2&) { return nullptr; }
  VTTarget* MakeMessage() override { return GetMsg(nullptr, nullptr, VTUcs2()); }
};

VT_OBJECT_PVP(VTObjectPVPMessageBase, MessageBase, "MessageBase");
