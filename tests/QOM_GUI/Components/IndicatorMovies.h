#pragma once
// The fixture files of the page indicators and the scroll-bar indicator,
// for a suite on the GUI movie rig (support/GuiMovieFrame.h):
//
// - gui/gfx/ind.rvm: the colour materials "c1" .. "c3", the bars "bar2" (2 x 0.04, the tests' width) and
//   "bar04" (0.4 x 0.04, drawn), the vertical areas "vbar4", "vbar40" and
//   "vbar04" (0.1 wide; 4, 40 and 0.4 high), "numbers" (0.9 x 0.2) and
//   the dummy "mark" at the origin that the markers hang on;
// - gui/gfx/dot.rvm: a 0.04 square ("dot", material "tint": the text
//   effect's "color", white) for the dot, the bar's panel and its colour
//   nodes;
// - gui/gfx/dot.rva: clips 0 "enter" 0-0.2 s, 1 "idle" 0.2-0.6 s,
//   2 "leave" 0.6-0.8 s; gui/gfx/size.rva: 10 s, no clips (posed only).
//
//   s_rig->addFile(...) for each of indicatorFiles(s_dir)
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"

#include <string>
#include <utility>
#include <vector>

namespace qomtest {

// The model-text lines of the material "tint": the text effect coloured
// through "color" (white at first).
inline std::string tintMaterialLines(const std::string& name = "tint") {
  return "material " + name +
         " effect gui_text.fx priority 4\nparam alpha float 1\nparam color float4 1 1 1 1\n"
         "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
         "param textureSampler texture white.rvt\n";
}

// An animation file of rvapack from its text ("length .. rate .. clip ..").
inline std::string animationFile(const std::string& dir, const std::string& name, const std::string& text) {
  return rvtest::toolOutput(dir, "rvapack", text, name + ".txt",
                            rvtest::shellQuote(dir + "/" + name + ".txt") + " " +
                                rvtest::shellQuote(dir + "/" + name + ".rva"),
                            name + ".rva");
}

// Path and contents of each file.
inline std::vector<std::pair<std::string, std::string>> indicatorFiles(const std::string& dir) {
  std::string keepers;
  for (const char* colour : {"c1", "c2", "c3"}) {
    keepers += "  node keep_" + std::string(colour) + " {\n    mesh quad.obj material " + colour +
               "\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n";
  }
  const std::string ind = rvtest::writeGuiModel(
      rvtest::textMaterialLines() + tintMaterialLines("c1") + tintMaterialLines("c2") + tintMaterialLines("c3") +
      "node ind {\n" + keepers +
      "  node bar2 {\n    rectangle 2 0.04\n  }\n"
      "  node bar04 {\n    rectangle 0.4 0.04\n    translate 0 -0.2 0\n  }\n"
      "  node mark {\n  }\n"
      "  node mark_low {\n    translate 0 -0.2 0\n  }\n"
      "  node vbar4 {\n    rectangle 0.1 4\n  }\n"
      "  node vbar40 {\n    rectangle 0.1 40\n  }\n"
      "  node vbar04 {\n    rectangle 0.1 0.4\n  }\n"
      "  node numbers {\n    rectangle 0.9 0.2\n  }\n"
      "}\n");
  const std::string dot = rvtest::writeGuiModel(tintMaterialLines() +
                                                "node dotmodel {\n  node dot {\n    mesh quad.obj material tint\n"
                                                "    scale 0.02 0.02 1\n  }\n}\n");
  return {
      {"gui/gfx/ind.rvm", ind},
      {"gui/gfx/dot.rvm", dot},
      {"gui/gfx/dot.rva",
       animationFile(dir, "dot", "length 8\nrate 10\nloop 0\nclip enter 0 2\nclip idle 2 6\nclip leave 6 8\n")},
      {"gui/gfx/size.rva", animationFile(dir, "size", "length 300\nrate 30\nloop 0\n")},
  };
}

// A dot or bar indicator's node below Root: the bar on `rectangle`, the
// marker on the dummy `mark` (with "Panel" and `colourNodes` numbered
// colour nodes for the bar indicator).
inline std::string markerIndicatorNode(const std::string& name, const std::string& rectangle, const std::string& mark,
                                       bool bar, int colourNodes = 0) {
  std::string text = "  " + name + " = { Class = cGUIRVGroupNode\n" + "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = " +
                     rectangle + " }\n" + "    Indicator = { Class = cGUIRVModelNode File = dot.rvm PosDummy = " + mark +
                     "\n      Anim = { Class = cGUIRVAnimNode File = dot.rva }\n"
                     "      SizeAnim = { Class = cGUIRVAnimNode File = size.rva }\n";
  if (bar) text += "      Panel = { Class = cGUIRVSpaceOwnerNode SpaceName = dot }\n";
  text += "    }\n";
  if (bar) {
    text += "    ColorAnim = { Class = cGUIRVAnimNode File = size.rva }\n";
    for (int k = 1; k <= colourNodes; ++k) {
      text += "    ColorMat0" + std::to_string(k) + " = { Class = cGUIRVMaterialNode Material = c" + std::to_string(k) +
              " }\n";
    }
  }
  return text + "  }\n";
}

}  // namespace qomtest
