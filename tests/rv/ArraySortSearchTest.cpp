/*
 * Checks sorting, binary search and little-endian reading on the array classes. Sorting is
 * compared with a reference that repeats the same steps on a vector, because the sort isn't stable
 * and the exact final order of equal keys is part of what is tested. Records carry their starting
 * position to make that order visible. The searches take a three-way comparison and inclusive
 * bounds, and the reading tests use a small in-memory stream that throws when it runs out of
 * bytes.
 */
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Record {
  int key;
  int index;  // original position, to tell equal keys apart
  bool operator==(const Record& other) const { return key == other.key && index == other.index; }
};

// Compares the key alone, so records with equal keys count as equal for the sort while their
// equality operator still tells them apart.
struct ByKey {
  bool operator()(const Record& a, const Record& b) const { return a.key < b.key; }
};

// A straightforward transcription of the sort's steps over a vector, used
// as the reference for the order in which equal keys end up.
class ReferenceSort {
 public:
  explicit ReferenceSort(std::vector<Record>& v) : m_v(v) {}

  // Both bounds are inclusive, so an empty range has last = first - 1 and passes through both
  // loops untouched. Ranges above 7 elements are partitioned and shorter ones use selection. Any
  // change in the order of comparisons or swaps can change where equal keys end up.
  void sort(int first, int last) {
    while (last - first + 1 > 7) {
      // For the range 0..7 this gives q1 = 2, mid = 4 and q3 = 6.
      const int q1 = (last + 3 * first + 1) / 4;
      const int q3 = (3 * last + first + 3) / 4;
      const int mid = (last + first + 1) / 2;
      medianOfThreeTo(first, q1, q3);
      medianOfThreeTo(last, q1, q3);
      // After these three exchanges the keys satisfy mid <= first <= last, so the median of the
      // three sits at first and serves as the pivot.
      if (less(last, mid)) swap(mid, last);
      if (less(last, first)) swap(first, last);
      if (less(first, mid)) swap(mid, first);
      // Puts a key no greater than the pivot at first + 1. It stops the downward scan, as the key
      // at last stops the upward one, so neither scan needs a bounds check.
      swap(mid, first + 1);
      const int pivot = m_v[first].key;
      int i = first + 1;
      int j = last;
      while (true) {
        // Both scans step before they compare and stop on keys equal to the pivot. Equal keys are
        // therefore swapped too, which is one reason the sort isn't stable.
        i += 1;
        while (m_v[i].key < pivot) i += 1;
        j -= 1;
        while (pivot < m_v[j].key) j -= 1;
        if (i >= j) break;
        swap(i, j);
      }
      // j is now the last place holding a key no greater than the pivot, so this swap puts the
      // pivot in its final position.
      swap(first, j);
      sort(first, j - 1);  // the left part first, then the right part
      // The right part is handled by the loop instead of a second recursive call.
      first = j + 1;
    }
    for (int p = first; p <= last - 1; ++p) {
      int best = p;
      for (int r = p + 1; r <= last; ++r) {
        // The strict comparison keeps the earliest of equal smallest keys.
        if (m_v[r].key < m_v[best].key) best = r;
      }
      swap(p, best);
    }
  }

 private:
  bool less(int a, int b) const { return m_v[a].key < m_v[b].key; }
  void swap(int a, int b) { std::swap(m_v[a], m_v[b]); }

  // The element at `at` is left alone unless it is strictly below or
  // strictly above both others; then the nearer of the two (the one at b on
  // a tie) takes its place.
  void medianOfThreeTo(int at, int b, int c) {
    // Keys 1, 5, 3 bring in the 3 from c, and keys 9, 5, 3 bring in the 5 from b. With 1, 5, 5 the
    // tie goes to b.
    const int x = m_v[at].key, y = m_v[b].key, z = m_v[c].key;
    if (x < y && x < z) {
      swap(at, z < y ? c : b);
    } else if (y < x && z < x) {
      swap(at, y < z ? c : b);
    }
  }

  std::vector<Record>& m_v;
};

