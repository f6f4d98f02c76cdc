/*
 * Fetches a data package with an HTTP post and puts it in place of the cached one. download opens
 * the partial file and sends its length; the connection then calls back with body bytes, which
 * pass through the prefix, the configuration text and the file in that order. The end callback
 * checks the whole file against the text and installs or deletes it. m_status steers the
 * callbacks: once it leaves kRunning they do nothing. loadCachedPts reads the installed package
 * back.
 */
#include "Process/PTSDownloader.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Game/PlatformFunctions.h"
#include "Process/OnlineLog.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "rv/Crc32.h"
#include "rv/FileInputStream.h"
#include "rv/TextFileMessages.h"

namespace {

PTSDownloader::SwapProbe swapProbe = nullptr;

void probe(int step) {
  if (swapProbe) swapProbe(step);
}

// A C string of a path (Rv::String holds no terminator of its own).
struct CPath {
  explicit CPath(const Rv::PureString& path) {
    if (!path.isEmpty()) text.assign(path.data(), size_t(path.length()));
  }
  const char* c_str() const { return text.c_str(); }
  std::string text;
};

Rv::String packagePath(const Rv::PureString& folder) {
  Rv::String path;
  path.format("%n/PTSData.rvp", folder);
  return path;
}

// The text of a string member; the null string for anything else.
Rv::PureString textOf(const Rv::Config& config, const char* name) {
  const Rv::ConfigValue* value = config[name];
  return value ? value->string() : Rv::PureString();
}

// A member holding a whole number within [low, high].
bool numberOf(const Rv::Config& config, const char* name, s64 low, s64 high, s64& out) {
  const Rv::PureString text = textOf(config, name);
  if (!text.isS64()) return false;
  const s64 value = text.asS64();
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool writeAll(int fd, const u8* data, s32 size) {
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
    // call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= s32(n);
  }
  return true;
}

// Flushes a file (or a folder) to the disk.
bool syncPath(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Appends "text" and the decimal number to the body.
void addLine(char* body, s32& length, const char* text, s64 number, const char* end) {
  // Nothing is checked against the body's size: the two short lines of download stay far below its
  // 4096 bytes. An s64 needs at most 20 characters, so the 24 given to to_chars suffice. No
  // terminator is written; length alone marks the end.
  const size_t textLength = std::strlen(text);
  std::memcpy(body + length, text, textLength);
  length += s32(textLength);
  const std::to_chars_result digits = std::to_chars(body + length, body + length + 24, number);
  length = s32(digits.ptr - body);
  const size_t endLength = std::strlen(end);
  std::memcpy(body + length, end, endLength);
  length += s32(endLength);
}

}  // namespace

void PTSDownloader::setSwapProbeForTesting(SwapProbe probeFunction) { swapProbe = probeFunction; }

PTSDownloader::PTSDownloader(const Endpoint& endpoint, const Rv::String& libraryFolder)
    : m_endpoint(endpoint), m_libraryFolder(libraryFolder) {}

PTSDownloader::~PTSDownloader() {
  m_connection.cancel();
  closeFile();
}

bool PTSDownloader::openTemporaryFile(int currentVersion) {
  m_config.removeAll();
  m_currentVersion = currentVersion;
  m_newVersion = -1;
  m_prefixLengthBytes = 0;
  m_prefixLength = 0;
  m_prefix.free();
  m_textComplete = false;
  m_packageLimit = kMaxPackageSize;
  m_status = kRunning;
  closeFile();
  m_localPath.format("%n/PTSData.rvp.tmp", m_libraryFolder);
  const CPath path(m_localPath);
  // Opened without O_CREAT first, so that only a file made here gets the no-backup mark. O_APPEND
  // puts each write at the end, which is where the server is asked to continue.
  m_handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (m_handle < 0 && errno == ENOENT) {
    m_handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_handle >= 0) setSkipBackup(m_localPath);
  }
  struct stat info {};
  if (m_handle < 0 || ::fstat(m_handle, &info) != 0) {
    log_online.write(Rv::logWarning, "Data package: cannot open %n: %n", m_localPath, std::strerror(errno));
    closeFile();
    m_status = kFailed;
    return false;
  }
  // With 1000 bytes left from a cut transfer, the server is asked to continue at 1000; m_offset
  // keeps that number while m_fileLength grows with each write.
  m_offset = s64(info.st_size);
  m_fileLength = m_offset;
  return true;
}

