#pragma once
// The parts of the menu screens' small test movies: a widget's model (its
// caption rectangle "cap", 2.0 x 0.2, and a dim bar behind it), the page
// with the text material and its position dummies "dummy_01" ..
// ("dummies" of them, a quarter of a unit apart from y 1.25 down), and a
// text node on the caption rectangle.
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"

#include <cstdio>
#include <string>

namespace rvtest {

inline std::string menuWidgetModel(const std::string& name) {
  return writeGuiModel("material dim effect gui_textured.fx priority 3\nparam textureSampler texture grey.rvt\n"
                       "node " + name + " {\n  node cap {\n    rectangle 2.0 0.2\n  }\n"
                       "  node bar {\n    mesh quad.obj material dim\n    scale 1 0.09 1\n  }\n}\n");
}

inline std::string menuPageModel(int dummies) {
  std::string model = textMaterialLines() +
                      "node page {\n  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                      "    translate 5 5 0\n  }\n";
  for (int i = 1; i <= dummies; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "dummy_%02d", i);
    model += std::string("  node ") + name + " {\n    translate 0 " + std::to_string(1.25 - 0.25 * (i - 1)) + " 0\n  }\n";
  }
  return writeGuiModel(model + "}\n");
}

inline std::string menuTextNode(const char* name, const char* klass, const std::string& extra = "") {
  return std::string("      ") + name + " = { Class = " + klass +
         " Rectangle = cap Alpha = 1 FontSize = 30 VAlign = 2 HAlign = 4 Color = 0xFFFFFF SelectionColor = 0xFFFF00 " +
         extra + "}\n";
}

}  // namespace rvtest
