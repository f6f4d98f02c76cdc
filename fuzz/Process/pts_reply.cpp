// Fuzzes the download's receive path: the input's first two bytes seed the
// split of the rest into chunks, which go through didReceiveData as a
// transfer would hand them over; then the reply ends (or fails, by the
// seed). The partial file never grows past the package limit, and a
// refused or failed reply installs nothing.
#include "Process/PTSDownloader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A folder of this run's own, removed at exit.
struct Folder {
  Folder() {
    path = (std::filesystem::temp_directory_path() / ("pts_reply." + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

const std::string& folder() {
  static const Folder f;
  return f.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 200000) return 0;
  u32 seed = data[0] | (u32(data[1]) << 8);
  data += 2;
  size -= 2;
  const std::string tmp = folder() + "/PTSData.rvp.tmp";
  const std::string cached = folder() + "/PTSData.rvp";
  std::error_code ignored;
  std::filesystem::remove(tmp, ignored);
  std::filesystem::remove(cached, ignored);
  {
    PTSDownloader downloader(PTSDownloader::Endpoint{}, Rv::String(folder().c_str()));
    if (!downloader.openTemporaryFile(seed & 7)) std::abort();
    size_t at = 0;
    while (at < size) {
      seed = seed * 1103515245u + 12345u;
      const size_t n = std::min<size_t>(size - at, 1 + ((seed >> 16) % 3000));
      downloader.didReceiveData(data + at, s32(n));
      at += n;
      if (std::filesystem::exists(tmp) &&
          std::filesystem::file_size(tmp) > size_t(PTSDownloader::kMaxPackageSize))
        std::abort();
    }
    const int before = downloader.status();
    if ((seed >> 8) & 1) {
      downloader.didFailWithError("fuzzed failure");
      if (downloader.status() != PTSDownloader::kFailed || std::filesystem::exists(cached)) std::abort();
    } else {
      downloader.connectionDidFinishLoading();
    }
    if (before == PTSDownloader::kFailed && std::filesystem::exists(cached)) std::abort();
    if (downloader.status() == PTSDownloader::kFailed && (downloader.newVersion() != -1 || std::filesystem::exists(cached)))
      std::abort();
  }
  return 0;
}