// A linear congruential generator: unsigned arithmetic wraps, so the sequence is the same on each
// run. The low 8 bits are dropped because they repeat with short periods.
unsigned nextRandom(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Returns seven key lists of length n, in the order the failure message numbers them from 0. For n
// = 5, ascending is 0 0 1 1 2, descending is 2 2 1 1 0 and organPipe is 0 1 2 1 0. The seed is
// advanced for the caller, so each size gets fresh random keys.
std::vector<std::vector<int>> keyPatterns(int n, unsigned& seed) {
  std::vector<std::vector<int>> patterns;
  std::vector<int> fewKeys, manyKeys, equal, ascending, descending, organPipe, alternating;
  for (int i = 0; i < n; ++i) {
    fewKeys.push_back(static_cast<int>(nextRandom(seed) % 4));
    manyKeys.push_back(static_cast<int>(nextRandom(seed) % 1000));
    equal.push_back(5);
    ascending.push_back(i / 2);
    descending.push_back((n - i) / 2);
    organPipe.push_back(std::min(i, n - 1 - i));
    alternating.push_back(i % 2);
  }
  for (auto* p : {&fewKeys, &manyKeys, &equal, &ascending, &descending, &organPipe, &alternating}) patterns.push_back(*p);
  return patterns;
}

Rv::DynamicArray<Record> toArray(const std::vector<Record>& v) {
  Rv::DynamicArray<Record> a;
  for (const Record& r : v) a.add(r);
  return a;
}

std::vector<Record> toVector(const Rv::DynamicArray<Record>& a) { return std::vector<Record>(a.begin(), a.end()); }

TEST(QuickSort, MatchesReferenceForSmallSizes) {
  unsigned seed = 12345;
  // Sizes 0 to 40 cover the empty range, pure selection up to 7 and partitioning from 8 on.
  for (int n = 0; n <= 40; ++n) {
    int patternNumber = 0;
    for (const std::vector<int>& keys : keyPatterns(n, seed)) {
      std::vector<Record> input;
      for (int i = 0; i < n; ++i) input.push_back({keys[i], i});

      std::vector<Record> expected = input;
      ReferenceSort(expected).sort(0, n - 1);

      Rv::DynamicArray<Record> a = toArray(input);
      a.quickSort(0, n - 1, ByKey());
      const std::vector<Record> got = toVector(a);

      EXPECT_EQ(got, expected) << "size " << n << " pattern " << patternNumber;
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), ByKey())) << "size " << n << " pattern " << patternNumber;
      std::vector<int> indices;
      // The sorted indices must be 0 to n - 1 again, which shows that no record was lost or
      // duplicated.
      for (const Record& r : got) indices.push_back(r.index);
      std::sort(indices.begin(), indices.end());
      for (int i = 0; i < n; ++i) EXPECT_EQ(indices[i], i);
      ++patternNumber;
    }
  }
}

TEST(QuickSort, LargeInputsAndSubranges) {
  unsigned seed = 99;
  std::vector<Record> input;
  for (int i = 0; i < 3000; ++i) input.push_back({static_cast<int>(nextRandom(seed) % 300), i});

  std::vector<Record> expected = input;
  ReferenceSort(expected).sort(0, 2999);
  Rv::DynamicArray<Record> a = toArray(input);
  a.quickSort(0, 2999, ByKey());
  EXPECT_EQ(toVector(a), expected);

  // Only the inclusive range first..last is touched.
  expected = input;
  ReferenceSort(expected).sort(100, 2000);
  a = toArray(input);
  a.quickSort(100, 2000, ByKey());
  EXPECT_EQ(toVector(a), expected);
}

TEST(QuickSort, AcceptsThreeWayOrders) {
  Rv::DynamicArray<int> a;
  for (int v : {5, -3, 12, 0, 7, 7, 1, -8, 4, 9, 2}) a.add(v);
  // A negative result means x goes first, whereas ByKey says so with true. A positive result must
  // not be taken for true here.
  a.quickSort(0, a.count() - 1, [](int x, int y) { return x > y ? -1 : (x < y ? 1 : 0); });  // largest first
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{12, 9, 7, 7, 5, 4, 2, 1, 0, -3, -8}));
  a.quickSort(0, a.count() - 1);  // the elements' own less-than
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{-8, -3, 0, 1, 2, 4, 5, 7, 7, 9, 12}));
}

