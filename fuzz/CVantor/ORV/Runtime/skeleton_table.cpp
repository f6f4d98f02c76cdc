// A table's skeleton, in either form (the first byte's low bit picks the
// binary one), over an engine of every class the game registers (all the
// product libraries are linked), with the table's display object bound to
// a device as the table does it: the reader either refuses the file or
// builds objects that take their resources and run the life-cycle passes;
// every font then lays a text out, whatever its spacings (clamped at load).
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/VTFont.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixText.h"

#include "Engine/VTEngine.h"

#include "lib/DmdWriter.h"

#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"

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
  Rv::MemoryInputStream stream(data + 1, static_cast<s32>(size - 1));
  Rv::LoadRepository loads;
  DotMatrixDevice device(loads);
  {
    VTEngine engine(64);
    // The table makes its display object before it reads the skeleton.
    auto* display = dynamic_cast<DotMatrix*>(
        engine.AddObject(Rv::PureString("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), true));
    check(display != nullptr);
    const bool parsed = binary ? engine.ParseBin(stream, true) : engine.ParseTxt(stream, true);
    if (parsed) {
      display->SetDMD(&device);
      std::vector<VTFont*> fonts;
      VTTypeManager::Iterator it = engine.GetTypeManager().GetIterator(Rv::PureString("Font"));
      VTTarget* object = nullptr;
      while (it.GetNext(object))
        if (auto* font = dynamic_cast<VTFont*>(object)) fonts.push_back(font);
      for (VTFont* font : fonts) {
        font->AddToLoadRepository();
        if (!font->deviceFont) continue;
        check(std::abs(font->deviceFont->m_letterSpacing) <= DotMatrixFont::kMaxSpacing &&
              std::abs(font->deviceFont->m_spaceWidth) <= DotMatrixFont::kMaxSpacing);
        Rv::MemoryInputStream in(fontFile().data(), static_cast<s32>(fontFile().size()));
        in.setErrorHandler(&Rv::throwingErrorHandler);
        font->deviceFont->read(in);
      }
      engine.PreInitialize();
      engine.InitializeGeometry();
      engine.Initialize();
      engine.PostInitialize();
      engine.Reset();
      static const u16 units[] = {'A', ' ', 'B', 0xA0, 'C', 'Z'};
      VTUcs2 text;
      text.Set(Rv::PureUcs2(units, 6));
      for (VTFont* font : fonts) {
        const VTDotMatrixTextRef laid = DotMatrix::Text(font, text);
        if (laid) check(laid->m_width >= -DotMatrixFont::kMaxTextExtent && laid->m_width <= DotMatrixFont::kMaxTextExtent);
      }
    }
  }
  dotMatrixImageRepository.destroy();
  return 0;
}
