/*
 * Builds the bytes of an animation file from an RvaAnimation, and an RvaAnimation from lines of
 * text. The channel factories encode their keys straight away into a little-endian record, so
 * writeRva only checks limits and copies each record after its type id. In the text direction,
 * parseRvaText cuts the input into lines, tokenize splits a line, and statement adds the result to
 * the animation, calling channelOf for the channel part. Limits on name lengths are tested in
 * writeRva alone, so a text that parses can still be refused there.
 */
#include "lib/RvaWriter.h"

#include "rv/scene/AnimationChannel_Packed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace RvTools {

namespace {

// Writes the lowest byte first whatever the host's byte order: 0x00415652 becomes 52 56 41 00.
void put32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

void put16(std::vector<u8>& out, u32 v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}

void putFloat(std::vector<u8>& out, float f) {
  u32 bits;
  std::memcpy(&bits, &f, 4);
  put32(out, bits);
}

// Builds the record shared by the linear and list kinds: a 32-bit key count, then time and value
// for each key, so two keys take 4 + 2 * 8 = 20 bytes. keyCount repeats the count outside the
// record because writeRva does not look into records.
RvaChannel keyed(u32 typeId, const std::vector<std::pair<float, float>>& keys) {
  RvaChannel channel;
  channel.typeId = typeId;
  channel.keyCount = s32(keys.size());
  put32(channel.record, u32(keys.size()));
  for (auto [t, v] : keys) {
    putFloat(channel.record, t);
    putFloat(channel.record, v);
  }
  return channel;
}

}  // namespace

RvaChannel RvaChannel::linearFloat(const std::vector<std::pair<float, float>>& keys) { return keyed(0x3003, keys); }

RvaChannel RvaChannel::listFloat(const std::vector<std::pair<float, float>>& keys) { return keyed(0x3007, keys); }

RvaChannel RvaChannel::translationRotation(const std::vector<RvaPlacementKey>& keys) {
  RvaChannel channel;
  channel.typeId = 0x3223;
  channel.keyCount = s32(keys.size());
  put32(channel.record, u32(keys.size()));
  for (const RvaPlacementKey& key : keys) {
    putFloat(channel.record, key.time);
    for (float v : key.translation) putFloat(channel.record, v);
    for (float v : key.rotation) putFloat(channel.record, v);
  }
  return channel;
}

namespace {

// Whether code b is code a plus a signed byte (16-bit wrap-around).
bool byteDelta(u16 a, u16 b, s8& delta) {
  // The subtraction is taken modulo 65536, so going from code 65535 to code 2 is a delta of 3 and
  // not -65533. delta is set only when the result is true.
  const s16 d = s16(u16(b - a));
  if (d < -128 || d > 127) return false;
  delta = s8(d);
  return true;
}

}  // namespace