TEST(QuickSort, SelectionOrderOfEqualKeys) {
  // Scores 100, 100, 50 of players 0, 1, 2 end up as players 2, 1, 0.
  Rv::DynamicArray<Record> players;
  players.add({100, 0});
  players.add({100, 1});
  players.add({50, 2});
  // The first pass swaps the 50 with player 0, giving 2, 1, 0; the second finds no smaller key and
  // changes nothing.
  players.quickSort(0, 2, ByKey());
  EXPECT_EQ(players[0].index, 2);
  EXPECT_EQ(players[1].index, 1);
  EXPECT_EQ(players[2].index, 0);
}

// The element comes first and the key second; a negative result means the element lies before the
// key.
int compareInt(int element, int key) { return element < key ? -1 : (element > key ? 1 : 0); }

TEST(BinarySearch, FindsAndInserts) {
  Rv::DynamicArray<int> a;
  for (int v : {1, 3, 3, 3, 5, 7, 7, 9}) a.add(v);
  const int last = a.count() - 1;
  struct Case {
    int key;
    int lazy;     // lazyBinarySearch over the whole array
    int first;    // binarySearchFirst
    int nearest;  // binarySearch_nearestGreaterOrEqual over the whole array
  };
  // Key 3 shows the difference: bisecting 0..7 meets index 3 first, while the first equal element
  // is at 1. A missing key gives -1 from the first two searches and its insertion position from
  // the third, so 4 gives 4 and 10 gives 8, one past the end.
  const Case cases[] = {
      {3, 3, 1, 3},  {7, 5, 5, 5},   {1, 0, 0, 0},  {9, 7, 7, 7},
      {0, -1, -1, 0}, {4, -1, -1, 4}, {6, -1, -1, 5}, {8, -1, -1, 7}, {10, -1, -1, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.lazyBinarySearch(c.key, 0, last, compareInt), c.lazy) << c.key;
    EXPECT_EQ(a.binarySearchFirst(c.key, compareInt), c.first) << c.key;
    EXPECT_EQ(a.binarySearch_nearestGreaterOrEqual(c.key, 0, last, compareInt), c.nearest) << c.key;
  }
  // Sub-ranges and empty ranges.
  EXPECT_EQ(a.lazyBinarySearch(9, 0, 3, compareInt), -1);
  // The elements at 0..3 are all below 9, so the result is one past the range.
  EXPECT_EQ(a.binarySearch_nearestGreaterOrEqual(9, 0, 3, compareInt), 4);
  // An empty range returns its own first bound, here 5.
  EXPECT_EQ(a.binarySearch_nearestGreaterOrEqual(9, 5, 4, compareInt), 5);
  EXPECT_EQ(a.lazyBinarySearch(3, 4, 3, compareInt), -1);
  Rv::DynamicArray<int> empty;
  EXPECT_EQ(empty.binarySearchFirst(3, compareInt), -1);

  // All equal: the first one is still found.
  Rv::DynamicArray<int> same;
  for (int i = 0; i < 9; ++i) same.add(2);
  EXPECT_EQ(same.binarySearchFirst(2, compareInt), 0);
}

TEST(BinarySearch, InsertionOrderOfEqualKeys) {
  // Inserting records of one key at the nearest-greater-or-equal position
  // puts each new one where the bisection met an equal one: A, B, C give
  // C, B, A, and a fourth, D, goes to position 1.
  Rv::DynamicArray<Record> list;
  const auto byKey = [](const Record& element, int key) { return element.key < key ? -1 : (element.key > key ? 1 : 0); };
  for (int id = 0; id < 4; ++id) {
    // The empty list searches 0..-1 and gets 0. With three equal records the middle of 0..2 is 1,
    // where D goes in.
    const int at = list.binarySearch_nearestGreaterOrEqual(0, 0, list.count() - 1, byKey);
    list.addAt(at, Record{0, id});
  }
  std::vector<int> order;
  for (const Record& r : list) order.push_back(r.index);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 0}));
}