void PTSDownloader::download(int currentVersion) {
  if (!openTemporaryFile(currentVersion)) return;
  m_bodyLength = 0;
  addLine(m_body, m_bodyLength, "{\n\"version\": ", currentVersion, ",\n");
  addLine(m_body, m_bodyLength, "\"offset\": ", m_offset, "\n}\n");
  Rv::Platform::HttpSettings settings;
  settings.caFile = m_endpoint.caFile;
  settings.stallSeconds = m_endpoint.stallSeconds;
  const CPath url(m_endpoint.url);
  if (!m_connection.post(url.c_str(), m_body, m_bodyLength, "application/octet-stream", settings, this)) {
    log_online.write(Rv::logWarning, "Data package: request not sent: %n", m_connection.error());
    closeFile();
    m_status = kFailed;
    return;
  }
  log_online.write(Rv::logInfo, "Data package: asking for a version above %n from offset %n", currentVersion,
                   m_offset);
}

void PTSDownloader::update() { m_connection.update(); }

void PTSDownloader::stopDownload() { m_connection.cancel(); }

void PTSDownloader::refuse(const char* why, bool deleteIt) {
  log_online.write(Rv::logWarning, "Data package: %n", why);
  m_connection.cancel();
  closeFile();
  if (deleteIt) deleteFile();
  m_status = kFailed;
}

