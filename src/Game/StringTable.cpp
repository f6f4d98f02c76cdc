/*
 * Keeps texts by key in one array whose front part is sorted and whose rest is reached through a
 * hash index. Files go through a choice of languages, then a header check, then a
 * character-by-character reader that hands each finished pair to addData. Lookups bisect the
 * sorted part first and probe the hash index after it. Sorting takes in the appended entries and
 * empties the index, so m_entries, m_sorted and m_tailSlots must change together. An entry's index
 * holds just until the next sort or clearing.
 */
#include "Game/StringTable.h"

#include "Game/Applet.h"
#include "Game/GameLog.h"

#include <memory>

StringTable* StringTable::sInstance = nullptr;

namespace {

constexpr u16 kReplacement = 0xFFFD;

// A buffer that keeps at most its capacity and tells once that it cut.
template <class T, s32 N>
struct Collector {
  T units[N];
  s32 count = 0;
  bool cut = false;
  void add(T unit) {
    if (count < N) {
      units[count++] = unit;
    } else {
      cut = true;
    }
  }
  void clear() {
    count = 0;
    cut = false;
  }
};

const u16 kNoUnits[1] = {0};

// FNV-1a over the key's bytes.
u32 hashKey(const Rv::PureString& key) {
  u32 h = 2166136261u;
  for (s32 i = 0; i < key.length(); ++i) {
    h ^= u8(key[i]);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

StringTable::StringTable() : m_emptyText(kNoUnits, 0), m_missingText("NOT_LOCALIZED_YET") {}

void StringTable::initialize() {
  m_entries.removeAll();
  m_sorted = 0;
  m_tailSlots.resize(0);
}

void StringTable::createInstance() {
  destroyInstance();
  sInstance = new StringTable();
  sInstance->addFile(Rv::PureString("txt.rvp|gui"), true, false);
}

void StringTable::destroyInstance() {
  delete sInstance;
  sInstance = nullptr;
}

void StringTable::addFile(const Rv::PureString& name, bool sort, bool unused) {
  addFile(Rv::fileSystem, name, sort, unused);
  // The name is remembered even when no file was read; a second add of the same name reads the
  // file again but leaves m_files as it is.
  for (const Rv::String& file : m_files) {
    if (file == name) return;
  }
  m_files.add(Rv::String(name));
}

bool StringTable::addFile(Rv::FileSystem* fs, const Rv::PureString& name, bool sort, bool) {
  bool read = false;
  if (fs) {
    const Rv::PureString language = gApplet.language();
    const Rv::PureString fallback = gApplet.fallbackLanguage();
    Rv::String path;
    path.format("%n_%n.lst", name, language);
    // The first file that opens is the one used. If its header is then refused, no further
    // language is tried and the result is false.
    Rv::InputStream* stream = fs->eopen(path);
    if (!stream) {
      path.format("%n_%n.lst", name, fallback);
      stream = fs->eopen(path);
    }
    // Skipped when the fallback is already eng, since that same path has just failed.
    if (!stream && !(fallback == Rv::PureString("eng"))) {
      path.format("%n_eng.lst", name);
      stream = fs->eopen(path);
    }
    if (stream) {
      read = readDataFile(*stream);
      fs->close(stream);
    }
  }
  if (sort) sortByKey();
  return read;
}

bool StringTable::addFile_enghack(const Rv::PureString& name, bool sort, bool) {
  Rv::String path;
  path.format("%n_eng.lst", name);
  Rv::InputStream* stream = Rv::fileSystem ? Rv::fileSystem->eopen(path) : nullptr;
  bool read = false;
  if (stream) {
    read = readDataFile(*stream);
    Rv::fileSystem->close(stream);
  } else {
    Game::log_game.write(Rv::logWarning, "texts: there is no %n", path);
  }
  if (sort) sortByKey();
  return read;
}

bool StringTable::readDataFile(Rv::InputStream& stream) {
  if (!startDataFile(stream)) return false;
  createDataList(stream);
  return true;
}

bool StringTable::startDataFile(Rv::InputStream& stream) {
  Rv::Ucs2 line;
  if (stream.readLine_utf8(line, kMaxHeaderLength)) {
    static const u16 kMark[] = {'<', 'U', 'T', 'F', '-', '8', '>'};
    const s32 n = s32(sizeof kMark / sizeof kMark[0]);
    // The mark may stand anywhere in the line, so a byte order mark or other text before it does
    // no harm.
    for (s32 i = 0; i + n <= line.length(); ++i) {
      s32 j = 0;
      while (j < n && line[i + j] == kMark[j]) ++j;
      if (j == n) return true;
    }
  }
  Game::log_game.write(Rv::logWarning, "texts: a file without the <UTF-8> header is not read");
  return false;
}

// Two small state machines, one for the key and one for the text, see each character. Once a key
// is complete, later brackets are ignored, which is what lets a text hold them. A pair left open
// at the end of the stream is dropped.
void StringTable::createDataList(Rv::InputStream& stream) {
  enum State { kOutside, kInside, kComplete };
  // Large buffers: on the heap, once per file.
  auto key = std::make_unique<Collector<char, kMaxKeyLength>>();
  auto text = std::make_unique<Collector<u16, kMaxTextLength>>();
  State keyState = kOutside;
  State textState = kOutside;
  s32 codePoint = 0;
  while (stream.read_utf8(codePoint)) {
    // One unit per code point: U+1F600 does not fit 16 bits and becomes a single U+FFFD.
    const u16 unit = (codePoint < 0 || codePoint > 0xFFFF) ? kReplacement : u16(codePoint);
    switch (keyState) {
      case kOutside:
        if (unit == '[') keyState = kInside;
        break;
      case kInside:
        if (unit == ']') {
          keyState = kComplete;
        } else {
          key->add(char(unit & 0xFF));
        }
        break;
      case kComplete: break;
    }
    switch (textState) {
      case kOutside:
        if (unit == '{') textState = kInside;
        break;
      case kInside:
        if (unit == '}') {
          textState = kComplete;
        } else if (unit != 0x0D) {
          text->add(unit);
        }
        break;
      case kComplete: break;
    }
    if (keyState == kComplete && textState == kComplete) {
      const Rv::PureString k(key->units, key->count);
      if (key->cut) Game::log_game.write(Rv::logWarning, "texts: a key longer than %n bytes is cut: %n", kMaxKeyLength, k);
      if (text->cut) Game::log_game.write(Rv::logWarning, "texts: the text of %n is cut at %n units", k, kMaxTextLength);
      addData(k, Rv::PureUcs2(text->units, text->count));
      key->clear();
      text->clear();
      keyState = kOutside;
      textState = kOutside;
    }
  }
}

s32 StringTable::find(const Rv::PureString& key) const {
  // Bisection over the sorted part, then the entries appended since.
  s32 lo = 0;
  s32 hi = m_sorted - 1;
  while (lo <= hi) {
    const s32 mid = lo + (hi - lo) / 2;
    const s32 c = m_entries[mid].key.compare(key);
    if (c == 0) return mid;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  const s32 size = m_tailSlots.count();
  if (size == 0) return -1;
  // Linear probing: the mask wraps the slot round to 0, which needs a power-of-two size. The loop
  // ends because at least half the slots are free.
  for (u32 slot = hashKey(key) & u32(size - 1);; slot = (slot + 1) & u32(size - 1)) {
    const s32 i = m_tailSlots[s32(slot)];
    if (i < 0) return -1;
    if (m_entries[i].key == key) return i;
  }
}

void StringTable::rebuildTailIndex() {
  const s32 appended = m_entries.count() - m_sorted;
  // Room for four times the appended count, at least 64 slots: 33 entries need 132 and get 256.
  s32 size = 64;
  while (size < appended * 4) size <<= 1;
  m_tailSlots.resize(0);
  m_tailSlots.expand(size);
  for (s32& slot : m_tailSlots) slot = -1;
  for (s32 i = m_sorted; i < m_entries.count(); ++i) {
    u32 slot = hashKey(m_entries[i].key) & u32(size - 1);
    while (m_tailSlots[s32(slot)] >= 0) slot = (slot + 1) & u32(size - 1);
    m_tailSlots[s32(slot)] = i;
  }
}

void StringTable::indexAppended(s32 index) {
  const s32 appended = m_entries.count() - m_sorted;
  const s32 size = m_tailSlots.count();
  // Kept at most half full. The first append finds size 0 and builds 64 slots; the 33rd gives 66 >
  // 64 and rebuilds. The rebuild reads the entries themselves, so it covers the new one too.
  if (appended * 2 > size) {
    rebuildTailIndex();
    return;
  }
  u32 slot = hashKey(m_entries[index].key) & u32(size - 1);
  while (m_tailSlots[s32(slot)] >= 0) slot = (slot + 1) & u32(size - 1);
  m_tailSlots[s32(slot)] = index;
}

void StringTable::addData(const Rv::PureString& key, const Rv::PureUcs2& text) {
  const s32 i = find(key);
  if (i >= 0) {
    m_entries[i].text = text;
    return;
  }
  Data& entry = m_entries.add();
  entry.key = key;
  entry.text = text;
  // The key must be stored before this, since the index hashes it from the entry.
  indexAppended(m_entries.count() - 1);
}

void StringTable::sortByKey() {
  if (m_entries.count() > 1) {
    m_entries.quickSort(0, m_entries.count() - 1,
                        [](const Data& a, const Data& b) { return a.key.compare(b.key); });
  }
  // Runs even for zero or one entry, so that m_sorted and the emptied index agree with the array.
  m_sorted = m_entries.count();
  m_tailSlots.resize(0);
}

s32 StringTable::getIndex(const Rv::PureString& key) const { return find(key); }

Rv::PureUcs2 StringTable::getData(const Rv::PureString& key) const {
  const s32 i = find(key);
  return i >= 0 ? Rv::PureUcs2(m_entries[i].text) : Rv::PureUcs2(m_missingText);
}
