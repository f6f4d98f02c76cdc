/*
 * Turns the class registry and an engine's state into text, and compares such text with a fixture
 * file. Binary values are written as hex, so a changed byte shows up as a differing line.
 * matchesFixture() either reports the first line that differs or, when the environment asks for
 * it, overwrites the fixture with the new text.
 */
#include "support/RegistryDump.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPropertyValueProvider.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include "support/TestPaths.h"

namespace rvtest {
namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

std::string hex(const u8* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: the byte 0x3f becomes "3f".
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string hex(const VTHash& hash) {
  u8 bytes[VTHash::kBytes];
  hash.GetBytes(bytes);
  return hex(bytes, sizeof bytes);
}

// Saves the provider's default value into a scratch buffer and returns the bytes up to the
// handler's final position as hex; the unused rest of the 4096 bytes is left out.
std::string savedForm(VTPropertyValueProviderBase& provider) {
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  provider.SaveValue(out, provider.GetDefaultValue(), 0xFFFFFFFF);
  return hex(bytes.data(), out.GetPosition());
}

}  // namespace

std::string registryDump() {
  VTTypeInitializer::Get().InitializeTypes();
  VTTypeMap& registry = VTTarget::GetRegistry();
  // The loop below writes classes by position, and the fixture is compared line by line, so the
  // order has to be settled first.
  registry.Sort();
  std::ostringstream out;
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* d = registry.GetValue(i);
    // The marks for abstract, factory and noTypeIndex appear only when they apply. The line stays
    // open until the sizes and the ancestry have been added.
    out << "class " << text(d->name) << " index " << d->index << (d->isAbstract ? " abstract" : "")
        << (d->factory ? " factory" : "") << (d->noTypeIndex ? " noTypeIndex" : "") << " versions " << d->versionFrom
        << ".." << d->versionTo << " maxSize " << d->maxVariantSize << " sizes";
    for (s32 k = 0; k < d->allowedSizes.count(); ++k) out << ' ' << d->allowedSizes[k];
    out << " ancestry";
    for (s32 k = 0; k < d->ancestry.count(); ++k) out << ' ' << text(d->ancestry[k]->name);
    out << '\n';
    for (s32 k = 0; k < d->interfaces.count(); ++k) out << "  implements " << text(d->interfaces[k]) << '\n';
    for (s32 k = 0; k < d->properties.count(); ++k) {
      const VTPropertyDesc& p = d->properties[k];
      out << "  property " << p.index << ' ' << text(p.name) << " group " << text(p.groupName) << ' ' << p.groupIndex
          << " signature " << text(p.signature) << " flags " << p.flags << " versions " << p.versionFrom << ".."
          << p.versionTo << " registered " << p.registrationIndex;
      // A property without a provider has no default to show, and its line ends after the
      // registration number.
      if (p.provider) {
        // The default goes in twice, so a change of its saved bytes shows even when its text stays
        // the same.
        out << " default \"" << text(p.provider->ToString(nullptr, p.provider->GetDefaultValue())) << "\" saved "
            << savedForm(*p.provider);
      }
      out << '\n';
    }
    for (s32 k = 0; k < d->slots.count(); ++k) {
      const VTSlotDesc& s = d->slots[k];
      out << "  slot " << s.index << ' ' << text(s.name) << " group " << text(s.groupName) << ' ' << s.groupIndex
          << " type " << text(s.valueType) << '\n';
    }
    for (s32 k = 0; k < d->signals.count(); ++k) {
      const VTSignalDesc& s = d->signals[k];
      out << "  signal " << s.index << ' ' << text(s.name) << " group " << text(s.groupName) << ' ' << s.groupIndex
          << " type " << text(s.valueType) << '\n';
    }
  }
  return out.str();
}

std::string engineStateDump(VTEngine& engine) {
  std::ostringstream out;
  out << "objects " << engine.GetObjectCount() << " connectors " << engine.GetConnectorCount() << '\n';
  out << "engine " << hex(engine.GetEngineHash()) << '\n';
  out << "instance " << hex(engine.GetInstanceHash()) << '\n';
  out << "savegame " << hex(engine.GetSaveGameHash(engine.GetSaveVersion())) << '\n';
  // Room for 1,048,576 bytes of saved state; only the part up to the handler's position is written
  // out.
  std::vector<u8> bytes(1 << 20);
  DataBufferIOHandler save(bytes.data(), static_cast<int>(bytes.size()));
  const bool ok = engine.Save(save, true);
  // A failed save does not stop the dump: the word "failed" and the bytes written so far become
  // part of the text to compare.
  out << "saved " << (ok ? "ok " : "failed ") << hex(bytes.data(), save.GetPosition()) << '\n';
  return out.str();
}

::testing::AssertionResult matchesFixture(const std::string& name, const std::string& actual) {
  // The path lies in the source tree, so an update changes the fixture there directly.
  const std::string path = std::string(RV_SOURCE_DIR) + "/tests/fixtures/registry/" + name;
  const char* update = std::getenv("RV_UPDATE_GOLDEN");
  // Only the exact value "1" updates; unset, empty or other values compare.
  if (update && std::string(update) == "1") {
    std::ofstream file(path, std::ios::binary);
    file << actual;
    return file ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write " << path;
  }
  // Binary mode keeps line endings as stored, since the comparison is byte for byte.
  std::ifstream file(path, std::ios::binary);
  if (!file) return ::testing::AssertionFailure() << "no fixture " << path << " (RV_UPDATE_GOLDEN=1 writes it)";
  std::stringstream expected;
  expected << file.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  // The first differing line, with its neighbours' context left to a diff.
  std::istringstream a(expected.str()), b(actual);
  std::string la, lb;
  int line = 1;
  while (true) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    if (!ga || !gb || la != lb) {
      return ::testing::AssertionFailure() << path << " line " << line << "\n  expected: " << (ga ? la : "<end>")
                                           << "\n  actual:   " << (gb ? lb : "<end>");
    }
    ++line;
  }
  // Reached when the texts differ though their lines are equal, as with "a\n" and "a": getline
  // drops the final newline.
  return ::testing::AssertionFailure() << path << " differs";
}

}  // namespace rvtest
