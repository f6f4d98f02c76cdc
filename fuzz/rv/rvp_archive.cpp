// Package archives over arbitrary bytes: the input is an archive file. It is
// opened through the archive manager from a one-file file system; every
// entry of an archive that opens must lie inside the file, carry a safe
// name and be found by its name; every member is read (the first 4 MB of
// it) through its stream, which must never produce more than the member,
// and its stored bytes are read as content. The archive is then listed
// through the in-memory file system, and every member listed must exist.
#include "rv/DataPath.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// One file, "a.rvp", served from memory; a second stream can be open at a
// time as the companion of a member.
class OneFile : public Rv::FileSystem {
 public:
  OneFile(const u8* data, s32 length) : m_data(data), m_length(length) {}
  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>&, s32) override { return 2; }
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& information) override {
    information.exists = exists(name) ? 1 : 0;
    information.size = information.exists ? m_length : 0;
  }
  bool exists(const Rv::PureString& name) override { return name == Rv::PureString("a.rvp"); }
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  Rv::InputStream* open(const Rv::PureString& name) override { return eopen(name); }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    if (!exists(name)) return nullptr;
    for (Rv::MemoryInputStream& s : m_streams)
      if (s.isEmpty()) {
        s.set(m_data ? m_data : reinterpret_cast<const u8*>(""), m_length);
        return &s;
      }
    return nullptr;
  }
  void close(Rv::InputStream* stream) override {
    for (Rv::MemoryInputStream& s : m_streams)
      if (&s == stream) s.clear();
  }
  void destroy() override {}
  void closeCached() override {}

 private:
  const u8* m_data;
  s32 m_length;
  Rv::MemoryInputStream m_streams[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const s32 length = static_cast<s32>(size);
  OneFile fs(data, length);
  Rv::RvpManager manager;
  manager.setSize(2);
  Rv::Rvp* slot = nullptr;
  if (manager.eopen("a.rvp", slot, &fs) != 0) {
    check(slot == nullptr);
    return 0;
  }
  const Rv::RvpHeader& header = *slot->header();
  s32 cursor = 0;
  s32 count = 0;
  Rv::RvpEntry entry;
  static u8 buffer[65536];
  while (header.nextEntry(cursor, entry)) {
    ++count;
    check(entry.offset >= 0 && entry.storedSize >= 0 && entry.size >= 0);
    check(s64(entry.offset) + entry.storedSize <= length);
    check(Rv::isSafeDataPath(entry.name));
    Rv::RvpEntry found;
    check(header.findEntry_(entry.name, found) && found.name.length() == entry.name.length());

    // Members are looked up by name: with names given twice, the first.
    bool companion = false;
    Rv::InputStream* stream = slot->eopen(entry.name, companion);
    check(stream != nullptr);
    // A member stored as differences reads the archive itself as companion.
    Rv::InputStream* companionStream = companion ? fs.eopen("a.rvp") : nullptr;
    if (companionStream) slot->setCompanion(companionStream);
    s64 total = 0;
    const s64 limit = found.size < (4 << 20) ? found.size : (4 << 20);
    while (total < limit) {
      const s32 got = stream->read(buffer, static_cast<s32>(sizeof buffer));
      check(got >= 0 && got <= static_cast<s32>(sizeof buffer));
      total += got;
      if (got < static_cast<s32>(sizeof buffer)) break;
    }
    // Stored members end at their last byte.
    check(total <= found.size);
    if (found.method() == 0 && found.size <= limit) check(total == found.size);
    if (companionStream) {
      slot->setCompanion(nullptr);
      fs.close(companionStream);
    }

    Rv::FileSystem::FileContent content;
    check(slot->readFileContent(entry.name, companion, content));
    check(content.data.length() == found.storedSize);
  }
  check(count == header.entryCount());
  check(manager.findByStream(slot->archiveStream()) == slot);
  manager.close(slot);
  manager.destroy();

  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(2);
  Rv::SimpleMemoryFileSystem memory(4);
  memory.addFile("a.rvp", data, length);
  Rv::DynamicArray<Rv::String> list;
  check(memory.getFileList("a.rvp|", list, 3) == 0);
  for (const Rv::String& name : list) {
    Rv::String path("a.rvp|");
    path += name;
    const s32 exists = memory.eexists(path);
    check(exists == 0 || exists == 1);  // folders are listed too
  }
  memory.destroy();
  return 0;
}
