#pragma once
// The 16-bit key codes of the packed (_A) channel kinds: tick times coded as
// deltas, rotations as four 16-bit codes of which one is left out and
// rebuilt, translations and scales as 16-bit codes on an offset and a step.
//
// A key code begins with a flags byte F. Its bits 6 and 7 give the key's
// time: bit 6 set, an explicit delta follows (two bytes when bit 7 is set,
// else one unsigned byte); bit 6 clear, the delta is the second default
// step when bit 7 is set, else the first. Ticks add up in 16 bits with
// wrap-around, starting from minus the first default step, so that a first
// key on the first default step lies at tick 0.
//
// A rotation flags byte R: bits 0-1 the component d left out (x, y, z, w);
// bit 2 negates the rebuilt component; bits 3, 4 and 5 say, for each of the
// other three components in increasing order, whether a signed byte delta on
// the previous key's code follows (set) or the 16-bit code itself (clear).
// The missing code is the rounded square root of 32767^2 minus the squares
// of the other three, or 0 when that leaves less than 1.
//
// Three-component codes (translation, scale) take three base-3 digits of
// the low five bits of their flags byte, x first: 0 the previous code, 1 the
// previous code plus a signed byte, 2 a 16-bit code.
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/InputStream.h"
#include "rv/Types.h"

#include <bit>
#include <cmath>

namespace Rv::AnimationPacked {

// A rotation code's value: code x (1/32767) (single precision).
inline constexpr float kRotationScale = std::bit_cast<float>(0x38000100u);

inline constexpr u8 kExplicitDelta = 0x40;
inline constexpr u8 kSecondStep = 0x80;
// Key flags of the transform kinds: the rotation is the previous key's.
inline constexpr u8 kSameRotation = 0x20;

// Key i's tick time as a float, for the key search (keys with a u16 tick).
template <class Key>
auto tickTimes(const Key* keys) {
  return [keys](s32 i) { return static_cast<float>(keys[i].tick); };
}

// The tick times of a key list.
class TickDecoder {
 public:
  // Reads the two default steps (each stored minus one).
  void begin(InputStream& stream) {
    m_step[0] = static_cast<u16>(stream.fread_le_u16() + 1);
    m_step[1] = static_cast<u16>(stream.fread_le_u16() + 1);
    m_previous = static_cast<u16>(-m_step[0]);
  }
  // The next key's tick time, reading the delta that flags calls for.
  u16 next(InputStream& stream, u8 flags) {
    u16 delta;
    if (flags & kExplicitDelta) {
      delta = (flags & kSecondStep) ? stream.fread_le_u16() : stream.fread_u8();
    } else {
      delta = m_step[(flags & kSecondStep) ? 1 : 0];
    }
    m_previous = static_cast<u16>(m_previous + delta);
    return m_previous;
  }

 private:
  u16 m_step[2] = {1, 1};
  u16 m_previous = 0;
};

// The rounded root of m = 32767^2 - a^2 - b^2 - c^2, 0 when m < 1. The sum
// is taken exactly (codes that overflow 32 bits leave nothing).
inline s16 rebuiltComponent(s16 a, s16 b, s16 c) {
  const s64 m = 32767ll * 32767 - s64(a) * a - s64(b) * b - s64(c) * c;
  if (m < 1) return 0;
  const float root = std::sqrt(static_cast<float>(m));
  // Nearest, ties to even, whatever the floating-point environment says.
  float whole = std::floor(root);
  const float rest = root - whole;
  if (rest > 0.5f || (rest == 0.5f && std::fmod(whole, 2.0f) != 0.0f)) whole += 1.0f;
  return static_cast<s16>(whole);  // at most 32767
}

// Reads a rotation flags byte's components into codes, which hold the
// previous key's codes and receive this key's.
inline void readRotation(InputStream& stream, u8 flags, s16 (&codes)[4]) {
  const int missing = flags & 3;
  s16* stored[3];
  for (int i = 0, j = 0; i < 4; ++i) {
    if (i != missing) stored[j++] = &codes[i];
  }
  for (int j = 0; j < 3; ++j) {
    if (flags & (0x08 << j)) {
      *stored[j] = static_cast<s16>(*stored[j] + stream.fread_s8());
    } else {
      *stored[j] = stream.fread_le_s16();
    }
  }
  const s16 w = rebuiltComponent(*stored[0], *stored[1], *stored[2]);
  codes[missing] = (flags & 0x04) ? static_cast<s16>(-w) : w;
}

// Reads three 16-bit codes by the base-3 digits of flags & 0x1F; codes
// hold the previous key's.
inline void readTriple(InputStream& stream, u8 flags, u16 (&codes)[3]) {
  int digits = flags & 0x1F;
  for (u16& code : codes) {
    switch (digits % 3) {
      case 1:
        code = static_cast<u16>(code + stream.fread_s8());
        break;
      case 2:
        code = stream.fread_le_u16();
        break;
      default:
        break;
    }
    digits /= 3;
  }
}

// The segment parameter of channel time t between keys at ticks from and
// to, with inverseRate the channel time of one tick.
inline float tickParameter(float t, float inverseRate, u16 from, u16 to) {
  return (t - inverseRate * from) / (inverseRate * static_cast<float>(to - from));
}

// The rotation of four codes: code x (1/32767).
inline Quaternion_float rotation(const s16* r) {
  constexpr float s = kRotationScale;
  return {r[0] * s, r[1] * s, r[2] * s, r[3] * s};
}

// The codes of a and b interpolated at u as floats, then normalised, or
// (for blending) only scaled by 1/32767.
inline Quaternion_float rotationBetween(const s16* a, const s16* b, float u, bool normalise) {
  const float v = 1.0f - u;
  const Quaternion_float q(v * a[0] + u * b[0], v * a[1] + u * b[1], v * a[2] + u * b[2], v * a[3] + u * b[3]);
  return normalise ? AnimationPlacement::normalized(q) : q * kRotationScale;
}

// Three components of unsigned codes on an offset and a step: offset_i +
// step_i x code_i, or of the codes of a and b interpolated at u.
template <class Out>
void triple(Out& out, const Point3_float& offset, const Point3_float& step, const u16* code) {
  for (int c = 0; c < 3; ++c) out[c] = offset[c] + step[c] * code[c];
}
template <class Out>
void tripleBetween(Out& out, const Point3_float& offset, const Point3_float& step, const u16* a, const u16* b,
                   float u) {
  const float v = 1.0f - u;
  for (int c = 0; c < 3; ++c) out[c] = offset[c] + step[c] * (v * a[c] + u * b[c]);
}

// The key codes of the packed placement kinds: each key's flags byte, tick,
// translation codes and (unless the flags say kSameRotation) rotation codes,
// each code coded on the previous key's.
class PlacementDecoder {
 public:
  void begin(InputStream& stream) { m_ticks.begin(stream); }
  // Reads one key's flags, tick, translation and rotation; returns the flags.
  template <class Key>
  u8 next(InputStream& stream, Key& key) {
    const u8 flags = stream.fread_u8();
    key.tick = m_ticks.next(stream, flags);
    readTriple(stream, flags, m_translation);
    if (!(flags & kSameRotation)) readRotation(stream, stream.fread_u8(), m_rotation);
    for (int c = 0; c < 3; ++c) key.translation[c] = m_translation[c];
    for (int c = 0; c < 4; ++c) key.rotation[c] = m_rotation[c];
    return flags;
  }

 private:
  TickDecoder m_ticks;
  u16 m_translation[3] = {0, 0, 0};
  s16 m_rotation[4] = {0, 0, 0, 0};
};

}  // namespace Rv::AnimationPacked
