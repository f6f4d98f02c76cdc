/*
 * Reads an animation from a stream: timing values, named clips, and nodes that each tie a channel
 * to a target and one of its parameters. loadableLoad steps over two leading words and passes on
 * to load, which fills locals and replaces the members only when the last read has succeeded.
 * destroy puts the object back to its empty state. Clips are afterwards found by name, with or
 * without a log entry for a miss.
 */
#include "rv/scene/Animation.h"

#include "rv/graphics/Animatable.h"
#include "rv/graphics/AnimationLog.h"
#include "rv/InputStream.h"
#include "rv/SysError.h"

#include <cstring>

namespace Rv::Fp {

namespace {

// The error code has to be set first, because failRead does not return.
[[noreturn]] void corrupt(InputStream& stream, const char* what) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

// A count read from the file. The lists grow as their records arrive, so a
// count the data does not hold runs into the end of the data instead of
// allocating its size first.
s32 readCount(InputStream& stream, const char* what) {
  const s32 n = stream.fread_le_s32();
  if (n < 0) corrupt(stream, what);
  return n;
}

// Limits what a count can claim up front: a count of 1000000 reserves 256 records, and the list
// grows from there.
constexpr s32 kFirstReserve = 256;

}  // namespace

Animation::~Animation() = default;

bool Animation::loadableLoad(const PureString&, InputStream& stream, LoadEvents* events) {
  stream.fread_le_u32();
  stream.fread_le_u32();
  load(stream, events);
  return true;
}

void Animation::load(InputStream& stream, LoadEvents*) {
  // Keep the channel module (and with it every kind's registration) in
  // each program that reads animations.
  (void)ForceLink::animationChannels;

  const u32 version = stream.fread_le_u32();
  stream.fread_le_u32();  // reserved
  const f32 length = stream.fread_le_float();
  // Files before version 7 have no rate field; reading one would shift everything after it. They
  // get 1.0, as destroy sets.
  const f32 rate = version >= 7 ? stream.fread_le_float() : 1.0f;
  const u32 loopMode = stream.fread_le_u32();

  DynamicArray<Clip> clips;
  const s32 clipCount = readCount(stream, "negative animation clip count");
  clips.reserve(clipCount < kFirstReserve ? clipCount : kFirstReserve);
  for (s32 i = 0; i < clipCount; ++i) {
    Clip& clip = clips.add();
    const u8 n = stream.fread_u8();
    // Tested before the read, because the name goes into a fixed buffer inside the clip.
    if (n > kClipNameCapacity) corrupt(stream, "animation clip name longer than 24 bytes");
    stream.fread(clip.nameBytes, n);
    clip.nameLength = n;
    clip.start = stream.fread_le_float();
    clip.end = stream.fread_le_float();
  }

  DynamicArray<Node> nodes;
  const s32 nodeCount = readCount(stream, "negative animation node count");
  nodes.reserve(nodeCount < kFirstReserve ? nodeCount : kFirstReserve);
  for (s32 i = 0; i < nodeCount; ++i) {
    Node& node = nodes.add();
    node.target = stream.fread_le_s32();
    if (node.target < 0) corrupt(stream, "negative animation target");
    // Only targets from kFirstAnimatableCategory upwards are followed by a name; smaller values
    // stand alone.
    if (node.target >= static_cast<s32>(kFirstAnimatableCategory)) stream.fread_1ln(node.name);
    node.parameter = stream.fread_le_s32();
    node.channel = AnimationChannel_float::read(stream);
  }

  m_length = length;
  m_rate = rate;
  m_loopMode = loopMode;
  m_clips = std::move(clips);
  m_nodes = std::move(nodes);
}

void Animation::destroy() {
  setLoadableName(PureString());
  m_clips = DynamicArray<Clip>();
  m_nodes = DynamicArray<Node>();
  m_length = 0.0f;
  m_rate = 1.0f;
  m_loopMode = 0;
}

s32 Animation::findClipIndexByName(const PureString& name) const {
  // An empty name finds nothing, even if a clip's stored name is empty.
  if (name.isEmpty()) return -1;
  for (s32 i = 0; i < m_clips.count(); ++i) {
    const Clip& clip = m_clips[i];
    if (static_cast<s32>(clip.nameLength) == name.length() &&
        std::memcmp(clip.nameBytes, name.data(), static_cast<std::size_t>(name.length())) == 0)
      return i;
  }
  return -1;
}

// For callers that expect the clip to exist: a miss is logged, and -1 is still returned.
s32 Animation::clipIndexByName(const PureString& name) const {
  const s32 i = findClipIndexByName(name);
  if (i < 0) {
    log_animation.write(logError, "animation \"%n\" has no clip \"%n\"", loadableName().view(), name);
  }
  return i;
}

}  // namespace Rv::Fp
