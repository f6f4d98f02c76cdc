#pragma once
// The table collection's fixture movies as the suites and the benchmark
// write them: the texts of the icon model (an "area" rectangle 0.2 x 0.2,
// the icon plane, a selection frame behind it, the update, tournament and
// first-place badges, five trophies and the status plane, each badge
// family on its own material), of the icon movie "table_icon.cfg" on it
// (clips from "icon.rva") and of the collection's movie with its
// IconArea 0.6 x 0.4. The icon clips: "select" 0-0.2 s, "default"
// 0.2-0.4 s.
#include "rv/Types.h"

#include <string>

namespace rvtest {

inline const char* const kTableIconClips = "length 4\nrate 10\nloop 0\nclip select 0 2\nclip default 2 4\n";

inline std::string tableIconModelText() {
  std::string text =
      "material iconmat effect gui_textured.fx priority 3\nparam textureSampler texture white.rvt\n"
      "material selmat effect gui_textured.fx priority 2\nparam textureSampler texture white.rvt\n"
      "material badge effect gui_textured.fx priority 4\nparam textureSampler texture white.rvt\n"
      "material statusmat effect gui_textured.fx priority 4\nparam textureSampler texture white.rvt\n"
      "node icon_root {\n"
      "  node area {\n    rectangle 0.2 0.2\n  }\n"
      "  node iconplane {\n    mesh quad.obj material iconmat\n    scale 0.08 0.08 1\n  }\n"
      "  node sel {\n    mesh quad.obj material selmat\n    scale 0.1 0.1 1\n    translate 0 0 -0.01\n  }\n"
      "  node upd {\n    mesh quad.obj material badge\n    scale 0.02 0.02 1\n    translate 0.07 0.07 0.01\n  }\n"
      "  node tour {\n    mesh quad.obj material badge\n    scale 0.02 0.02 1\n    translate 0 0.07 0.01\n  }\n"
      "  node first {\n    mesh quad.obj material badge\n    scale 0.02 0.02 1\n    translate -0.07 0.07 0.01\n  }\n"
      "  node status {\n    mesh quad.obj material statusmat\n    scale 0.02 0.02 1\n    translate 0.07 -0.07 0.01\n  }\n";
  for (int i = 1; i <= 5; ++i) {
    text += "  node trophy" + std::to_string(i) + " {\n    mesh quad.obj material badge\n    scale 0.01 0.01 1\n" +
            "    translate " + std::to_string(-0.06f + 0.025f * f32(i - 1)) + " -0.08 0.01\n  }\n";
  }
  return text + "}\n";
}

inline std::string tableIconMovieText() {
  std::string text =
      "Root = { Class = cGUIRVModelNode File = icon.rvm\n"
      "  Icon = { Class = cGUIRVPlaneNode Plane = iconplane DefaultTextureName = white.rvt }\n"
      "  Anim = { Class = cGUIRVAnimNode File = icon.rva }\n"
      "  Area = { Class = cGUIRVRectangleAreaNode Rectangle = area }\n"
      "  Selection = { Class = cGUIRVPlaneNode Plane = sel }\n"
      "  FlashAnim = { Class = cGUIRVAnimNode File = icon.rva }\n"
      "  Badges = { Class = cGUIRVGroupNode\n"
      "    UpdateIcon = { Class = cGUIRVPlaneNode Plane = upd }\n"
      "    UpdateAnim = { Class = cGUIRVAnimNode File = icon.rva }\n"
      "    TournamentIcon = { Class = cGUIRVPlaneNode Plane = tour }\n"
      "    FirstPlaceIcon = { Class = cGUIRVPlaneNode Plane = first }\n"
      "    Status = { Class = cGUIRVPlaneNode Plane = status }\n";
  for (int i = 1; i <= 5; ++i) {
    text += "    Trophy0" + std::to_string(i) + " = { Class = cGUIRVPlaneNode Plane = trophy" + std::to_string(i) +
            " }\n";
  }
  return text + "  }\n}\n";
}

inline const char* const kCollectionModelText = "node coll {\n  node iconarea {\n    rectangle 0.6 0.4\n  }\n}\n";

inline const char* const kCollectionMovieText =
    "Root = { Class = cGUIRVModelNode File = coll.rvm\n"
    "  Matrix = { Class = cGUIRVGroupNode\n"
    "    IconArea = { Class = cGUIRVRectangleAreaNode Rectangle = iconarea } } }\n";

}  // namespace rvtest