// Encodes each key against the one before it, so the previous tick, translation codes and rotation
// codes are carried through the loop. A key is one flags byte followed by just the parts that the
// flags announce.
RvaChannel RvaChannel::packedTranslationRotation(float tickRate, const std::vector<RvaPlacementKey>& keys) {
  RvaChannel channel;
  channel.typeId = 0x3225;
  channel.keyCount = s32(keys.size());
  std::vector<u8>& out = channel.record;
  float offset[3] = {0, 0, 0}, step[3] = {0, 0, 0};
  for (int c = 0; c < 3 && !keys.empty(); ++c) {
    float lo = keys[0].translation[c], hi = lo;
    for (const RvaPlacementKey& key : keys) {
      lo = std::min(lo, key.translation[c]);
      hi = std::max(hi, key.translation[c]);
    }
    offset[c] = lo;
    // Codes 0 to 65535 span lo to hi. An axis that does not move gets step 0, which the key loop
    // tests before dividing, so its codes are all 0.
    step[c] = (hi - lo) / 65535.0f;
  }
  std::vector<u16> ticks;
  for (const RvaPlacementKey& key : keys) ticks.push_back(u16(std::lround(key.time * tickRate)));
  // The spacing of the first two keys becomes the default step, and a key that keeps to it stores
  // no tick at all. With fewer than two keys the step is 1.
  const u16 firstStep = ticks.size() > 1 ? u16(ticks[1] - ticks[0]) : 1;

  putFloat(out, tickRate);
  for (float v : offset) putFloat(out, v);
  for (float v : step) putFloat(out, v);
  put32(out, u32(keys.size()));
  put16(out, u16(firstStep - 1));
  put16(out, u16(firstStep - 1));

  // Starts one step before tick 0, modulo 65536, so a first key at tick 0 matches the default
  // step. With a step of 10 and a first key at tick 5 the delta is 15, which is stored.
  u16 previousTick = u16(-firstStep);
  u16 previousTranslation[3] = {0, 0, 0};
  s16 previousRotation[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < keys.size(); ++i) {
    const RvaPlacementKey& key = keys[i];
    // Collected apart because the flags byte goes before it and is complete only after the
    // rotation is done.
    std::vector<u8> body;
    u8 flags = 0;
    const u16 delta = u16(ticks[i] - previousTick);
    if (delta != firstStep) {
      // 0x40 alone announces a one-byte tick delta, 0x40 with 0x80 a two-byte one.
      flags |= 0x40;
      if (delta > 255) {
        flags |= 0x80;
        put16(body, delta);
      } else {
        body.push_back(u8(delta));
      }
    }
    previousTick = ticks[i];

    // One base-3 digit per axis: 0 for an unchanged code, 1 for a signed byte delta, 2 for a full
    // 16-bit code. Going from z down to x leaves x in the lowest digit, so x unchanged, y by a
    // byte and z in full give (2 * 3 + 1) * 3 + 0 = 21. The largest value, 26, fits in five bits.
    int digits = 0;
    for (int c = 2; c >= 0; --c) {
      const float units = step[c] > 0 ? (key.translation[c] - offset[c]) / step[c] : 0.0f;
      const u16 code = u16(std::clamp(std::lround(units), 0l, 65535l));
      digits *= 3;
      s8 d;
      if (code == previousTranslation[c]) {
      } else if (byteDelta(previousTranslation[c], code, d)) {
        digits += 1;
      } else {
        digits += 2;
      }
    }
    // The codes follow in x, y, z order.
    for (int c = 0, k = digits; c < 3; ++c, k /= 3) {
      const float units = step[c] > 0 ? (key.translation[c] - offset[c]) / step[c] : 0.0f;
      const u16 code = u16(std::clamp(std::lround(units), 0l, 65535l));
      if (k % 3 == 1) body.push_back(u8(s8(s16(u16(code - previousTranslation[c])))));
      if (k % 3 == 2) put16(body, code);
      // Updated only in this second loop, since both loops must compare against the previous key's
      // codes.
      previousTranslation[c] = code;
    }
    flags |= u8(digits);

    // The rotation: the largest component is rebuilt.
    float q[4];
    const float length = std::sqrt(key.rotation[0] * key.rotation[0] + key.rotation[1] * key.rotation[1] +
                                   key.rotation[2] * key.rotation[2] + key.rotation[3] * key.rotation[3]);
    // A zero quaternion has no direction and is written as the identity, 0 0 0 1.
    for (int c = 0; c < 4; ++c) q[c] = length > 0 ? key.rotation[c] / length : (c == 3 ? 1.0f : 0.0f);
    int missing = 0;
    for (int c = 1; c < 4; ++c) {
      if (std::fabs(q[c]) > std::fabs(q[missing])) missing = c;
    }
    s16 codes[4];
    int stored[3];
    for (int c = 0, j = 0; c < 4; ++c) {
      if (c == missing) continue;
      codes[c] = s16(std::clamp(std::lround(q[c] * 32767.0f), -32767l, 32767l));
      stored[j++] = c;
    }
    // Rebuilt from the three rounded codes and not from q, so previousRotation holds what can be
    // worked out from the written data, and the next key's deltas start from those codes.
    const s16 rebuilt = Rv::AnimationPacked::rebuiltComponent(codes[stored[0]], codes[stored[1]], codes[stored[2]]);
    codes[missing] = q[missing] < 0 ? s16(-rebuilt) : rebuilt;
    if (std::equal(codes, codes + 4, previousRotation)) {
      flags |= Rv::AnimationPacked::kSameRotation;
    } else {
      // Bits 0 and 1 hold the index of the left-out component, bit 2 its sign, and bits 3 to 5
      // tell which of the three stored ones are byte deltas. Leaving out a negative w, with only
      // the first stored one a delta, gives 3 + 4 + 8 = 15.
      u8 rotationFlags = u8(missing | (q[missing] < 0 ? 0x04 : 0));
      std::vector<u8> components;
      for (int j = 0; j < 3; ++j) {
        const int c = stored[j];
        s8 d;
        // The delta is against the same component of the previous key, even if that one was left
        // out there and rebuilt.
        if (byteDelta(u16(previousRotation[c]), u16(codes[c]), d)) {
          rotationFlags |= u8(0x08 << j);
          components.push_back(u8(d));
        } else {
          put16(components, u16(codes[c]));
        }
      }
      body.push_back(rotationFlags);
      body.insert(body.end(), components.begin(), components.end());
      std::copy(codes, codes + 4, previousRotation);
    }
    out.push_back(flags);
    out.insert(out.end(), body.begin(), body.end());
  }
  return channel;
}