TEST(BinarySearch, OverElementEqualityAndOrder) {
  Rv::DynamicArray<std::string> names;
  // The names must be in the strings' own order, in which capitals come before small letters. A
  // prefix such as "Tim" doesn't match.
  for (const char* n : {"Ball", "Timer", "TimerBase", "b"}) names.add(n);
  const int last = names.count() - 1;
  EXPECT_EQ(names.lazyBinarySearch_nf(std::string("Timer"), 0, last), 1);
  EXPECT_EQ(names.lazyBinarySearch_nf(std::string("b"), 0, last), 3);
  EXPECT_EQ(names.lazyBinarySearch_nf(std::string("Tim"), 0, last), -1);
}

// A stream stand-in with the byte streams' exact read: a short read goes to
// the error handler, which does not return (here: it throws).
struct ShortRead {};
class FakeStream {
 public:
  explicit FakeStream(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
  void fread_(void* data, s32 n) {
    // A negative size is refused before the cast could turn it into a huge one. The throw comes
    // before copying, so data and position stay unchanged.
    if (n < 0 || m_position + static_cast<size_t>(n) > m_bytes.size()) throw ShortRead{};
    if (n > 0) std::memcpy(data, m_bytes.data() + m_position, static_cast<size_t>(n));
    m_position += static_cast<size_t>(n);
  }
  size_t position() const { return m_position; }

 private:
  std::vector<unsigned char> m_bytes;
  size_t m_position = 0;
};

// Takes three bytes in the stream but more in memory because of alignment, so an array of these
// has to be read element by element through read_le.
struct Pair {
  u16 a = 0;
  u8 b = 0;
  template <class Stream>
  void read_le(Stream& stream) {
    unsigned char bytes[3];
    stream.fread_(bytes, 3);
    a = static_cast<u16>(bytes[0] | (bytes[1] << 8));
    b = bytes[2];
  }
};

TEST(ArrayReadLe, ReadsLittleEndianElements) {
  {
    FakeStream s({0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF});
    u16 values[3];
    Rv::StaticArray<u16>(values).read_le(s);
    EXPECT_EQ(values[0], 0x0201);
    EXPECT_EQ(values[1], 0x0403);
    EXPECT_EQ(values[2], 0xFFFE);
  }
  {
    FakeStream s({0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F});
    Rv::DynamicArray<s32> ints;
    // The count is set first; read_le fills the elements that exist and takes no length from the
    // stream.
    ints.expand(2);
    ints.read_le(s);
    EXPECT_EQ(ints[0], -2);
    EXPECT_EQ(ints[1], 0x12345678);
    f32 one = 0;
    Rv::StaticArray<f32>(&one, 1).read_le(s);
    // The bytes 00 00 80 3F are 0x3F800000 in little-endian order, the IEEE single 1.0.
    EXPECT_EQ(one, 1.0f);
    EXPECT_EQ(s.position(), 12u);
  }
  {
    FakeStream s({0x00, 0x01, 0x02});
    bool flags[3];
    Rv::StaticArray<bool>(flags).read_le(s);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    // The byte 0x02 must become a proper true, so bytes have to be converted and not copied
    // straight into the bool.
    EXPECT_TRUE(flags[2]);
  }
  {
    FakeStream s({0x34, 0x12, 0x07, 0xCD, 0xAB, 0x08});
    Pair pairs[2];
    Rv::StaticArray<Pair>(pairs).read_le(s);
    EXPECT_EQ(pairs[0].a, 0x1234);
    EXPECT_EQ(pairs[0].b, 7);
    EXPECT_EQ(pairs[1].a, 0xABCD);
    EXPECT_EQ(pairs[1].b, 8);
  }
}

TEST(ArrayReadLe, ShortDataGoesToTheStream) {
  FakeStream s({0x01, 0x02, 0x03});
  u16 values[2];
  // Two u16 values need four bytes and the stream holds three.
  EXPECT_THROW(Rv::StaticArray<u16>(values).read_le(s), ShortRead);
}

}  // namespace
