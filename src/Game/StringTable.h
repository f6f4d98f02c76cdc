#pragma once
// StringTable: the player-visible texts of one language, looked up by key.
//
// A string-table file is named base + "_" + language + ".lst". Its first
// line must hold "<UTF-8>"; after it come pairs of a key in square brackets
// and its text in curly braces ("[TITLE]{Pinball}"), with anything outside
// brackets and braces ignored. Texts keep line feeds and drop carriage
// returns; they may hold "[" and "]" but not "}". Keys are at most
// kMaxKeyLength bytes and texts kMaxTextLength units: longer ones are cut
// (with a log line). A later pair of the same key replaces the earlier one,
// also across files added to the same table.
//
// The global table StringTable::sInstance holds the GUI texts and every
// installed table's how-to-play texts. A missing key reads as
// "NOT_LOCALIZED_YET". Main thread only.
#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/Types.h"

class StringTable {
 public:
  static constexpr s32 kMaxKeyLength = 2048;
  static constexpr s32 kMaxTextLength = 2048;
  static constexpr s32 kMaxHeaderLength = 1024;

  struct Data {
    Rv::String key;
    Rv::Ucs2 text;
  };

  // The global table (null until createInstance).
  static StringTable* sInstance;

  StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // Removes every entry.
  void initialize();
  // Replaces sInstance by a new table holding the GUI texts ("txt.rvp|gui"),
  // sorted.
  static void createInstance();
  // Destroys sInstance (program end, tests).
  static void destroyInstance();

  // Adds the file for the current language from the global file system,
  // and remembers the base name (once).
  void addFile(const Rv::PureString& name, bool sort, bool unused = false);
  // Adds the first of base_<language>.lst, base_<fallback>.lst and
  // base_eng.lst that exists in fs; then sorts when asked (also when no
  // file was found). True when a file was read.
  bool addFile(Rv::FileSystem* fs, const Rv::PureString& name, bool sort, bool unused = false);
  // base_eng.lst from the global file system, whatever the language; false
  // (logged) when it does not exist.
  bool addFile_enghack(const Rv::PureString& name, bool sort, bool unused = false);

  // The text of the key, or the missing text.
  Rv::PureUcs2 getData(const Rv::PureString& key) const;
  // The entry's index, or -1.
  s32 getIndex(const Rv::PureString& key) const;
  // The text at an index (0 <= index < count()).
  Rv::PureUcs2 getData(s32 index) const { return m_entries[index].text; }
  const Rv::String& getKey(s32 index) const { return m_entries[index].key; }
  s32 count() const { return m_entries.count(); }

  void sortByKey();
  // Replaces the text of an equal key, or appends a new entry.
  void addData(const Rv::PureString& key, const Rv::PureUcs2& text);

  // The header line: false (logged) when it lacks "<UTF-8>".
  bool startDataFile(Rv::InputStream& stream);
  // The pairs up to the end of the stream.
  void createDataList(Rv::InputStream& stream);
  // Both: a whole file. False when the header was refused.
  bool readDataFile(Rv::InputStream& stream);

  const Rv::Ucs2& emptyText() const { return m_emptyText; }
  const Rv::Ucs2& missingText() const { return m_missingText; }
  const Rv::DynamicArray<Rv::String>& files() const { return m_files; }

 private:
  s32 find(const Rv::PureString& key) const;
  // The hash index of the entries appended since the last sort.
  void indexAppended(s32 index);
  void rebuildTailIndex();

  Rv::DynamicArray<Data> m_entries;
  // The leading entries known to be in key order (the rest were appended
  // since the last sort and are found through m_tailSlots).
  s32 m_sorted = 0;
  // Open addressing over the appended entries: entry indices, -1 free; a
  // power-of-two size at least twice the appended count (empty when none).
  Rv::DynamicArray<s32> m_tailSlots;
  Rv::Ucs2 m_emptyText;
  Rv::Ucs2 m_missingText;
  Rv::DynamicArray<Rv::String> m_files;
};
