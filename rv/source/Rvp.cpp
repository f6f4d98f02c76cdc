// Archive headers and slots: parsing and validating the entry table, and
// opening members through a slot.
#include "rv/Rvp.h"

#include "rv/ByteOrder.h"
#include "rv/Crc32.h"
#include "rv/DataPath.h"
#include "rv/DynamicArray.h"
#include "rv/ErrorHandler.h"
#include "rv/InputStream.h"

#include <cstring>

namespace Rv {

namespace {


// Largest table value that fits a non-negative s32; unsigned fields are held against it before
// they are cast.
constexpr u32 kMaxS32 = 0x7FFFFFFFu;

// The entry at cursor of a table that read() has validated; returns the
// cursor of the next entry.
s32 decodeEntry(const u8* table, s32 tableSize, s32 cursor, RvpEntry& entry) {
  const u8* p = table + cursor;
  entry.offset = static_cast<s32>(le32(p));
  entry.size = static_cast<s32>(le32(p + 4));
  entry.flags = p[8];
  const s32 nameLength = p[9];
  // The name is laid over the table's own bytes, so an entry is usable only while the table is.
  entry.name = PureString(reinterpret_cast<const char*>(p + RvpFormat::kEntryFixedSize), nameLength);
  const s32 padded = RvpFormat::paddedNameEnd(cursor, nameLength);
  if (entry.method() == 0) {
    entry.storedSize = entry.size;
    // The last entry may lack its padding: with padded at 32 and a 30-byte table the cursor
    // becomes 30, which ends the walk exactly at the table's end.
    return padded < tableSize ? padded : tableSize;
  }
  entry.storedSize = static_cast<s32>(le32(table + padded));
  return padded + 4;
}

// A short text with the name behind a prefix, cut to the buffer.
PureString describe(char (&buffer)[160], const char* prefix, const PureString& name) {
  s32 n = 0;
  // At most 60 bytes of prefix leave at least 100 of the 160 for the name. No terminator is
  // written, and the result is valid only as long as the caller's buffer.
  while (prefix[n] && n < 60) {
    buffer[n] = prefix[n];
    ++n;
  }
  const s32 room = static_cast<s32>(sizeof buffer) - n;
  const s32 take = name.length() < room ? name.length() : room;
  if (take > 0) std::memcpy(buffer + n, name.data(), static_cast<std::size_t>(take));
  return PureString(buffer, n + (take > 0 ? take : 0));
}

}  // namespace

// --- RvpHeader

void RvpHeader::clear() {
  m_path.free();
  m_table.free();
  m_reserved = 0;
  m_variant = 0;
  m_entryCount = 0;
}

// Checks each part of an entry before reading it, since decodeEntry() relies on the table being
// validated. A negative fileSize skips the test against the file's end. entry and next may already
// be filled when the name is refused, so they count only on true.
bool RvpHeader::parseEntry(s32 cursor, s64 fileSize, RvpEntry& entry, s32& next) const {
  const s32 tableSize = m_table.count();
  const u8* table = m_table.data();
  if (tableSize - cursor < RvpFormat::kEntryFixedSize) return false;
  const u8* p = table + cursor;
  const u32 offset = le32(p);
  const u32 size = le32(p + 4);
  const s32 flags = p[8];
  const s32 nameLength = p[9];
  if (nameLength > tableSize - cursor - RvpFormat::kEntryFixedSize) return false;
  const s32 padded = RvpFormat::paddedNameEnd(cursor, nameLength);
  u32 stored = size;
  if ((flags & RvpFormat::kMethodMask) != 0) {
    if (padded > tableSize - 4) return false;
    stored = le32(table + padded);
  }
  if (offset > kMaxS32 || size > kMaxS32 || stored > kMaxS32) return false;
  // Added in 64 bits, as offset 0x7FFFFFFF plus 16 stored bytes no longer fits s32.
  if (fileSize >= 0 && s64(offset) + s64(stored) > fileSize) return false;
  next = decodeEntry(table, tableSize, cursor, entry);
  return isSafeDataPath(entry.name);
}

bool RvpHeader::read(InputStream& stream) {
  m_entryCount = 0;
  m_variant = 0;
  auto fail = [this] {
    // Freeing the table keeps findEntry_() and nextEntry() from walking entries that were not
    // fully checked.
    m_table.free();
    m_entryCount = 0;
    m_variant = 0;
    return false;
  };

  // The file's size, when the stream knows it.
  const s64 start = stream.position();
  const s64 fileSize = stream.areaEnd() == InputStream::kNoAreaEnd ? -1 : stream.areaEnd();

  u8 header[RvpFormat::kHeaderSize2];
  if (stream.read(header, RvpFormat::kHeaderSize1) != RvpFormat::kHeaderSize1) return fail();
  if (le32(header) != RvpFormat::kMagic || le32(header + 4) != RvpFormat::kVersion) return fail();
  const u32 variant = le32(header + 8);
  if (variant != 1 && variant != 2) return fail();
  m_reserved = static_cast<s32>(le32(header + 12));
  const u32 tableSize = le32(header + 16);
  s32 headerSize = RvpFormat::kHeaderSize1;
  u32 tableCrc = 0;
  if (variant == 2) {
    headerSize = RvpFormat::kHeaderSize2;
    u8* rest = header + RvpFormat::kHeaderSize1;
    if (stream.read(rest, headerSize - RvpFormat::kHeaderSize1) != headerSize - RvpFormat::kHeaderSize1) return fail();
    // Each guard word repeats the table size XORed with its own constant, so a size that disagrees
    // is rejected before it drives an allocation.
    if (le32(rest) != (tableSize ^ RvpFormat::kGuard1) || le32(rest + 4) != (tableSize ^ RvpFormat::kGuard2) ||
        le32(rest + 8) != (tableSize ^ RvpFormat::kGuard3))
      return fail();
    // rest + 12: the header check word, not verified.
    tableCrc = le32(rest + 16);
  }
  if (tableSize > kMaxS32) return fail();
  const s32 n = static_cast<s32>(tableSize);

  if (fileSize >= 0) {
    // The table must lie inside the file: it is allocated at once.
    if (s64(n) > fileSize - start - headerSize) return fail();
    m_table.allocate(n);
    if (n > 0 && stream.read(m_table.data(), n) != n) return fail();
  } else {
    // A stream of unknown size: the table grows with what arrives, so that
    // a corrupt size fails at the end of the data.
    DynamicArray<u8> bytes;
    s32 got = 0;
    while (got < n) {
      // For n = 2500000 the pieces are 1048576, 1048576 and 402848 bytes.
      const s32 piece = n - got < (1 << 20) ? n - got : (1 << 20);
      bytes.resize(got + piece);
      if (stream.read(bytes.items() + got, piece) != piece) return fail();
      got += piece;
    }
    m_table.copyFrom(bytes.items() ? bytes.items() : reinterpret_cast<const u8*>(""), n);
  }
  if (variant == 2 && crc32(m_table.data(), n) != tableCrc) return fail();

  s32 cursor = 0;
  s32 count = 0;
  // Walks the whole table once so that later lookups can decode without bounds checks; one bad
  // entry rejects the archive. An empty table passes with a count of 0.
  while (cursor < n) {
    RvpEntry entry;
    s32 next = 0;
    if (!parseEntry(cursor, fileSize, entry, next)) return fail();
    cursor = next;
    ++count;
  }
  m_entryCount = count;
  m_variant = static_cast<s32>(variant);
  return true;
}

// cursor is a byte offset into the table, not an index: start at 0 and pass it back unchanged, as
// other values could decode from the middle of an entry.
bool RvpHeader::nextEntry(s32& cursor, RvpEntry& entry) const {
  if (cursor < 0 || cursor >= m_table.count()) return false;
  cursor = decodeEntry(m_table.data(), m_table.count(), cursor, entry);
  return true;
}

// Linear search on exact bytes; with duplicate names the first wins, and entry is untouched on a
// miss.
bool RvpHeader::findEntry_(const PureString& name, RvpEntry& entry) const {
  const u8* table = m_table.data();
  const s32 tableSize = m_table.count();
  s32 cursor = 0;
  while (cursor < tableSize) {
    const s32 nameLength = table[cursor + 9];
    if (nameLength == name.length() &&
        (nameLength == 0 || std::memcmp(table + cursor + RvpFormat::kEntryFixedSize, name.data(),
                                        static_cast<std::size_t>(nameLength)) == 0)) {
      decodeEntry(table, tableSize, cursor, entry);
      return true;
    }
    // Needs no clamp, unlike decodeEntry(): a padded end past the table simply stops the loop.
    const s32 padded = RvpFormat::paddedNameEnd(cursor, nameLength);
    cursor = (table[cursor + 8] & RvpFormat::kMethodMask) != 0 ? padded + 4 : padded;
  }
  return false;
}

// --- Rvp

InputStream* Rvp::positionAt(const RvpEntry& entry) {
  if (!m_archive) return nullptr;
  InputStream& stream = *m_archive;
  // The area of the previous member ends; a position in the window only
  // moves the cursor.
  stream.setWholeArea();
  // A failed seek returns before the error is cleared, so open() can still report it.
  if (!stream.seekSet_(entry.offset)) return nullptr;
  stream.clearLastError();
  // Reads end at the member's last stored byte.
  stream.setArea_(entry.offset, s64(entry.offset) + entry.storedSize);
  // Members of method 0 are read straight from the archive stream. Either result reads through
  // m_archive, so opening another member of this slot takes the previous stream away.
  if (entry.method() == 0) return &stream;
  m_rvz.setStream(&stream, entry.size, entry.flags);
  return &m_rvz;
}

InputStream* Rvp::eopen(const PureString& member, bool& companionFlag) {
  companionFlag = false;
  RvpEntry entry;
  if (!findEntry(member, entry)) return nullptr;
  companionFlag = entry.needsCompanion();
  return positionAt(entry);
}

InputStream* Rvp::open(const PureString& member, bool& companionFlag) {
  InputStream* stream = eopen(member, companionFlag);
  if (!stream) {
    char buffer[160];
    RvpEntry entry;
    // Looked up again because eopen() returns null both for an absent member and for a failed
    // positioning.
    const bool found = findEntry(member, entry);
    const SysError error = found && m_archive && m_archive->lastError().isError() ? m_archive->lastError()
                                                                                  : SysError(SysError::NotFound, 0);
    InputStreamErrorHandler* handler = m_errorHandler ? m_errorHandler : defaultInputStreamErrorHandler;
    handler->fail(error, describe(buffer, found ? "cannot position archive at member: " : "no such archive member: ",
                                  member));
  }
  return stream;
}

// Loads the member's stored bytes without unpacking them; unpackedSize and methodFlags tell the
// caller what they hold. On failure content is emptied and no handler is called here, though
// companionFlag keeps the value of an entry that was found.
bool Rvp::readFileContent(const PureString& member, bool& companionFlag, FileSystem::FileContent& content) {
  companionFlag = false;
  RvpEntry entry;
  if (findEntry(member, entry) && m_archive) {
    companionFlag = entry.needsCompanion();
    InputStream& stream = *m_archive;
    stream.setWholeArea();
    if (stream.seekSet_(entry.offset)) {
      stream.setArea_(entry.offset, s64(entry.offset) + entry.storedSize);
      content.data.allocate(entry.storedSize);
      if (stream.read(content.data.writableData(), entry.storedSize) == entry.storedSize) {
        content.unpackedSize = entry.size;
        content.methodFlags = entry.flags;
        return true;
      }
    }
    stream.clearLastError();
  }
  content.data.free();
  content.unpackedSize = 0;
  content.methodFlags = 0;
  return false;
}

void Rvp::setCompanion(InputStream* companion) {
  // Both copies change together, as they do in RvpManager::close() when it drops the companion.
  m_companion = companion;
  m_rvz.setCompanion(companion);
}

}  // namespace Rv
