#pragma once
// Small generated animations for the table host's element tests: a
// linear channel whose value is the frame number, driving one float of a
// node's matrix (element 12, the x translation), so that a node's pose
// reads back as the frame shown.
#include "lib/RvaWriter.h"

#include "rv/MemoryInputStream.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"
#include "rv/scene/Transformable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvtest {

// Frames 0 ... 100 at the rate; clips as given (start, end in frames).
// With a node name the channel drives that node (by name, offset added to
// the frame), otherwise the model's first animatable.
inline std::vector<u8> frameAnimationBytes(float rate, const std::vector<std::pair<float, float>>& clips,
                                           const char* node = nullptr, float offset = 0.0f) {
  RvTools::RvaAnimation a;
  a.length = 100.0f;
  a.rate = rate;
  for (size_t i = 0; i < clips.size(); ++i) a.addClip("clip" + std::to_string(i), clips[i].first, clips[i].second);
  const RvTools::RvaChannel channel = RvTools::RvaChannel::linearFloat({{0.0f, offset}, {100.0f, 100.0f + offset}});
  if (node) {
    a.addNamedNode(0x200000, node, 12, channel);
  } else {
    a.addNode(0, 12, channel);
  }
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(a, bytes, error)) << error;
  return bytes;
}

inline bool loadAnimation(Rv::Fp::Animation& animation, const std::vector<u8>& bytes) {
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  return animation.loadableLoad(Rv::PureString("anim.rva"), in, nullptr);
}

// The frame a node shows: its matrix element 12.
inline float shownFrame(const Rv::Fp::Model& model, const char* node) {
  auto* t = dynamic_cast<Rv::Fp::Transformable*>(model.findSpaceByName(Rv::PureString(node)));
  return t ? t->matrix().m[12] : -1.0f;
}

}  // namespace rvtest
