#pragma once
// Pieces of the model sources the screens' fixtures write for the model
// writer: a tinted material on the text effect (its "color" settable), a
// node's translation, a rectangle node and a quad.
#include "rv/Types.h"

#include <string>

namespace screentest {

inline std::string tint(const std::string& name, const char* rgb, int priority) {
  return "material " + name + " effect gui_text.fx priority " + std::to_string(priority) +
         "\nparam alpha float 1\nparam color float4 " + rgb +
         " 1\nparam fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
         "param textureSampler texture white.rvt\n";
}

inline std::string at(f32 x, f32 y) { return "    translate " + std::to_string(x) + " " + std::to_string(y) + " 0\n"; }

inline std::string rect(const std::string& name, f32 w, f32 h, f32 x, f32 y) {
  return "  node " + name + " {\n    rectangle " + std::to_string(w) + " " + std::to_string(h) + "\n" + at(x, y) +
         "  }\n";
}

inline std::string quad(const std::string& name, const std::string& material, f32 w, f32 h, f32 x, f32 y) {
  return "  node " + name + " {\n    mesh quad.obj material " + material + "\n    scale " + std::to_string(w) + " " +
         std::to_string(h) + " 1\n" + at(x, y) + "  }\n";
}

}  // namespace screentest
