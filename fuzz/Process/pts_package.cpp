// Data packages: archives built from a seed package with mutated members,
// whole archives as they come, and both cut short, applied by the package
// handler. Nothing may crash or read outside the package's bytes; the
// handler keeps a consistent state (a refused package changes nothing).
//
// Input: byte 0 selects the form; byte 1 where a cut falls.
//   even: the rest is the members version.txt, PTSText_eng.lst,
//         PreviewTables.cfg and Config.cfg in turn, separated by NUL bytes
//         (members not given keep the seed's), written as an archive;
//   odd:  the rest is an archive.
#include "Game/StringTable.h"
#include "Process/PTSHandler.h"

#include "rv/Rvp.h"
#include "support/PTSPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void apply(const std::vector<u8>& bytes) {
  const s32 version = gPTSHandler.GetVersion();
  const s32 previews = gPTSHandler.GetPreviewTableCount();
  if (!gPTSHandler.CreateFromBuffer(bytes.data(), s32(bytes.size()))) {
    if (gPTSHandler.GetVersion() != version || gPTSHandler.GetPreviewTableCount() != previews) __builtin_trap();
  }
  for (s32 i = 0; i < gPTSHandler.GetPreviewTableCount(); ++i) {
    if (!gPTSHandler.GetPreviewTable(i)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (std::size_t(1) << 20)) return 0;
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  StringTable::destroyInstance();
  StringTable::sInstance = new StringTable();
  gPTSHandler.Reset();
  std::vector<u8> archive;
  if (data[0] & 1) {
    archive.assign(data + 2, data + size);
  } else {
    static const char* const kMembers[] = {"version.txt", "PTSText_eng.lst", "PreviewTables.cfg", "Config.cfg"};
    rvtest::PTSMembers members = rvtest::ptsMembers("1");
    std::size_t at = 2;
    for (const char* name : kMembers) {
      if (at > size) break;
      std::size_t end = at;
      while (end < size && data[end] != 0) ++end;
      members[name] = std::string(reinterpret_cast<const char*>(data + at), end - at);
      at = end + 1;
    }
    archive = rvtest::ptsPackage(members);
  }
  apply(archive);
  // The same archive cut short.
  if (!archive.empty()) {
    archive.resize(archive.size() * data[1] / 256);
    apply(archive);
  }
  gPTSHandler.Reset();
  return 0;
}
