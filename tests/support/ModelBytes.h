#pragma once
// Hand-built model-file bytes for the tests of scene nodes and models:
// a little-endian byte builder and the node, subtree and container records,
// written here independently of the model writer under tools/.
#include "rv/Matrix.h"
#include "rv/Types.h"

#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace rvtest {

class Bytes {
 public:
  Bytes& u8_(unsigned v) {
    m_bytes += char(v & 0xFF);
    return *this;
  }
  Bytes& u32_(u32 v) {
    for (int i = 0; i < 4; ++i) m_bytes += char(v >> (8 * i));
    return *this;
  }
  Bytes& be32(u32 v) {
    for (int i = 3; i >= 0; --i) m_bytes += char(v >> (8 * i));
    return *this;
  }
  Bytes& f32_(float v) { return u32_(std::bit_cast<u32>(v)); }
  Bytes& matrix(const Rv::Matrix_float& m) {
    for (float f : m.m) f32_(f);
    return *this;
  }
  // u8 length and bytes; none gives 255.
  Bytes& name(const std::optional<std::string>& text) {
    if (!text) return u8_(255);
    u8_(unsigned(text->size()));
    m_bytes += *text;
    return *this;
  }
  // u32 length and bytes; none gives 0xFFFFFFFF.
  Bytes& text4(const std::optional<std::string>& text) {
    if (!text) return u32_(0xFFFFFFFFu);
    u32_(u32(text->size()));
    m_bytes += *text;
    return *this;
  }
  Bytes& raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  Bytes& raw(const Bytes& bytes) { return raw(bytes.str()); }

  const std::string& str() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};

struct NodeFields {
  std::optional<std::string> name;
  bool hidden = false;
  u32 passMask = 0;
  u32 userFlags = 0;
  std::optional<std::string> userText;
  std::string userData;
  Rv::Matrix_float local;
  // Look-at constraints: (owner index, target index) pairs.
  std::vector<std::pair<u32, u32>> lookAts;
};

// The node record of a transformable, without its type id.
inline Bytes transformableRecord(const NodeFields& f) {
  Bytes b;
  b.u32_(f.hidden ? 1 : 0).u32_(0).name(f.name).u32_(f.passMask).u32_(f.userFlags).text4(f.userText);
  b.u32_(u32(f.userData.size())).raw(f.userData);
  b.matrix(f.local);
  for (auto [owner, target] : f.lookAts) b.u32_(0xD001).u32_(owner).u32_(target);
  return b.u32_(0);
}

// A subtree: the node (a plain transformable unless a record is given),
// its children (each followed by its state block), the terminating 0.
struct TreeNode {
  NodeFields fields;
  std::string state;  // the node's application state block
  std::vector<TreeNode> children;
  u32 typeId = 0x1001;
  std::optional<std::string> record;  // replaces the transformable record
};

inline Bytes subtree(const TreeNode& node) {
  Bytes b;
  b.u32_(node.typeId);
  if (node.record) {
    b.raw(*node.record);
  } else {
    b.raw(transformableRecord(node.fields));
  }
  for (const TreeNode& child : node.children) {
    b.raw(subtree(child));
    b.u32_(u32(child.state.size())).raw(child.state);
  }
  return b.u32_(0);
}

// A material record of the test material kind (type id 0x5FF0).
inline Bytes testMaterialRecord(const std::optional<std::string>& name, u32 priority, u32 value) {
  Bytes b;
  return b.u32_(0x5FF0).text4(name).u32_(priority).u8_(0).u32_(value);
}

// A whole model file: header, reserved words, sphere, box, the sections
// as given (count first), the root subtree (or the id 0) and the root's
// state block (root.state, or rootState without a root).
struct ModelFields {
  std::vector<Bytes> materials;   // each with its type id
  std::vector<Bytes> components;  // each with its type id
  std::optional<TreeNode> root;
  std::string rootState;
  bool header = true;
};

inline Bytes modelFile(const ModelFields& m) {
  Bytes b;
  if (m.header) b.u32_(0x4D5652).u32_(1);
  for (int i = 0; i < 8; ++i) b.u32_(0);
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) b.f32_(f);
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) b.f32_(f);
  b.u32_(u32(m.materials.size()));
  for (const Bytes& material : m.materials) b.raw(material);
  b.u32_(u32(m.components.size()));
  for (const Bytes& component : m.components) b.raw(component);
  if (m.root) {
    b.raw(subtree(*m.root));
    b.u32_(u32(m.root->state.size())).raw(m.root->state);
  } else {
    b.u32_(0).u32_(u32(m.rootState.size())).raw(m.rootState);
  }
  return b;
}

}  // namespace rvtest
