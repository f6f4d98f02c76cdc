// A table's skeleton, in either form (the first byte's low bit picks the
// binary one), loaded as the game loads a table: the table engine with
// every class the game registers (all the product libraries are linked),
// its own host, the display bound to a device. The table either refuses
// the skeleton with its reason or builds objects that take their resources,
// initialize (the ball manager's first messages among them) and run a few
// frames; every font then lays a text out, whatever its spacings (clamped
// at load, and every font file's glyphs as wide as they come).
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/VTFont.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixText.h"

#include "Runtime/VTTable.h"

#include "Game/TableInfo.h"

#include "lib/DmdWriter.h"

#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/SimpleMemoryFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Glyphs 'A' to 'C', 3 x 5 dots, advance 65535 (the largest): a font's
// texts reach far with any spacing.
const std::vector<u8>& fontFile() {
  static const std::vector<u8> bytes = [] {
    std::vector<RvTools::DmdGlyph> glyphs;
    for (int c = 'A'; c <= 'C'; ++c) {
      RvTools::DmdGlyph g;
      g.code = c;
      g.advance = 65535;
      g.image.width = 3;
      g.image.height = 5;
      g.image.dots.assign(15, 2);
      glyphs.push_back(g);
    }
    std::vector<u8> out;
    std::string error;
    check(RvTools::writeDmdFont(glyphs, out, error));
    return out;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const bool binary = (data[0] & 1) != 0;
  Rv::SimpleMemoryFileSystem files;
  files.addFile(Rv::PureString(binary ? "tables/fuzz/game/VT/skeleton.bvt" : "tables/fuzz/game/VT/skeleton_00.py"),
                data + 1, static_cast<s32>(size - 1));
  Rv::FileSystem* const previous = Rv::fileSystem;
  Rv::fileSystem = &files;
  TableInfo info;
  info.basePath.set(Rv::PureString("tables/fuzz/"));
  Rv::LoadRepository loads;
  DotMatrixDevice device(loads);
  {
    VTTable table(&info, 0, 1);
    if (!table.LoadFailed()) {
      table.SetDotMatrixDevice(&device);
      table.SetLoadRepository(&loads, Rv::PureString("gui/"));
      table.AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
      // The repository's files are not there: the fonts read theirs here.
      std::vector<VTFont*> fonts;
      VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("Font"));
      VTTarget* object = nullptr;
      while (it.GetNext(object))
        if (auto* font = dynamic_cast<VTFont*>(object)) fonts.push_back(font);
      for (VTFont* font : fonts) {
        if (!font->deviceFont) continue;
        check(std::abs(font->deviceFont->m_letterSpacing) <= DotMatrixFont::kMaxSpacing &&
              std::abs(font->deviceFont->m_spaceWidth) <= DotMatrixFont::kMaxSpacing);
        Rv::MemoryInputStream in(fontFile().data(), static_cast<s32>(fontFile().size()));
        in.setErrorHandler(&Rv::throwingErrorHandler);
        font->deviceFont->read(in);
      }
      table.Initialize();
      if (!table.LoadFailed()) {
        for (int frame = 0; frame < 3; ++frame) table.Process(1.0f / 60);
        static const u16 units[] = {'A', ' ', 'B', 0xA0, 'C', 'Z'};
        const VTUcs2 text = VTUcs2::Ref(units, 6);
        for (VTFont* font : fonts) {
          const VTDotMatrixTextRef laid = DotMatrix::Text(font, text);
          if (laid)
            check(laid->m_width >= -DotMatrixFont::kMaxTextExtent && laid->m_width <= DotMatrixFont::kMaxTextExtent);
        }
      } else {
        check(!table.LoadFailure().isEmpty());
      }
      table.Shutdown();
    }
  }
  Rv::fileSystem = previous;
  dotMatrixImageRepository.destroy();
  return 0;
}
