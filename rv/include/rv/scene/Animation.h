#pragma once
// Rv::Fp::Animation: a loadable animation file (".rva"): named clips (time
// ranges) and channel nodes. A node names its target (an index into a
// model's animatable list, or an animatable category with a name), the
// parameter handed to the target's setters, and one channel.
//
// An animation never touches scene objects itself: it is bound to a model
// first (AnimationInstance.h), and every instance bound to it shares its
// channels.
//
// Times: callers pass seconds; channels, clip bounds and the length are in
// channel time, seconds x rate. A player that plays clip k seeks to
// start / rate seconds.
//
// The file, little-endian, counts 32-bit:
//   u32 header word, u32 header word (read, not checked)
//   u32 format version; u32 reserved
//   f32 length; f32 rate (version 7 and later only; 1.0 before)
//   u32 loop mode (0 once, 1 loop)
//   s32 clip count; per clip: u8 name length n (at most 24), n bytes of
//     name, f32 start, f32 end
//   s32 node count; per node: s32 target; when the target is 0x100000 or
//     more, the target's name (u8 length, 255 for none, then the bytes);
//     s32 parameter; the channel (u32 type id of the float-channel family
//     and the kind's record; id 0 for none)
// Nothing follows the last node.
//
// The reader refuses, as corrupt data, negative counts, a clip name longer
// than its 24 bytes, a negative target, and every channel its family
// refuses (unknown and abstract kinds, key counts the data cannot hold).
// A refused or short file goes to the stream's error handler and leaves the
// animation as it was.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/Loadable.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv::Fp {

class Animation : public Loadable {
 public:
  static constexpr s32 kClipNameCapacity = 24;

  struct Clip {
    u32 nameLength = 0;
    char nameBytes[kClipNameCapacity] = {};
    f32 start = 0.0f;  // channel time
    f32 end = 0.0f;

    PureString name() const { return PureString(nameBytes, static_cast<s32>(nameLength)); }
  };

  struct Node {
    // Below kFirstAnimatableCategory an index into the model's animatable
    // list, otherwise a category.
    s32 target = 0;
    IString name;  // for a category target only
    s32 parameter = 0;
    SharedPointer<AnimationChannel_float> channel;  // empty for channel id 0
  };

  Animation() = default;
  ~Animation() override;

  using Loadable::loadableLoad;
  // Reads the two header words and the rest of the file; true when it was
  // read (failures go to the stream's error handler).
  bool loadableLoad(const PureString& name, InputStream& stream, LoadEvents* events) override;
  // Reads the file from the format version on.
  void load(InputStream& stream, LoadEvents* events);
  void loadableDestroy() override { destroy(); }
  // Releases the name, the clips, the nodes' channels and names: an empty
  // animation.
  void destroy();

  // The index of the first clip whose name has these bytes, or -1 when
  // there is none (or the name is empty). clipIndexByName is for callers
  // that know the clip is there: a missing one is logged as an error.
  s32 findClipIndexByName(const PureString& name) const;
  s32 clipIndexByName(const PureString& name) const;

  f32 length() const { return m_length; }
  f32 rate() const { return m_rate; }
  u32 loopMode() const { return m_loopMode; }
  const DynamicArray<Clip>& clips() const { return m_clips; }
  const DynamicArray<Node>& nodes() const { return m_nodes; }
  // For the channel operations that change every holder at once (cut,
  // addToValues, multiplyValues).
  DynamicArray<Node>& nodes() { return m_nodes; }

 private:
  f32 m_length = 0.0f;
  f32 m_rate = 1.0f;
  u32 m_loopMode = 0;
  DynamicArray<Clip> m_clips;
  DynamicArray<Node> m_nodes;
};

}  // namespace Rv::Fp
