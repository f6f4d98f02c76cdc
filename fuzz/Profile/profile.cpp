// Fuzzes the profile file's reader (UserProfile::setValuesFrom): any input
// is either refused or taken, and a taken one saved, loaded and saved again
// gives the same bytes.
#include "Profile/UserProfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(kMaxProfileFileSize) + 1) return 0;
  auto first = std::make_unique<UserProfile>();
  if (!first->setValuesFrom(data, static_cast<int>(size))) return 0;
  const PlatformLib::RCOReference<PlatformLib::DataBuffer> saved = first->CreateFileImage();
  if (!saved) return 0;
  auto second = std::make_unique<UserProfile>();
  if (!second->setValuesFrom(saved->GetData(), saved->GetLength())) std::abort();
  const PlatformLib::RCOReference<PlatformLib::DataBuffer> again = second->CreateFileImage();
  if (!again || again->GetLength() != saved->GetLength() ||
      std::memcmp(again->GetData(), saved->GetData(), static_cast<size_t>(saved->GetLength())) != 0)
    std::abort();
  return 0;
}
