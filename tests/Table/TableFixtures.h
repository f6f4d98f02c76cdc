#pragma once
// Small generated models for the table host's tests: a model text (the
// modelpack form) with its OBJ files given in memory, optionally edited
// as a description (node kinds the text form has no statement for: spheres
// and line strips), written and read back.
#include "Table/Light.h"

#include "lib/ModelWriter.h"
#include "lib/RvaWriter.h"

#include "support/MaterialDoubles.h"
#include "support/ModelFiles.h"

#include "rv/TypeInfo.h"

#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rvtest {

// A flat square of material 2, 1 m wide, in the y = 0 plane.
inline const char* kFloorObj =
    "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nusemtl m\nf 1 3 2\nf 1 4 3\n";

inline void appendLe(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
inline void appendFloat(std::vector<u8>& out, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  appendLe(out, v);
}

// The node of that name in the description (depth first), or null.
inline RvTools::ModelNode* findNode(RvTools::ModelNode& node, const std::string& name) {
  if (!node.nullName && node.name == name) return &node;
  for (RvTools::ModelNode& child : node.children) {
    if (RvTools::ModelNode* found = findNode(child, name)) return found;
  }
  return nullptr;
}

// Makes the node a sphere of radius r.
inline void makeSphere(RvTools::ModelNode& node, float r) {
  node.typeId = 0x1004;
  node.kindRecord.clear();
  appendFloat(node.kindRecord, r);
}

// Makes the node one line strip through the points.
inline void makeLineStrip(RvTools::ModelNode& node, const std::vector<Rv::Point3_float>& points) {
  node.typeId = 0x1020;
  node.kindRecord.clear();
  appendLe(node.kindRecord, 1);
  appendLe(node.kindRecord, u32(points.size()));
  for (const Rv::Point3_float& p : points) {
    appendFloat(node.kindRecord, p.x);
    appendFloat(node.kindRecord, p.y);
    appendFloat(node.kindRecord, p.z);
  }
  node.kindRecord.push_back(0);
}

inline std::vector<u8> modelBytes(const std::string& text, const std::map<std::string, std::string>& files = {},
                                  const std::function<void(RvTools::ModelDescription&)>& edit = {}) {
  RvTools::ModelDescription model;
  std::string error;
  EXPECT_TRUE(RvTools::parseModelText(text, modelFilesReader(files), model, error)) << error;
  if (edit) edit(model);
  std::vector<u8> bytes;
  EXPECT_TRUE(RvTools::writeModel(model, bytes, error)) << error;
  return bytes;
}

// A lamp that keeps the two materials the host hands it.
struct RecordingLamp : Table::Lamp {
  void process(float) override {}
  bool setMaterials(Rv::Material* a, Rv::Material* b) override {
    first = a;
    second = b;
    return true;
  }
  Rv::Material* first = nullptr;
  Rv::Material* second = nullptr;
};

// Reads the model file's bytes into the model (with the header), through
// the model's own load-repository entry.
inline bool loadModel(Rv::Loadable& model, const std::vector<u8>& bytes, const char* name = "table.rvm") {
  registerTestMaterial();
  Rv::TypeInfo::update();
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  return model.loadableLoad(Rv::PureString(name), in, nullptr);
}

// A table's trophy animation of one second (30 frames at 30 a second),
// written and read into the animation.
inline bool loadTrophyAnimation(Rv::Loadable& animation) {
  RvTools::RvaAnimation description;
  description.length = 30.0f;
  description.rate = 30.0f;
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(description, bytes, error)) << error;
  return loadModel(animation, bytes, "trophy.rva");
}

}  // namespace rvtest