RvaChannel RvaChannel::constantFloat(float value) {
  RvaChannel channel;
  channel.typeId = 0x3006;
  putFloat(channel.record, value);
  return channel;
}

// Runs the checks before the first byte is written, so a refused animation leaves out empty. No
// offsets are stored: where a field lies depends on the version, names and records before it, so
// the order of the writes is the layout.
bool writeRva(const RvaAnimation& a, std::vector<u8>& out, std::string& error, bool unchecked) {
  out.clear();
  if (!unchecked) {
    if (a.version < 7 && a.rate != 1.0f) {
      error = "a file of version " + std::to_string(a.version) + " has no rate (it reads as 1)";
      return false;
    }
    for (const RvaClip& clip : a.clips) {
      if (clip.name.size() > 24) {
        error = "clip name longer than 24 bytes: " + clip.name;
        return false;
      }
    }
    for (size_t i = 0; i < a.nodes.size(); ++i) {
      const RvaNode& node = a.nodes[i];
      if (node.target < 0) {
        error = "node " + std::to_string(i) + ": negative target";
        return false;
      }
      if (u32(node.target) >= RvaAnimation::kFirstCategory && node.name.size() > 254) {
        error = "node " + std::to_string(i) + ": name longer than 254 bytes";
        return false;
      }
      // Only a count of exactly 0 is refused; -1 marks channels that carry no count, such as
      // constant, raw and none.
      if (node.channel.keyCount == 0) {
        error = "node " + std::to_string(i) + ": channel without keys";
        return false;
      }
    }
  }
  put32(out, a.header[0]);
  put32(out, a.header[1]);
  put32(out, a.version);
  put32(out, a.reserved);
  putFloat(out, a.length);
  if (a.version >= 7) putFloat(out, a.rate);
  put32(out, a.loopMode);
  put32(out, u32(a.clips.size()));
  for (const RvaClip& clip : a.clips) {
    const size_t n = clip.name.size() < 255 ? clip.name.size() : 255;
    out.push_back(u8(n));
    out.insert(out.end(), clip.name.begin(), clip.name.begin() + std::ptrdiff_t(n));
    putFloat(out, clip.start);
    putFloat(out, clip.end);
  }
  put32(out, u32(a.nodes.size()));
  for (const RvaNode& node : a.nodes) {
    put32(out, u32(node.target));
    // Compared as signed, so a negative target let through by unchecked counts as an index and
    // gets no name.
    if (node.target >= s32(RvaAnimation::kFirstCategory)) {
      if (node.nullName) {
        out.push_back(255);
      } else {
        // Cut at 254 because a length byte of 255 stands for a missing name.
        const size_t n = node.name.size() < 254 ? node.name.size() : 254;
        out.push_back(u8(n));
        out.insert(out.end(), node.name.begin(), node.name.begin() + std::ptrdiff_t(n));
      }
    }
    put32(out, u32(node.parameter));
    put32(out, node.channel.typeId);
    if (node.channel.typeId != 0) out.insert(out.end(), node.channel.record.begin(), node.channel.record.end());
  }
  return true;
}