void PTSDownloader::didReceiveData(const u8* data, s32 size) {
  if (m_status != kRunning || m_handle < 0 || !data || size <= 0) return;
  s32 at = 0;
  while (m_prefixLengthBytes < 8 && at < size) {
    // The eight leading bytes may come split over calls, so they are gathered one at a time: byte
    // i goes to bits 8i and up. The bytes 90 39 17 AF thus give 0xAF173990 in the low half, and
    // the text's length lands in the high half.
    m_prefixLength |= u64(data[at++]) << (8 * m_prefixLengthBytes);
    if (++m_prefixLengthBytes < 8) continue;
    if (u32(m_prefixLength) != kMarker) {
      refuse("the reply does not start with the package marker", false);
      return;
    }
    const u32 length = u32(m_prefixLength >> 32);
    if (length > kMaxTextLength) {
      refuse("the reply announces an oversized configuration text", false);
      return;
    }
    m_prefix.allocate(s32(length));
    // An empty text is finished already; waiting for its bytes would leave it untaken if the reply
    // ended here.
    if (length == 0) takeText();
    if (m_status != kRunning) return;
  }
  if (!m_textComplete && at < size) {
    // One call can hold the end of the text and the first package bytes: of 100 bytes with a text
    // of 60, 8 go to the prefix, 60 to the text and 32 to append.
    const s32 wanted = m_prefix.capacity() - m_prefix.count();
    const s32 n = wanted < size - at ? wanted : size - at;
    m_prefix.addArray(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (m_prefix.isFull()) takeText();
    if (m_status != kRunning) return;
  }
  if (at < size) append(data + at, size - at);
}

void PTSDownloader::takeText() {
  m_textComplete = true;
  Rv::TextFileMessages messages;
  m_config.load(Rv::PureString(m_prefix.items(), m_prefix.count()), messages);
  // A size that cannot be a package ends the check before any byte of it
  // is written; a valid one bounds the file.
  const Rv::Config& config = m_config;
  if (config["size"]) {
    s64 size = 0;
    if (!numberOf(config, "size", 0, kMaxPackageSize, size)) {
      refuse("the reply announces a package size that is not taken", false);
      return;
    }
    // The limit is for the whole file, the bytes from earlier transfers included.
    m_packageLimit = size;
  }
}

void PTSDownloader::append(const u8* data, s32 size) {
  if (m_fileLength + size > m_packageLimit) {
    // With 1000 bytes in the file and 1500 announced, 600 more would make 1600 and are refused
    // unwritten. The file goes too, so the next check starts from offset 0.
    refuse("the reply holds more package bytes than announced", true);
    return;
  }
  if (!writeAll(m_handle, data, size)) {
    // The bytes that did reach the file stay there: the next check goes on
    // from the file's length.
    log_online.write(Rv::logWarning, "Data package: cannot write %n: %n", m_localPath, std::strerror(errno));
    m_connection.cancel();
    closeFile();
    m_status = kFailed;
    return;
  }
  m_fileLength += size;
}

void PTSDownloader::didFailWithError(const char* description) {
  if (m_status != kRunning) return;
  closeFile();
  log_online.write(Rv::logWarning, "Data package: transfer failed: %n", description ? description : "");
  m_status = kFailed;
}

void PTSDownloader::connectionDidFinishLoading() {
  if (m_status != kRunning) return;
  closeFile();
  const Rv::PureString status = textOf(m_config, "status");
  bool error = false;
  bool good = false;
  if (status == Rv::PureString("newVersion")) {
    if (checkPackage()) {
      // A package that checks out but is not newer is no error: it is deleted, the status becomes
      // kDone and newVersion keeps the announced number.
      good = m_currentVersion < m_newVersion;
    } else {
      error = true;
    }
  } else if (status == Rv::PureString("noNewVersion")) {
    deleteFile();
    m_newVersion = -1;
    m_status = kDone;
    log_online.write(Rv::logInfo, "Data package: version %n is the newest", m_currentVersion);
    m_connection.cancel();
    return;
  } else {
    log_online.write(Rv::logWarning, "Data package: the reply has no known status");
    error = true;
  }
  if (good) {
    // A package that cannot be put in place is an error: the old one
    // stays in use, and the next check starts again.
    if (install()) {
      log_online.write(Rv::logInfo, "Data package: version %n installed", m_newVersion);
    } else {
      log_online.write(Rv::logWarning, "Data package: cannot install %n: %n", m_localPath, std::strerror(errno));
      error = true;
    }
  } else if (!error) {
    log_online.write(Rv::logInfo, "Data package: version %n is not newer than %n", m_newVersion, m_currentVersion);
    deleteFile();
  }
  m_status = kDone;
  if (error) {
    // After a failed check or install the bytes are not resumed: the next check starts from an
    // empty file.
    deleteFile();
    m_newVersion = -1;
    m_status = kFailed;
  }
  m_connection.cancel();
}

bool PTSDownloader::checkPackage() {
  s64 version = 0, size = 0, crc = 0;
  // The crc is read as an s64 so that the upper half of the u32 range fits, and the version may be
  // negative.
  if (!numberOf(m_config, "version", -0x7FFFFFFFll - 1, 0x7FFFFFFF, version) ||
      !numberOf(m_config, "size", 0, kMaxPackageSize, size) || !numberOf(m_config, "crc", 0, 0xFFFFFFFFll, crc)) {
    log_online.write(Rv::logWarning, "Data package: the reply lacks a valid version, size or crc");
    return false;
  }
  Rv::FileInputStream file;
  s64 length = -1;
  if (!file.open(m_localPath) || !file.getSize(length)) {
    log_online.write(Rv::logWarning, "Data package: cannot read %n", m_localPath);
    return false;
  }
  if (length != size) {
    log_online.write(Rv::logWarning, "Data package: %n bytes received, %n announced", length, size);
    return false;
  }
  // The sum covers the whole file, so a beginning kept from one package and an end taken from
  // another are found out here.
  u32 value = 0;
  if (!Rv::crc32(file, size, value) || value != u32(crc)) {
    log_online.write(Rv::logWarning, "Data package: the package's CRC does not match");
    return false;
  }
  m_newVersion = s32(version);
  return true;
}

bool PTSDownloader::install() {
  const Rv::String target = packagePath(m_libraryFolder);
  const CPath from(m_localPath), to(target), folder(m_libraryFolder);
  probe(0);
  // The order matters: the contents are flushed before the rename, or a power cut could leave the
  // final name on a file with missing data. rename replaces the old package in one step, and the
  // folder's flush then makes the new name last. That last result is ignored, as the package is
  // already in place.
  if (!syncPath(from.c_str(), O_RDONLY)) return false;
  probe(1);
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  probe(2);
  syncPath(folder.c_str(), O_RDONLY | O_DIRECTORY);
  setSkipBackup(target);
  probe(3);
  return true;
}

void PTSDownloader::closeFile() {
  if (m_handle >= 0) ::close(m_handle);
  // Set to -1 so that a second call does not close a descriptor number that something else may
  // have been given.
  m_handle = -1;
}

void PTSDownloader::deleteFile() {
  if (m_localPath.isEmpty()) return;
  const CPath path(m_localPath);
  ::unlink(path.c_str());
}

PlatformLib::DataBuffer* loadCachedPts(const Rv::String& libraryFolder) {
  Rv::FileInputStream file;
  s64 size = -1;
  if (!file.open(packagePath(libraryFolder)) || !file.getSize(size)) return nullptr;
  // The limit also keeps the size within s32 for the casts below. An empty file gives an empty
  // buffer, not null.
  if (size < 0 || size > PTSDownloader::kMaxPackageSize) return nullptr;
  auto* buffer = new PlatformLib::DataBuffer(s32(size));
  if (size > 0 && file.read(buffer->GetData(), s32(size)) != s32(size)) {
    delete buffer;
    return nullptr;
  }
  return buffer;
}

PlatformLib::DataBuffer* loadCachedPts() { return loadCachedPts(getLibraryPath()); }
