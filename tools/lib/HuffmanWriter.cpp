/*
 * Turns symbol counts into length-limited Huffman code lengths, the lengths into code values in
 * one of two orders, and a table of lengths into a run-length form that goes to a bit stream. The
 * output of runLengthCode is the input of writeCodeLengths, which runs the same length and code
 * builders on the 19-symbol alphabet of that form. No state is kept between calls. Both code
 * builders index arrays of 16, so lengths must not exceed 15.
 */
#include "lib/HuffmanWriter.h"

#include <algorithm>
#include <queue>

namespace RvTools {

namespace {

// Plain Huffman code lengths (unlimited) for the used symbols.
void buildLengths(const std::vector<u32>& counts, const std::vector<s32>& used, std::vector<u8>& lengths,
                  int& maxLength) {
  // A leaf has left at -1 and its symbol in right; an inner node holds two node indices.
  struct Node {
    u64 weight;
    s32 left;
    s32 right;
  };
  std::vector<Node> nodes;
  using Item = std::pair<u64, s32>;
  // Smallest weight first and, on equal weights, the older node, so the same counts give the same
  // lengths. used must not be empty, as the root is read from the queue at the end.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (s32 s : used) {
    nodes.push_back({counts[static_cast<size_t>(s)], -1, s});
    queue.push({nodes.back().weight, s32(nodes.size()) - 1});
  }
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second});
    queue.push({nodes.back().weight, s32(nodes.size()) - 1});
  }
  // Depths from the root down.
  maxLength = 0;
  std::vector<std::pair<s32, int>> stack = {{queue.top().second, 0}};
  while (!stack.empty()) {
    const auto [index, depth] = stack.back();
    stack.pop_back();
    const Node& node = nodes[static_cast<size_t>(index)];
    if (node.left < 0) {
      lengths[static_cast<size_t>(node.right)] = static_cast<u8>(depth);
      maxLength = std::max(maxLength, depth);
    } else {
      stack.push_back({node.left, depth + 1});
      stack.push_back({node.right, depth + 1});
    }
  }
}

}  // namespace

std::vector<u8> huffmanLengths(const std::vector<u32>& counts, int maxLength) {
  std::vector<u8> lengths(counts.size(), 0);
  std::vector<s32> used;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] > 0) used.push_back(s32(s));
  }
  if (used.empty()) return lengths;
  // A lone symbol would be the root at depth 0, which would read as having no code.
  if (used.size() == 1) {
    lengths[static_cast<size_t>(used[0])] = 1;
    return lengths;
  }
  // Flatten the counts until the longest code fits.
  std::vector<u32> weights = counts;
  // Halving with the low bit set keeps used weights above 0: 9, 4, 1 become 5, 3, 1. At worst they
  // all reach 1 and the tree is balanced, so maxLength must have room for that: 19 symbols need 5
  // bits.
  for (;;) {
    int longest = 0;
    buildLengths(weights, used, lengths, longest);
    if (longest <= maxLength) return lengths;
    for (s32 s : used) weights[static_cast<size_t>(s)] = (weights[static_cast<size_t>(s)] >> 1) | 1;
  }
}

std::vector<u32> canonicalCodes(const std::vector<u8>& lengths) {
  u32 perLength[16] = {};
  for (u8 l : lengths) ++perLength[l];
  perLength[0] = 0;
  u32 next[16] = {};
  u32 code = 0;
  // Lengths 2, 1, 3, 3 start at 0 for length 1, 2 for length 2 and 6 for length 3, giving the
  // codes 10, 0, 110, 111.
  for (int l = 1; l < 16; ++l) {
    next[l] = code;
    code = (code + perLength[l]) << 1;
  }
  std::vector<u32> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

std::vector<u32> reversedCodes(const std::vector<u8>& lengths) {
  u32 perLength[16] = {};
  int longest = 0;
  for (u8 l : lengths) {
    if (!l) continue;
    ++perLength[l];
    longest = std::max(longest, int(l));
  }
  u32 next[16] = {};
  // Works from the longest length down: lengths 2, 1, 3, 3 start at 0 for length 3 and at 1 for
  // lengths 2 and 1, giving 01, 1, 000, 001.
  for (int l = longest; l > 1; --l) next[l - 1] = (next[l] + perLength[l]) >> 1;
  std::vector<u32> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

void runLengthCode(const u8* lengths, s32 count, std::vector<CodeLengthSymbol>& out) {
  for (s32 i = 0; i < count;) {
    const u8 value = lengths[i];
    s32 run = 1;
    while (i + run < count && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      // 140 zeros become one symbol 18 with extra 127 (138 zeros) and two literal zeros.
      while (run >= 11) {
        const s32 n = std::min(run, 138);
        out.push_back({18, static_cast<u8>(n - 11)});
        run -= n;
      }
      if (run >= 3) {
        out.push_back({17, static_cast<u8>(run - 3)});
        run = 0;
      }
      for (; run > 0; --run) out.push_back({0, 0});
      continue;
    }
    // The length itself, then repeats of it.
    out.push_back({value, 0});
    --run;
    while (run >= 3) {
      const s32 n = std::min(run, 6);
      out.push_back({16, static_cast<u8>(n - 3)});
      run -= n;
    }
    for (; run > 0; --run) out.push_back({value, 0});
  }
}

void writeCodeLengths(BitWriter& bits, const std::vector<CodeLengthSymbol>& symbols, CodeOrder order) {
  std::vector<u32> counts(19, 0);
  for (const CodeLengthSymbol& s : symbols) ++counts[s.symbol];
  // The limit is 7 because each length is stored in 3 bits.
  const std::vector<u8> lengths = huffmanLengths(counts, 7);
  const std::vector<u32> codes = order == CodeOrder::Canonical ? canonicalCodes(lengths) : reversedCodes(lengths);
  for (u8 l : lengths) bits.put(l, 3);
  for (const CodeLengthSymbol& s : symbols) {
    bits.put(codes[s.symbol], lengths[s.symbol]);
    if (s.symbol == 16) bits.put(s.extra, 2);
    if (s.symbol == 17) bits.put(s.extra, 3);
    if (s.symbol == 18) bits.put(s.extra, 7);
  }
}

}  // namespace RvTools