// --- The text form.

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into tokens; false on an unterminated quote.
bool tokenize(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token token{{}, true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash takes the next character literally, so \n inside quotes gives the letter n.
        // As the last character of the line it is kept as itself, and the quote then counts as
        // unclosed.
        if (line[i] == '\\' && i + 1 < line.size()) {
          token.text += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          token.text += line[i++];
        }
      }
      if (!closed) return false;
      tokens.push_back(std::move(token));
    } else {
      // A plain token also ends at '#', so 12#note reads as 12. A quote in the middle of one is an
      // ordinary character.
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return true;
}

// Accepts an optional minus, then decimal or 0x digits, with a magnitude up to 0xFFFFFFFF: -0x10
// gives -16. The callers narrow the range further, and value is left alone on failure.
bool integer(const std::string& text, s64& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  int base = 10;
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  u64 magnitude = 0;
  auto [q, ec] = std::from_chars(p, end, magnitude, base);
  if (ec != std::errc() || q != end || p == end || magnitude > 0xFFFFFFFFull) return false;
  value = negative ? -s64(magnitude) : s64(magnitude);
  return true;
}

bool number(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && !text.empty();
}

bool hexBytes(const std::string& text, std::vector<u8>& out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    u8 byte = 0;
    auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
    if (ec != std::errc() || p != text.data() + i + 2) return false;
    out.push_back(byte);
  }
  return true;
}

// The channel from tokens[first] on.
bool channelOf(const std::vector<Token>& tokens, size_t first, RvaChannel& channel, std::string& error) {
  if (first >= tokens.size()) {
    error = "channel missing";
    return false;
  }
  const std::string& kind = tokens[first].text;
  const size_t values = tokens.size() - first - 1;
  if (kind == "none") {
    if (values != 0) {
      error = "none takes nothing";
      return false;
    }
    channel = RvaChannel::none();
    return true;
  }
  if (kind == "linear" || kind == "list") {
    if (values == 0 || values % 2) {
      error = kind + " takes pairs of time and value";
      return false;
    }
    std::vector<std::pair<float, float>> keys;
    for (size_t i = first + 1; i < tokens.size(); i += 2) {
      float t, v;
      if (!number(tokens[i].text, t) || !number(tokens[i + 1].text, v)) {
        error = "bad key " + tokens[i].text + " " + tokens[i + 1].text;
        return false;
      }
      keys.emplace_back(t, v);
    }
    channel = kind == "linear" ? RvaChannel::linearFloat(keys) : RvaChannel::listFloat(keys);
    return true;
  }
  if (kind == "constant") {
    float v;
    if (values != 1 || !number(tokens[first + 1].text, v)) {
      error = "constant takes one value";
      return false;
    }
    channel = RvaChannel::constantFloat(v);
    return true;
  }
  if (kind == "tq" || kind == "tqa") {
    size_t first_key = first + 1;
    float rate = 1.0f;
    if (kind == "tqa") {
      // Written as !(rate > 0) so that a NaN is refused along with zero and negative rates.
      if (values < 1 || !number(tokens[first + 1].text, rate) || !(rate > 0)) {
        error = "tqa takes a tick rate first";
        return false;
      }
      ++first_key;
    }
    const size_t numbers = tokens.size() - first_key;
    if (numbers == 0 || numbers % 8) {
      error = kind + " takes keys of time, translation x y z and rotation x y z w";
      return false;
    }
    std::vector<RvaPlacementKey> keys;
    for (size_t i = first_key; i < tokens.size(); i += 8) {
      RvaPlacementKey key;
      float* fields[8] = {&key.time,        &key.translation[0], &key.translation[1], &key.translation[2],
                          &key.rotation[0], &key.rotation[1],    &key.rotation[2],    &key.rotation[3]};
      for (size_t j = 0; j < 8; ++j) {
        if (!number(tokens[i + j].text, *fields[j])) {
          error = "bad number " + tokens[i + j].text;
          return false;
        }
      }
      keys.push_back(key);
    }
    channel = kind == "tq" ? RvaChannel::translationRotation(keys) : RvaChannel::packedTranslationRotation(rate, keys);
    return true;
  }
  if (kind == "raw") {
    s64 id;
    std::vector<u8> record;
    if (values < 1 || values > 2 || !integer(tokens[first + 1].text, id) || id < 0 ||
        (values == 2 && !hexBytes(tokens[first + 2].text, record))) {
      error = "raw takes a type id and hex bytes";
      return false;
    }
    channel = RvaChannel::raw(u32(id), std::move(record));
    return true;
  }
  error = "unknown channel kind " + kind;
  return false;
}

