#pragma once
// Helpers for tests of package archives: a file system over named byte
// strings whose streams count their source reads, and reading a stream to
// its end.
#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/String.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>

namespace rvtest {

// A scripted stream that knows its size: its whole area is its bytes, as
// with a file.
class SizedInputStream : public ScriptedInputStream {
 public:
  SizedInputStream(const std::string& data, s32 bufferSize, s32 piece = 0)
      : ScriptedInputStream(data, bufferSize, piece), m_size(s64(data.size())) {
    lsetWholeArea();
  }
  void lsetWholeArea() override {
    m_areaStart = 0;
    m_areaEnd = m_size;
  }

 private:
  s64 m_size;
};

// A file system over named byte strings. It counts the opens and closes and
// the source reads (lread calls) of all its streams, and can refuse to open
// more than a given number of files at once.
class TestFileSystem : public Rv::FileSystem {
 public:
  std::map<std::string, std::string> files;
  s32 bufferSize = 64;
  int maxOpen = 1 << 30;
  int opens = 0;
  int closes = 0;

  // Source reads of every stream so far, open or closed.
  int sourceReads() const {
    int n = m_closedReads;
    for (const auto& s : m_streams) n += int(s->requests().size());
    return n;
  }
  int openCount() const { return int(m_streams.size()); }
  bool isOpenStream(const Rv::InputStream* stream) const {
    for (const auto& s : m_streams)
      if (s.get() == stream) return true;
    return false;
  }

  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>&, s32) override { return 2; }
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& information) override {
    const auto it = files.find(key(name));
    information.exists = it != files.end() ? 1 : 0;
    information.size = it != files.end() ? s64(it->second.size()) : 0;
  }
  bool exists(const Rv::PureString& name) override { return files.count(key(name)) != 0; }
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  Rv::InputStream* open(const Rv::PureString& name) override {
    Rv::InputStream* s = eopen(name);
    if (!s) m_errorHandler->fail(Rv::SysError(Rv::SysError::NotFound, 0), "no such test file");
    return s;
  }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    const auto it = files.find(key(name));
    if (it == files.end() || int(m_streams.size()) >= maxOpen) return nullptr;
    ++opens;
    m_streams.push_back(std::make_unique<SizedInputStream>(it->second, bufferSize));
    return m_streams.back().get();
  }
  void close(Rv::InputStream* stream) override {
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it)
      if (it->get() == stream) {
        ++closes;
        m_closedReads += int((*it)->requests().size());
        m_streams.erase(it);
        return;
      }
    ADD_FAILURE() << "close of a stream this file system did not open";
  }
  void destroy() override {}
  void closeCached() override {}

 private:
  static std::string key(const Rv::PureString& name) {
    return name.isNull() ? std::string() : std::string(name.data(), std::size_t(name.length()));
  }

  std::list<std::unique_ptr<SizedInputStream>> m_streams;
  int m_closedReads = 0;
};

// Reads a stream to its end (or its first short read) in pieces.
inline std::string readToEnd(Rv::InputStream& stream, s32 piece = 4096) {
  std::string out;
  std::string buffer(std::size_t(piece), '\0');
  for (;;) {
    const s32 got = stream.read(buffer.data(), piece);
    out.append(buffer.data(), std::size_t(got > 0 ? got : 0));
    if (got < piece) break;
  }
  return out;
}

inline std::string toString(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::vector<u8> toBytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

}  // namespace rvtest
