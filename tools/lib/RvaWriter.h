#pragma once
// Writes animation files (".rva", read by Rv::Fp::Animation) and reads the
// readable text form that tools/rvapack converts.
//
// Text form, one statement per line, '#' to the end of a line a comment;
// names with spaces in double quotes (\" and \\ inside):
//   version 7                    format version (7 has a rate; default 7)
//   header 0x00415652 0          the two header words (default as shown)
//   length 100                   end of the animation, in channel time
//   rate 30                      channel-time units per second (version 7)
//   loop 1                       0 once, 1 loop
//   clip intro 0 60              a clip: name, start, end (channel time)
//   node 3 0 linear 0 0 10 100   index target, parameter, channel
//   named 0x200000 Flipper 1 ... category target, name, parameter, channel
// Channels: none | linear t v t v ... | list t v ... | constant v |
//           tq t x y z qx qy qz qw ... (translation and rotation keys) |
//           tqa <ticks per unit> t x y z qx qy qz qw ... (the same, packed) |
//           raw <type id> <hex bytes of the record>
// Numbers are decimal or 0x-hexadecimal integers, and decimal floats.
#include "rv/Types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RvTools {

// A key of translation and rotation (x, y, z, w).
struct RvaPlacementKey {
  float time = 0.0f;
  float translation[3] = {0.0f, 0.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct RvaChannel {
  u32 typeId = 0;           // 0: no channel
  std::vector<u8> record;   // the kind's record after the type id
  s32 keyCount = -1;        // keyed kinds: the number of keys written

  static RvaChannel none() { return {}; }
  // AnimationChannel_float_Linear_float (0x3003), keys (time, value).
  static RvaChannel linearFloat(const std::vector<std::pair<float, float>>& keys);
  // AnimationChannel_float_List_float (0x3007): stepped keys.
  static RvaChannel listFloat(const std::vector<std::pair<float, float>>& keys);
  // AnimationChannel_float_Constant_float (0x3006).
  static RvaChannel constantFloat(float value);
  // AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float
  // (0x3223): keys in increasing time.
  static RvaChannel translationRotation(const std::vector<RvaPlacementKey>& keys);
  // Its packed form (0x3225, no header flags): times rounded to ticks at
  // tickRate per unit of channel time (increasing, spanning at most 65535
  // ticks), translations on 16-bit codes over the keys' range, rotations
  // normalised to 16-bit codes with the largest component left out.
  static RvaChannel packedTranslationRotation(float tickRate, const std::vector<RvaPlacementKey>& keys);
  // Any kind: its type id and record as they are.
  static RvaChannel raw(u32 typeId, std::vector<u8> record) { return {typeId, std::move(record), -1}; }
};

struct RvaClip {
  std::string name;
  float start = 0.0f;
  float end = 0.0f;
};

struct RvaNode {
  s32 target = 0;          // an index below 0x100000, or a category
  std::string name;        // category targets only
  bool nullName = false;   // category target without a name (length 255)
  s32 parameter = 0;
  RvaChannel channel;
};

struct RvaAnimation {
  static constexpr u32 kHeaderWord0 = 0x00415652;  // "RVA"
  static constexpr u32 kHeaderWord1 = 0;
  static constexpr u32 kFirstCategory = 0x100000;

  u32 header[2] = {kHeaderWord0, kHeaderWord1};
  u32 version = 7;
  u32 reserved = 0;
  float length = 0.0f;
  float rate = 1.0f;
  u32 loopMode = 0;
  std::vector<RvaClip> clips;
  std::vector<RvaNode> nodes;

  void addClip(std::string name, float start, float end) { clips.push_back({std::move(name), start, end}); }
  void addNode(s32 index, s32 parameter, RvaChannel channel) {
    nodes.push_back({index, {}, false, parameter, std::move(channel)});
  }
  void addNamedNode(u32 category, std::string name, s32 parameter, RvaChannel channel) {
    nodes.push_back({s32(category), std::move(name), false, parameter, std::move(channel)});
  }
};

// The file's bytes. Unless unchecked, false with a message for what the
// game would refuse or misread: a rate other than 1 below version 7, a clip
// name beyond 24 bytes, a node name beyond 254 bytes, a negative target, a
// keyed channel without keys. Unchecked writes what it is given (names cut
// to 255 bytes), for tests of the reader.
bool writeRva(const RvaAnimation& animation, std::vector<u8>& out, std::string& error, bool unchecked = false);

// The text form (above) into an animation. False with a message naming the
// line.
bool parseRvaText(std::string_view text, RvaAnimation& out, std::string& error);

}  // namespace RvTools
