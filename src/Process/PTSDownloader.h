#pragma once
// PTSDownloader: the transfer of the hourly data-package check. It posts
// the version in use and the length of the partial package it holds to the
// package server and reads the reply:
//
//   bytes 0-3   the marker 0xAF173990, little-endian
//   bytes 4-7   N, the length of the configuration text, little-endian
//   N bytes     the configuration text (.cfg): status ("newVersion" or
//               "noNewVersion"), version, size, crc
//   the rest    package bytes, continuing "PTSData.rvp.tmp" in the library
//               folder from the offset that was sent
//
// A cut transfer keeps the partial file, so that the next check resumes
// from its length. A complete one is checked (length and CRC-32) and, when
// newer than the package in use, flushed to the disk and renamed over
// "PTSData.rvp" in one step: the library folder always holds the old or
// the new package, never neither.
//
// The transfer runs through Rv::Platform::HttpRequest (https, or http to
// this machine only); update() advances it and never waits. Everything
// runs on the main thread.
#include "platform/HttpRequest.h"

#include "rv/Config.h"
#include "rv/FenceArray.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace PlatformLib {
class DataBuffer;
}

class PTSDownloader : private Rv::Platform::HttpRequest::Listener {
 public:
  enum Status { kRunning = 0, kDone = 2, kFailed = 3 };

  // The reply marker (bytes 90 39 17 AF).
  static constexpr u32 kMarker = 0xAF173990u;
  // The largest configuration text and package taken; a reply that
  // announces more fails before anything is allocated or written.
  static constexpr u32 kMaxTextLength = 65536;
  static constexpr s64 kMaxPackageSize = s64(64) << 20;

  struct Endpoint {
    Rv::String url;
    Rv::String caFile;       // empty: the system's certificate store
    s32 stallSeconds = 60;   // a transfer without progress this long fails
  };

  // libraryFolder: where "PTSData.rvp" and its partial download live.
  PTSDownloader(const Endpoint& endpoint, const Rv::String& libraryFolder);
  ~PTSDownloader() override;
  PTSDownloader(const PTSDownloader&) = delete;
  PTSDownloader& operator=(const PTSDownloader&) = delete;

  // Opens the partial file and posts the request with its length as the
  // offset. Status kFailed at once when the file cannot be opened or the
  // address is refused.
  void download(int currentVersion);
  // The first half of download: empties the configuration, opens the
  // partial file at its end (creating it empty and marking it for no backup
  // when missing) and takes its length as the offset. False (status
  // kFailed) when the file cannot be opened.
  bool openTemporaryFile(int currentVersion);
  // Advances the transfer (once per process update).
  void update();
  // Cancels the transfer; the partial file stays.
  void stopDownload();

  // The reply's body, in order.
  void didReceiveData(const u8* data, s32 size);
  // The transfer failed: the partial file is kept for the next check.
  void didFailWithError(const char* description);
  // The transfer ended: check, install or delete (see the file comment).
  void connectionDidFinishLoading();

  int status() const { return m_status; }
  // The version the server announced, once its package checked; -1 before
  // and after "noNewVersion".
  int newVersion() const { return m_newVersion; }
  int currentVersion() const { return m_currentVersion; }
  s64 offset() const { return m_offset; }
  const Rv::String& localPath() const { return m_localPath; }
  // The request's body as sent ("{", the version, the offset, "}").
  Rv::PureString body() const { return Rv::PureString(m_body, m_bodyLength); }

  // Called at each step of installing a checked package (0 before the
  // flush, 1 before the rename, 2 after it, 3 when done), for the tests
  // that stop the program in the middle.
  using SwapProbe = void (*)(int step);
  static void setSwapProbeForTesting(SwapProbe probe);

 private:
  void httpData(const u8* data, s32 size) override { didReceiveData(data, size); }
  void httpFinished(s32) override { connectionDidFinishLoading(); }
  void httpFailed(const char* reason, s32) override { didFailWithError(reason); }

  // Ends a reply that cannot be used: the transfer is cancelled, the file
  // closed (and deleted when deleteFile) and the status kFailed.
  void refuse(const char* why, bool deleteFile);
  void takeText();
  void append(const u8* data, s32 size);
  void closeFile();
  void deleteFile();
  // True when the package in the partial file is the one the text
  // announces; sets m_newVersion.
  bool checkPackage();
  bool install();

  Endpoint m_endpoint;
  Rv::String m_libraryFolder;
  Rv::String m_localPath;
  int m_handle = -1;
  int m_prefixLengthBytes = 0;
  u64 m_prefixLength = 0;
  Rv::FenceArray<char> m_prefix;  // the configuration text; count = bytes in
  bool m_textComplete = false;
  Rv::Config m_config;
  s64 m_packageLimit = kMaxPackageSize;  // the size announced, when valid
  int m_status = kRunning;
  Rv::Platform::HttpRequest m_connection;
  int m_newVersion = -1;
  int m_currentVersion = -1;
  s64 m_offset = 0;
  s64 m_fileLength = 0;
  char m_body[4096] = {};
  s32 m_bodyLength = 0;
};

// "PTSData.rvp" of the library folder read whole into a new buffer; null
// when it is missing, its size cannot be had or is above the package
// limit, or fewer bytes than its size are read.
PlatformLib::DataBuffer* loadCachedPts(const Rv::String& libraryFolder);
PlatformLib::DataBuffer* loadCachedPts();