// Needs at least one token, which parseRvaText ensures. A scalar word with wrong arguments falls
// through the tests to the last error. Scalar statements overwrite earlier ones, while clips and
// nodes are appended in text order.
bool statement(const std::vector<Token>& t, RvaAnimation& a, std::string& error) {
  const std::string& word = t[0].text;
  auto u32At = [&](size_t i, u32& out) {
    s64 v;
    if (i >= t.size() || !integer(t[i].text, v) || v < 0) return false;
    out = u32(v);
    return true;
  };
  auto s32At = [&](size_t i, s32& out) {
    s64 v;
    if (i >= t.size() || !integer(t[i].text, v) || v < -0x80000000ll || v > 0x7FFFFFFF) return false;
    out = s32(v);
    return true;
  };
  auto floatAt = [&](size_t i, float& out) { return i < t.size() && number(t[i].text, out); };
  if (word == "version" && t.size() == 2 && u32At(1, a.version)) return true;
  if (word == "header" && t.size() == 3 && u32At(1, a.header[0]) && u32At(2, a.header[1])) return true;
  if (word == "reserved" && t.size() == 2 && u32At(1, a.reserved)) return true;
  if (word == "length" && t.size() == 2 && floatAt(1, a.length)) return true;
  if (word == "rate" && t.size() == 2 && floatAt(1, a.rate)) return true;
  if (word == "loop" && t.size() == 2 && u32At(1, a.loopMode)) return true;
  if (word == "clip" && t.size() == 4) {
    RvaClip clip{t[1].text, 0, 0};
    if (floatAt(2, clip.start) && floatAt(3, clip.end)) {
      a.clips.push_back(std::move(clip));
      return true;
    }
  }
  if (word == "node") {
    RvaNode node;
    if (!s32At(1, node.target) || !s32At(2, node.parameter)) {
      error = "node takes a target index and a parameter";
      return false;
    }
    if (node.target >= s32(RvaAnimation::kFirstCategory)) {
      error = "an index target lies below 0x100000 (use named)";
      return false;
    }
    if (!channelOf(t, 3, node.channel, error)) return false;
    a.nodes.push_back(std::move(node));
    return true;
  }
  if (word == "named") {
    RvaNode node;
    u32 category;
    if (!u32At(1, category) || t.size() < 3 || !s32At(3, node.parameter)) {
      error = "named takes a category, a name and a parameter";
      return false;
    }
    if (category < RvaAnimation::kFirstCategory) {
      error = "a category is 0x100000 or more";
      return false;
    }
    node.target = s32(category);
    node.name = t[2].text;
    if (!channelOf(t, 4, node.channel, error)) return false;
    a.nodes.push_back(std::move(node));
    return true;
  }
  error = "cannot read: " + word;
  return false;
}

}  // namespace

// Stops at the first line that fails, and out then still holds what the earlier lines gave.
bool parseRvaText(std::string_view text, RvaAnimation& out, std::string& error) {
  out = RvaAnimation();
  std::vector<Token> tokens;
  size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string message;
    if (!tokenize(line, tokens)) {
      message = "unterminated quote";
    } else if (tokens.empty()) {
      continue;
    } else if (statement(tokens, out, message)) {
      continue;
    }
    error = "line " + std::to_string(lineNumber) + ": " + message;
    return false;
  }
  return true;
}

}  // namespace RvTools
